/*
 * Hides each child point's own mesh and spawns a copy of the template there, turned to face the
 * parent; the component runs this once, on creation.
 */
#include "runner/DiamondsParent.h"

#include <vector>

#include "platform/render/MeshRenderer.h"

namespace facet {

void DressChildren(GameObject& parent, const Template& tmpl, Vec3 extraTurn, bool resetAngles) {
  if (!tmpl) return;
  World& world = parent.world();
  const std::vector<GameObject*> points = parent.children();  // the copies go under the points
  for (GameObject* point : points) {
    if (auto* r = point->GetComponent<MeshRenderer>()) r->SetEnabled(false);
    GameObject& copy = world.Spawn(tmpl, point);
    copy.SetLocalPosition(Vec3::Zero());
    copy.SetLocalScale(Vec3::One());
    if (resetAngles) copy.SetLocalEulerAngles(Vec3::Zero());
    // The copy must already sit on its point, since the direction is measured from its world
    // position; the extra turn then goes on top.
    copy.SetRotation(Quat::LookRotation(parent.position() - copy.position()));
    copy.Rotate(extraTurn);
  }
}

void DiamondsParent::OnCreate() { DressChildren(gameObject(), obj, {0, 0, 90}, true); }

}  // namespace facet
