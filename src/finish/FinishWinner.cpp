#include "finish/FinishWinner.h"

#include "finish/FinishSingleLiner.h"
#include "platform/Collider.h"
#include "platform/World.h"

namespace facet {

void FinishWinner::OnStart() { FindLines(); }

void FinishWinner::FindLines() {
  if (found_) return;
  found_ = true;
  for (FinishSingleLiner* line : world().FindAll<FinishSingleLiner>(/*includeInactive=*/true))
    lines_.emplace_back(line);
}

void FinishWinner::OnTriggerEnter(Collider& other) {
  if (scored_ || !other.gameObject().CompareTag("Player")) return;
  FindLines();
  // The lines a search of the scene would find now: those still there and shown.
  std::vector<FinishSingleLiner*> lines;
  for (const Ref<FinishSingleLiner>& ref : lines_) {
    FinishSingleLiner* line = ref.get();
    if (line && line->gameObject().activeInHierarchy()) lines.push_back(line);
  }
  for (FinishSingleLiner* line : lines) {
    if (!line->varilsInside.empty()) return;  // a barrel still stands: not a cleared line
  }
  scored_ = true;
  for (FinishSingleLiner* line : lines) line->SetHighScore(line->ReachedPlace());
}

}  // namespace facet
