/*
 * Builds the line of barrels from a list of powers and keeps varilsInside, the list that hits, the
 * double-shot raise and the reached place all work from. OnStart reads the powers before Diz uses
 * them. Each barrel gets a link back to its line and calls Remove through it when emptied, which
 * brings the next barrel to the front. The list holds handles that can become empty, so they are
 * tested or cleared out before use.
 */
#include "finish/FinishSingleLiner.h"

#include <algorithm>
#include <string>

#include "finish/SingleVaril.h"
#include "level/Keys.h"
#include "platform/Tween.h"
#include "platform/services/Services.h"
#include "runner/PlayerController.h"

namespace facet {

// Falls back to the line's own position just as Diz does; the two must agree or the marker would
// not match the barrels.
float FinishSingleLiner::StartZ() const {
  return startVarilPosition ? startVarilPosition->position().z : gameObject().position().z;
}

void FinishSingleLiner::OnStart() {
  pl = keys::FinalVarilPowers.Read(*world().services().remoteConfig, defaultPowers.text);
  Diz();
  if (!finalObjectPlacer) return;
  GameObject* marker = highScoreSigner.get();
  if (!marker) return;
  const int best = keys::HighScore.Get(*world().services().prefs);
  if (best == 0) {
    marker->SetActive(false);
  } else {
    Vec3 p = marker->position();
    // With the start at z 100, barrels 4 apart and a best of 3, the marker stands at 100 + 12 + 2
    // = 114.
    p.z = StartZ() + zDifference * static_cast<float>(best) + kMarkerGap;
    marker->SetPosition(p);
  }
}

void FinishSingleLiner::Diz() {
  World& w = world();
  const Vec3 start = startVarilPosition ? startVarilPosition->position() : gameObject().position();
  const std::size_t count = pl.finalVarilPowers.size();
  for (std::size_t i = 0; i < count; ++i) {
    const float dz = zDifference * static_cast<float>(i);
    GameObject& copy = w.Spawn(singleVaril, start + Vec3{0, 0, dz});
    auto* varil = copy.GetComponentInChildren<SingleVaril>(true);
    if (!varil) continue;
    varilsInside.emplace_back(varil);
    varil->fsl = this;
    varil->zNumber = static_cast<int>(i);
    varil->power = static_cast<float>(pl.finalVarilPowers[i]);
    varil->SetPower();
    // Only z changes. An empty list never gets here, so the final object then keeps its scene
    // position.
    if (finalObjectPlacer && i + 1 == count && finalObject) {
      Vec3 p = finalObject->position();
      p.z = start.z + dz + kFinalObjectGap;
      finalObject->SetPosition(p);
    }
  }
}

void FinishSingleLiner::DoubleShotOpened() {
  // Without this a second call would multiply the powers again.
  if (doubled_) return;
  const float factor = keys::DoubleShotLevelEndMultiplier.Get(*world().services().remoteConfig);
  for (const Ref<SingleVaril>& v : varilsInside) {
    if (SingleVaril* varil = v.get()) {
      varil->power *= factor;
      // Shares the unfilled part of the gauge over the new power: at factor 2 each further hit
      // fills half as much as before.
      varil->SetPower();
    }
  }
  doubled_ = true;
}

void FinishSingleLiner::SetHighScore(int varilNumer) {
  Services& services = world().services();
  PrefsStore& prefs = *services.prefs;
  services.analytics->Event("level_end_gate_reached" + std::to_string(varilNumer), keys::Level.Get(prefs));
  // The event above is sent for every score, while a score that only equals the best changes
  // nothing here.
  if (!finalObjectPlacer || keys::HighScore.Get(prefs) >= varilNumer) return;
  if (GameObject* marker = highScoreSigner.get()) {
    marker->SetActive(true);
    Vec3 p = marker->position();
    if (PlayerController::instance) p.x = PlayerController::instance->gameObject().position().x;
    p.z = StartZ() + zDifference * static_cast<float>(varilNumer) + kMarkerGap;
    marker->SetPosition(p);
    // Read before the scale is zeroed, as it is the size the marker grows back to.
    const Vec3 scale = marker->localScale();
    marker->SetLocalScale(Vec3::Zero());
    world().tweens().Scale(*marker, scale, 0.2f);
  }
  keys::HighScore.Set(prefs, varilNumer);
}

void FinishSingleLiner::GetHit() {
  // Clears out handles whose barrel is gone, so that front() is one that can be hit.
  std::erase_if(varilsInside, [](const Ref<SingleVaril>& v) { return !v; });
  if (!varilsInside.empty()) varilsInside.front()->GetHit();
}

void FinishSingleLiner::Remove(const SingleVaril& varil) {
  std::erase_if(varilsInside, [&](const Ref<SingleVaril>& v) { return v.get() == &varil || !v; });
}

int FinishSingleLiner::ReachedPlace() const {
  for (const Ref<SingleVaril>& v : varilsInside) {
    if (const SingleVaril* varil = v.get()) return varil->zNumber;
  }
  // One past the last place: 12 barrels have places 0 to 11, and a cleared line gives 12.
  return static_cast<int>(pl.finalVarilPowers.size());
}

}  // namespace facet
