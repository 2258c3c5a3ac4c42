#include "ambient/DelayedOpen.h"

#include "platform/Tween.h"
#include "platform/World.h"

namespace facet {
namespace {
constexpr float kGrowSeconds = 0.2f;
}  // namespace

void DelayedOpen::OnCreate() {
  gameObject().SetLocalScale(Vec3::Zero());
  Run(Open());
}

Sequence DelayedOpen::Open() {
  // A zero wait would still cost a frame; no delay means growing from this very frame.
  if (delayAmount > 0) co_await Wait{delayAmount};
  world().tweens().Scale(gameObject(), 1.0f, kGrowSeconds);
}

}  // namespace facet
