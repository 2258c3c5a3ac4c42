#include "platform/Input.h"

namespace facet {

void Input::QueuePointerDown(Vec2 p) { queue_.push_back({Kind::Down, p, Key::Count}); }
void Input::QueuePointerMove(Vec2 p) { queue_.push_back({Kind::Move, p, Key::Count}); }
void Input::QueuePointerUp(Vec2 p) { queue_.push_back({Kind::Up, p, Key::Count}); }
void Input::QueueKeyDown(Key key) { queue_.push_back({Kind::Key, {}, key}); }

void Input::SetScreenSize(float width, float height) {
  width_ = width > 0 ? width : 1;
  height_ = height > 0 ? height : 1;
}

void Input::BeginFrame() {
  down_ = false;
  up_ = false;
  keys_ = 0;
  // Keys are taken freely, and moves up to the frame's one press or release: a move queued
  // after a press waits for the next frame, so the press frame still sees where the finger
  // went down and the drag that follows starts from there.
  while (!queue_.empty()) {
    Sample s = queue_.front();
    if (s.kind == Kind::Key) {
      keys_ |= 1u << static_cast<unsigned>(s.key);
      queue_.pop_front();
      continue;
    }
    if (down_ || up_) break;
    if (s.kind == Kind::Move) {
      position_ = s.position;
      queue_.pop_front();
      continue;
    }
    bool press = s.kind == Kind::Down;
    if (press == held_) {  // a repeated press or a release without a press: no change
      position_ = s.position;
      queue_.pop_front();
      continue;
    }
    position_ = s.position;
    held_ = press;
    (press ? down_ : up_) = true;
    queue_.pop_front();
  }
}

Vec2 Input::PointerViewport() const { return {position_.x / width_, position_.y / height_}; }

bool Input::KeyDown(Key key) const { return (keys_ >> static_cast<unsigned>(key)) & 1u; }

}  // namespace facet
