// The small fixture every scene test uses: a world, a clock of whole frames, a finger, and a
// recorder of what happened in order.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Input.h"
#include "platform/World.h"

namespace facet::test {

// Keeps lines in the order they were told.
struct Recorder {
  std::vector<std::string> lines;
  void operator()(std::string line) { lines.push_back(std::move(line)); }
  void Clear() { lines.clear(); }
};

class SceneFixture : public ::testing::Test {
 protected:
  Recorder rec;  // before the world: objects may still tell it things as the world goes
  World world;

  void Step(int frames = 1) { world.StepFrames(frames); }
  void StepSeconds(float seconds) { world.StepSeconds(seconds); }

  // The finger, in viewport units (0..1 across and up the screen).
  Vec2 ToPixels(Vec2 viewport) const {
    return {viewport.x * world.screen().width, viewport.y * world.screen().height};
  }
  void Touch(float x, float y = 0.3f) {
    finger_ = {x, y};
    world.input().QueuePointerDown(ToPixels(finger_));
  }
  // Moves the held finger sideways by dx of the screen width, over `frames` frames.
  void Drag(float dx, int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      finger_.x += dx / static_cast<float>(frames);
      world.input().QueuePointerMove(ToPixels(finger_));
      Step();
    }
  }
  void Release() { world.input().QueuePointerUp(ToPixels(finger_)); }

 private:
  Vec2 finger_{0.5f, 0.3f};
};

}  // namespace facet::test
