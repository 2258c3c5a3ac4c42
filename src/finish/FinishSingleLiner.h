// The line of barrels past the finish line. At its start step it reads the powers ("FinalVarilPowers",
// nearest first; the list's length is the number of barrels) and lays the barrels out along +z from
// `startVarilPosition`, `zDifference` apart. The stack fires at the nearest barrel still standing;
// touching a standing barrel ends the level with that barrel's place as the end score.
//
// The line that places the final object (`finalObjectPlacer`) also moves `finalObject` to 14
// beyond the last barrel and keeps the best-score marker: hidden while "HighScore" is 0, else 2
// beyond the barrel of the best score. SetHighScore reports the end score, and when it beats the
// best score stores it and moves the marker there under the vehicle. Barrel 0 is never stored.
#pragma once

#include <vector>

#include "level/TextResource.h"
#include "level/Tuning.h"
#include "platform/Handle.h"
#include "platform/World.h"

namespace facet {

class SingleVaril;

class FinishSingleLiner final : public Component {
 public:
  static constexpr float kFinalObjectGap = 14;  // from the last barrel to the final object
  static constexpr float kMarkerGap = 2;        // from a barrel to the best-score marker on it

  // Scene values.
  Template singleVaril;  // carries a SingleVaril, a collider and the tag "FinalVaril"
  float zDifference = 4;
  Ref<GameObject> startVarilPosition;  // where the first barrel stands
  TextResource defaultPowers;          // default text of "FinalVarilPowers"
  bool finalObjectPlacer = false;
  Ref<GameObject> finalObject;      // stands beyond the last barrel
  Ref<GameObject> highScoreSigner;  // the best-score marker

  std::vector<Ref<SingleVaril>> varilsInside;  // still standing, nearest first
  PowersList pl;

  // Lays the barrels out from `pl`.
  void Diz();
  // The double-shot raise of every standing barrel, once per line.
  void DoubleShotOpened();
  // Reports the end score (the place of the barrel touched), and stores it when it is the best.
  void SetHighScore(int varilNumer);
  // One hit on the nearest standing barrel.
  void GetHit();
  // Takes an emptied barrel out of the line.
  void Remove(const SingleVaril& varil);

  // The place of the nearest standing barrel: the end score the vehicle would reach now. The
  // number of barrels once every one is emptied.
  int ReachedPlace() const;
  bool doubled() const { return doubled_; }

 protected:
  void OnStart() override;

 private:
  float StartZ() const;

  bool doubled_ = false;
};

}  // namespace facet
