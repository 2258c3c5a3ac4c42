// A barrel: one of the finish line's, or an in-game barrel standing on the course.
//
// Every hit takes one point off its power, whatever the shooter's power, shows the new power on
// its label and grows the gauge on its side: the gauge's local z scale runs from 0.5720052 to
// `maxScaler`, and what is left of that span is shared out evenly over the hits still needed
// (SetPower). The body wobbles on hits, one wobble at a time. The hit that empties the barrel
// throws out the money piece it holds (a jump to `moneyFallPosition`) and shrinks the barrel
// away; a line barrel also leaves its line and switches its collider off. An emptied barrel
// ignores further hits. An in-game barrel's money piece cannot be collected while it stands.
//
// Developer key T: one hit on every barrel.
#pragma once

#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace facet {

class FinishSingleLiner;
class TextLabel;

class SingleVaril : public Component {
 public:
  static constexpr float kGaugeStart = 0.5720052f;

  // Scene values.
  Ref<GameObject> scaleVariler;       // the body that wobbles
  Ref<GameObject> fillVaril;          // the gauge, filled along its local z
  Ref<GameObject> moneyInside;        // the money piece it throws out
  float maxScaler = 2.518268f;        // the gauge's full local z scale
  Ref<GameObject> moneyFallPosition;  // where the money piece lands
  bool ingameVaril = false;           // stands on the course, not in a finish line

  float power = 0;             // hits still needed
  Ref<FinishSingleLiner> fsl;  // the line it belongs to; empty for in-game barrels
  int zNumber = 0;             // place in its line, from 0

  // Call after `power` is given: shares the rest of the gauge over it and writes the label.
  void SetPower();
  // One hit.
  void GetHit();

  bool active() const { return active_; }
  bool shaking() const { return shaking_; }
  float currentScale() const { return currentScale_; }
  float scaleAddAmonter() const { return scaleAddAmonter_; }
  TextLabel* powerTexter() const { return powerTexter_.get(); }

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  void ThrowMoney();
  Sequence Wobble();

  float currentScale_ = kGaugeStart;
  float scaleAddAmonter_ = 0;
  Ref<TextLabel> powerTexter_;
  bool shaking_ = false;
  Vec3 startScale_ = Vec3::One();
  bool active_ = false;
};

}  // namespace facet
