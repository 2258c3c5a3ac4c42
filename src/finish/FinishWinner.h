// The "Winner" volume at the very end of the course, beyond the final arrangement. Only a
// vehicle that emptied every barrel of the line gets there; the runner wins the level on it, and
// this scores the cleared line: every line records the number of its barrels as the end score,
// as touching a standing barrel records that barrel's place.
#pragma once

#include "platform/Object.h"

namespace facet {

class FinishWinner : public Component {
 protected:
  void OnTriggerEnter(Collider& other) override;

 private:
  bool scored_ = false;
};

}  // namespace facet
