// The world: every live scene object, the scene builders, and the fixed frame.
//
// One frame, always of the same length (1/60 s unless set otherwise):
//   1. input;  2. physics: bodies move, then trigger entries and exits are delivered;
//   3. start steps of components not yet started;  4. per-frame steps in creation order;
//   5. timed sequences resume;  6. tweens advance;  7. late steps;
//   8. deferred destroys, then a scene load if one was asked for, and the new scene's start
//      steps (it is drawn next, and never as it was built).
// Rendering reads the state after the frame; it is not part of it. Nothing here reads a clock.
// A window that refreshes faster than the steps draws between the last two of them (see
// GameObject::DrawnLocal), so the steps stay the same at any refresh rate.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/Handle.h"
#include "platform/Object.h"
#include "platform/Sequence.h"

namespace facet {

class Input;
class Physics;
class TweenSystem;
class Camera;
class Canvas;
struct Services;

// A builder of an object tree with its scene values: our templates. `build` fills in the root
// it is given (name, tag, components, children); the spawner places it.
struct Template {
  std::string name;
  std::function<void(GameObject& root)> build;

  explicit operator bool() const { return static_cast<bool>(build); }
};

struct FrameTime {
  float fixedDelta = 1.0f / 60.0f;  // unscaled length of one frame
  float timeScale = 1.0f;
  float delta = 1.0f / 60.0f;  // scaled length of the current frame
  double time = 0;             // scaled seconds since the world began
  std::uint64_t frame = 0;     // frames stepped so far
};

// Screen size in pixels, for cameras and the screen layer. Headless worlds keep the default.
struct Screen {
  float width = 540;
  float height = 960;
};

class World {
 public:
  explicit World(Services* services = nullptr);
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  ~World();

  // Scenes.
  using SceneBuilder = std::function<void(World&)>;
  void RegisterScene(std::string name, SceneBuilder builder);
  // Loads at the end of the current frame.
  void LoadScene(const std::string& name);
  void ReloadScene() { LoadScene(sceneName_); }
  // Loads at once; for start-up and tests, never from inside a frame.
  void LoadSceneNow(const std::string& name);
  const std::string& sceneName() const { return sceneName_; }
  // How many scenes have loaded: a frame loop that sees it change knows the steps since were a
  // cut, not play, and owes them no time.
  std::uint64_t scenesLoaded() const { return scenesLoaded_; }

  // Objects. New objects are active and have no parent unless given one.
  GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
  // Builds a copy of the template, places it, and runs the creation steps of its active
  // components before returning. Fields set by the caller afterwards are seen by the start step.
  GameObject& Spawn(const Template& tmpl, Vec3 position, Quat rotation = Quat::Identity(),
                    GameObject* parent = nullptr);
  GameObject& Spawn(const Template& tmpl, GameObject* parent);  // at the parent's origin, local
  // Destroyed at the end of the frame, with all its children.
  void Destroy(GameObject& object);
  // Destroyed now. Handles to it are dead when this returns.
  void DestroyNow(GameObject& object);

  // Queries over objects in the scene. Inactive ones are left out unless asked for.
  template <typename T>
  std::vector<T*> FindAll(bool includeInactive = false) const;
  template <typename T>
  T* Find(bool includeInactive = false) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
  GameObject* FindByName(std::string_view name, bool includeInactive = false) const;
  const std::vector<GameObject*>& roots() const { return roots_; }
  // For the renderer, which gathers settled roots (GameObject::Settle) once instead of every
  // frame: the roots that are not settled, and the ids of roots as they settled and as they
  // left that state again (unsettled or destroyed), in order. The logs start over under a new
  // epoch when a scene loads; every world has its own epochs, so a reader that kept the epoch
  // reads on from where it stopped.
  const std::vector<GameObject*>& unsettledRoots() const { return unsettledRoots_; }
  const std::vector<ObjectId>& settledLog() const { return settledLog_; }
  const std::vector<ObjectId>& unsettledLog() const { return unsettledLog_; }
  std::uint64_t settledEpoch() const { return settledEpoch_; }
  // The live object with this id, or null.
  GameObject* Resolve(ObjectId id) const;
  std::size_t objectCount() const { return objectCount_; }

  // The frame.
  void Step();
  // Steps whole frames covering `seconds` (rounded to the nearest frame).
  void StepSeconds(float seconds);
  void StepFrames(int frames);

  FrameTime& time() { return time_; }
  const FrameTime& time() const { return time_; }
  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  Input& input() { return *input_; }
  Physics& physics() { return *physics_; }
  TweenSystem& tweens() { return *tweens_; }
  SequenceRunner& sequences() { return sequences_; }
  Services& services() { return *services_; }
  // The enabled camera tagged "MainCamera", else the first enabled camera; null if none.
  Camera* mainCamera() const;
  // Every camera and canvas on this world's objects, active or not, in the order they were
  // added: the questions asked every frame (the main camera, what lies under the pointer) start
  // from these instead of walking the whole scene.
  const std::vector<Camera*>& cameras() const { return cameras_; }
  const std::vector<Canvas*>& canvases() const { return canvases_; }
  // Whether a walk of the scene (roots in order, each object before its children, children in
  // order) meets `a` before `b`.
  bool WalksBefore(const GameObject& a, const GameObject& b) const;

 private:
  friend class GameObject;
  friend class Component;
  friend class Camera;
  friend class Canvas;

  // Components are listed with their object's id, which tells when they are gone.
  using Entry = std::pair<Component*, ObjectId>;
  // The frame's lists (start steps, per-frame steps, late steps) hold components in creation
  // order. One that cannot take its turn because it is not live (switched off, or on an
  // inactive object) is parked: it leaves the list, so pooled and hidden objects cost the frame
  // nothing, and when it turns live again it rejoins in its place, at the start of the next walk
  // of that list, or in the walk under way if its place is still ahead.
  struct Turn {
    Component* component;
    ObjectId id;
    std::uint64_t order;  // creation order
  };
  struct TurnList {
    std::vector<Turn> turns;
    std::vector<Turn> woken;  // parked ones that turned live since, waiting to rejoin
  };
  enum ParkedIn : std::uint8_t { kParkedStart = 1, kParkedUpdate = 2, kParkedLate = 4 };

  void RegisterComponent(Component& c);
  void ActivateTree(GameObject& object);
  void DeactivateTree(GameObject& object);
  void CreateComponent(Component& c);
  void SetLive(Component& c, bool live);
  void StartPending();
  void RunFrameSteps(TurnList& list, bool late);
  void Wake(Component& c);
  static bool EarlierCreated(const Turn& a, const Turn& b);
  static void Rejoin(TurnList& list);
  static void RejoinAhead(TurnList& list, const Turn& at, std::size_t from, std::size_t& end);
  void EndBuild();
  void Compact();
  void FlushDestroys();
  void DestroyTree(GameObject& object);
  void ForEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive) const;
  bool LoadPendingScene();  // true when a scene came in
  void ParentChanged(GameObject& object, GameObject* oldParent);
  void Settle(GameObject& root);
  void Unsettle(GameObject& root);
  void StartSettledLogs();

  std::map<std::string, SceneBuilder> scenes_;
  std::string sceneName_;
  std::string pendingScene_;
  bool loadPending_ = false;
  std::uint64_t scenesLoaded_ = 0;

  std::vector<GameObject*> roots_;
  std::vector<GameObject*> unsettledRoots_;
  std::vector<ObjectId> settledLog_, unsettledLog_;
  std::uint64_t settledEpoch_ = 0;
  std::size_t settledCount_ = 0;
  std::size_t objectCount_ = 0;
  TurnList updaters_;  // components with a per-frame step
  TurnList laters_;    // components with a late step
  TurnList unstarted_;
  std::uint64_t nextCreated_ = 0;
  std::vector<Entry> createQueue_;
  std::vector<Camera*> cameras_;
  std::vector<Canvas*> canvases_;  // creation steps waiting for a build to finish
  std::vector<ObjectId> destroyQueue_;
  // The live objects by their ids' slot index (slots are few and reused): null where none lives.
  std::vector<GameObject*> byIndex_;
  int building_ = 0;  // > 0 while a template or a scene is being built
  bool needsCompaction_ = false;

  FrameTime time_;
  Screen screen_;
  std::unique_ptr<Services> ownedServices_;
  Services* services_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<Physics> physics_;
  std::unique_ptr<TweenSystem> tweens_;
  SequenceRunner sequences_;
};

namespace detail {

// The component as a T, or null. A final T has no kinds of its own: the component is one exactly
// when its type is T, a comparison of two types where a cast walks the class tree. The scene's
// searches meet every print on the road this way.
template <typename T, typename C>
T* ComponentAs(C* c) {
  if constexpr (std::is_final_v<T>) {
    return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
  } else {
    return dynamic_cast<T*>(c);
  }
}

// The searches below only read the scene, so they walk the roots where they stand, each object
// met costing no more than a look at its components.
template <typename Fn>
void VisitTree(GameObject& o, bool includeInactive, Fn& fn) {
  if (!includeInactive && !o.activeSelf()) return;
  fn(o);
  for (GameObject* c : o.children()) VisitTree(*c, includeInactive, fn);
}

}  // namespace detail

template <typename T>
std::vector<T*> World::FindAll(bool includeInactive) const {
  std::vector<T*> out;
  auto visit = [&](GameObject& o) {
    for (const auto& c : o.components()) {
      if (auto* t = detail::ComponentAs<T>(c.get())) out.push_back(t);
    }
  };
  for (GameObject* r : roots_) detail::VisitTree(*r, includeInactive, visit);
  return out;
}

template <typename T>
T* World::Find(bool includeInactive) const {
  T* found = nullptr;
  auto visit = [&](GameObject& o) {
    if (found) return;
    for (const auto& c : o.components()) {
      if (auto* t = detail::ComponentAs<T>(c.get())) {
        found = t;
        return;
      }
    }
  };
  for (GameObject* r : roots_) detail::VisitTree(*r, includeInactive, visit);
  return found;
}

}  // namespace facet
