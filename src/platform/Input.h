// One finger (or the mouse as one) and the developer keys.
//
// Backends and tests queue raw samples; the frame's input step takes at most one press or
// release per frame from the queue, so a tap shorter than a frame still gives a down frame and
// an up frame, and a replay of the same samples gives the same frames.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/Math.h"

namespace facet {

enum class Key : std::uint8_t { A, C, D, M, N, R, S, T, W, F3, Escape, Count };

class Input {
 public:
  // Raw samples from a backend or a test, in screen pixels (origin bottom-left).
  void QueuePointerDown(Vec2 position);
  void QueuePointerMove(Vec2 position);
  void QueuePointerUp(Vec2 position);
  void QueueKeyDown(Key key);
  void SetScreenSize(float width, float height);

  // The frame's input step.
  void BeginFrame();

  // Pressed this frame / held (including the press frame) / released this frame.
  bool PointerDown() const { return down_; }
  bool PointerHeld() const { return held_; }
  bool PointerUp() const { return up_; }
  Vec2 PointerPosition() const { return position_; }
  // Position in 0..1 of the screen.
  Vec2 PointerViewport() const;
  bool KeyDown(Key key) const;

 private:
  enum class Kind : std::uint8_t { Down, Move, Up, Key };
  struct Sample {
    Kind kind;
    Vec2 position;
    Key key;
  };
  std::deque<Sample> queue_;
  bool down_ = false, held_ = false, up_ = false;
  Vec2 position_;
  float width_ = 540, height_ = 960;
  std::uint32_t keys_ = 0;  // keys pressed this frame, one bit each
};

}  // namespace facet
