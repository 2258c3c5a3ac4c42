// Pools of pre-spawned copies, handed out again and again instead of spawning during play.
//
// Each pool is a ring: SpawnFromPool takes the copy at the front of its tag's queue, activates
// and places it, and puts it straight back at the end. A pool of N copies therefore serves any
// number of requests; request N + 1 takes the copy of request 1 again, in use or not. Nothing
// else about the copy is reset: each caller resets what it uses. Copies live under the pooler
// for the whole scene and are never destroyed or returned.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Handle.h"
#include "platform/World.h"

namespace facet {

class ObjectPooler : public Component {
 public:
  struct Pool {
    std::string tag;
    Template prefab;
    int poolSize = 0;
  };

  static ObjectPooler* instance;

  std::vector<Pool> pools;  // scene value
  std::map<std::string, std::deque<Ref<GameObject>>, std::less<>> poolDictionary;

  // The next copy of `tag`, active at the given place. A tag without a pool is a content fault:
  // logged, and null.
  GameObject* SpawnFromPool(std::string_view tag, Vec3 position, Quat rotation);
  // The same, never handing out a copy that `inUse` claims: when the front of the ring is still
  // in use (and so, the ring handing copies out in turn, is every copy of a kind that lives a
  // fixed time), the pool grows by one copy of its template, handed out now.
  GameObject* SpawnFreeFromPool(std::string_view tag, Vec3 position, Quat rotation,
                                const std::function<bool(const GameObject&)>& inUse);
  // Spawns `amount` more copies of pool `numberInPool`'s template into the queue of `tag`, and
  // adds `amount` to that pool's size (also when it is 0 or less and nothing is spawned).
  void addObjectsToPool(const std::string& tag, int amount, int numberInPool);

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  void Fill(std::deque<Ref<GameObject>>& queue, const Template& prefab, int amount);
};

}  // namespace facet
