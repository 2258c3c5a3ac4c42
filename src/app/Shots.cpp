/*
 * Decides when each moment of a level deserves its picture, and later tiles the saved pictures
 * into one sheet. After each draw, ShotWatch tests every moment's condition and reports those that
 * have held long enough; before each step it decides whether to keep the finger from the player or
 * tap an offer away. Both calls share taken_, so a screen is held only until its picture came. A
 * watch follows a single level and does not start over for the next. WriteContactSheet works from
 * the files alone, found through ShotFile.
 */
#include "app/Shots.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "combat/SingleDoorScript.h"
#include "content/OfferScreens.h"
#include "finish/FinalCollectable.h"
#include "flow/GameManager.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiRect.h"
#include "platform/window/InputFeed.h"
#include "runner/PlayerMovement.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_easy_font.h>
#include <stb/stb_image_write.h>

namespace facet::app {
namespace {

// These values index kShotMoments, kSettleFrames, taken_ and since_, so their order must match
// that of kShotMoments.
enum Moment : std::size_t { kStart, kGates, kGateOpens, kArena, kBarrels, kCollectables, kWin, kOffer };

// Frames a moment's condition holds before its picture: a screen pops in over 0.2 s; the arena
// is worth a look once the melting is under way.
constexpr std::array<std::uint64_t, kShotMoments.size()> kSettleFrames = {30, 0, 10, 90, 40, 0, 60, 30};

// How near the vehicle comes to the first gate and the first final collectable for their pictures.
constexpr float kGatesAhead = 14;
constexpr float kCollectablesAhead = 20;

bool OfferUp(const World& world) {
  for (const char* name : {content::kNewHandPopUp, content::kNewDiamondPopUp, content::kNewRollerPopUp,
                           content::kCollectablePopUp, content::kMachinePopUp, content::kStartWithMorePopUp,
                           content::kDoubleShotPopUp}) {
    const GameObject* screen = world.FindByName(name, /*includeInactive=*/true);
    if (screen && screen->activeInHierarchy()) return true;
  }
  return false;
}

// An offer lies over the start screen, so the start picture has to wait until no offer is up.
bool StartUp(const World& world, const GameManager& gm) {
  return !gm.started && gm.startCanvas && gm.startCanvas->activeSelf() && !OfferUp(world);
}

bool WinUp(const GameManager& gm) { return gm.winCanvas && gm.winCanvas->activeSelf(); }

}  // namespace

// Runs once, when the level's manager and runner both exist. Inactive doors count too, so gates
// not yet switched on are followed from the beginning.
void ShotWatch::Begin(World& world) {
  begun_ = true;
  level_ = Ref<GameManager>(GameManager::instance);
  hasGates_ = false;
  firstGateZ_ = std::numeric_limits<float>::max();
  for (SingleDoorScript* door : world.FindAll<SingleDoorScript>(/*includeInactive=*/true)) {
    gates_.push_back({Ref<SingleDoorScript>(door)});
    firstGateZ_ = std::min(firstGateZ_, door->gameObject().position().z);
    hasGates_ = true;
  }
}

std::vector<std::size_t> ShotWatch::AfterDraw(World& world) {
  std::vector<std::size_t> came;
  if (!begun_) {
    if (!GameManager::instance || !PlayerMovement::instance) return came;
    Begin(world);
  }
  GameManager* gm = level_.get();
  // Once another manager has taken over, the stored gates and positions no longer apply, so
  // nothing more is reported.
  if (!gm || GameManager::instance != gm) {
    levelOver_ = true;
    return came;
  }
  const std::uint64_t frame = world.time().frame;
  const PlayerMovement* runner = PlayerMovement::instance;
  const float z = runner ? runner->gameObject().position().z : 0;

  // The final collectables are laid out by the finish: look for them now and then until found.
  if (!hasCollectables_ && frame % 30 == 0) {
    for (const FinalCollectable* c : world.FindAll<FinalCollectable>()) {
      const float cz = c->gameObject().position().z;
      // The first find replaces the initial 0, which would otherwise win the minimum over any
      // positive position.
      firstCollectableZ_ = hasCollectables_ ? std::min(firstCollectableZ_, cz) : cz;
      hasCollectables_ = true;
    }
  }
  bool gateOpened = false;
  for (Gate& g : gates_) {
    const SingleDoorScript* door = g.door.get();
    if (!door) continue;
    // An opening is a change from locked to unlocked. A door that was never seen locked does not
    // count.
    if (door->locked) {
      g.seenLocked = true;
    } else if (g.seenLocked) {
      g.seenLocked = false;
      gateOpened = true;
    }
  }

  std::array<bool, kShotMoments.size()> now{};
  now[kStart] = StartUp(world, *gm);
  now[kGates] = gm->started && hasGates_ && z >= firstGateZ_ - kGatesAhead;
  // gateOpened is true for one frame only, so a nonzero since_ keeps the condition alive through
  // the settling time: opened at frame 500, pictured at 510.
  now[kGateOpens] = gateOpened || since_[kGateOpens] != 0;  // an instant: its picture follows it
  now[kArena] = runner && runner->onMiniGame;
  now[kBarrels] = runner && runner->finishLinePassed;
  // Past the barrels; or, when a standing barrel ends the run first, as near as the vehicle came.
  const bool stoppedAtBarrels = runner && runner->finishLinePassed && !gm->started;
  // With the first collectable at z 200 a moving vehicle qualifies from z 180. A run stopped past
  // the finish line qualifies wherever it stands, unless the win screen is covering the view.
  now[kCollectables] = hasCollectables_ && ((gm->started && z >= firstCollectableZ_ - kCollectablesAhead) ||
                                            (stoppedAtBarrels && !WinUp(*gm)));
  now[kWin] = WinUp(*gm);
  now[kOffer] = OfferUp(world);
  for (std::size_t i = 0; i < kShotMoments.size(); ++i) {
    if (taken_[i]) continue;
    if (!now[i]) {
      // An interruption restarts the wait, so the settling frames must be consecutive.
      since_[i] = 0;
      continue;
    }
    if (since_[i] == 0) since_[i] = frame;
    // A settling time of 0 passes in the frame the condition begins. Several moments may come in
    // one frame and then share the same drawn picture.
    if (frame - since_[i] >= kSettleFrames[i]) {
      taken_[i] = true;
      came.push_back(i);
    }
  }
  return came;
}

bool ShotWatch::BeforeStep(World& world) {
  const GameManager* gm = level_.get();
  if (!gm) return false;
  window::InputFeed feed(world);
  // A tap takes two steps, down and then up at the same point. The release goes first, before the
  // screens are looked at, because the press may already have changed them.
  if (tapPending_) {
    feed.Up(tapAt_);
    tapPending_ = false;
    return true;
  }
  const bool startWaits = !taken_[kStart] && !gm->started && gm->startCanvas && gm->startCanvas->activeSelf();
  if (OfferUp(world)) {
    // An offer without its picture is held. One already pictured is tapped away only if the start
    // screen behind it still needs its own; otherwise the finger goes back to the player.
    if (!taken_[kOffer] || !startWaits) return !taken_[kOffer];
    for (const char* name : {content::kOfferLoseButton, content::kOfferCloseButton}) {
      GameObject* button = world.FindByName(name);
      auto* rect = button ? button->GetComponent<UiRect>() : nullptr;
      auto* press = button ? button->GetComponent<UiButton>() : nullptr;
      if (!rect || !press || !press->IsInteractable()) continue;
      const Vec2 at = rect->ScreenRect().center();
      // Press only where the hit test finds this very button, so that something lying over it does
      // not receive the tap.
      if (Canvas::HitTest(world, at) != button) continue;
      feed.Down(at);
      tapAt_ = at;
      tapPending_ = true;
      break;
    }
    return true;  // no button to decline with yet: wait for it
  }
  // With no offer up, the finger is held only for a start or win screen that still lacks its
  // picture.
  return startWaits || (!taken_[kWin] && WinUp(*gm));
}

bool ShotWatch::AllTaken() const {
  return std::all_of(taken_.begin(), taken_.end(), [](bool t) { return t; });
}

std::filesystem::path ShotFile(const std::filesystem::path& dir, std::size_t moment) {
  // The number is the index plus one: moment 2 gives 03-gate-opens.png.
  return dir / fmt::format("{:02}-{}.png", moment + 1, kShotMoments[moment].name);
}

// ---- The contact sheet ----------------------------------------------------------------------

namespace {

constexpr int kTileW = 270, kTileH = 480;  // half a phone window
constexpr int kColumns = 4;
constexpr int kGap = 12, kCaptionH = 28;
constexpr unsigned char kBackground = 0x20, kMissing = 0x60;

struct Rgb {
  int w = 0, h = 0;
  std::vector<unsigned char> px;
  // Three bytes a pixel, row by row, without a bounds check; callers must stay inside the image.
  unsigned char* at(int x, int y) { return &px[(static_cast<std::size_t>(y) * w + x) * 3]; }
};

void Fill(Rgb& img, int x0, int y0, int x1, int y1, unsigned char v) {
  // Clamping makes rectangles that stick out harmless, and an empty or reversed one paints
  // nothing. The end coordinates are exclusive.
  x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, img.w), y1 = std::min(y1, img.h);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) std::memset(img.at(x, y), v, 3);
  }
}

// stb's little vector font, two pixels to its unit, in white, cut off at `width`.
void Caption(Rgb& img, int x, int y, int width, const std::string& text) {
  static char quads[64 * 1024];
  stb_easy_font_spacing(-0.5f);  // its letters stand wide apart
  const int n = stb_easy_font_print(0, 0, const_cast<char*>(text.c_str()), nullptr, quads, sizeof quads);
  for (int q = 0; q < n; ++q) {
    // Vertex 0 is the quad's top left corner and vertex 2 its bottom right. A quad starting beyond
    // the width ends up reversed, and Fill skips it.
    const float* v = reinterpret_cast<const float*>(quads + q * 4 * 16);  // 4 vertices of 16 bytes
    const float* far = reinterpret_cast<const float*>(quads + q * 4 * 16 + 2 * 16);
    Fill(img, x + static_cast<int>(v[0] * 2), y + static_cast<int>(v[1] * 2),
         std::min(x + static_cast<int>(far[0] * 2), x + width), y + static_cast<int>(far[1] * 2), 0xff);
  }
}

// The picture shrunk into a tile by averaging the source pixels under each tile pixel.
void Shrink(const unsigned char* src, int sw, int sh, Rgb& dst, int dx, int dy) {
  for (int y = 0; y < kTileH; ++y) {
    // For a source 960 high, tile row 10 averages source rows 20 and 21. The max keeps at least
    // one row when the source is smaller than the tile, so the divisor is never zero.
    const int y0 = y * sh / kTileH, y1 = std::max(y0 + 1, (y + 1) * sh / kTileH);
    for (int x = 0; x < kTileW; ++x) {
      const int x0 = x * sw / kTileW, x1 = std::max(x0 + 1, (x + 1) * sw / kTileW);
      unsigned sum[3] = {0, 0, 0};
      for (int sy = y0; sy < y1; ++sy) {
        for (int sx = x0; sx < x1; ++sx) {
          const unsigned char* p = src + (static_cast<std::size_t>(sy) * sw + sx) * 3;
          for (int c = 0; c < 3; ++c) sum[c] += p[c];
        }
      }
      const auto count = static_cast<unsigned>((y1 - y0) * (x1 - x0));
      unsigned char* d = dst.at(dx + x, dy + y);
      for (int c = 0; c < 3; ++c) d[c] = static_cast<unsigned char>(sum[c] / count);
    }
  }
}

}  // namespace

bool WriteContactSheet(const std::filesystem::path& dir, const std::filesystem::path& sheet) {
  const int count = static_cast<int>(kShotMoments.size());
  // Rounds up: 8 pictures in 4 columns make 2 rows. With a gap around every tile the sheet is 1140
  // by 1052 pixels.
  const int rows = (count + kColumns - 1) / kColumns;
  Rgb img;
  img.w = kColumns * kTileW + (kColumns + 1) * kGap;
  img.h = rows * (kTileH + kCaptionH) + (rows + 1) * kGap;
  img.px.assign(static_cast<std::size_t>(img.w) * img.h * 3, kBackground);
  for (int i = 0; i < count; ++i) {
    const int x = kGap + (i % kColumns) * (kTileW + kGap);
    const int y = kGap + (i / kColumns) * (kTileH + kCaptionH + kGap);
    const std::string file = ShotFile(dir, static_cast<std::size_t>(i)).string();
    int w = 0, h = 0, channels = 0;
    // Asking for 3 channels gives RGB whatever the file holds, which is the layout Shrink reads. A
    // file that is absent or unreadable gives null and becomes a grey tile, without failing the
    // sheet.
    unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &channels, 3);
    std::string caption = fmt::format("{}. {}", i + 1, kShotMoments[static_cast<std::size_t>(i)].caption);
    if (pixels && w > 0 && h > 0) {
      Shrink(pixels, w, h, img, x, y);
    } else {
      Fill(img, x, y, x + kTileW, y + kTileH, kMissing);
      caption += " (not reached)";
    }
    stbi_image_free(pixels);
    Caption(img, x + 4, y + kTileH + 6, kTileW - 8, caption);
  }
  if (!stbi_write_png(sheet.string().c_str(), img.w, img.h, 3, img.px.data(), img.w * 3)) {
    log::Error("shots: cannot write {}", sheet.string());
    return false;
  }
  return true;
}

}  // namespace facet::app
