// What the upgrade shop and the offers share: asking the ad gateway for a reward, the way their
// screens come and go, and sprites as this game draws them.
#pragma once

#include <string>

#include "platform/Math.h"
#include "platform/services/Analytics.h"

namespace facet {

class CanReward;
class GameObject;
class UiImage;
class World;

// A sprite: a named shape and its tint. The game ships no art, so a "sprite" is a shape the
// screen layer draws (a rounded rect, or "circle") in a colour.
struct SpriteLook {
  std::string sprite;
  Color color = Color::White();
};

// Puts `look` on the image: its sprite and its colour.
void ApplyLook(UiImage& image, const SpriteLook& look);

namespace offers {

inline constexpr float kScreenTween = 0.2f;

// Asks the ad gateway for rewarded advertisement `rewNumber` on behalf of `asker`. With no
// gateway in the scene no advertisement can be shown, so the asker hears at once that it failed.
void AskForReward(CanReward& asker, int rewNumber);

// The screen grows to full size over 0.2 s (from whatever scale it has).
void ScaleIn(GameObject& screen, float duration = kScreenTween);
// The screen shrinks away over 0.2 s and switches off when it is gone.
void CloseAndDeactivate(GameObject& screen);
// A granted offer swells to 1.1 over 0.2 s, then shrinks to nothing over 0.1 s; it switches
// itself off at the end when `deactivate` is set.
void PopOut(GameObject& screen, bool deactivate);
// A label pops: it swells to 1.1 over 0.2 s and, `settleDelay` after the swell ends, settles
// back to 1 over 0.1 s. The settle waits for the swell so the two never fight over the scale.
void Pop(GameObject& element, float settleDelay);

// The saved level number.
int LevelNumber(World& world);
// "Rw_Completed" with one parameter, at the saved level.
void SendRewardCompleted(World& world, Params params);

// Unregisters `self` if it is the registered instance: a newer screen may have replaced it.
template <typename T>
void Forget(T*& instance, T* self) {
  if (instance == self) instance = nullptr;
}

// A boost offer in two forms registers as T::instanceOne from the side, T::instanceTwo as the
// pop-up, and forgets whichever it is.
template <typename T>
void RegisterForm(T* self, bool side) {
  (side ? T::instanceOne : T::instanceTwo) = self;
}
template <typename T>
void ForgetForms(T* self) {
  Forget(T::instanceOne, self);
  Forget(T::instanceTwo, self);
}

}  // namespace offers
}  // namespace facet
