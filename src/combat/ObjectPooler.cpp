/*
 * Keeps ready-made copies in one ring per tag and hands them out in turn, so a launch reuses an
 * object instead of spawning one. The start step fills the rings with inactive copies. A request
 * moves the front copy to the back, so there is no step for giving one back, and the copy handed
 * out longest ago comes next. A caller that must not have a busy copy taken passes a test, and the
 * ring grows instead.
 */
#include "combat/ObjectPooler.h"

#include "platform/Log.h"

namespace facet {

ObjectPooler* ObjectPooler::instance = nullptr;

void ObjectPooler::OnCreate() { instance = this; }

void ObjectPooler::OnDestroy() {
  // A newer pooler may have taken over `instance`, and the end of an older one must not clear it.
  if (instance == this) instance = nullptr;
}

void ObjectPooler::Fill(std::deque<Ref<GameObject>>& queue, const Template& prefab, int amount) {
  if (!prefab) return;
  for (int i = 0; i < amount; ++i) {
    GameObject& copy = world().Spawn(prefab, &gameObject());
    copy.SetActive(false);
    queue.emplace_back(&copy);
  }
}

// Two pools under one tag share one ring, the first pool's copies first.
void ObjectPooler::OnStart() {
  poolDictionary.clear();
  for (const Pool& pool : pools) {
    auto [it, fresh] = poolDictionary.try_emplace(pool.tag);
    if (!fresh) log::Warn("object pools: two pools are tagged '{}'; they share one ring", pool.tag);
    if (!pool.prefab) log::Error("object pools: pool '{}' has no template", pool.tag);
    Fill(it->second, pool.prefab, pool.poolSize);
  }
}

GameObject* ObjectPooler::SpawnFromPool(std::string_view tag, Vec3 position, Quat rotation) {
  auto it = poolDictionary.find(tag);
  if (it == poolDictionary.end() || it->second.empty()) {
    log::Error("object pools: no pool tagged '{}'", tag);
    return nullptr;
  }
  std::deque<Ref<GameObject>>& queue = it->second;
  Ref<GameObject> front = queue.front();
  queue.pop_front();
  // With copies A, B and C, four calls give A, B, C and A again, even if A is still active.
  queue.push_back(front);
  GameObject* copy = front.get();
  FACET_ASSERT(copy && "pooled copies live as long as the pooler");
  if (!copy) return nullptr;
  copy->SetActive(true);
  copy->SetPosition(position);
  copy->SetRotation(rotation);
  copy->SnapDrawn();  // the oldest copy may still be out: it jumps, it does not fly back
  return copy;
}

GameObject* ObjectPooler::SpawnFreeFromPool(std::string_view tag, Vec3 position, Quat rotation,
                                            const std::function<bool(const GameObject&)>& inUse) {
  auto it = poolDictionary.find(tag);
  if (it != poolDictionary.end() && !it->second.empty()) {
    const GameObject* front = it->second.front().get();
    // Only the front copy is tested. If it is busy, a new one goes in before it, and the call
    // below hands that one out and moves it to the back: A, B, C becomes A, B, C, D.
    if (front && inUse(*front)) {
      for (Pool& pool : pools) {
        if (pool.tag != tag || !pool.prefab) continue;
        std::deque<Ref<GameObject>> fresh;
        Fill(fresh, pool.prefab, 1);
        it->second.push_front(fresh.front());
        ++pool.poolSize;
        break;
      }
    }
  }
  return SpawnFromPool(tag, position, rotation);
}

void ObjectPooler::addObjectsToPool(const std::string& tag, int amount, int numberInPool) {
  FACET_ASSERT(numberInPool >= 0 && static_cast<std::size_t>(numberInPool) < pools.size() && "no such pool");
  if (numberInPool < 0 || static_cast<std::size_t>(numberInPool) >= pools.size()) return;
  Pool& pool = pools[static_cast<std::size_t>(numberInPool)];
  // The tag picks the ring, made here if it is new, while `numberInPool` picks the template.
  Fill(poolDictionary[tag], pool.prefab, amount);
  pool.poolSize += amount;
}

}  // namespace facet
