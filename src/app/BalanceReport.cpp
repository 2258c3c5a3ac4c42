#include "app/BalanceReport.h"

#include "app/AutoPlayer.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <limits>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/Cli.h"
#include "app/JourneyCheck.h"
#include "combat/GateValue.h"
#include "combat/SingleDoorScript.h"
#include "content/ArenaTemplate.h"
#include "content/MainScene.h"
#include "content/OfferScreens.h"
#include "content/Resources.h"
#include "content/Screens.h"
#include "course/LevelInitilazier.h"
#include "finish/FinishSingleLiner.h"
#include "flow/GameManager.h"
#include "level/Keys.h"
#include "minigame/MiniGameScript.h"
#include "minigame/PlayerMiniGameScript.h"
#include "platform/Collider.h"
#include "platform/World.h"
#include "platform/services/Services.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiRect.h"
#include "runner/DropObject.h"
#include "runner/PlayerController.h"
#include "runner/PlayerMovement.h"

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

}  // namespace

int BalanceReport(const ReportOptions& opts, std::ostream& out, std::ostream& err) {
  int levels = 0;  // the first pass of the order and the extra ones, once the scene tells the order
  std::vector<SkillRun> runs;
  for (const Skill& skill : kSkills) {
    runs.push_back(PlaySkill(opts, skill, levels));
    if (!runs.back().error.empty()) {
      err << "facet sim --report: the " << skill.name << " player stopped: " << runs.back().error << "\n";
      return kExitFailed;
    }
  }

  // Columns: level, file, then per skill score, coins, diamonds, gates, seconds, tries.
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> head{"level", "file"};
  std::vector<std::string> group{"", ""};
  for (const Skill& skill : kSkills) {
    for (const char* c : {"score", "coins", "dia", "gates", "secs", "tries"}) {
      head.emplace_back(c);
      group.emplace_back(c == std::string("score") ? std::string(skill.name) : "");
    }
  }
  rows.push_back(group);
  rows.push_back(head);
  auto fixed1 = [](double v) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(1) << v;
    return s.str();
  };
  for (int level = 1; level <= levels; ++level) {
    std::vector<std::string> row{std::to_string(level)};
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
        file += "|" + name;  // the level choice drew differently for this player
      }
    }
    row.push_back(file.empty() ? "-" : file);
    for (const SkillRun& run : runs) {
      auto it = run.won.find(level);
      auto tries = run.tries.find(level);
      if (it == run.won.end()) {
        row.insert(row.end(),
                   {"-", "-", "-", "-", "-", tries == run.tries.end() ? "-" : std::to_string(tries->second)});
        continue;
      }
      const LevelResult& r = it->second;
      row.push_back(r.score >= 0 ? std::to_string(r.score) : "-");
      row.push_back(std::to_string(r.coins));
      row.push_back(std::to_string(r.diamonds));
      row.push_back(std::to_string(r.gatesOpened));
      row.push_back(fixed1(r.seconds));
      row.push_back(std::to_string(tries->second));
    }
    rows.push_back(row);
  }
  // Totals, so one line tells the players apart.
  std::vector<std::string> total{"all", ""};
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
                               std::to_string(gates), fixed1(seconds), std::to_string(tries)});
  }
  rows.push_back(total);

  std::vector<std::size_t> widths(head.size(), 0);
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  out << "Balance report: the level order's first pass and " << opts.extraLevels
      << " more, autoplayed from fresh progress (seed " << opts.seed << ")\n"
      << "score = barrel place, coins = gained in the level, dia = diamonds at the finish, gates = locks"
         " opened,\nsecs = game seconds to the finish, tries = attempts until won (a level is tried at most"
         " three times)\n\n";
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::string line;
    for (std::size_t i = 0; i < rows[r].size(); ++i) {
      const std::string& cell = rows[r][i];
      const std::size_t pad = widths[i] - cell.size();
      const bool left = i == 1 || r == 0;  // the file, and the skill names over their columns
      const bool groupStart = i >= 2 && (i - 2) % 6 == 0;
      line += std::string(i == 0 ? 0 : (groupStart ? 4 : 2), ' ');
      line += left ? cell + std::string(pad, ' ') : std::string(pad, ' ') + cell;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << "\n";
    if (r == 1 || r + 2 == rows.size()) out << std::string(line.size(), '-') << "\n";
  }
  out << std::flush;
  return kExitOk;
}

}  // namespace facet::app
