#include "platform/Object.h"

#include <algorithm>

#include "platform/Physics.h"
#include "platform/World.h"

namespace facet {

// ---- Component ---------------------------------------------------------------------------

World& Component::world() const { return object_->world(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  if (object_) object_->UnsettleRoot();
  enabled_ = enabled;
  if (collider_) object_->CollidersChanged();
  if (created_ && object_->activeInHierarchy()) object_->world().SetLive(*this, enabled);
}

SequenceId Component::Run(Sequence sequence) {
  FACET_ASSERT(object_->activeInHierarchy() && "a sequence needs an active object to run on");
  if (!object_->activeInHierarchy()) return {};
  return world().sequences().Start(this, object_->id(), std::move(sequence));
}

void Component::StopSequence(SequenceId id) { world().sequences().Stop(id); }
void Component::StopAllSequences() { world().sequences().StopOwnedBy(this); }
float Component::DeltaTime() const { return world().time().delta; }

// ---- GameObject --------------------------------------------------------------------------

GameObject::GameObject(World& world, ObjectId id, std::string name)
    : world_(&world), id_(id), name_(std::move(name)), snapStep_(world.time().frame) {}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
  FACET_ASSERT(layer >= 0 && layer < 32 && "layers are 0 to 31");
  layer_ = std::clamp(layer, 0, 31);
  if (colliders_ > 0) world_->physics().LayerChanged(*this);
}

// Asked every frame for every collider and component, so it is kept rather than walked up.
void GameObject::RefreshActiveInHierarchy() {
  const bool now = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  if (colliders_ > 0) CollidersChanged();
  for (GameObject* child : children_) child->RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  UnsettleRoot();
  bool was = activeInHierarchy();
  activeSelf_ = active;
  RefreshActiveInHierarchy();
  bool now = activeInHierarchy();
  if (was && !now) world_->DeactivateTree(*this);
  if (!was && now) {
    SnapDrawn();  // a pooled copy comes back where it is put, not from where it was last seen
    world_->ActivateTree(*this);
  }
}

bool GameObject::IsChildOf(const GameObject& ancestor) const {
  for (const GameObject* o = parent_; o; o = o->parent_) {
    if (o == &ancestor) return true;
  }
  return false;
}

GameObject* GameObject::FindChild(std::string_view name) const {
  for (GameObject* c : children_) {
    if (c->name_ == name) return c;
  }
  return nullptr;
}

void GameObject::SetParent(GameObject* parent, bool keepWorld) {
  if (parent == parent_) return;
  FACET_ASSERT((!parent || (parent != this && !parent->IsChildOf(*this))) && "a parent cycle");
  if (parent && (parent == this || parent->IsChildOf(*this))) return;
  UnsettleRoot();

  Vec3 pos = position();
  Quat rot = rotation();
  Vec3 scale = lossyScale();
  bool was = activeInHierarchy();

  GameObject* old = parent_;
  parent_ = parent;
  RefreshActiveInHierarchy();
  world_->ParentChanged(*this, old);
  MarkDirty();
  SnapDrawn();  // the old local values belong to the old parent

  if (keepWorld) {
    SetPosition(pos);
    SetRotation(rot);
    if (parent_) {
      Vec3 ps = parent_->lossyScale();
      auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
      SetLocalScale({div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)});
    } else {
      SetLocalScale(scale);
    }
  }

  UnsettleRoot();  // under a settled root now
  bool now = activeInHierarchy();
  if (was && !now) world_->DeactivateTree(*this);
  if (!was && now) world_->ActivateTree(*this);
}

void GameObject::Settle() {
  if (parent_ || settled_ || destroyPending_) return;
  world_->Settle(*this);
}

void GameObject::UnsettleRoot() {
  if (world_->settledCount_ == 0) return;
  GameObject* root = this;
  while (root->parent_) root = root->parent_;
  if (root->settled_) world_->Unsettle(*root);
}

void GameObject::SetLocalPosition(Vec3 p) {
  NoteMove();
  localPosition_ = p;
  MarkDirty();
}

void GameObject::SetLocalRotation(Quat q) {
  NoteMove();
  localRotation_ = Normalize(q);
  MarkDirty();
}

void GameObject::SetLocalScale(Vec3 s) {
  NoteMove();
  localScale_ = s;
  MarkDirty();
}

// The first change in a step keeps the values the step started from; a step is the world's
// frame count while it runs, so changes between steps belong to the next one.
void GameObject::NoteMove() {
  UnsettleRoot();
  const std::uint64_t step = world_->time().frame;
  if (movedInStep_ == step) return;
  movedInStep_ = step;
  fromPosition_ = localPosition_;
  fromRotation_ = localRotation_;
  fromScale_ = localScale_;
}

void GameObject::SnapDrawn() { snapStep_ = world_->time().frame; }

bool GameObject::DrawnLocal(float t, Vec3& position, Quat& rotation, Vec3& scale) const {
  // Farther than this in one step (180 units a second) is a jump, never a run.
  constexpr float kJump = 3;
  const std::uint64_t frame = world_->time().frame;
  if (frame == 0 || t >= 1) return false;
  const std::uint64_t last = frame - 1;
  if (movedInStep_ != last || snapStep_ == last) return false;
  const Vec3 d = localPosition_ - fromPosition_;
  if (Dot(d, d) > kJump * kJump) return false;
  t = std::max(t, 0.0f);
  position = fromPosition_ + d * t;
  rotation = Nlerp(fromRotation_, localRotation_, t);
  scale = fromScale_ + (localScale_ - fromScale_) * t;
  return true;
}

// A dirty object's descendants are dirty too: computing a child's world transform computes its
// parent's first. So marking can stop at an object that is dirty already.
//
// The transform version moves on each time the object turns dirty, and the physics world is told
// then about the object's colliders. An object that is dirty already has moved on since its
// world transform was last read, and was told about then: reading the shape cleans it, so the
// physics world hears of every move after its last read, and reads only the colliders that moved.
// An inactive object's colliders are out of the physics world, or on their way out (switching
// off told it): it places them afresh when they come back, so their moves need no word.
void GameObject::MarkDirty() {
  if (dirty_) return;
  dirty_ = true;
  ++transformVersion_;
  if (colliders_ > 0 && activeInHierarchy_) CollidersChanged();
  for (GameObject* c : children_) c->MarkDirty();
}

void GameObject::CollidersChanged() { world_->physics().CollidersChanged(*this); }

void GameObject::UpdateWorld() const {
  if (!dirty_) return;
  if (parent_) {
    parent_->UpdateWorld();
    worldPosition_ =
        parent_->worldPosition_ + parent_->worldRotation_ * Scale(parent_->worldScale_, localPosition_);
    worldRotation_ = parent_->worldRotation_ * localRotation_;
    worldScale_ = Scale(parent_->worldScale_, localScale_);
  } else {
    worldPosition_ = localPosition_;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  dirty_ = false;
}

Vec3 GameObject::position() const {
  UpdateWorld();
  return worldPosition_;
}

Quat GameObject::rotation() const {
  UpdateWorld();
  return worldRotation_;
}

Vec3 GameObject::lossyScale() const {
  UpdateWorld();
  return worldScale_;
}

Vec3 GameObject::TransformPoint(Vec3 local) const {
  UpdateWorld();
  return worldPosition_ + worldRotation_ * Scale(worldScale_, local);
}

Vec3 GameObject::InverseTransformPoint(Vec3 world) const {
  UpdateWorld();
  Vec3 p = Inverse(worldRotation_) * (world - worldPosition_);
  auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {div(p.x, worldScale_.x), div(p.y, worldScale_.y), div(p.z, worldScale_.z)};
}

void GameObject::SetPosition(Vec3 p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

void GameObject::SetRotation(Quat q) { SetLocalRotation(parent_ ? Inverse(parent_->rotation()) * q : q); }

void GameObject::AttachComponent(std::unique_ptr<Component> component) {
  UnsettleRoot();
  Component& c = *component;
  c.object_ = this;
  components_.push_back(std::move(component));
  c.OnAttached();
  world_->RegisterComponent(c);
}

}  // namespace facet
