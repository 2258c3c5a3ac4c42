// Scene objects and their components.
//
// An object has a name, a tag, a layer (0-31), an active flag, a parent with ordered children,
// a transform and components. It is active in the hierarchy when it and every ancestor are
// active. Components carry the behaviour; the world calls their steps:
//
//   OnCreate      once, when the component first sits on an object active in the hierarchy:
//                 during the spawn of a copy, when added to a live object, or on activation
//   OnStart       once, before the component's first frame
//   OnUpdate      every frame, in creation order
//   OnLateUpdate  every frame, after tweens
//   OnTriggerEnter / OnTriggerExit   when a trigger pair with the other collider begins or ends
//   OnEnable / OnDisable             each time the component becomes (in)active and enabled
//   OnDestroy     when the object is destroyed, if it was ever created
//
// Trigger calls reach every component of both objects, enabled or not: a collider's enabled
// flag, not a behaviour's, decides whether a pair exists.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Sequence.h"

namespace facet {

class World;
class GameObject;
class Collider;

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  GameObject& gameObject() const { return *object_; }
  World& world() const;
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and on an object active in the hierarchy.
  bool isActiveAndEnabled() const;
  bool created() const { return created_; }
  bool started() const { return started_; }

  template <typename T>
  T* GetComponent() const;

  // Starts a timed sequence owned by this component.
  SequenceId Run(Sequence sequence);
  void StopSequence(SequenceId id);
  void StopAllSequences();
  // Scaled frame time of the current frame.
  float DeltaTime() const;

 protected:
  virtual void OnCreate() {}
  virtual void OnStart() {}
  // Components that do not override these are dropped from the frame's lists after their first
  // call, so thousands of plain renderers cost the frame nothing. Overrides never call the base.
  virtual void OnUpdate() { skipsUpdate_ = true; }
  virtual void OnLateUpdate() { skipsLateUpdate_ = true; }
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  // Engine hooks for built-in components (colliders join the physics world here).
  virtual void OnAttached() {}

 private:
  friend class World;
  friend class GameObject;
  friend class Physics;

  GameObject* object_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool live_ = false;  // OnEnable was called and OnDisable not since
  bool skipsUpdate_ = false;
  bool skipsLateUpdate_ = false;
  bool collider_ = false;    // a collider in its world's physics: told when it is switched
  std::uint8_t parked_ = 0;  // the world's frame lists it is parked out of (World::ParkedIn)
  std::uint64_t createdOrder_ = 0;
};

class GameObject {
 public:
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  World& world() const { return *world_; }
  ObjectId id() const { return id_; }

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  // Kept when a scene loads (root objects only).
  bool survivesLoads() const { return survivesLoads_; }
  void SetSurvivesLoads(bool survive) { survivesLoads_ = survive; }
  bool destroyPending() const { return destroyPending_; }
  // Settled: a root that will not move or change its look again (a print pressed into the road),
  // so the renderer gathers it once instead of every frame. Moving, re-parenting, activating or
  // deactivating it or anything under it, switching a component, or adding or destroying a part,
  // unsettles it; a change
  // to a material alone does not, so dress it before it settles. Only roots settle.
  void Settle();
  bool settled() const { return settled_; }

  // Hierarchy.
  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  std::size_t childCount() const { return children_.size(); }
  GameObject* child(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  // Re-parents; keepWorld keeps the world position, rotation and (approximately) scale.
  void SetParent(GameObject* parent, bool keepWorld = true);
  bool IsChildOf(const GameObject& ancestor) const;
  // First direct child with this name.
  GameObject* FindChild(std::string_view name) const;

  // Local transform.
  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalPosition(Vec3 p);
  void SetLocalRotation(Quat q);
  void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Quat::Euler(degrees)); }
  void SetLocalScale(Vec3 s);

  // World transform.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  Vec3 eulerAngles() const { return rotation().EulerAngles(); }
  void SetPosition(Vec3 p);
  void SetRotation(Quat q);
  void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
  Vec3 forward() const { return rotation() * Vec3::Forward(); }
  Vec3 right() const { return rotation() * Vec3::Right(); }
  Vec3 up() const { return rotation() * Vec3::Up(); }
  // Changes whenever the world transform may have changed (the object's or an ancestor's).
  std::uint32_t transformVersion() const { return transformVersion_; }

  // Drawing between fixed steps, for the renderer only: the game never reads it. The local
  // transform blended by `t` in [0, 1] from where the last step found it to where it left it.
  // False, with nothing written, when it is drawn where it is: the last step did not move it,
  // or it jumped there (created, activated or re-parented in that step, told to SnapDrawn, or
  // moved farther in one step than anything runs).
  bool DrawnLocal(float t, Vec3& position, Quat& rotation, Vec3& scale) const;
  // Drawn where it is until the next step moves it: for a jump no frame should show half done.
  void SnapDrawn();
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
  void Translate(Vec3 worldDelta) { SetPosition(position() + worldDelta); }
  // Turns by Euler degrees about the object's own axes.
  void Rotate(Vec3 degrees) { SetLocalRotation(localRotation_ * Quat::Euler(degrees)); }

  // Components.
  template <typename T, typename... Args>
  T& AddComponent(Args&&... args);
  template <typename T>
  T* GetComponent() const;
  // On this object or its nearest ancestor that has one.
  template <typename T>
  T* GetComponentInParent() const;
  // On this object and its descendants, depth first, in child order.
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class World;
  friend class Component;
  friend class Physics;
  GameObject(World& world, ObjectId id, std::string name);

  void AttachComponent(std::unique_ptr<Component> component);
  void MarkDirty();
  void NoteMove();
  void UpdateWorld() const;
  template <typename T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const;

  void RefreshActiveInHierarchy();
  void UnsettleRoot();
  // Tells the physics world that this object's colliders may have moved or been switched.
  void CollidersChanged();

  World* world_;
  ObjectId id_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;  // activeSelf_ here and on every ancestor, kept by SetActive/SetParent
  bool survivesLoads_ = false;
  bool destroyPending_ = false;
  bool settled_ = false;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  std::uint32_t colliders_ = 0;  // of components_ in the physics world

  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_ = Vec3::One();
  // World transform, derived on demand.
  mutable bool dirty_ = true;
  std::uint32_t transformVersion_ = 1;
  mutable Vec3 worldPosition_;
  mutable Quat worldRotation_;
  mutable Vec3 worldScale_ = Vec3::One();
  // The local transform before the step `movedInStep_` first changed it; `snapStep_` is the
  // step the object jumped in. Both count the world's frames.
  Vec3 fromPosition_;
  Quat fromRotation_;
  Vec3 fromScale_ = Vec3::One();
  std::uint64_t movedInStep_ = ~std::uint64_t{0};
  std::uint64_t snapStep_ = 0;
};

inline bool Component::isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }

template <typename T>
Ref<T>::Ref(T* target) : id_(target ? target->gameObject().id() : ObjectId{}), ptr_(target) {}

template <>
inline Ref<GameObject>::Ref(GameObject* target) : id_(target ? target->id() : ObjectId{}), ptr_(target) {}

template <typename T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}

template <typename T, typename... Args>
T& GameObject::AddComponent(Args&&... args) {
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *component;
  AttachComponent(std::move(component));
  return ref;
}

template <typename T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_) {
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

template <typename T>
T* GameObject::GetComponentInParent() const {
  for (const GameObject* o = this; o; o = o->parent_) {
    if (T* t = o->GetComponent<T>()) return t;
  }
  return nullptr;
}

template <typename T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeSelf_) return;
  for (const auto& c : components_) {
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  for (const GameObject* child : children_) child->CollectInChildren(out, includeInactive);
}

template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy()) return out;
  CollectInChildren(out, includeInactive);
  return out;
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  auto all = GetComponentsInChildren<T>(includeInactive);
  return all.empty() ? nullptr : all.front();
}

// Switches the object on or off, when it is still there.
inline void SetActive(const Ref<GameObject>& object, bool active) {
  if (GameObject* o = object.get()) o->SetActive(active);
}

}  // namespace facet
