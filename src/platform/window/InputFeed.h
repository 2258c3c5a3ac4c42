// The one door through which a backend hands samples to the world's input: the window's mouse
// and keys, the sim's finger, a replay. A listener sees every sample with the frame that will
// first take it (the world's frame count when it was queued), so a recording holds exactly what
// the world got, and queueing the same samples before the same frames plays the run again.
//
// A new screen size travels the same way: pointer pixels and the screen layer's hit tests mean
// nothing without it.
//
// Header only: the sim and the tests use it without linking the window.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "platform/Input.h"
#include "platform/Math.h"
#include "platform/World.h"

namespace facet::window {

struct InputSample {
  enum class Kind : std::uint8_t { Down, Move, Up, Key, Screen };
  Kind kind = Kind::Move;
  Vec2 position;  // pixels from the bottom left; for Screen, the width and the height
  Key key = Key::Count;

  bool operator==(const InputSample&) const = default;
};

class InputFeed {
 public:
  using Listener = std::function<void(std::uint64_t frame, const InputSample& sample)>;

  explicit InputFeed(World& world, Listener listener = {}) : world_(&world), listener_(std::move(listener)) {}

  void Down(Vec2 at) { Queue({InputSample::Kind::Down, at}); }
  void Move(Vec2 at) { Queue({InputSample::Kind::Move, at}); }
  void Up(Vec2 at) { Queue({InputSample::Kind::Up, at}); }
  void KeyDown(Key key) { Queue({InputSample::Kind::Key, {}, key}); }
  void ScreenSize(float width, float height) { Queue({InputSample::Kind::Screen, {width, height}}); }

  void Queue(const InputSample& s) {
    if (listener_) listener_(world_->time().frame, s);
    Input& input = world_->input();
    switch (s.kind) {
      case InputSample::Kind::Down: input.QueuePointerDown(s.position); break;
      case InputSample::Kind::Move: input.QueuePointerMove(s.position); break;
      case InputSample::Kind::Up: input.QueuePointerUp(s.position); break;
      case InputSample::Kind::Key: input.QueueKeyDown(s.key); break;
      case InputSample::Kind::Screen:
        world_->screen().width = s.position.x;
        world_->screen().height = s.position.y;
        input.SetScreenSize(s.position.x, s.position.y);
        break;
    }
  }

  void SetListener(Listener listener) { listener_ = std::move(listener); }
  World& world() { return *world_; }

 private:
  World* world_;
  Listener listener_;
};

}  // namespace facet::window
