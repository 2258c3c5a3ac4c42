#include "content/CourseVolumes.h"

#include "content/Layers.h"
#include "platform/Collider.h"
#include "platform/World.h"

namespace facet::content {
namespace {

// The volume sits on a child of its own, so the object keeps its tag for whoever else reads it.
BoxCollider& Tagged(GameObject& object, const char* tag, Vec3 size, Vec3 center) {
  GameObject& volume = object.world().CreateObject(tag, &object);
  volume.SetTag(tag);
  volume.SetLayer(layers::kDefault);
  auto& box = volume.AddComponent<BoxCollider>(size, center);
  box.SetTrigger(true);
  return box;
}

}  // namespace

BoxCollider& AddSlowZone(GameObject& object, Vec3 size, Vec3 center) {
  return Tagged(object, "BackSpeeder", size, center);
}
BoxCollider& AddFastZone(GameObject& object, Vec3 size, Vec3 center) {
  return Tagged(object, "SpeedUp", size, center);
}
BoxCollider& AddObstacle(GameObject& object, Vec3 size, Vec3 center) {
  return Tagged(object, "Engel", size, center);
}

}  // namespace facet::content
