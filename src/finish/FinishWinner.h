// The "Winner" volume at the very end of the course, beyond the final arrangement. Only a
// vehicle that emptied every barrel of the line gets there; the runner wins the level on it, and
// this scores the cleared line: every line records the number of its barrels as the end score,
// as touching a standing barrel records that barrel's place.
#pragma once

#include <vector>

#include "platform/Handle.h"
#include "platform/Object.h"

namespace facet {

class FinishSingleLiner;

class FinishWinner : public Component {
 protected:
  void OnStart() override;
  void OnTriggerEnter(Collider& other) override;

 private:
  // The course's lines, hidden ones too, in the order of the scene, found once: at the start,
  // or at the first touch should one come before it. By the finish the road holds thousands of
  // prints, and a search of the scene then holds the frame for milliseconds.
  void FindLines();

  bool scored_ = false;
  bool found_ = false;
  std::vector<Ref<FinishSingleLiner>> lines_;
};

}  // namespace facet
