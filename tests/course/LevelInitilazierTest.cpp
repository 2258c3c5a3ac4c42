// The level builder: which level it builds, from which template, with which fields; and what it
// does with broken orders, positions and files.
#include <gtest/gtest.h>

#include "combat/HoleParents.h"
#include "combat/SingleDoorScript.h"
#include "course/LevelInitilazier.h"
#include "finish/SingleVaril.h"
#include "level/CourseFixtures.h"
#include "level/Keys.h"
#include "level/LevelFile.h"
#include "platform/Log.h"
#include "platform/Records.h"
#include "platform/services/Services.h"

namespace facet {
namespace {

// What a gate held when its start step ran: the builder must have set it all by then.
struct SeenAtStart {
  std::string tmpl;
  float amount = 0, lockPower = 0;
  bool movingDoor = false, questionMarkedDoor = false, closedDoor = false;
  DoorType type = DoorType::Amount;
  float varilPower = 0;
};
// Templates build their objects without any link to the test fixture, so the probe reports through
// this pointer. SetUp aims it at the fixture's list and TearDown sets it back to null; while it is
// null, a probe records nothing.
std::vector<SeenAtStart>* seen = nullptr;

// Adds one entry for each object whose start step runs, in the order the steps run. Tests compare
// these entries instead of the finished objects, because a field set too late would look right
// afterwards but wrong here.
class StartProbe : public Component {
 protected:
  void OnStart() override {
    // An object with neither a gate nor a barrel, such as the finish, keeps the default for every
    // field but the name.
    SeenAtStart s{gameObject().name()};
    if (auto* door = GetComponent<SingleDoorScript>()) {
      // The values fill SeenAtStart in declaration order, so a member added or moved there must be
      // matched here. varilPower is left out and goes back to 0.
      s = {gameObject().name(),      door->amount,     door->lockPower, door->movingDoor,
           door->questionMarkedDoor, door->closedDoor, door->_doorType};
    }
    // This must follow the gate branch, whose whole-struct assignment would wipe a barrel power
    // stored earlier.
    if (auto* varil = GetComponent<SingleVaril>()) s.varilPower = varil->power;
    if (seen) seen->push_back(s);
  }
};

Template Plain(std::string name) {
  return {name, [](GameObject& root) { root.AddComponent<StartProbe>(); }};
}
// The two flags are captured by value because the build function runs long after this call has
// returned. They belong to the template, so a test can tell from a finished gate which template it
// was made from.
Template Gate(std::string name, bool pervane, bool climber) {
  return {name, [pervane, climber](GameObject& root) {
            root.SetLocalRotation(Quat::Identity());
            auto& door = root.AddComponent<SingleDoorScript>();
            door.pervaneDoor = pervane;
            door.climberDoor = climber;
            root.AddComponent<StartProbe>();
          }};
}

// Gates: plain, propeller, climber, both flags.
LevelData FourGates() {
  // The lists run in parallel: index i in each describes gate i. Index 1, for example, is the gate
  // at x 1.55 with amount -8, lock 4, a question mark, closed, FirePower and the propeller flag.
  // Gates 2 and 3 are listed as not closed although they carry the climber flag, which lets a test
  // see the builder close them itself.
  LevelData d;
  d.DoorPositions = {{-1.55f, 0, 30}, {1.55f, 0, 30}, {0, 0, 60}, {0, 0, 90}};
  d.doorAmount = {5, -8, 12, 20};
  d.lockAmount = {0, 4, 10, 30};
  d.doorMoveBools = {true, false, false, false};
  d.questionMarkDoor = {false, true, false, false};
  d.closedDoor = {false, true, false, false};
  d.doorTypes = {DoorType::Amount, DoorType::FirePower, DoorType::Width, DoorType::Amount};
  d.pervaneDoor = {false, true, false, true};
  d.climberDoor = {false, false, true, true};
  d.finishPosition = {0, 0, 120};
  return d;
}

// Every test goes through Build, which registers a scene holding one builder, loads it and runs a
// frame. The results are then read from the world's roots, from the probe entries in starts and
// from the log lines in errors.
class LevelInitilazierTest : public ::testing::Test {
 protected:
  // The world is given the address of services, so services has to be declared first: it is then
  // constructed before the world and destroyed after it.
  Services services = Services::ForTests(5);
  World world{&services};
  std::vector<SeenAtStart> starts;
  std::vector<std::string> errors;
  log::Sink previousSink;

  void SetUp() override {
    seen = &starts;
    // Every line above or below Info is kept, so an empty errors list means the build had nothing
    // to complain about. The line arrives as a view and is copied into a string here.
    previousSink = log::SetSink([this](LogLevel level, std::string_view line) {
      if (level != LogLevel::Info) errors.emplace_back(line);
    });
  }
  void TearDown() override {
    // The list that seen points to dies with the fixture, and so does the object the sink
    // captured. Both links are cut here, before the members are destroyed.
    seen = nullptr;
    log::SetSink(previousSink);
  }

  // Builds a level scene with these files and default texts; steps one frame so start steps run.
  LevelInitilazier& Build(std::vector<std::string> files, std::string funnel = "",
                          std::string coefficients = R"({"doorCoefficients":[1]})",
                          std::vector<std::string> fixtures = {}) {
    // Three files give {"levelFunnel":[0,1,2]}, so a saved position and the file it leads to have
    // the same number.
    if (funnel.empty()) {  // every file in turn
      funnel = R"({"levelFunnel":[)";
      for (std::size_t i = 0; i < files.size(); ++i) funnel += (i ? "," : "") + std::to_string(i);
      funnel += "]}";
    }
    // The texts are captured by copy, so the scene can be loaded again after Build has returned;
    // the fixtures test does so with another saved position. Calling Build again registers the
    // same scene name with new texts, and the later registration has to win.
    world.RegisterScene("Level", [=](World& w) {
      // The fields below are filled in after the component is attached, so the builder can't do
      // its work at the moment of attaching; it would find no templates and no files.
      auto& b = w.CreateObject("LevelInitilazier").AddComponent<LevelInitilazier>();
      b.platformPrefab = Plain("Platform");
      b.doorPrefab = Gate("Door", false, false);
      b.pervaneDoorPrefab = Gate("PervaneDoor", true, false);
      b.climberDoorPrefab = Gate("ClimberDoor", false, true);
      b.miniGamePrefab = Plain("MiniGame");
      b.finishPrefab = Plain("Finish");
      b.basilamazAlan = Plain("Basilamaz");
      b.multiplierPrefab = Plain("Multiplier");
      b.doublerPrefab = Plain("Doubler");
      b.reverseMultiPrefab = Plain("Reverse");
      b.tumsekMultiPrefab = Plain("Tumsek");
      // The template leaves the power alone, so the power a probe reads from a barrel was put
      // there by the builder.
      b.inGameVarilPrefab = {"Varil", [](GameObject& root) {
                               root.AddComponent<SingleVaril>().ingameVaril = true;
                               root.AddComponent<StartProbe>();
                             }};
      b.propellarPrefab = Plain("Propeller");
      b.engelPrefab = Plain("Engel");
      b.backSpeederPrefab = Plain("BackSpeeder");
      b.speedUpPrefab = Plain("SpeedUp");
      b.holeGridPrefab = {"HoleGrid", [](GameObject& root) {
                            root.AddComponent<HoleParents>().holePrefab = {
                                "Hole", [](GameObject& hole) { hole.SetTag("Hole"); }};
                          }};
      // The number in each name is the index of the level the fixtures belong to. Log lines quote
      // the name, which is how a test tells which file was refused.
      for (std::size_t i = 0; i < fixtures.size(); ++i)
        b.fixtureJsons.push_back({"fixtures" + std::to_string(i), fixtures[i]});
      for (std::size_t i = 0; i < files.size(); ++i)
        b.levelJsons.push_back({"file" + std::to_string(i), files[i]});
      b.defaultLevelFunnel = {"funnel", funnel};
      b.defaultCoefficients = {"coefficients", coefficients};
    });
    world.LoadSceneNow("Level");
    world.Step();
    // The ASSERT macros need a function returning void, so an EXPECT has to do here. The returned
    // builder belongs to the loaded scene, so a caller should drop the reference before the next
    // load.
    EXPECT_NE(LevelInitilazier::instance, nullptr);
    return *LevelInitilazier::instance;
  }

  // Looks only at objects without a parent. A copy that was placed under another object would be
  // missing from the result, so the count checks also hold the builder to spawning at the scene
  // root.
  std::vector<GameObject*> Named(std::string_view name) {
    std::vector<GameObject*> out;
    for (GameObject* root : world.roots()) {
      if (root->name() == name) out.push_back(root);
    }
    return out;
  }
  std::vector<std::string> RootNames() {
    std::vector<std::string> out;
    for (GameObject* root : world.roots()) out.push_back(root->name());
    return out;
  }
};

TEST_F(LevelInitilazierTest, GatesComeFromTheirTemplateWithTheirFieldsSetBeforeTheirStart) {
  Build({level::WriteLevelFile(FourGates())});
  ASSERT_EQ(starts.size(), 5u);  // four gates and the finish
  struct Want {
    const char* tmpl;
    float amount, lock;
    bool moving, question, closed;
    DoorType type;
  };
  const Want want[] = {
      {"Door", 5, 0, true, false, false, DoorType::Amount},
      {"PervaneDoor", -8, 4, false, true, true, DoorType::FirePower},
      {"ClimberDoor", 12, 10, false, false, true, DoorType::Width},  // a climber gate is always closed
      {"PervaneDoor", 20, 30, false, false, true,
       DoorType::Amount},  // both flags: propeller template, closed
  };
  // Gates start before the finish and in list order, so entries 0 to 3 match the rows of want. The
  // fifth entry is the finish and isn't compared.
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const SeenAtStart& s = starts[i];
    EXPECT_EQ(s.tmpl, want[i].tmpl);
    EXPECT_EQ(s.amount, want[i].amount);
    EXPECT_EQ(s.lockPower, want[i].lock);
    EXPECT_EQ(s.movingDoor, want[i].moving);
    EXPECT_EQ(s.questionMarkedDoor, want[i].question);
    EXPECT_EQ(s.closedDoor, want[i].closed);
    EXPECT_EQ(s.type, want[i].type);
  }
  auto gates = world.FindAll<SingleDoorScript>();
  ASSERT_EQ(gates.size(), 4u);
  EXPECT_EQ(gates[1]->gameObject().position(), (Vec3{1.55f, 0, 30}));
  // A gate's own flags come with its template: the gate flagged both is a propeller gate.
  EXPECT_TRUE(gates[3]->pervaneDoor);
  // The level lists this gate as a climber too, yet the flag is false: the builder uses the
  // level's flags to pick a template and doesn't copy them onto the gate.
  EXPECT_FALSE(gates[3]->climberDoor);
  EXPECT_EQ(gates[2]->gameObject().parent(), nullptr);
}

TEST_F(LevelInitilazierTest, SpawnsEveryKindAtItsPlaceAndScaleAndSkipsWideMultipliers) {
  LevelData d;
  d.platformPositions = {{0, 0, 50}, {0, 0, 150}};
  d.platformScales = {{6.4f, 1, 100}, {6.4f, 1, 90}};
  d.miniGamePositions = {{0, 0, 85}};
  d.doublerPositions = {{-1.55f, 0, 55.5f}};
  d.basilamazPositions = {{-1.6f, 0, 56}};
  d.basilamazScales = {{3.2f, 1, 12}};
  // The three zones differ in z and in width, around the limit of 10. One Multiplier is expected
  // among the roots, and its z of 10 shows that it is the 9.99 wide one.
  d.multiplierPositions = {{0, 0, 10}, {0, 0, 20}, {0, 0, 30}};
  d.multiplierScales = {{9.99f, 1, 8}, {10, 1, 8}, {25, 1, 8}};
  d.tumsekMultiplierPositions = {{0, 0, 100}};
  d.tumsekMultiplierScales = {{6.4f, 1, 4}};
  d.reverseMultiplierPositions = {{1.6f, 0, 142}};
  d.reverseMultiplierScales = {{3.2f, 1, 8}};
  d.inGameVarilPositions = {{0, 0, 95}, {1, 0, 96}};
  d.inGameVarilPowers = {15, 40};
  d.propellerPoses = {{-4.03f, 2.4f, 60}};
  d.propellerRots = {{0, 180, 0}};
  d.finishPosition = {0, 0, 260};
  Build({level::WriteLevelFile(d)});

  // Kinds in build order, every copy at the scene root.
  EXPECT_EQ(RootNames(), (std::vector<std::string>{"LevelInitilazier", "0", "1", "MiniGame", "Basilamaz",
                                                   "Multiplier", "Tumsek", "Doubler", "Varil", "Varil",
                                                   "Propeller", "Reverse", "Finish"}));
  // Root 0 is the builder itself, so root 2 is the second platform. Checking the second one shows
  // that positions and scales are paired by index.
  EXPECT_EQ(world.roots()[2]->position(), (Vec3{0, 0, 150}));
  EXPECT_EQ(world.roots()[2]->localScale(), (Vec3{6.4f, 1, 90}));
  GameObject* multiplier = Named("Multiplier").at(0);
  EXPECT_EQ(multiplier->position(), (Vec3{0, 0, 10}));  // 9.99 wide spawns; 10 and more do not
  EXPECT_EQ(multiplier->localScale().x, 9.99f);
  EXPECT_EQ(Named("Reverse").at(0)->localScale(), (Vec3{3.2f, 1, 8}));
  EXPECT_EQ(Named("Finish").at(0)->position(), (Vec3{0, 0, 260}));
  GameObject* propeller = Named("Propeller").at(0);
  // The angle has passed through a quaternion on its way back, so it is compared with a tolerance.
  EXPECT_NEAR(propeller->eulerAngles().y, 180, 1e-3);
  EXPECT_EQ(Named("Doubler").at(0)->rotation(), Quat::Identity());

  std::vector<float> powers;
  // The list mixes the probes of every kind, so barrels are picked out by name. Their order shows
  // that power i went to barrel i.
  for (const SeenAtStart& s : starts) {
    if (s.tmpl == "Varil") powers.push_back(s.varilPower);
  }
  EXPECT_EQ(powers, (std::vector<float>{15, 40}));
}

// The fixtures file beside the level: obstacles and zones at their place and scale, a hole grid
// tied to the gate it names and laid out on its first frame; a level without one has none, and a
// broken one is named while the course is built without it.
TEST_F(LevelInitilazierTest, SpawnsTheFixturesOfTheFileBesideTheLevel) {
  LevelData d = FourGates();
  CourseFixtures fx;
  fx.engelPositions = {{1.55f, 0, 52}};
  fx.engelScales = {{2.4f, 1, 0.6f}};
  fx.backSpeederPositions = {{-1.6f, 0, 20}};
  fx.backSpeederScales = {{3.2f, 1, 10}};
  fx.speedUpPositions = {{0, 0, 70}};
  fx.speedUpScales = {{6.4f, 1, 8}};
  // The door value is an index into the level's gates, so 1 is the gate at x 1.55. The second grid
  // names no gate and must stay untied. Each grid gets x times z holes: 3 × 2 = 6 and 2 × 1 = 2.
  fx.holeGrids = {{.position = {1, 0, 27}, .x = 3, .z = 2, .door = 1},
                  {.position = {-2, 0, 124}, .x = 2, .z = 1}};
  // All three levels have the same course and differ only in their fixtures: complete, empty, and
  // a grid tied to gate 9 where there are only four gates.
  Build({level::WriteLevelFile(d), level::WriteLevelFile(d), level::WriteLevelFile(d)}, "",
        R"({"doorCoefficients":[1]})",
        {level::WriteFixturesFile(fx), "", R"({"holeGrids":[{"x":1,"z":1,"door":9}]})"});
  world.Step();  // the grids lay out

  ASSERT_EQ(Named("Engel").size(), 1u);
  EXPECT_EQ(Named("Engel")[0]->position(), (Vec3{1.55f, 0, 52}));
  EXPECT_EQ(Named("Engel")[0]->localScale(), (Vec3{2.4f, 1, 0.6f}));
  EXPECT_EQ(Named("BackSpeeder").at(0)->localScale(), (Vec3{3.2f, 1, 10}));
  EXPECT_EQ(Named("SpeedUp").at(0)->position(), (Vec3{0, 0, 70}));
  std::vector<GameObject*> grids = Named("HoleGrid");
  ASSERT_EQ(grids.size(), 2u);
  auto* gateGrid = grids[0]->GetComponent<HoleParents>();
  EXPECT_TRUE(gateGrid->door);
  const auto gates = world.FindAll<SingleDoorScript>();
  EXPECT_EQ(gateGrid->doorParent.get(), gates.at(1));
  EXPECT_EQ(gateGrid->holesInstd.size(), 6u);
  EXPECT_FALSE(grids[1]->GetComponent<HoleParents>()->door);
  EXPECT_EQ(grids[1]->GetComponent<HoleParents>()->holesInstd.size(), 2u);
  EXPECT_TRUE(errors.empty());

  for (int file : {1, 2}) {  // no fixtures file; a broken one
    SCOPED_TRACE(file);
    errors.clear();
    // Only the saved position changes; the scene registered by Build is loaded again with the
    // files it captured.
    keys::LevelPref.Set(*services.prefs, file);
    world.LoadSceneNow("Level");
    world.Step();
    EXPECT_EQ(world.FindAll<SingleDoorScript>().size(), 4u);
    EXPECT_TRUE(Named("Engel").empty() && Named("HoleGrid").empty());
    if (file == 1) {
      EXPECT_TRUE(errors.empty());
    } else {
      // An absent fixtures text is silent, but a broken one gives exactly one line, which names
      // both the file and the field inside it.
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_NE(errors[0].find("fixtures2"), std::string::npos) << errors[0];
      EXPECT_NE(errors[0].find("holeGrids[0].door"), std::string::npos) << errors[0];
    }
  }
}

TEST_F(LevelInitilazierTest, AnEmptyLevelSpawnsTheFinishAlone) {
  // Lists left out of the file read as empty ones, so this short text is a whole level.
  Build({R"({"finishPosition":{"x":0,"y":0,"z":40}})"});
  EXPECT_EQ(RootNames(), (std::vector<std::string>{"LevelInitilazier", "Finish"}));
  EXPECT_TRUE(errors.empty());
}

TEST_F(LevelInitilazierTest, DoorCoefficientIsAClampedLookupByLevelWithZeroMeaningOne) {
  struct Case {
    int level;
    const char* remote;  // null: none
    float coef;
  };
  const std::string defaults = R"({"doorCoefficients":[0.5,0,2,3]})";
  const Case cases[] = {
      {0, nullptr, 0.5f},
      {1, nullptr, 1},  // 0 counts as 1
      {2, nullptr, 2},
      {3, nullptr, 3},
      {40, nullptr, 3},  // past the end: the last entry
      {1, R"({"doorCoefficients":[4,5]})", 5},
      {1, R"({"doorCoefficients":"x"})", 1},  // does not read: the document is refused
      {2, R"({"doorCoefficients":[]})", 2},   // empty: the shipped default
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // The coefficient is looked up by keys::Level, while the course to build is chosen by
    // keys::LevelPref. The two are separate counters, and this test leaves the second one alone.
    keys::Level.Set(*services.prefs, c.level);
    // A new config for each row keeps the remote text of one row from reaching the next.
    services.remoteConfig = std::make_unique<RemoteConfig>();
    if (c.remote) {
      Json doc = Json::object();
      // The remote value is itself JSON text stored in a string, so it is assigned as text and
      // DumpJson adds the escaping.
      doc["DoorCoefficients"] = c.remote;
      services.remoteConfig->LoadDocument(DumpJson(doc));
    }
    // For level 1 with the remote list [4,5] the entry is 5. When the remote text is refused, the
    // default list gives 0 for that level, and this counts as 1.
    EXPECT_EQ(Build({"{}"}, "", defaults).doorCoef, c.coef);
  }
  // Level 2 and the empty remote list of the last row are still in force, so neither list has an
  // entry and the result is 1.
  EXPECT_EQ(Build({"{}"}, "", R"({"doorCoefficients":[]})").doorCoef, 1);  // no entries at all
}

TEST_F(LevelInitilazierTest, BuildsTheLevelAtTheSavedPositionOfTheRemoteOrElseTheDefaultOrder) {
  // File i ends at 100 × (i + 1), so the z of the finish tells which file was built.
  auto file = [](float finishZ) {
    LevelData d;
    d.finishPosition = {0, 0, finishZ};
    return level::WriteLevelFile(d);
  };
  const std::vector<std::string> files = {file(100), file(200), file(300), file(400)};
  auto finishZ = [&]() { return Named("Finish").at(0)->position().z; };

  keys::LevelPref.Set(*services.prefs, 1);
  // Position 1 of [3,2,1,0] holds 2, and file 2 ends at 300. With the remote order [1,0] below,
  // the same position holds 0, and file 0 ends at 100.
  LevelInitilazier& b = Build(files, R"({"levelFunnel":[3,2,1,0]})");
  EXPECT_EQ(b.funnelList, (std::vector<int>{3, 2, 1, 0}));
  EXPECT_EQ(finishZ(), 300);

  ASSERT_TRUE(services.remoteConfig->LoadDocument(R"({"LevelFunnel":"{\"levelFunnel\":[1,0]}"})"));
  Build(files, R"({"levelFunnel":[3,2,1,0]})");
  EXPECT_EQ(finishZ(), 100);

  // The working remote order has to go first. With it still loaded, the finish at 300 would not
  // show that a refused text leads back to the default order.
  services.remoteConfig = std::make_unique<RemoteConfig>();
  EXPECT_FALSE(services.remoteConfig->LoadDocument(R"({"LevelFunnel":"[1,0"})"));  // broken remote text
  EXPECT_EQ(Build(files, R"({"levelFunnel":[3,2,1,0]})").funnelList.size(), 4u);
  EXPECT_EQ(finishZ(), 300);
  EXPECT_FALSE(errors.empty());
}

// A saved position past a shortened order, an order entry naming no file, a file that does not
// read: a clear log line and a whole level, never half a course.
TEST_F(LevelInitilazierTest, BrokenOrdersPositionsAndFilesFallBackToAWholeLevel) {
  LevelData good = FourGates();
  LevelData uneven = FourGates();
  // Three amounts now stand against four positions, so the file parses as JSON but its gates can't
  // be paired up.
  uneven.doorAmount.pop_back();
  struct Case {
    const char* name;
    int levelPref;
    std::string funnel;
    std::vector<std::string> files;
    // The position is an index into the order and the file an index into the level files. They
    // differ when the order isn't 0, 1, 2: saved position -2 becomes 0, where the order [1,0]
    // holds file 1. A file of -1 means that no level could be read.
    int builtPosition, builtFile;
  };
  const std::string g = level::WriteLevelFile(good), u = level::WriteLevelFile(uneven);
  const Case cases[] = {
      {"position past the order", 9, R"({"levelFunnel":[0,1]})", {g, g}, 1, 1},
      {"negative position", -2, R"({"levelFunnel":[1,0]})", {g, g}, 0, 1},
      {"entry names no file", 0, R"({"levelFunnel":[7,1]})", {g, g}, 0, 0},
      {"file does not parse", 0, R"({"levelFunnel":[0,1]})", {"{\"DoorPositions\":[", g}, 0, 1},
      {"uneven lists", 0, R"({"levelFunnel":[0,1]})", {u, g}, 0, 1},
      {"gate kind out of range",
       0,
       R"({"levelFunnel":[0,1]})",
       {R"({"doorTypes":[5],"DoorPositions":[]})", g},
       0,
       1},
      {"no order at all", 1, R"({"levelFunnel":[]})", {g, g}, 1, 1},
      {"nothing readable", 0, R"({"levelFunnel":[0]})", {u}, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    errors.clear();
    starts.clear();
    keys::LevelPref.Set(*services.prefs, c.levelPref);
    LevelInitilazier& b = Build(c.files, c.funnel);
    EXPECT_EQ(b.builtPosition(), c.builtPosition);
    EXPECT_EQ(b.builtFile(), c.builtFile);
    EXPECT_FALSE(errors.empty());
    std::size_t gates = world.FindAll<SingleDoorScript>().size();
    EXPECT_EQ(gates, c.builtFile >= 0 ? 4u : 0u);  // all of a level or none of it
    // The finish is there even when no level could be read, so the scene still has an end.
    EXPECT_EQ(Named("Finish").size(), 1u);
    EXPECT_EQ(keys::LevelPref.Get(*services.prefs), c.levelPref);  // building never rewrites progress
  }
}

TEST_F(LevelInitilazierTest, TheLevelChoiceCountsTheOrderAndTheInstanceGoesWithTheScene) {
  keys::LevelPref.Set(*services.prefs, 2);
  // With no order given, Build lists the three files as 0, 1, 2, so the saved position 2 is the
  // last entry.
  LevelInitilazier& b = Build({"{}", "{}", "{}"});
  EXPECT_EQ(b.ChooseNextLevel(), 1);  // three entries: past the last, the one middle position
  EXPECT_EQ(keys::LevelsFinished.Get(*services.prefs), 1);
  world.RegisterScene("Empty", [](World&) {});
  // Loading another scene destroys the builder, and instance has to be cleared with it. The
  // reference b must not be used from here on.
  world.LoadSceneNow("Empty");
  EXPECT_EQ(LevelInitilazier::instance, nullptr);
}

}  // namespace
}  // namespace facet
