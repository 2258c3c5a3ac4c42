// Weak references between scene objects.
//
// Every object has an id: a slot index and the generation of that slot. Destroying the object
// bumps the generation, so an old id tells at once that its object is gone, and a reused slot
// never answers for the object that lived there before. Index 0 is never used: a zero id is null.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Assert.h"

namespace facet {

struct ObjectId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;

  explicit operator bool() const { return index != 0; }
  friend bool operator==(ObjectId, ObjectId) = default;
};

// The process-wide table of live object ids. Single-threaded, like the whole game.
class ObjectRegistry {
 public:
  static ObjectId Acquire();
  static void Release(ObjectId id);
  // Asked for every component and tween every frame, so it stays inline.
  static bool Alive(ObjectId id) {
    return id.index != 0 && id.index < generations_.size() && generations_[id.index] == id.generation;
  }

 private:
  static inline std::vector<std::uint32_t> generations_ = std::vector<std::uint32_t>(1, 0);  // slot 0 unused
  static inline std::vector<std::uint32_t> freeSlots_;
};

class GameObject;

// A weak handle to an object or to one of its components. It knows when the object was
// destroyed; reaching through a dead handle is a programmer's mistake and asserts in debug.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target);  // defined in Object.h, where objects are complete
  template <typename U>
  Ref(const Ref<U>& other) : id_(other.id()), ptr_(other.raw()) {}

  // The target, or null once its object is destroyed.
  T* get() const { return ObjectRegistry::Alive(id_) ? ptr_ : nullptr; }
  T* operator->() const {
    T* p = get();
    FACET_ASSERT(p && "reached through a handle to a destroyed object");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& other) const { return id_ == other.id_ && ptr_ == other.ptr_; }
  bool operator==(const T* other) const { return get() == other; }

  ObjectId id() const { return id_; }
  T* raw() const { return ptr_; }

 private:
  ObjectId id_;
  T* ptr_ = nullptr;
};

}  // namespace facet
