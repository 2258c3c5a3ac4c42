// A material: colour, main texture offset and named float properties. Every renderer writes its
// own copy, made from a shared base, so tweening one gate's colour never tints its neighbours.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/Math.h"

namespace facet {

struct Material {
  std::string shader = "lit";  // which program draws it: "lit", "unlit", "sky", ...
  std::string texture;         // named texture, empty for none
  Color color = Color::White();
  Vec2 textureOffset;
  std::vector<std::pair<std::string, float>> floats;

  float GetFloat(const std::string& name, float fallback = 0) const {
    for (const auto& [k, v] : floats) {
      if (k == name) return v;
    }
    return fallback;
  }
  void SetFloat(const std::string& name, float value) {
    for (auto& [k, v] : floats) {
      if (k == name) {
        v = value;
        return;
      }
    }
    floats.emplace_back(name, value);
  }
};

}  // namespace facet
