#include "platform/World.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Tween.h"
#include "platform/services/Services.h"

namespace facet {

World::World(Services* services)
    : services_(services),
      input_(std::make_unique<Input>()),
      physics_(std::make_unique<Physics>(*this)),
      tweens_(std::make_unique<TweenSystem>()) {
  if (!services_) {
    ownedServices_ = std::make_unique<Services>(Services::ForTests());
    services_ = ownedServices_.get();
  }
  if (services_->ads) services_->ads->Bind(*this);
  StartSettledLogs();
}

World::~World() {
  // Everything goes, survivors included; handles to them die with them.
  while (!roots_.empty()) DestroyTree(*roots_.back());
}

// ---- Scenes ------------------------------------------------------------------------------

void World::RegisterScene(std::string name, SceneBuilder builder) {
  scenes_[std::move(name)] = std::move(builder);
}

void World::LoadScene(const std::string& name) {
  pendingScene_ = name;
  loadPending_ = true;
}

void World::LoadSceneNow(const std::string& name) {
  pendingScene_ = name;
  loadPending_ = true;
  LoadPendingScene();
}

bool World::LoadPendingScene() {
  if (!loadPending_) return false;
  loadPending_ = false;
  auto it = scenes_.find(pendingScene_);
  if (it == scenes_.end()) {
    log::Error("no scene named \"{}\"; the current scene stays", pendingScene_);
    return false;
  }
  std::vector<GameObject*> doomed;
  for (GameObject* r : roots_) {
    if (!r->survivesLoads()) doomed.push_back(r);
  }
  for (auto rit = doomed.rbegin(); rit != doomed.rend(); ++rit) DestroyTree(**rit);
  destroyQueue_.clear();
  StartSettledLogs();
  sceneName_ = pendingScene_;
  ++scenesLoaded_;
  ++building_;
  it->second(*this);
  --building_;
  if (building_ == 0) {
    auto queue = std::move(createQueue_);
    createQueue_.clear();
    for (auto [c, id] : queue) {
      if (ObjectRegistry::Alive(id) && !c->created_ && c->object_->activeInHierarchy()) CreateComponent(*c);
    }
  }
  return true;
}

// ---- Objects -----------------------------------------------------------------------------

GameObject& World::CreateObject(std::string name, GameObject* parent) {
  auto* object = new GameObject(*this, ObjectRegistry::Acquire(), std::move(name));
  ++objectCount_;
  const std::uint32_t index = object->id().index;
  if (index >= byIndex_.size()) byIndex_.resize(index + 1, nullptr);
  byIndex_[index] = object;
  roots_.push_back(object);
  unsettledRoots_.push_back(object);
  if (parent) object->SetParent(parent, false);
  return *object;
}

GameObject& World::Spawn(const Template& tmpl, Vec3 position, Quat rotation, GameObject* parent) {
  ++building_;
  GameObject& root = CreateObject(tmpl.name);
  if (tmpl.build) tmpl.build(root);
  if (parent) root.SetParent(parent, false);
  root.SetPosition(position);
  root.SetRotation(rotation);
  EndBuild();
  return root;
}

GameObject& World::Spawn(const Template& tmpl, GameObject* parent) {
  ++building_;
  GameObject& root = CreateObject(tmpl.name);
  if (tmpl.build) tmpl.build(root);
  if (parent) root.SetParent(parent, false);
  EndBuild();
  return root;
}

void World::EndBuild() {
  if (--building_ > 0) return;
  // Creation steps of everything built, in creation order. A creation step may spawn again:
  // that spawn runs its own creation steps before returning.
  auto queue = std::move(createQueue_);
  createQueue_.clear();
  for (auto [c, id] : queue) {
    if (ObjectRegistry::Alive(id) && !c->created_ && c->object_->activeInHierarchy()) CreateComponent(*c);
  }
}

void World::Destroy(GameObject& object) {
  if (object.destroyPending_) return;
  object.destroyPending_ = true;
  destroyQueue_.push_back(object.id());
}

void World::DestroyNow(GameObject& object) { DestroyTree(object); }

void World::DestroyTree(GameObject& object) {
  object.UnsettleRoot();  // a settled root that loses a part is drawn afresh
  while (!object.children_.empty()) DestroyTree(*object.children_.back());
  ObjectId id = object.id();
  sequences_.StopObject(id);
  // By index: an OnDestroy may still add to the list.
  for (std::size_t i = object.components_.size(); i-- > 0;) {
    Component& c = *object.components_[i];
    sequences_.StopOwnedBy(&c);
    if (c.created_) c.OnDestroy();
  }
  // Handles die before the memory goes, so nothing reaches a half-destroyed object.
  ObjectRegistry::Release(id);
  object.components_.clear();
  // Trees go last child first and scenes last root first, so the search from the back finds
  // the object at once: tearing down n objects stays linear in n.
  auto& list = object.parent_ ? object.parent_->children_ : roots_;
  if (auto it = std::find(list.rbegin(), list.rend(), &object); it != list.rend())
    list.erase(std::next(it).base());
  if (!object.parent_) {
    // From the back: a root that was just unsettled is last.
    auto live = std::find(unsettledRoots_.rbegin(), unsettledRoots_.rend(), &object);
    if (live != unsettledRoots_.rend()) unsettledRoots_.erase(std::next(live).base());
  }
  --objectCount_;
  byIndex_[id.index] = nullptr;
  needsCompaction_ = true;
  delete &object;
}

GameObject* World::Resolve(ObjectId id) const {
  if (!ObjectRegistry::Alive(id)) return nullptr;
  return id.index < byIndex_.size() ? byIndex_[id.index] : nullptr;
}

void World::ParentChanged(GameObject& object, GameObject* oldParent) {
  // From the back: an object is most often given its parent as soon as it is made, and a long
  // road has thousands of roots.
  auto& from = oldParent ? oldParent->children_ : roots_;
  from.erase(std::next(std::find(from.rbegin(), from.rend(), &object)).base());
  (object.parent_ ? object.parent_->children_ : roots_).push_back(&object);
  if (!oldParent) {
    auto live = std::find(unsettledRoots_.rbegin(), unsettledRoots_.rend(), &object);
    if (live != unsettledRoots_.rend()) unsettledRoots_.erase(std::next(live).base());
  }
  if (!object.parent_) unsettledRoots_.push_back(&object);
}

void World::Settle(GameObject& root) {
  root.settled_ = true;
  ++settledCount_;
  // From the back: a print settles a moment after it is pressed, behind the roots that stay.
  auto live = std::find(unsettledRoots_.rbegin(), unsettledRoots_.rend(), &root);
  if (live != unsettledRoots_.rend()) unsettledRoots_.erase(std::next(live).base());
  settledLog_.push_back(root.id());
}

void World::Unsettle(GameObject& root) {
  root.settled_ = false;
  --settledCount_;
  unsettledRoots_.push_back(&root);
  unsettledLog_.push_back(root.id());
}

void World::StartSettledLogs() {
  static std::uint64_t epochs = 0;  // across worlds, so a reader never mistakes one for another
  settledEpoch_ = ++epochs;
  settledLog_.clear();
  unsettledLog_.clear();
  for (const GameObject* r : roots_) {
    if (r->settled_) settledLog_.push_back(r->id());
  }
}

void World::FlushDestroys() {
  // A destroy asked for by OnDestroy lands in the queue again and goes in the same flush.
  for (std::size_t i = 0; i < destroyQueue_.size(); ++i) {
    ObjectId id = destroyQueue_[i];
    if (!ObjectRegistry::Alive(id)) continue;
    if (GameObject* found = Resolve(id)) DestroyTree(*found);
  }
  destroyQueue_.clear();
}

// ---- Components --------------------------------------------------------------------------

void World::RegisterComponent(Component& c) {
  ObjectId id = c.object_->id();
  if (building_ > 0) {
    createQueue_.push_back({&c, id});
  } else if (c.object_->activeInHierarchy()) {
    CreateComponent(c);
  }
}

void World::CreateComponent(Component& c) {
  c.created_ = true;
  ObjectId id = c.object_->id();
  // The frame's lists hold created components only, in creation order: a component on an object
  // that was never active (a model variant, a pooled copy) costs the frame nothing.
  c.createdOrder_ = nextCreated_++;
  const Turn turn{&c, id, c.createdOrder_};
  updaters_.turns.push_back(turn);
  laters_.turns.push_back(turn);
  unstarted_.turns.push_back(turn);
  c.OnCreate();
  // The creation step may have deactivated or destroyed its own object.
  if (ObjectRegistry::Alive(id) && c.enabled_ && c.object_->activeInHierarchy()) SetLive(c, true);
}

void World::SetLive(Component& c, bool live) {
  if (live) Wake(c);
  if (c.live_ == live) return;
  c.live_ = live;
  if (live) {
    c.OnEnable();
  } else {
    c.OnDisable();
  }
}

// Collects the components of `object` and of its descendants that are active in the hierarchy.
static void CollectActive(GameObject& object, std::vector<std::pair<Component*, ObjectId>>& out) {
  if (!object.activeSelf()) return;
  for (const auto& c : object.components()) out.push_back({c.get(), object.id()});
  for (GameObject* child : object.children()) CollectActive(*child, out);
}

void World::ActivateTree(GameObject& object) {
  std::vector<std::pair<Component*, ObjectId>> list;
  CollectActive(object, list);
  for (auto [c, id] : list) {
    if (!ObjectRegistry::Alive(id) || !c->object_->activeInHierarchy()) continue;
    if (!c->created_) {
      if (building_ > 0) {
        createQueue_.push_back({c, id});
      } else {
        CreateComponent(*c);
      }
    } else if (c->enabled_) {
      SetLive(*c, true);
    }
  }
}

void World::DeactivateTree(GameObject& object) {
  // `object` is inactive now; its subtree below inactive children was inactive already.
  std::vector<std::pair<Component*, ObjectId>> list;
  std::vector<ObjectId> objects;
  std::function<void(GameObject&, bool)> walk = [&](GameObject& o, bool top) {
    if (!top && !o.activeSelf()) return;
    objects.push_back(o.id());
    for (const auto& c : o.components()) list.push_back({c.get(), o.id()});
    for (GameObject* child : o.children()) walk(*child, false);
  };
  walk(object, true);
  for (ObjectId id : objects) sequences_.StopObject(id);
  for (auto [c, id] : list) {
    if (ObjectRegistry::Alive(id)) SetLive(*c, false);
  }
}

bool World::EarlierCreated(const Turn& a, const Turn& b) { return a.order < b.order; }

// The woken rejoin the list, all in their places: at the start of a walk.
void World::Rejoin(TurnList& list) {
  if (list.woken.empty()) return;
  std::sort(list.woken.begin(), list.woken.end(), EarlierCreated);
  const auto mid = static_cast<std::ptrdiff_t>(list.turns.size());
  list.turns.insert(list.turns.end(), list.woken.begin(), list.woken.end());
  std::inplace_merge(list.turns.begin(), list.turns.begin() + mid, list.turns.end(), EarlierCreated);
  list.woken.clear();
}

// During a walk that stands at `at` (the turns walked so far lie before it): those woken
// whose place lies ahead rejoin there, into the part of the list still to walk that ends at
// `end`; the others wait for the next walk. Everything ahead was created before any parked one
// woke up, except what was added during the walk, which lies at `end` and beyond.
void World::RejoinAhead(TurnList& list, const Turn& at, std::size_t from, std::size_t& end) {
  for (std::size_t k = 0; k < list.woken.size();) {
    const Turn t = list.woken[k];
    if (t.order < at.order) {
      ++k;
      continue;
    }
    const auto first = list.turns.begin() + static_cast<std::ptrdiff_t>(from);
    const auto last = list.turns.begin() + static_cast<std::ptrdiff_t>(end);
    list.turns.insert(std::upper_bound(first, last, t, EarlierCreated), t);
    ++end;
    list.woken[k] = list.woken.back();
    list.woken.pop_back();
  }
}

void World::Wake(Component& c) {
  if (c.parked_ == 0) return;
  const Turn turn{&c, c.object_->id(), c.createdOrder_};
  if (c.parked_ & kParkedStart) unstarted_.woken.push_back(turn);
  if (c.parked_ & kParkedUpdate) updaters_.woken.push_back(turn);
  if (c.parked_ & kParkedLate) laters_.woken.push_back(turn);
  c.parked_ = 0;
}

void World::StartPending() {
  // Start steps may spawn: new copies wait for the next frame's start step. Those still waiting
  // keep their order and their place in the list, which is compacted as it is walked.
  TurnList& list = unstarted_;
  Rejoin(list);
  std::size_t count = list.turns.size();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const Turn t = list.turns[i];
    Component* c = t.component;
    if (!ObjectRegistry::Alive(t.id) || c->started_) continue;
    if (c->created_ && c->isActiveAndEnabled()) {
      c->started_ = true;
      c->OnStart();  // may add to the list and wake parked ones: by index from here on
      if (!list.woken.empty()) RejoinAhead(list, t, i + 1, count);
    } else if (!c->live_) {
      c->parked_ |= kParkedStart;
    } else {
      list.turns[kept++] = t;
    }
  }
  if (kept == count) return;
  list.turns.erase(list.turns.begin() + static_cast<std::ptrdiff_t>(kept),
                   list.turns.begin() + static_cast<std::ptrdiff_t>(count));
}

void World::Compact() {
  if (!needsCompaction_) return;
  needsCompaction_ = false;
  for (TurnList* list : {&updaters_, &laters_, &unstarted_}) {
    std::erase_if(list->turns, [](const Turn& t) { return !ObjectRegistry::Alive(t.id); });
    std::erase_if(list->woken, [](const Turn& t) { return !ObjectRegistry::Alive(t.id); });
  }
}

// ---- Queries -----------------------------------------------------------------------------

void World::ForEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive) const {
  // Copy: the callback may create objects.
  std::vector<GameObject*> roots = roots_;
  for (GameObject* r : roots) detail::VisitTree(*r, includeInactive, fn);
}

GameObject* World::FindWithTag(std::string_view tag) const {
  GameObject* found = nullptr;
  ForEachObject(
      [&](GameObject& o) {
        if (!found && o.CompareTag(tag)) found = &o;
      },
      false);
  return found;
}

std::vector<GameObject*> World::FindAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  ForEachObject(
      [&](GameObject& o) {
        if (o.CompareTag(tag)) out.push_back(&o);
      },
      false);
  return out;
}

GameObject* World::FindByName(std::string_view name, bool includeInactive) const {
  GameObject* found = nullptr;
  ForEachObject(
      [&](GameObject& o) {
        if (!found && o.name() == name) found = &o;
      },
      includeInactive);
  return found;
}

Camera* World::mainCamera() const {
  // The first in scene order among the tagged ones, else among all; a scene holds a few cameras.
  Camera* tagged = nullptr;
  Camera* first = nullptr;
  for (Camera* c : cameras_) {
    if (!c->enabled() || !c->gameObject().activeInHierarchy()) continue;
    if (!first || WalksBefore(c->gameObject(), first->gameObject())) first = c;
    if (c->gameObject().CompareTag("MainCamera") &&
        (!tagged || WalksBefore(c->gameObject(), tagged->gameObject()))) {
      tagged = c;
    }
  }
  return tagged ? tagged : first;
}

bool World::WalksBefore(const GameObject& a, const GameObject& b) const {
  if (&a == &b) return false;
  std::vector<const GameObject*> pathA, pathB;  // from the object up to its root
  for (const GameObject* o = &a; o; o = o->parent()) pathA.push_back(o);
  for (const GameObject* o = &b; o; o = o->parent()) pathB.push_back(o);
  auto ia = pathA.rbegin(), ib = pathB.rbegin();
  while (ia != pathA.rend() && ib != pathB.rend() && *ia == *ib) {
    ++ia;
    ++ib;
  }
  if (ia == pathA.rend()) return true;  // `a` is an ancestor of `b`
  if (ib == pathB.rend()) return false;
  const GameObject* parent = (*ia)->parent();
  for (const GameObject* sibling : parent ? parent->children() : roots_) {
    if (sibling == *ia) return true;
    if (sibling == *ib) return false;
  }
  return false;
}

// ---- The frame ---------------------------------------------------------------------------

void World::Step() {
  time_.delta = time_.fixedDelta * time_.timeScale;
  float dt = time_.delta;

  input_->SetScreenSize(screen_.width, screen_.height);
  input_->BeginFrame();

  physics_->Step(dt);
  physics_->DeliverEvents();

  StartPending();

  RunFrameSteps(updaters_, false);
  sequences_.Update(dt);
  tweens_->Update(dt);
  RunFrameSteps(laters_, true);

  FlushDestroys();
  // The frame is drawn next: a scene that came in shows as its start steps leave it, never as it
  // was built (a full drum, gates reading +0).
  if (LoadPendingScene()) StartPending();
  Compact();
  services_->Pump(time_.fixedDelta);

  time_.time += dt;
  ++time_.frame;
}

void World::RunFrameSteps(TurnList& list, bool late) {
  // Components added during the frame have not started and wait for the next one. The list is
  // compacted as it is walked: the gone, the parked, and those without this step leave it.
  Rejoin(list);
  std::size_t count = list.turns.size();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const Turn t = list.turns[i];
    Component* c = t.component;
    if (!ObjectRegistry::Alive(t.id)) continue;
    // live_ is "active and enabled", kept up to date by every switch: no walk up the parents.
    if (!c->live_) {
      c->parked_ |= late ? kParkedLate : kParkedUpdate;
      continue;
    }
    list.turns[kept++] = t;
    if (!c->started_) continue;
    if (late) {
      c->OnLateUpdate();
    } else {
      c->OnUpdate();
    }
    if (!ObjectRegistry::Alive(t.id) || (late ? c->skipsLateUpdate_ : c->skipsUpdate_)) --kept;
    if (!list.woken.empty()) RejoinAhead(list, t, i + 1, count);
  }
  list.turns.erase(list.turns.begin() + static_cast<std::ptrdiff_t>(kept),
                   list.turns.begin() + static_cast<std::ptrdiff_t>(count));
}

void World::StepFrames(int frames) {
  for (int i = 0; i < frames; ++i) Step();
}

void World::StepSeconds(float seconds) {
  StepFrames(static_cast<int>(std::lround(seconds / time_.fixedDelta)));
}

}  // namespace facet
