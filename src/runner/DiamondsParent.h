// A dresser of placeholder points: when it is created, each child point gets a copy of a diamond
// template turned to face the dresser, and the point's own mesh goes (the gems set into a
// roller's face).
#pragma once

#include "platform/World.h"

namespace facet {

// Dresses every child of `parent` with a copy of `tmpl`, turned toward the parent and then by
// `extraTurn` (Euler degrees about the copy's own axes). `resetAngles` zeroes the copy's local
// angles before the turn.
void DressChildren(GameObject& parent, const Template& tmpl, Vec3 extraTurn, bool resetAngles);

class DiamondsParent : public Component {
 public:
  Template obj;

 protected:
  void OnCreate() override;
};

}  // namespace facet
