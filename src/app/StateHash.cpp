/*
 * Walks the scene depth first from each root, feeds every object into one running 64-bit value and
 * prints that value as hex. Each byte is mixed into the result of those before it, so the order of
 * roots and children counts as well as their contents.
 */
#include "app/StateHash.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/Object.h"
#include "platform/World.h"

namespace facet::app {
namespace {

// FNV-1a, 64 bits: small, and the same on every platform.
class Hasher {
 public:
  void Bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      h_ ^= p[i];
      h_ *= 0x100000001b3ull;
    }
  }
  void Float(float f) {
    // -0 and +0 hash alike. (memcpy, not std::bit_cast: the web build's library has none.)
    const float value = f + 0.0f;
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // Split by shifts, low byte first, so the machine's own byte order stays out of the hash:
    // 1.0f, bits 0x3f800000, goes in as 00 00 80 3f.
    unsigned char b[4] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                          static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
    Bytes(b, 4);
  }
  void Object(const GameObject& o) {
    Bytes(o.name().data(), o.name().size());
    unsigned char active = o.activeSelf() ? 1 : 0;
    Bytes(&active, 1);
    Vec3 p = o.position(), s = o.lossyScale();
    Quat q = o.rotation();
    for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z}) Float(f);
    for (const GameObject* child : o.children()) Object(*child);
  }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 0xcbf29ce484222325ull;
};

}  // namespace

std::string StateHash(const World& world) {
  Hasher h;
  for (const GameObject* root : world.roots()) h.Object(*root);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(16, '0');
  std::uint64_t v = h.value();
  // Filled from the last digit back, so leading zeros stay: 0x2a gives fourteen zeros, then 2a.
  for (int i = 15; i >= 0; --i, v >>= 4) out[static_cast<std::size_t>(i)] = kHex[v & 0xf];
  return out;
}

}  // namespace facet::app
