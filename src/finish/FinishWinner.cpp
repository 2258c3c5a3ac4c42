#include "finish/FinishWinner.h"

#include "finish/FinishSingleLiner.h"
#include "platform/Collider.h"
#include "platform/World.h"

namespace facet {

void FinishWinner::OnTriggerEnter(Collider& other) {
  if (scored_ || !other.gameObject().CompareTag("Player")) return;
  std::vector<FinishSingleLiner*> lines = world().FindAll<FinishSingleLiner>();
  for (FinishSingleLiner* line : lines) {
    if (!line->varilsInside.empty()) return;  // a barrel still stands: not a cleared line
  }
  scored_ = true;
  for (FinishSingleLiner* line : lines) line->SetHighScore(line->ReachedPlace());
}

}  // namespace facet
