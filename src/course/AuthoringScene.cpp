/*
 * Turns the JSON text of an authoring scene into game objects in two passes. The reader first
 * checks the whole text and flattens its object tree into a list of specs, where a child names its
 * parent by index. The build pass then walks that list from a callback registered with the world,
 * so a fault anywhere in the text is reported before the world is changed. Both passes rely on the
 * order of the list: a parent stands before its children.
 */
#include "course/AuthoringScene.h"

#include <fmt/format.h>

#include <memory>
#include <vector>

#include "combat/HoleParents.h"
#include "combat/InGamePropeller.h"
#include "combat/SingleDoorScript.h"
#include "finish/SingleVaril.h"
#include "minigame/MiniGameScript.h"
#include "platform/Records.h"
#include "platform/World.h"
#include "runner/Doubler.h"

namespace facet::level {
namespace {

// The gate kind stays a plain int, so that a number outside the enum can still be read and
// reported by Components before Build casts it.
struct DoorSpec {
  int _doorType = 0;
  float amount = 0;
  float lockPower = 0;
  bool movingDoor = false;
  bool questionMarkedDoor = false;
  bool closedDoor = false;
  bool pervaneDoor = false;
  bool climberDoor = false;
};
// StrictRecord accepts just the keys listed here, so a field added to the struct but not to this
// list would be refused as an unknown key.
FACET_RECORD(DoorSpec, _doorType, amount, lockPower, movingDoor, questionMarkedDoor, closedDoor, pervaneDoor,
             climberDoor)

struct VarilSpec {
  float power = 0;
  bool ingameVaril = false;
};
FACET_RECORD(VarilSpec, power, ingameVaril)

struct HoleGridSpec {
  // Build copies each of these over the component's own values, so a grid that leaves out xDif
  // gets the 0.8 given here, whatever HoleParents starts with.
  int x = 0;
  int z = 0;
  float xDif = 0.8f;
  float zDif = 0.8f;
  bool door = false;
};
FACET_RECORD(HoleGridSpec, x, z, xDif, zDif, door)

struct ObjectSpec {
  std::string name;
  std::string tag = "Untagged";
  bool active = true;
  Vec3 position;
  Vec3 rotation;
  Vec3 scale = Vec3::One();
  // Being set means the component was named in the file, even with no fields: "SingleDoorScript":
  // {} still makes a gate, with the defaults of DoorSpec.
  std::optional<DoorSpec> door;
  std::optional<VarilSpec> varil;
  std::optional<HoleGridSpec> holes;
  bool doubler = false, miniGame = false, propeller = false;
  int parent = -1;  // index of the parent among the scene's objects; -1 at the root
};

// Lists and objects nested in one authoring scene: about 120 levels of children, far more than a
// scene sheet has, and shallow enough for every walk of the engine's object tree.
constexpr JsonLimits kAuthoringLimits{.maxBytes = std::size_t{16} << 20, .maxDepth = 256};

// Reads JSON into specs, stopping at the first fault with its path ("objects[2].children[0].tag").
class Reader {
 public:
  // Written by Fail; it has a meaning only after Scene has returned false.
  std::string error;

  // Leaves name as the caller set it when there is no "scene" key, which is how the fallback name
  // survives.
  bool Scene(const Json& json, std::string& name, std::vector<ObjectSpec>& objects) {
    if (!Keys(json, "", {"scene", "objects"})) return false;
    if (auto it = json.find("scene"); it != json.end()) {
      if (!it->is_string() || it->get<std::string>().empty()) return Fail("scene", "expected a scene name");
      name = it->get<std::string>();
    }
    auto it = json.find("objects");
    // A text without "objects" is a good, empty scene.
    if (it == json.end()) return true;
    return Tree(*it, "objects", objects);
  }

 private:
  // The result is false in every case, so a caller can report a fault and leave in one return. An
  // empty place, as at the top level, drops the "place: " prefix.
  bool Fail(std::string_view where, std::string_view what) {
    error = where.empty() ? std::string(what) : fmt::format("{}: {}", where, what);
    return false;
  }

  // Whether `json` is an object with no keys but `known`.
  bool Keys(const Json& json, std::string_view where, std::initializer_list<std::string_view> known) {
    // With an empty list of known keys, only {} passes.
    if (!json.is_object()) return Fail(where, "expected an object");
    for (const auto& [key, value] : json.items()) {
      bool ok = false;
      for (std::string_view k : known) ok = ok || k == key;
      if (!ok) return Fail(where, fmt::format("unknown key \"{}\"", key));
    }
    return true;
  }

  // The target is assigned only after the conversion has succeeded.
  template <typename T>
  bool Record(const Json& json, const std::string& where, T& out) {
    std::string message;
    auto record = RecordFromJson<T>(json, &message);
    if (!record) return Fail(where, message);
    out = *record;
    return true;
  }

  // A record whose keys must all be its own fields.
  template <typename T>
  bool StrictRecord(const Json& json, const std::string& where, T& out) {
    if (!json.is_object()) return Fail(where, "expected an object");
    for (const auto& [key, value] : json.items()) {
      // The fold compares the key with the key of each field the record declares; one match is
      // enough.
      bool known = std::apply([&, &k = key](const auto&... f) { return ((f.key == k) || ...); },
                              RecordFields(std::type_identity<T>{}));
      if (!known) return Fail(where, fmt::format("unknown key \"{}\"", key));
    }
    return Record(json, where, out);
  }

  // The object tree, parents before their children and children in order, with a stack of its
  // own rather than a call per level.
  bool Tree(const Json& roots, const std::string& where, std::vector<ObjectSpec>& out) {
    struct Pending {
      // Points into the caller's parsed JSON, which has to outlive the walk and stay unchanged.
      const Json* json;
      std::string where;
      int parent;
    };
    std::vector<Pending> stack;
    auto push = [&](const Json& list, const std::string& at, int parent) {
      if (!list.is_array()) return Fail(at, "expected a list of objects");
      // Pushed last to first, so they pop first to last. For [A, B], B goes in before A; A is
      // popped and its children land above B, giving A, A's children, B.
      for (std::size_t i = list.size(); i-- > 0;)
        stack.push_back({&list[i], fmt::format("{}[{}]", at, i), parent});
      return true;
    };
    if (!push(roots, where, -1)) return false;
    while (!stack.empty()) {
      // Moved out before the pop, because pushing the children may reallocate the stack.
      Pending next = std::move(stack.back());
      stack.pop_back();
      ObjectSpec spec;
      spec.parent = next.parent;
      const Json* children = nullptr;
      if (!Object(*next.json, next.where, spec, children)) return false;
      out.push_back(std::move(spec));
      // The spec just appended is the parent: if it is the third in the list, its children get
      // index 2.
      if (children && !push(*children, next.where + ".children", static_cast<int>(out.size()) - 1))
        return false;
    }
    return true;
  }

  // Fills one spec and only hands back where its children are, or leaves the pointer null; Tree
  // queues them.
  bool Object(const Json& json, const std::string& where, ObjectSpec& spec, const Json*& children) {
    if (!Keys(json, where,
              {"name", "tag", "active", "position", "rotation", "scale", "components", "children"}))
      return false;
    // A missing optional key succeeds and leaves the default in place, but a key that is present
    // must hold a non-empty string.
    auto text = [&](const char* key, std::string& out, bool required) {
      auto it = json.find(key);
      if (it == json.end()) return !required || Fail(where, fmt::format("no \"{}\"", key));
      if (!it->is_string() || it->get<std::string>().empty())
        return Fail(where + "." + key, "expected a non-empty string");
      out = it->get<std::string>();
      return true;
    };
    if (!text("name", spec.name, true) || !text("tag", spec.tag, false)) return false;
    if (auto it = json.find("active"); it != json.end()) {
      if (!it->is_boolean()) return Fail(where + ".active", "expected true or false");
      spec.active = it->get<bool>();
    }
    for (auto [key, field] : {std::pair{"position", &spec.position}, std::pair{"rotation", &spec.rotation},
                              std::pair{"scale", &spec.scale}}) {
      if (auto it = json.find(key); it != json.end()) {
        if (!StrictRecord(*it, where + "." + key, *field)) return false;
      }
    }
    if (auto it = json.find("components"); it != json.end() && !Components(*it, where + ".components", spec))
      return false;
    if (auto it = json.find("children"); it != json.end()) children = &*it;
    return true;
  }

  bool Components(const Json& json, const std::string& where, ObjectSpec& spec) {
    if (!Keys(json, where,
              {"SingleDoorScript", "SingleVaril", "Doubler", "MiniGameScript", "InGamePropeller",
               "HoleParents"}))
      return false;
    for (const auto& [kind, value] : json.items()) {
      std::string at = where + "." + kind;
      if (kind == "SingleDoorScript") {
        DoorSpec door;
        if (!StrictRecord(value, at, door)) return false;
        if (!IsDoorType(door._doorType))
          return Fail(at + "._doorType",
                      fmt::format("{} is not a gate kind (0 Amount, 1 Width, 2 FirePower)", door._doorType));
        spec.door = door;
      } else if (kind == "SingleVaril") {
        VarilSpec varil;
        if (!StrictRecord(value, at, varil)) return false;
        spec.varil = varil;
      } else if (kind == "HoleParents") {
        HoleGridSpec holes;
        if (!StrictRecord(value, at, holes)) return false;
        spec.holes = holes;
      } else {
        // Keys has already limited the kinds to six, so the last choice below can only be
        // InGamePropeller. A new kind needs its own branch as well as its name in that list, or it
        // would be taken for a propeller.
        if (!Keys(value, at, {})) return false;  // these carry nothing the exporter reads
        (kind == "Doubler" ? spec.doubler : kind == "MiniGameScript" ? spec.miniGame : spec.propeller) = true;
      }
    }
    return true;
  }
};

// Builds the objects in order, each under its parent, and switches the inactive ones off last,
// children before their parents: so every object is built, and takes its creation steps when (if
// ever) it is switched on, as if the scene had been built with all of them active.
void Build(World& world, const std::vector<ObjectSpec>& specs) {
  // Runs parallel to the specs: built[i] is the object of specs[i], so a parent index finds an
  // object already made.
  std::vector<GameObject*> built;
  built.reserve(specs.size());
  for (const ObjectSpec& spec : specs) {
    GameObject* parent = spec.parent >= 0 ? built[static_cast<std::size_t>(spec.parent)] : nullptr;
    GameObject& o = world.CreateObject(spec.name, parent);
    built.push_back(&o);
    o.SetTag(spec.tag);
    o.SetLocalPosition(spec.position);
    o.SetLocalEulerAngles(spec.rotation);
    o.SetLocalScale(spec.scale);
    if (spec.door) {
      auto& door = o.AddComponent<SingleDoorScript>();
      door._doorType = static_cast<DoorType>(spec.door->_doorType);
      door.amount = spec.door->amount;
      door.lockPower = spec.door->lockPower;
      door.movingDoor = spec.door->movingDoor;
      door.questionMarkedDoor = spec.door->questionMarkedDoor;
      door.closedDoor = spec.door->closedDoor;
      door.pervaneDoor = spec.door->pervaneDoor;
      door.climberDoor = spec.door->climberDoor;
    }
    if (spec.varil) {
      auto& varil = o.AddComponent<SingleVaril>();
      varil.power = spec.varil->power;
      varil.ingameVaril = spec.varil->ingameVaril;
    }
    if (spec.holes) {
      auto& grid = o.AddComponent<HoleParents>();  // not laid out: the authoring scene never steps
      grid.x = spec.holes->x;
      grid.z = spec.holes->z;
      grid.xDif = spec.holes->xDif;
      grid.zDif = spec.holes->zDif;
      grid.door = spec.holes->door;
    }
    if (spec.doubler) o.AddComponent<Doubler>();
    if (spec.miniGame) o.AddComponent<MiniGameScript>();
    if (spec.propeller) o.AddComponent<InGamePropeller>();
  }
  // Parents have the lower index, so walking backwards reaches children first: with parent 0 and
  // child 1 both inactive, 1 is switched off before 0. The test comes before the decrement takes
  // effect, so the unsigned index ends the loop at zero.
  for (std::size_t i = specs.size(); i-- > 0;) {
    if (!specs[i].active) built[i]->SetActive(false);
  }
}

}  // namespace

// The error pointer may be null; the result alone then tells of the failure.
bool LoadAuthoringScene(World& world, std::string_view text, std::string_view fallbackName,
                        std::string* error) {
  std::string parseError;
  std::optional<Json> json = ParseJson(text, &parseError, kAuthoringLimits);
  if (!json) {
    if (error) *error = parseError;
    return false;
  }
  std::string name(fallbackName);
  // Shared with the scene callback below, which keeps the specs alive after this function returns.
  auto objects = std::make_shared<std::vector<ObjectSpec>>();
  Reader reader;
  if (!reader.Scene(*json, name, *objects)) {
    if (error) *error = reader.error;
    return false;
  }
  // Reached only with an empty fallback and no "scene" key, since the reader refuses an empty
  // "scene".
  if (name.empty()) {
    if (error) *error = "the scene has no name";
    return false;
  }
  // Registered first, because the load on the next line asks for the scene by this name.
  world.RegisterScene(name, [objects](World& w) { Build(w, *objects); });
  world.LoadSceneNow(name);
  return true;
}

}  // namespace facet::level
