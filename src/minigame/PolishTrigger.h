// A polishing volume of one of the vehicle's mini-game tools.
//
// A field diamond ("MiniGameDiamond") that enters is, the first time this volume meets it,
// snapped to the volume's snap height and flashed red. The snap height is the first diamond's
// height, stepped by 0.001 per entry down ten times, then up ten, and so on, so that the flattened
// diamonds lying over each other never fight for the same depth. While inside, a diamond melts:
// its scale along y and z grows by polishSpeed * frame time * the melt speed of its kind. When it
// leaves, its melt amount (its y scale over 370, in steps of 300: 1 at 670, 0 at 370) goes to the
// fill bar of its kind, and it pops. Re-entering melts and counts it again.
//
// A volume put away (its tool switched off at the arena's exit) lets go of the diamonds inside
// without counting them: switched-off volumes are told no exits.
//
// From the tenth entry on, every entering diamond pays moneyAmounter coins and taps the phone
// once. The snap height, the zigzag and that pay counter are never reset: they carry over to a
// later visit in the same scene.
#pragma once

#include <vector>

#include "platform/Handle.h"
#include "platform/Object.h"

namespace facet {

class PlayerMiniGameScript;

class PolishTrigger : public Component {
 public:
  static constexpr int kPayAfter = 10;        // entries before diamonds start to pay
  static constexpr float kNoMeltScale = 370;  // a diamond's y scale that is worth nothing
  static constexpr float kScalePerAmount = 300;

  // Scene values.
  float polishSpeed = 1;          // scale change per second at a melt speed of 1
  int moneyAmounter = 1;          // coins per paying diamond
  std::vector<float> meltSpeeds;  // by kind; the shipped multipliers are appended at the start step

  // State.
  PlayerMiniGameScript* pms = nullptr;         // found up the parents when created
  std::vector<Ref<GameObject>> polishList;     // the diamonds inside, in order of entry
  std::vector<int> numList;                    // their kinds, entry for entry
  std::vector<Ref<GameObject>> colorsChanged;  // diamonds this volume has flashed and snapped
  float lastY = 0;
  bool ySetted = false;
  int way = 1;
  int addedAmounter = 0;
  int counter = 0;  // entries counted toward pay, held at kPayAfter

  // What a diamond leaving with this y scale adds to its bar.
  static float MeltAmount(float yScale) { return (670 - yScale) / -kScalePerAmount + 1; }

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDisable() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

 private:
  int IndexInside(const GameObject& diamond) const;
  bool Flashed(const GameObject& diamond) const;
};

}  // namespace facet
