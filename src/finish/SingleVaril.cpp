/*
 * Counts a barrel's hits down and drives its gauge, label, wobble and payout from them. SetPower
 * turns the power into a gauge step, and GetHit spends one point and adds that step. The last hit
 * takes the barrel out of its line, frees the money and shrinks the barrel. GetHit does nothing
 * unless active_ is set, which holds from OnCreate until that last hit.
 */
#include "finish/SingleVaril.h"

#include "finish/FinishSingleLiner.h"
#include "platform/Collider.h"
#include "platform/Input.h"
#include "platform/TextFormat.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "platform/render/TextLabel.h"
#include "sound/Sounds.h"

namespace facet {
namespace {

constexpr float kTween = 0.2f;

void SetColliderEnabled(GameObject* o, bool enabled) {
  if (auto* c = o ? o->GetComponent<Collider>() : nullptr) c->SetEnabled(enabled);
}

}  // namespace

void SingleVaril::OnCreate() {
  currentScale_ = kGaugeStart;
  powerTexter_ = gameObject().GetComponentInChildren<TextLabel>(true);
  // Kept from before the first wobble, so that Wobble can return the body to its own size.
  if (GameObject* body = scaleVariler.get()) startScale_ = body->localScale();
  active_ = true;
}

void SingleVaril::OnStart() {
  // A line barrel is given its power, and this call, by FinishSingleLiner::Diz.
  if (ingameVaril) SetPower();
}

void SingleVaril::OnUpdate() {
  if (world().input().KeyDown(Key::T)) GetHit();
}

// A barrel given no power at all fills its whole gauge on its first hit, which empties it.
void SingleVaril::SetPower() {
  if (ingameVaril) SetColliderEnabled(moneyInside.get(), false);
  // With the default maxScaler a fresh barrel has 1.9462628 left; at power 10 each hit adds about
  // 0.195 and the tenth fills the gauge.
  const float rest = maxScaler - currentScale_;
  scaleAddAmonter_ = power > 0 ? rest / power : rest;
  if (TextLabel* label = powerTexter_.get()) label->text = FormatNumber0(power);
}

void SingleVaril::GetHit() {
  if (!active_) return;
  power -= 1;
  sound::Play(world(), power > 0 ? sound::Sfx::BarrelHit : sound::Sfx::BarrelFall);
  if (TextLabel* label = powerTexter_.get()) label->text = FormatNumber0(power);
  currentScale_ += scaleAddAmonter_;
  TweenSystem& tweens = world().tweens();
  if (GameObject* gauge = fillVaril.get()) {
    // The older glide would pull toward a smaller size. Nothing is lost by ending it, since
    // currentScale_ holds the full sum.
    tweens.Kill(*gauge);
    tweens.Scale(*gauge, Axis::Z, currentScale_, kTween);
  }
  // Hits during a wobble still count but do not start another, whose tweens would overlap with the
  // running one.
  if (!shaking_) {
    shaking_ = true;
    Run(Wobble());
  }
  if (power > 0) return;
  GameObject& self = gameObject();
  if (!ingameVaril) {
    SetColliderEnabled(&self, false);
    if (FinishSingleLiner* line = fsl.get()) line->Remove(*this);
  }
  tweens.Kill(self);
  // Runs before the shrinking starts, so the money is already detached and keeps its size.
  ThrowMoney();
  tweens.Scale(self, 0.0f, kTween);
  active_ = false;
}

void SingleVaril::ThrowMoney() {
  GameObject* money = moneyInside.get();
  if (!money) return;
  if (ingameVaril) SetColliderEnabled(money, true);
  money->SetParent(nullptr, true);
  GameObject* landing = moneyFallPosition.get();
  if (landing) landing->SetParent(nullptr, true);
  TweenSystem& tweens = world().tweens();
  // Without a landing point the piece jumps on the spot.
  const Vec3 to = landing ? landing->position() : money->position();
  tweens.Jump(*money, to, 2, 1, 0.6f);
  tweens.Rotate(*money, money->eulerAngles() + Vec3{0, 180, 0}, 0.5f);
}

Sequence SingleVaril::Wobble() {
  TweenSystem& tweens = world().tweens();
  if (GameObject* body = scaleVariler.get()) {
    tweens.Scale(*body, Axis::Y, startScale_.y * 1.1f, kTween);
    tweens.Scale(*body, Axis::Z, startScale_.z * 1.1f, kTween);
  }
  co_await Wait{0.2f};
  // Looked up again because the body may have gone during the wait.
  if (GameObject* body = scaleVariler.get()) {
    tweens.Scale(*body, Axis::Y, startScale_.y, 0.1f);
    tweens.Scale(*body, Axis::Z, startScale_.z, 0.1f);
  }
  co_await Wait{0.1f};
  shaking_ = false;
}

}  // namespace facet
