/*
 * One endless coroutine starts a scale tween, waits out its length, then starts the opposite one.
 */
#include "ambient/ScaleAnimation.h"

#include "platform/Tween.h"
#include "platform/World.h"

namespace facet {

void ScaleAnimation::OnCreate() {
  // Taken before Pulse starts: both legs aim at values derived from it, so peaks never compound (1
  // goes to 1.1, back to 1).
  startScale = gameObject().localScale();
  Run(Pulse());
}

Sequence ScaleAnimation::Pulse() {
  for (;;) {
    world().tweens().Scale(gameObject(), startScale * scaleUpAmount, scaleUpTime).SetEase(Ease::Linear);
    co_await Wait{scaleUpTime};
    world().tweens().Scale(gameObject(), startScale, scaleDownTime).SetEase(Ease::Linear);
    co_await Wait{scaleDownTime};
  }
}

}  // namespace facet
