/*
 * Turns a recorded run into JSON text and back, and collects and plays its input samples.
 * ReplayRecorder groups samples by frame, ReplayText and SaveReplay write them out, LoadReplay and
 * ParseReplay read and check them, and ReplayFinger queues them again before the matching frames.
 * Reading stops at the first fault with a message, and a Replay is returned only when the checks
 * have passed. The writing and reading halves share the key and kind names, so a change to one
 * side of the format needs the same change on the other.
 */
#include "app/Replay.h"

#include <fmt/format.h>

#include <fstream>
#include <limits>
#include <system_error>

#include "platform/Files.h"
#include "platform/World.h"
#include "platform/services/RemoteConfig.h"

namespace facet::app {
namespace {

using window::InputSample;
using Kind = InputSample::Kind;

// The position in this list is the numeric value of Key, used as an index when writing and cast
// back when reading. A key added to the enum needs its name at the same position.
constexpr const char* kKeyNames[] = {"A", "C", "D", "M", "N", "R", "S", "T", "W", "F3", "Escape"};
// Catches a missing or extra name, but not two names in the wrong order.
static_assert(std::size(kKeyNames) == static_cast<std::size_t>(Key::Count));

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Down: return "down";
    case Kind::Move: return "move";
    case Kind::Up: return "up";
    case Kind::Key: return "key";
    case Kind::Screen: return "screen";
  }
  // Reached only by a value outside the enum; the switch has no default, so compilers can warn
  // when a new kind is left out.
  return "move";
}

// A screen sample carries its width and height in `position`, so it takes the same two-number form
// as the pointer samples.
Json SampleJson(const InputSample& s) {
  Json j = Json::array({KindName(s.kind)});
  if (s.kind == Kind::Key) {
    j.push_back(kKeyNames[static_cast<std::size_t>(s.key)]);
  } else {
    j.push_back(s.position.x);
    j.push_back(s.position.y);
  }
  return j;
}

// Bounds no recording comes near (a day of play at 60 frames a second), so a damaged or forged
// file cannot make a replay run for ever.
constexpr std::uint64_t kMaxFrames = 24ull * 60 * 60 * 60;
constexpr std::uint64_t kMaxLevels = 100000;
// Holds for each frame by itself; the total is bounded by the entry limit of the JSON parser
// below.
constexpr std::size_t kMaxSamplesPerFrame = 256;
// The sizes come to 268,435,456 bytes of text and 16,777,216 entries, applied while parsing,
// before any field is looked at.
constexpr JsonLimits kReplayLimits{.maxBytes = std::size_t{256} << 20, .maxDepth = 8, .maxEntries = 1 << 24};

// Reading: each step checks its value's type, so a damaged file is a message, never a throw.
class Reader {
 public:
  std::string error;

  // Keeps the first message, which is nearest the cause, and returns false so that a check can
  // fail and report in one return statement.
  bool Fail(std::string message) {
    if (error.empty()) error = std::move(message);
    return false;
  }
  bool Text(const Json& doc, const char* key, std::string& out) {
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_string()) return Fail(std::string("\"") + key + "\" must be a text");
    out = it->get<std::string>();
    return true;
  }
  // The parser stores a whole number without a sign as unsigned, so -1 and 2.0 are both refused
  // here. Without a `max` the full 64-bit range is open, as the seed needs.
  bool Whole(const Json& doc, const char* key, std::uint64_t& out,
             std::uint64_t max = std::numeric_limits<std::uint64_t>::max()) {
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_number_unsigned()) {
      return Fail(std::string("\"") + key + "\" must be a whole number of 0 or more");
    }
    // `out` is written before the range test, so a caller must not use it after false.
    out = it->get<std::uint64_t>();
    if (out > max)
      return Fail(fmt::format("\"{}\" is {}, more than the {} a replay may have", key, out, max));
    return true;
  }
  bool Flag(const Json& doc, const char* key, bool& out) {
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_boolean())
      return Fail(std::string("\"") + key + "\" must be true or false");
    out = it->get<bool>();
    return true;
  }
  bool Number(const Json& j, float& out, const std::string& where) {
    if (!j.is_number()) return Fail(where + " must be a number");
    out = j.get<float>();
    return true;
  }

  // Reads what SampleJson writes. A key sample has two entries and a name; the other kinds have
  // three entries, the last two being numbers. `where` names the sample's place in the file for
  // the message.
  bool Sample(const Json& j, InputSample& s, const std::string& where) {
    if (!j.is_array() || j.empty() || !j[0].is_string()) return Fail(where + " must be [kind, ...]");
    const std::string kind = j[0].get<std::string>();
    if (kind == "key") {
      if (j.size() != 2 || !j[1].is_string()) return Fail(where + " must be [\"key\", name]");
      const std::string name = j[1].get<std::string>();
      // The index of the matching name is the Key value: "C" is found at 1 and becomes
      // static_cast<Key>(1).
      for (std::size_t k = 0; k < std::size(kKeyNames); ++k) {
        if (name == kKeyNames[k]) {
          s = {Kind::Key, {}, static_cast<Key>(k)};
          return true;
        }
      }
      return Fail(where + ": no key named \"" + name + "\"");
    }
    const Kind kinds[] = {Kind::Down, Kind::Move, Kind::Up, Kind::Screen};
    for (Kind k : kinds) {
      if (kind != KindName(k)) continue;
      if (j.size() != 3) return Fail(where + " must be [\"" + kind + "\", x, y]");
      // Key::Count stands for "no key" in samples that have none.
      s = {k, {}, Key::Count};
      return Number(j[1], s.position.x, where + " x") && Number(j[2], s.position.y, where + " y");
    }
    return Fail(where + ": no sample kind \"" + kind + "\" (down, move, up, key, screen)");
  }

  // Reads the settings in two steps: first that each value is present and of the right type, then
  // that the mode and skill names are known. `o` may be partly filled when this returns false.
  bool Sim(const Json& j, SimOptions& o) {
    if (!j.is_object()) return Fail("\"sim\" must be an object");
    std::uint64_t levels = 0, frames = 0;
    std::string ads, multiplier, skill;
    if (!Whole(j, "levels", levels, kMaxLevels) || !Whole(j, "frames_per_level", frames, kMaxFrames) ||
        !Flag(j, "autoplay", o.autoplay) || !Text(j, "ads", ads) || !Text(j, "multiplier", multiplier) ||
        !Flag(j, "upgrades", o.upgrades) || !Text(j, "skill", skill)) {
      return false;
    }
    // The limits checked above, 100000 levels and 5,184,000 frames, fit a long long, so the casts
    // lose nothing.
    o.levels = static_cast<long long>(levels);
    o.framesPerLevel = static_cast<long long>(frames);
    auto a = ParseAdMode(ads);
    auto m = ParseMultiplierMode(multiplier);
    auto s = ParseSkill(skill);
    if (!a) return Fail("\"ads\": no mode \"" + ads + "\"");
    if (!m) return Fail("\"multiplier\": no mode \"" + multiplier + "\"");
    if (!s) return Fail("\"skill\": no skill \"" + skill + "\"");
    o.ads = *a;
    o.multiplier = *m;
    o.skill = *s;
    return true;
  }
};

}  // namespace

// Writes the fields ParseReplay asks for. The "sim" block is written only for runs made by sim,
// which is also the only case where the reader requires it.
std::string ReplayText(const Replay& r) {
  Json doc = Json::object();
  doc["format"] = kReplayFormat;
  doc["made_by"] = r.madeBy;
  doc["scene"] = r.scene;
  doc["seed"] = r.seed;
  doc["reseed"] = r.reseed;
  doc["remote_config"] = r.remoteConfig;
  Json progress = Json::object();
  for (const auto& [key, value] : r.progress) {
    // The stored type decides the JSON type: an int is written as an integer and a float as a
    // floating-point number, so the reader can give each key its own type back.
    if (const int* i = std::get_if<int>(&value)) {
      progress[key] = *i;
    } else {
      progress[key] = std::get<float>(value);
    }
  }
  doc["progress"] = std::move(progress);
  if (r.madeBy == "sim") {
    doc["sim"] = {
        {"levels", r.sim.levels},   {"frames_per_level", r.sim.framesPerLevel}, {"autoplay", r.sim.autoplay},
        {"ads", Name(r.sim.ads)},   {"multiplier", Name(r.sim.multiplier)},     {"upgrades", r.sim.upgrades},
        {"skill", r.sim.skill.name}};
  }
  doc["frames"] = r.frames;
  doc["end_hash"] = r.endHash;
  Json input = Json::array();
  for (const ReplayFrame& f : r.input) {
    Json samples = Json::array();
    for (const InputSample& s : f.samples) samples.push_back(SampleJson(s));
    input.push_back({{"frame", f.frame}, {"samples", std::move(samples)}});
  }
  doc["input"] = std::move(input);
  // One frame a line: long runs stay readable and diffable.
  std::string text = DumpJson(doc);
  std::string out;
  out.reserve(text.size() + r.input.size() * 2);
  // Relies on DumpJson writing no spaces and putting "frame" first in each entry. Quotes inside a
  // JSON string are escaped, so the marker cannot match within one; wherever it does match, the
  // added line break falls between tokens and leaves the meaning unchanged.
  const std::string marker = "{\"frame\":";
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, marker.size(), marker) == 0) out += "\n ";
    out += text[i];
  }
  out += "\n";
  return out;
}

// Checks the document from the outside in: JSON, format, plain fields, remote values, progress,
// sim settings, then input. `error` may be null and is written only on failure.
std::optional<Replay> ParseReplay(std::string_view text, std::string* error) {
  Reader in;
  auto fail = [&](std::string message) -> std::optional<Replay> {
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  std::string parseError;
  std::optional<Json> doc = ParseJson(text, &parseError, kReplayLimits);
  if (!doc) return fail("not a replay: not valid JSON (" + parseError + ")");
  if (!doc->is_object()) return fail("not a replay: not a JSON object");
  auto format = doc->find("format");
  if (format == doc->end() || !format->is_string()) return fail("not a replay: it has no \"format\"");
  // The format is compared before the other fields, so a file of another format is reported as
  // such and not as one with missing fields.
  if (format->get<std::string>() != kReplayFormat) {
    return fail("a replay of format \"" + format->get<std::string>() + "\"; this build reads \"" +
                std::string(kReplayFormat) + "\"");
  }
  Replay r;
  if (!in.Text(*doc, "made_by", r.madeBy) || !in.Text(*doc, "scene", r.scene) ||
      !in.Whole(*doc, "seed", r.seed) || !in.Flag(*doc, "reseed", r.reseed) ||
      !in.Whole(*doc, "frames", r.frames, kMaxFrames) || !in.Text(*doc, "end_hash", r.endHash)) {
    return fail(in.error);
  }
  if (r.madeBy != "sim" && r.madeBy != "play") return fail("\"made_by\" must be \"sim\" or \"play\"");
  auto remote = doc->find("remote_config");
  if (remote == doc->end() || !remote->is_object()) return fail("\"remote_config\" must be an object");
  // The remote values are checked here in text form, the same form PlayReplay later hands to
  // LoadDocument.
  if (std::string why; !RemoteConfig::CheckDocument(DumpJson(*remote), &why)) {
    return fail("\"remote_config\": " + why);
  }
  r.remoteConfig = *remote;
  auto progress = doc->find("progress");
  if (progress == doc->end() || !progress->is_object()) return fail("\"progress\" must be an object");
  for (const auto& [key, value] : progress->items()) {
    // Tested before the integer case so that 1.0 comes back as a float and 1 as an int; the saved
    // value's type is part of the progress.
    if (value.is_number_float()) {
      r.progress[key] = value.get<float>();
    } else if (value.is_number_integer() && value.get<std::int64_t>() >= INT32_MIN &&
               value.get<std::int64_t>() <= INT32_MAX) {
      r.progress[key] = static_cast<int>(value.get<std::int64_t>());
    } else {
      return fail("\"progress\": \"" + key + "\" must be an int or a float");
    }
  }
  if (r.madeBy == "sim") {
    auto sim = doc->find("sim");
    if (sim == doc->end() || !in.Sim(*sim, r.sim))
      return fail(in.error.empty() ? "\"sim\" is missing" : in.error);
  }
  auto input = doc->find("input");
  if (input == doc->end() || !input->is_array()) return fail("\"input\" must be a list of frames");
  std::uint64_t previous = 0;
  for (std::size_t i = 0; i < input->size(); ++i) {
    const Json& f = (*input)[i];
    const std::string where = "\"input\"[" + std::to_string(i) + "]";
    ReplayFrame frame;
    if (!f.is_object() || !in.Whole(f, "frame", frame.frame)) return fail(where + ": " + in.error);
    // The first entry is exempt because `previous` starts at 0 and frame 0 is a valid first frame.
    // After that 0, 4, 9 passes, while 0, 4, 4 stops at the third entry. ReplayFinger depends on
    // this order, as it walks the list once.
    if (i > 0 && frame.frame <= previous) return fail(where + ": frames must come in rising order");
    // A frame equal to the run's length is accepted: with "frames" at 100, an entry for 100 passes
    // and one for 101 does not.
    if (frame.frame > r.frames)
      return fail(where + ": frame " + std::to_string(frame.frame) + " is past the run's end");
    previous = frame.frame;
    auto samples = f.find("samples");
    if (samples == f.end() || !samples->is_array()) return fail(where + ": \"samples\" must be a list");
    // Tested before the loop, so an overlong list is turned away without converting its samples.
    if (samples->size() > kMaxSamplesPerFrame) {
      return fail(fmt::format("{}: {} samples, more than the {} of one frame", where, samples->size(),
                              kMaxSamplesPerFrame));
    }
    for (std::size_t k = 0; k < samples->size(); ++k) {
      InputSample s;
      if (!in.Sample((*samples)[k], s, where + " sample " + std::to_string(k))) return fail(in.error);
      frame.samples.push_back(s);
    }
    r.input.push_back(std::move(frame));
  }
  return r;
}

// Replaces an existing file. Binary mode keeps line ends as "\n" on every platform.
bool SaveReplay(const Replay& replay, const std::filesystem::path& file, std::string* error) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << ReplayText(replay);
  // Closed before the test because buffered text may be written only now; a full disk then shows
  // in the stream state, as does a file that never opened.
  out.close();
  if (!out) {
    if (error) *error = "cannot write " + file.string();
    return false;
  }
  return true;
}

// A file that cannot be read and one that does not parse both give nothing; the message tells them
// apart.
std::optional<Replay> LoadReplay(const std::filesystem::path& file, std::string* error) {
  std::optional<std::string> text = ReadWholeFile(file);
  if (!text) {
    if (error) *error = "cannot read " + file.string();
    return std::nullopt;
  }
  return ParseReplay(*text, error);
}

// Samples with the same frame number in a row share one entry: three for frame 7 give one entry of
// three, in the order they came. Frames must arrive in rising order, since only the last entry is
// compared and ParseReplay refuses a list that goes back or repeats.
void ReplayRecorder::Add(std::uint64_t frame, const InputSample& sample) {
  if (frames_.empty() || frames_.back().frame != frame) frames_.push_back({frame, {}});
  frames_.back().samples.push_back(sample);
}

// Has to run before the world steps, so that the samples count for the frame they were recorded
// in.
void ReplayFinger::BeforeFrame(World& world) {
  window::InputFeed feed(world);
  const std::uint64_t now = world.time().frame;
  // `next_` only moves forward, so each entry is queued once. With entries for frames 0 and 5,
  // frames 1 to 4 queue nothing. The <= also picks up an entry whose frame has already gone by,
  // which would otherwise block those after it.
  while (next_ < input_->size() && (*input_)[next_].frame <= now) {
    for (const InputSample& s : (*input_)[next_].samples) feed.Queue(s);
    ++next_;
  }
}

}  // namespace facet::app
