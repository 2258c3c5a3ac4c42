// Draw items grouped into instanced batches.
//
// Every mesh renderer in view becomes one draw item: a batch key (which mesh, which program,
// which texture, and the few switches that change GL state) and one instance (transform, colour,
// texture offset, material numbers, deformation). Items of one key are drawn by one instanced
// call, so a road with twenty thousand prints costs as many calls as a road with one.
//
// Items go straight into a bucket per key: stable (the items of a key keep their submission
// order), linear, and free of allocations once the buckets have grown.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace facet::gfx {

// One instance as the GPU reads it (68 bytes, no padding).
struct InstanceData {
  std::array<float, 12> model;                     // the first three rows of the object's affine transform
  std::array<std::uint8_t, 4> color;               // material colour, 0..255 per channel
  std::array<std::uint8_t, 4> material;            // glossiness, emission, 0, 0 (0..255 = 0..1)
  std::array<std::uint8_t, 4> deform{0, 0, 0, 0};  // the three deformation weights (0..255 = 0..100)
  std::array<float, 2> textureOffset{0, 0};        // in texture repeats
};
static_assert(sizeof(InstanceData) == 68);

// State switches that split batches.
enum KeyFlags : std::uint8_t {
  kTransparent = 1,  // blended, drawn after every solid batch, back to front
  kMirrored = 2,     // a transform with negative determinant: its triangles wind the other way
};

struct BatchKey {
  std::uint16_t mesh = 0;
  std::uint8_t program = 0;
  std::uint8_t texture = 0;  // 0: none
  std::uint8_t flags = 0;

  friend bool operator==(const BatchKey&, const BatchKey&) = default;
  // One number for comparing: built in registers, it spares the hot loop a byte-wise compare.
  std::uint64_t Packed() const {
    return std::uint64_t{mesh} | std::uint64_t{program} << 16 | std::uint64_t{texture} << 24 |
           std::uint64_t{flags} << 32;
  }
};

// Gives each distinct key a small dense number, so grouping can count by it. Keys live for the
// renderer's life; a scene has a few dozen.
class KeyTable {
 public:
  std::uint32_t Intern(BatchKey key) { return Intern(key.mesh, key.program, key.texture, key.flags); }
  // The same from the parts, which stay in registers on the hot path.
  std::uint32_t Intern(std::uint16_t mesh, std::uint8_t program, std::uint8_t texture, std::uint8_t flags);
  const BatchKey& Get(std::uint32_t id) const { return keys_[id]; }
  std::uint32_t size() const { return static_cast<std::uint32_t>(keys_.size()); }

 private:
  std::vector<BatchKey> keys_;
  std::vector<std::uint64_t> packed_;  // parallel to keys_
  std::uint32_t last_ = 0;             // the key asked for last: runs of one key are the common case
};

struct Batch {
  std::uint32_t key;
  std::uint32_t first;  // the batch's first instance in the frame's instance stream
  std::uint32_t count;
};

// The frame's instances, bucketed by key as they are added: each key's instances stay together
// in the order they came, so grouping costs nothing beyond the one write of each instance. The
// buckets keep their capacity between frames.
class BatchList {
 public:
  // Empties every bucket for a new frame.
  void Clear();
  // A solid instance: its order does not matter beyond the bucket's.
  void Add(std::uint32_t key, const InstanceData& instance);
  // A blended one, with its distance along the view for sorting. A key's instances are all of
  // one kind (the key says whether it blends).
  void Add(std::uint32_t key, const InstanceData& instance, float depth);
  // Lays the non-empty buckets out one after another, in key order, as batches.
  void Finish();

  const std::vector<Batch>& batches() const { return batches_; }
  std::span<const InstanceData> Instances(const Batch& b) const { return buckets_[b.key].instances; }
  // Empty for solid batches.
  std::span<const float> Depths(const Batch& b) const { return buckets_[b.key].depths; }
  std::uint32_t instanceCount() const { return total_; }
  // Sorts one batch's instances back to front (largest depth first), for blending.
  void SortBackToFront(const Batch& b);

 private:
  struct Bucket {
    std::vector<InstanceData> instances;
    std::vector<float> depths;  // distance along the view, blended instances only
  };
  std::vector<Bucket> buckets_;  // by key
  std::vector<Batch> batches_;
  std::uint32_t total_ = 0;
  // Scratch of the sort.
  std::vector<std::uint32_t> order_;
  std::vector<InstanceData> sortedInstances_;
  std::vector<float> sortedDepths_;
};

// Small names to small numbers: mesh, program and texture names seen in materials. The last
// lookup is remembered, since neighbouring objects mostly share their names.
class NameTable {
 public:
  explicit NameTable(std::vector<std::string> names) : names_(std::move(names)) {}
  // The index of a name, or -1.
  int Find(std::string_view name) const;
  const std::string& Name(int index) const { return names_[static_cast<std::size_t>(index)]; }
  int size() const { return static_cast<int>(names_.size()); }

 private:
  std::vector<std::string> names_;
  mutable int last_ = 0;
};

}  // namespace facet::gfx
