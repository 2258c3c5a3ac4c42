/*
 * Turns a canvas's draw list into quads, handing each ancestor's turn, shrink and tint down to
 * what lies inside it. AppendCanvas walks the elements in draw order, starts each frame from its
 * parent's on a stack, adds the element's own turn and button state, then emits its image and
 * after it its label, so text lies over its background. The list and the stack are members reused
 * between calls, so one ScreenLayer cannot serve two calls at once.
 */
#include "platform/gfx/ScreenLayer.h"

#include <algorithm>
#include <cmath>

#include "platform/Object.h"
#include "platform/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"

namespace facet::gfx {
namespace {

float Luminance(Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

// The turn of an element about its z axis, radians (anticlockwise on screen, y up).
float ZRotation(Quat q) { return std::atan2(2 * (q.w * q.z + q.x * q.y), 1 - 2 * (q.y * q.y + q.z * q.z)); }

}  // namespace

Color PressedColor(Color c) { return {c.r * 0.78f, c.g * 0.78f, c.b * 0.78f, c.a}; }

// The weights in Luminance sum to 1, so white gives a grey of 0.92 and ends at 0.936, while black
// is lifted to 0.096.
Color DisabledColor(Color c) {
  const float grey = Luminance(c) * 0.8f + 0.12f;
  return {Lerp(c.r, grey, 0.8f), Lerp(c.g, grey, 0.8f), Lerp(c.b, grey, 0.8f), c.a * 0.75f};
}

// At scale 1 a 200 by 60 rect gets 12, and a 300 by 300 one would get 60 but stops at 28. The
// one-pixel slack lets a bar of 1079.5 on a 1080 screen count as full width.
float CornerRadius(const Rect& r, float screenWidth, float scaleFactor) {
  const Vec2 size = r.size();
  if (size.x >= screenWidth - 1) return 0;
  return std::min(std::min(size.x, size.y) * 0.2f, 28.0f * scaleFactor);
}

float TextOutline(Color text, float width) { return Luminance(text) > 0.55f ? width : 0.0f; }

namespace {
enum PartBits : std::uint8_t { kButton = 1, kImage = 2, kLabel = 4 };
}  // namespace

// The bits can combine, and a set bit is what makes the static_cast in PartsOf valid for that
// component.
std::uint8_t ScreenLayer::KindOf(const Component& c) {
  return kinds_.Of(c, [](const Component& first) {
    std::uint8_t kind = 0;
    if (dynamic_cast<const UiButton*>(&first)) kind |= kButton;
    if (dynamic_cast<const UiImage*>(&first)) kind |= kImage;
    if (dynamic_cast<const UiLabel*>(&first)) kind |= kLabel;
    return kind;
  });
}

ScreenLayer::Parts ScreenLayer::PartsOf(const GameObject& o) {
  Parts p;
  for (const auto& component : o.components()) {
    const std::uint8_t kind = KindOf(*component);
    if (!kind) continue;
    // The first of a kind wins even when it is not enabled, so it hides a later enabled one.
    if ((kind & kButton) && !p.button) p.button = static_cast<const UiButton*>(component.get());
    if ((kind & kImage) && !p.image) p.image = static_cast<const UiImage*>(component.get());
    if ((kind & kLabel) && !p.label) p.label = static_cast<const UiLabel*>(component.get());
  }
  return p;
}

void ScreenLayer::AppendCanvas(const Canvas& canvas, const FontAtlas* font, QuadList& out) {
  canvas.DrawList(list_);
  const std::vector<Canvas::Element>& list = list_;
  const float scale = canvas.scaleFactor();
  const float screenWidth = canvas.world().screen().width;
  stack_.clear();
  for (const Canvas::Element& e : list) {
    // Popping back to the parent leaves only ancestors on the stack, which relies on parents
    // coming before their children in the list. With no parent found, the frame starts fresh.
    const GameObject& o = *e.object;
    while (!stack_.empty() && stack_.back().object != o.parent()) stack_.pop_back();
    Frame f{&o, {}, false, false};
    if (!stack_.empty()) f = {&o, stack_.back().transform, stack_.back().pressed, stack_.back().disabled};

    const Rect& r = e.screenRect;
    const Vec2 size = r.size();
    if (float turn = ZRotation(o.localRotation()); std::fabs(turn) > 1e-5f) {
      Vec2 pivot{0.5f, 0.5f};
      if (const auto* rect = o.GetComponent<UiRect>()) pivot = rect->pivot;
      f.transform = f.transform *
                    Affine2::RotationAbout({r.min.x + pivot.x * size.x, r.min.y + pivot.y * size.y}, turn);
    }
    const Parts parts = PartsOf(o);
    if (const auto* button = parts.button; button && button->enabled()) {
      if (!button->IsInteractable()) {
        f.disabled = true;
      } else if (button->pressed()) {
        f.pressed = true;
        // Multiplied on the right, the shrink applies before the turn, so it can use the centre of
        // the unturned rect.
        f.transform = f.transform * Affine2::ScaleAbout(r.center(), kPressedScale);
      }
    }
    // Pushed before the size check below, so children of a skipped element still inherit its
    // frame.
    stack_.push_back(f);

    auto tint = [&](Color c) {
      if (f.disabled) return DisabledColor(c);
      if (f.pressed) return PressedColor(c);
      return c;
    };
    if (size.x < 0.5f || size.y < 0.5f) continue;  // scaled away: a screen growing in or gone

    if (const auto* image = parts.image; image && image->enabled()) {
      const bool circle = image->sprite == "circle";
      const float radius = circle ? std::min(size.x, size.y) * 0.5f : CornerRadius(r, screenWidth, scale);
      switch (image->fillMethod) {
        case FillMethod::Radial: {
          const float fill = image->clampedFill();
          const float mode = image->fillReversed ? kModeRadialAnticlockwise : kModeRadialClockwise;
          if (fill > 0) out.Rect(r, f.transform, tint(image->color), radius, mode + fill);
          break;
        }
        case FillMethod::None: out.Rect(r, f.transform, tint(image->color), radius); break;
        case FillMethod::Horizontal:
        case FillMethod::Vertical: {
          // With a radius of 20, a bar filled to 10 by 60 is rounded by 5.
          const Rect filled = image->FilledRect(r);
          // The bar keeps the full rect's rounding where it has room for it.
          out.Rect(filled, f.transform, tint(image->color),
                   std::min(radius, std::min(filled.size().x, filled.size().y) * 0.5f));
          break;
        }
      }
    }
    if (const auto* label = parts.label; label && label->enabled() && font && !label->text.empty()) {
      const float layoutScale = e.scale.x;
      const float fontSize = label->fontSize * scale * layoutScale;
      const Vec2 a = AlignmentPoint(label->alignment);
      const Vec2 anchor{r.min.x + a.x * size.x, r.min.y + a.y * size.y};
      const Affine2 place = f.transform * Affine2{1, 0, 0, 1, anchor.x, anchor.y};
      const Color c = tint(label->color);
      // The outline follows the tinted colour: text of luminance 0.6 has one, but pressed it falls
      // to 0.468 and loses it.
      text_.Text(out, label, font, label->text, fontSize, label->alignment, c, TextOutline(c, 0.1f),
                 place.ToAffine());
    }
  }
}

}  // namespace facet::gfx
