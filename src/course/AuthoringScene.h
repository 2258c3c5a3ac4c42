// Authoring scenes: a level designer's scene as a JSON file, loaded into a world so the level
// exporter can scan it with the engine's own scene queries.
//
//   {"scene": "Level01",
//    "objects": [
//      {"name": "Road", "tag": "Platform", "position": {"x": 0, "y": 0, "z": 60},
//       "scale": {"x": 6.4, "y": 1, "z": 120}},
//      {"name": "Gates", "active": true, "position": {"x": 0, "y": 0, "z": 40}, "children": [
//        {"name": "Left", "position": {"x": -1.55, "y": 0, "z": 0},
//         "components": {"SingleDoorScript": {"_doorType": 0, "amount": 5}}}]},
//      {"name": "Finish", "tag": "FinishPrefab", "position": {"x": 0, "y": 0, "z": 120}}]}
//
// An object has a name and may have: "tag" (default "Untagged"), "active" (default true),
// "position", "rotation" (Euler degrees) and "scale" (default 1) relative to its parent,
// "components" and "children". The components are the ones the exporter reads:
//   "SingleDoorScript": {"_doorType", "amount", "lockPower", "movingDoor", "questionMarkedDoor",
//                        "closedDoor", "pervaneDoor", "climberDoor"}
//   "SingleVaril": {"power", "ingameVaril"}
//   "HoleParents": {"x", "z", "xDif", "zDif", "door"}   (a gate's grid stands under its gate)
//   "Doubler", "MiniGameScript", "InGamePropeller": {}
// Obstacles, slow zones and fast zones are objects tagged "Engel", "BackSpeeder" and "SpeedUp",
// their position their middle and their scale their size.
// Missing fields keep their defaults; an unknown key anywhere is refused, so a typing slip
// cannot silently export a zero.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace facet {

class World;

namespace level {

// Reads an authoring scene and loads it into `world` as the active scene, named by its "scene"
// key (or `fallbackName` when it has none). False, with what and where in `error`, when the text
// is not a good authoring scene; the world is then untouched.
bool LoadAuthoringScene(World& world, std::string_view text, std::string_view fallbackName,
                        std::string* error);

}  // namespace level
}  // namespace facet
