// Haptic feedback: one light tap, when a diamond presses or polishes. The web build will add a
// vibration backend; the desktop has nothing to shake.
#pragma once

namespace facet {

class HapticService {
 public:
  virtual ~HapticService() = default;

  // Does nothing while switched off (a player setting).
  void LightTap() {
    if (enabled_) Tap();
  }
  // Once a frame, after its steps: a backend that gathers the frame's taps passes them on here,
  // one ask of the phone for however many prints the steps pressed.
  virtual void Flush() {}
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool enabled() const { return enabled_; }

 protected:
  virtual void Tap() = 0;

 private:
  bool enabled_ = true;
};

// The desktop: no motor to drive.
class NoHaptics final : public HapticService {
 protected:
  void Tap() override {}
};

// Counts the taps that got through, for tests.
class CountingHaptics final : public HapticService {
 public:
  int taps() const { return taps_; }

 protected:
  void Tap() override { ++taps_; }

 private:
  int taps_ = 0;
};

}  // namespace facet
