// The root of a mini-game arena: its stock display, its gathering points and their counters, and
// the decoration that leaves when the vehicle enters and when it leaves.
//
// The stock is a grid of hidden diamonds below diamondStartPoision, built before the first frame
// along z first, then x, then up one layer; every body that the arena's weapon machine eats
// reveals the next one (AddOne), until the stock runs out. Its sizes count like the field's: an
// index is placed while it is less than the float.
//
// The arena's children (the field's setter, the entry volume, the machine's intake) find this
// component by walking up their parents.
#pragma once

#include <vector>

#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/World.h"

namespace facet {

class TextLabel;

class MiniGameScript : public Component {
 public:
  static constexpr int kKinds = 3;  // diamond kinds of the field

  // Scene values.
  Ref<GameObject> miniGameStartPosition;
  std::vector<Ref<GameObject>> closeObjects;       // scaled away at entry
  std::vector<Ref<GameObject>> finalCloseObjects;  // scaled away at exit
  Template singleDiamondPrefab;                    // a stock diamond
  Ref<GameObject> diamondStartPoision;             // origin and parent of the stock grid
  float xDif = 0.3f, yDif = 0.3f, zDif = 0.3f;
  float xAmount = 0, yAmount = 0, zAmount = 0;
  std::vector<Ref<GameObject>> diamondPositions;  // per kind: where won diamonds line up
  std::vector<Ref<TextLabel>> collectedTexts;     // per kind: "X" and the count

  // State.
  std::vector<Ref<GameObject>> miniGameDiamonds;  // the stock, in reveal order
  int dNummer = 0;                                // the next stock diamond to reveal
  int totalDiamondAmounter = 0;                   // field diamonds, written by the field's setter
  std::vector<int> collectedAmounts;              // per kind: diamonds won in this visit

  GameObject* GetStartPosition() const { return miniGameStartPosition.get(); }
  void AddOne();
  void CloseObjects();
  void FinalCloseObjects();

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  void BuildStock();
  void ScaleAway(const std::vector<Ref<GameObject>>& objects);
};

}  // namespace facet
