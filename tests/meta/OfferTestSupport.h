// Shared by the offer tests: a component put together before its creation step runs, and the
// analytics events the offers send.
#pragma once

#include <string>
#include <vector>

#include "platform/World.h"
#include "platform/services/Services.h"

namespace facet::test {

// `setup` fills in the scene values before the object goes live, as a scene build would.
template <typename T, typename Setup>
T& MakeLive(World& world, const char* name, Setup setup, GameObject* parent = nullptr) {
  GameObject& o = world.CreateObject(name, parent);
  o.SetActive(false);
  T& component = o.AddComponent<T>();
  setup(component);
  o.SetActive(true);
  return component;
}

// Every event of this name, in order.
inline std::vector<AnalyticsEvent> Events(World& world, std::string_view name) {
  std::vector<AnalyticsEvent> out;
  for (const AnalyticsEvent& e : world.services().analyticsEvents->events()) {
    if (e.name == name) out.push_back(e);
  }
  return out;
}

}  // namespace facet::test
