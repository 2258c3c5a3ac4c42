// A gate across the course. It shows a number and a kind; every hit an open gate takes raises the
// number by one, and driving through applies it to the player's stack: a Count gate adds
// diamonds, a Power gate adds power, a Width gate nothing.
//
// A lock: a gate with lock power above zero is locked and gives the vehicle nothing. Each hit
// drains the player's power from the lock and moves the marker on the lock bar one step. The bar
// has max(lockPower, 10) steps, and a lock weaker than 10 starts its marker partway along, so that
// `lockPower` hits of power 1 bring the marker to the far end. At the start step the bought
// upgrade levels add to the lock, and (except on climber gates) the level's coefficient scales it:
// (P + 0.4 x CountLevel + 0.4 x PowerLevel) x doorCoef.
//
// The vehicle entering a locked gate switches the gate's own volume off: that gate never applies
// anything, even if its lock is drained later. A climber gate never applies anything either; once
// opened it tips its ramp. Variants: a moving gate sweeps between its x and the mirror image
// across the centre line; a question-marked gate shows "?" while locked; a closed gate keeps its
// face folded away while locked; a propeller gate shakes its propeller with every hit.
//
// Colour index: 2 locked, 1 open with a negative number, 0 otherwise. Each colour list holds at
// least three entries; a shorter list gives its last entry.
#pragma once

#include <vector>

#include "level/DoorType.h"
#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace facet {

class IncreaserPrefab;
class MeshRenderer;
class SpriteRenderer;
class TextLabel;

class SingleDoorScript : public Component {
 public:
  // Local z of the lock display while the gate's face is folded away, and once it has unfolded.
  static constexpr float kLockZClosed = 0.00275f;
  static constexpr float kLockZOpen = 0.0208f;
  static constexpr float kNumberFontSize = 0.05f;
  static constexpr float kQuestionFontSize = 0.1f;

  DoorType _doorType = DoorType::Amount;
  float amount = 0;  // the number shown and applied; may be negative
  Vec3 startScale;   // local scale at start: the rest pose of the hit shake
  bool locked = false;
  float lockPower = 0;                // what is left of the lock; 0 or less: no lock
  Ref<GameObject> lockTriangle;       // the marker; its parent is the lock bar
  Ref<GameObject> lockCanvas;         // bar and padlock: shaken on hits, shrunk away on opening
  Vec2 trianglePositions;             // marker's local x at the bar's start (x) and end (y)
  float triangleXMoveAmount = 0;      // marker travel per hit
  float currentTrianglePosition = 0;  // marker's target local x
  Ref<TextLabel> amountText;
  Ref<TextLabel> typeText;
  std::vector<Color> doorSpriteColors;          // face sprite, by colour index
  std::vector<Color> doorSpriteColorsBottomer;  // lower face sprite, by colour index
  std::vector<Color> doorMaterialColors;        // the meshes in doorRenderers, by colour index
  std::vector<Ref<MeshRenderer>> doorRenderers;
  Ref<SpriteRenderer> doorRenderer;
  Ref<SpriteRenderer> doorRendererBottom;
  bool closed = false;              // the vehicle passed through; the gate is collapsing
  bool shaking = false;             // a hit shake runs
  bool movingDoor = false;          // sweeps from side to side
  float startX = 0;                 // world x at start: one end of the sweep
  bool questionMarkedDoor = false;  // shows "?" while locked
  bool difIncreased = false;        // the double-shot raise was applied
  bool closedDoor = false;          // face folded away while locked (always set on climber gates)
  Ref<GameObject> gateHead;         // the face, the part that folds
  bool pervaneDoor = false;         // carries a propeller (set by the template)
  Ref<GameObject> pervaneObject;
  Vec3 pervaneStartScale;
  bool climberDoor = false;  // tips a climber ramp when opened (set by the template)
  Ref<IncreaserPrefab> ic;   // the ramp a climber gate drives
  bool shrinked = false;     // flattened under a ramp

  // One hit from a stack diamond, a doubler copy or a filled door hole. An open climber gate
  // ignores it.
  void GetHit();
  // The double-shot raise of what is left of the lock, once per gate.
  void IncreaseLockPower();
  // Flattens the gate under a climber ramp, once.
  void Shrink();

  // The colour index the display shows now.
  int ColorIndex() const;

 protected:
  void OnStart() override;
  void OnTriggerEnter(Collider& other) override;

 private:
  void SetUpTriangle();
  void PlaceTriangle(float x);
  void SetDoorProperties();
  void LockHit();
  void IncreaseAmount();
  Sequence MoveDoor();
  Sequence ShakeLockCanvas();
  Sequence Shake();

  SequenceId sweep_;
};

}  // namespace facet
