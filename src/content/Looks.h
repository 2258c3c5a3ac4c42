// What every unlock looks like, in one place: the diamond types, the rollers and the hands. The
// vehicle wears these looks, the prints take them, and the offer screens picture them, so what a
// grant promises is what the vehicle shows.
//
// Every number an offer can grant has a look of its own: diamond types 0 to 13 (the diamond
// offer runs while the type is 12 or less), rollers 0 to 18 (the roller offer runs while the
// roller is 17 or less) and hands 0 to 25 (the hand offer runs while the hand is 24 or less).
// A number past the last look wears the last one.
#pragma once

#include <vector>

#include "meta/NewDiamondPopUp.h"
#include "meta/NewHandPopUp.h"
#include "meta/NewRollerPopUp.h"
#include "meta/OfferKit.h"
#include "platform/Math.h"

namespace facet {
class GameObject;
}

namespace facet::content {

inline constexpr int kDiamondLooks = NewDiamondPopUp::kLastOffered + 2;  // types 0 to 13
inline constexpr int kRollerLooks = NewRollerPopUp::kLastOffered + 2;    // rollers 0 to 18
inline constexpr int kHandLooks = NewHandPopUp::kLastOfferedHand + 2;    // hands 0 to 25

// A diamond type's model: a mesh in a colour, stretched by `scale`, maybe patterned.
struct DiamondLook {
  const char* mesh;
  Color color;
  Vec3 scale;
  const char* texture;  // empty for none
  bool round;           // pictured as a disc rather than a gem
};

const DiamondLook& DiamondLookOf(int type);
// Puts the model of diamond type `type` on `o`: its mesh, colour, pattern and stretch.
void DressDiamondModel(GameObject& o, int type);
// The pictures of the diamond types, by type, for the diamond offer.
std::vector<SpriteLook> DiamondPictures();

Color RollerColor(int roller);
Color HandColor(int hand);

}  // namespace facet::content
