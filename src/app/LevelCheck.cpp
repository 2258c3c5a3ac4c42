/*
 * Checks a level and the fixtures file paired with it in three stages: the level's own faults, the
 * fixtures' faults, then the layout warnings of the two together. Started from a fixtures file, it
 * reads the level beside it only as context, so that level's faults are neither printed nor
 * counted. An unreadable file counts as one fault and ends the check, unless it is that
 * neighbouring level.
 */
#include "app/LevelCheck.h"

#include <optional>
#include <string>

#include "level/CourseFixtures.h"
#include "level/LayoutCheck.h"
#include "level/LevelFile.h"
#include "platform/Files.h"

namespace facet::app {

LevelCheckCount CheckLevelAndFixtures(const std::filesystem::path& file, std::ostream& out) {
  LevelCheckCount count;
  auto fault = [&](const std::filesystem::path& at, const level::LevelFault& f) {
    out << at.string() << ": " << f.Text() << "\n";
    ++count.faults;
  };
  const std::string name = file.filename().string();
  // For a fixtures file such as "a.fixtures.json" the 14-character suffix gives way to ".json", so
  // the level is "a.json".
  const bool fixturesOnly = level::IsFixturesFileName(name);
  // A fixtures file is checked against the level beside it when there is one.
  const std::filesystem::path levelFile =
      fixturesOnly ? file.parent_path() /
                         (name.substr(0, name.size() - std::string(".fixtures.json").size()) + ".json")
                   : file;
  const std::filesystem::path fixturesFile =
      fixturesOnly ? file : file.parent_path() / level::FixturesFileName(name);

  std::optional<LevelData> level;
  if (std::optional<std::string> text = ReadWholeFile(levelFile)) {
    std::vector<level::LevelFault> faults = level::CheckLevelFile(*text);
    if (!fixturesOnly) {
      for (const level::LevelFault& f : faults) fault(levelFile, f);
    }
    // A faulty level stays empty here, which leaves out the gate count and the layout warnings
    // below.
    if (faults.empty()) level = level::ReadLevelFile(*text);
  } else if (!fixturesOnly) {
    out << file.string() << ": cannot read\n";
    ++count.faults;
    return count;
  }

  std::error_code ec;
  CourseFixtures fixtures;  // a level without a fixtures file has none
  bool fixturesGood = true;
  // With an error code passed, exists() gives false on failure instead of throwing, so the file
  // then counts as missing.
  if (std::filesystem::exists(fixturesFile, ec)) {
    std::optional<std::string> text = ReadWholeFile(fixturesFile);
    if (!text) {
      out << fixturesFile.string() << ": cannot read\n";
      ++count.faults;
      return count;
    }
    std::optional<std::size_t> gates;
    if (level) gates = level->DoorPositions.size();
    std::vector<level::LevelFault> faults = level::CheckFixturesFile(*text, gates);
    for (const level::LevelFault& f : faults) fault(fixturesFile, f);
    fixturesGood = faults.empty();
    if (fixturesGood) fixtures = *level::ReadFixturesFile(*text, gates);
  } else if (fixturesOnly) {
    out << file.string() << ": cannot read\n";
    ++count.faults;
    return count;
  }

  // A missing fixtures file still counts as good, so a level alone gets its layout warnings
  // against default fixtures.
  if (level && fixturesGood) {
    for (const level::LevelFault& w : level::CheckLayout(*level, fixtures)) {
      out << file.string() << ": warning: " << w.Text() << "\n";
      ++count.warnings;
    }
  }
  if (count.faults == 0 && count.warnings == 0) out << file.string() << ": ok\n";
  return count;
}

}  // namespace facet::app
