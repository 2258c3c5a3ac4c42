/*
 * Keeps sprite sizes in one map: setting a name again overwrites its size, and looking up an
 * unknown name adds nothing.
 */
#include "platform/render/SpriteSizes.h"

#include <unordered_map>

namespace facet {
namespace {

std::unordered_map<std::string, Vec2>& Table() {
  // Built on first use, so it exists before any caller needs it.
  static std::unordered_map<std::string, Vec2> table;
  return table;
}

}  // namespace

void SpriteSizes::Set(const std::string& sprite, Vec2 size) { Table()[sprite] = size; }

std::optional<Vec2> SpriteSizes::Get(const std::string& sprite) {
  auto it = Table().find(sprite);
  if (it == Table().end()) return std::nullopt;
  return it->second;
}

void SpriteSizes::Clear() { Table().clear(); }

}  // namespace facet
