#include "app/BalanceReport.h"

#include <algorithm>
#include <iomanip>
#include <iterator>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/AutoPlayer.h"
#include "app/Cli.h"
#include "app/LevelWatch.h"
#include "content/MainScene.h"
#include "course/LevelInitilazier.h"
#include "level/Keys.h"
#include "platform/World.h"
#include "platform/services/Services.h"

namespace facet::app {

namespace {

struct SkillRun {
  std::map<int, LevelResult> won;  // by level number: the attempt that advanced
  std::map<int, int> tries;
  std::string error;
};

SkillRun PlaySkill(const ReportOptions& opts, const Skill& skill, int& levelsWanted) {
  SkillRun run;
  Services services = Services::ForHeadless(opts.seed);
  if (!opts.config.empty() && !services.remoteConfig->LoadDocument(opts.config, "--config")) {
    run.error = "the remote configuration was rejected";
    return run;
  }
  ApplyAdMode(*services.ads, opts.ads);
  World world(&services);
  keys::Level.GetOrStart(*services.prefs);
  RegisterMainScene(world);
  world.LoadSceneNow(kMainScene);
  if (!LevelInitilazier::instance) {
    run.error = "no level scene";
    return run;
  }
  if (levelsWanted == 0)
    levelsWanted = static_cast<int>(LevelInitilazier::instance->funnelList.size()) + opts.extraLevels;
  AutoPlayer player(AutoPlayerOptions{.steer = true,
                                      .skill = skill,
                                      .ads = opts.ads,
                                      .multiplier = opts.multiplier,
                                      .upgrades = opts.upgrades,
                                      .seed = opts.seed});
  SimOptions sim{.levels = 1, .framesPerLevel = opts.framesPerLevel};
  sim.onLevel = [&run](const LevelResult& r) {
    ++run.tries[r.level];
    if (r.result == "won") run.won[r.level] = r;
  };
  std::ostringstream lines, err;
  // A failed level leads on to the next, as the fail screen does; the loop stops at three runs a
  // level whatever happens.
  for (int attempt = 0; keys::Level.Get(*services.prefs) <= levelsWanted && attempt < 3 * levelsWanted;
       ++attempt) {
    if (PlayLevels(world, sim, player, lines, err) != kExitOk) {
      run.error = err.str();
      break;
    }
  }
  return run;
}

using Row = std::vector<std::string>;

// The columns of each skill, after the level and its file.
constexpr const char* kSkillColumns[] = {"score", "coins", "dia", "gates", "secs", "tries"};
constexpr std::size_t kFirstSkillColumn = 2;

std::string Fixed1(double v) {
  std::ostringstream s;
  s << std::fixed << std::setprecision(1) << v;
  return s.str();
}

// Plays the report's levels at every skill; the first player that stops ends the report.
bool PlayEverySkill(const ReportOptions& opts, std::vector<SkillRun>& runs, int& levels, std::ostream& err) {
  for (const Skill& skill : kSkills) {
    runs.push_back(PlaySkill(opts, skill, levels));
    if (!runs.back().error.empty()) {
      err << "facet sim --report: the " << skill.name << " player stopped: " << runs.back().error << "\n";
      return false;
    }
  }
  return true;
}

// The two head rows: each skill's name over its columns, then the columns' names.
void AddHead(std::vector<Row>& rows) {
  Row group{"", ""}, head{"level", "file"};
  for (const Skill& skill : kSkills) {
    for (const char* c : kSkillColumns) {
      head.emplace_back(c);
      group.emplace_back(c == std::string("score") ? std::string(skill.name) : "");
    }
  }
  rows.push_back(group);
  rows.push_back(head);
}

// The level file each player won `level` with, by its short name; several when the level choice
// drew differently for the players, "-" when none won it.
std::string FileCell(int level, const std::vector<SkillRun>& runs) {
  std::string file;
  for (const SkillRun& run : runs) {
    auto it = run.won.find(level);
    if (it == run.won.end()) continue;
    std::string name = it->second.file;
    if (auto slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
    if (auto dot = name.rfind(".json"); dot != std::string::npos) name = name.substr(0, dot);
    if (file.empty()) {
      file = name;
    } else if (file.find(name) == std::string::npos) {
      file += "|" + name;
    }
  }
  return file.empty() ? "-" : file;
}

// One player's cells of `level`: the attempt that won it, or only the tries.
void AddSkillCells(Row& row, int level, const SkillRun& run) {
  auto it = run.won.find(level);
  auto tries = run.tries.find(level);
  if (it == run.won.end()) {
    row.insert(row.end(),
               {"-", "-", "-", "-", "-", tries == run.tries.end() ? "-" : std::to_string(tries->second)});
    return;
  }
  const LevelResult& r = it->second;
  row.push_back(r.score >= 0 ? std::to_string(r.score) : "-");
  row.push_back(std::to_string(r.coins));
  row.push_back(std::to_string(r.diamonds));
  row.push_back(std::to_string(r.gatesOpened));
  row.push_back(Fixed1(r.seconds));
  row.push_back(std::to_string(tries->second));
}

// Totals, so one line tells the players apart.
Row TotalRow(const std::vector<SkillRun>& runs) {
  Row total{"all", ""};
  for (const SkillRun& run : runs) {
    long score = 0, coins = 0, diamonds = 0, gates = 0, tries = 0;
    double seconds = 0;
    for (const auto& [level, r] : run.won) {
      score += std::max(r.score, 0);
      coins += r.coins;
      diamonds += r.diamonds;
      gates += r.gatesOpened;
      seconds += r.seconds;
    }
    for (const auto& [level, n] : run.tries) tries += n;
    total.insert(total.end(), {std::to_string(score), std::to_string(coins), std::to_string(diamonds),
                               std::to_string(gates), Fixed1(seconds), std::to_string(tries)});
  }
  return total;
}

std::vector<Row> Table(int levels, const std::vector<SkillRun>& runs) {
  std::vector<Row> rows;
  AddHead(rows);
  for (int level = 1; level <= levels; ++level) {
    Row row{std::to_string(level), FileCell(level, runs)};
    for (const SkillRun& run : runs) AddSkillCells(row, level, run);
    rows.push_back(row);
  }
  rows.push_back(TotalRow(runs));
  return rows;
}

// The table with its columns aligned, and a rule under the head and over the totals. The file,
// and the skill names over their columns, are aligned left; each skill's columns start wider apart.
void PrintTable(const std::vector<Row>& rows, std::ostream& out) {
  std::vector<std::size_t> widths(rows[1].size(), 0);
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::string line;
    for (std::size_t i = 0; i < rows[r].size(); ++i) {
      const std::string& cell = rows[r][i];
      const std::size_t pad = widths[i] - cell.size();
      const bool left = i == 1 || r == 0;
      const bool groupStart =
          i >= kFirstSkillColumn && (i - kFirstSkillColumn) % std::size(kSkillColumns) == 0;
      line += std::string(i == 0 ? 0 : (groupStart ? 4 : 2), ' ');
      line += left ? cell + std::string(pad, ' ') : std::string(pad, ' ') + cell;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << "\n";
    if (r == 1 || r + 2 == rows.size()) out << std::string(line.size(), '-') << "\n";
  }
}

}  // namespace

int BalanceReport(const ReportOptions& opts, std::ostream& out, std::ostream& err) {
  int levels = 0;  // the first pass of the order and the extra ones, once the scene tells the order
  std::vector<SkillRun> runs;
  if (!PlayEverySkill(opts, runs, levels, err)) return kExitFailed;
  out << "Balance report: the level order's first pass and " << opts.extraLevels
      << " more, autoplayed from fresh progress (seed " << opts.seed << ")\n"
      << "score = barrel place, coins = gained in the level, dia = diamonds at the finish, gates = locks"
         " opened,\nsecs = game seconds to the finish, tries = attempts until won (a level is tried at most"
         " three times)\n\n";
  PrintTable(Table(levels, runs), out);
  out << std::flush;
  return kExitOk;
}

}  // namespace facet::app
