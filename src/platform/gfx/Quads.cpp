/*
 * Turns rectangles and laid-out text into vertices appended to a QuadList, four per quad in the
 * order of the calls. Shapes pass through a 2D map and stay at z = 0, while glyphs pass through a
 * 3D placement. TextCache stands in front: for each label it copies kept vertices, places kept
 * glyphs again through QuadList::Glyphs, or lays the text out first. Its cursor and count belong
 * to one frame, and EndFrame resets them.
 */
#include "platform/gfx/Quads.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace facet::gfx {

// The inner translation goes through this map's linear part before tx and ty are added.
Affine2 Affine2::operator*(const Affine2& n) const {
  return {a * n.a + b * n.c, a * n.b + b * n.d,        c * n.a + d * n.c,
          c * n.b + d * n.d, a * n.tx + b * n.ty + tx, c * n.tx + d * n.ty + ty};
}

Affine2 Affine2::RotationAbout(Vec2 p, float r) {
  const float cs = std::cos(r), sn = std::sin(r);
  // The translation is p minus the rotated p, so the pivot stays put: p = (1, 0) at a quarter turn
  // gives (1, -1), and (0, 1) + (1, -1) is p again.
  return {cs, -sn, sn, cs, p.x - cs * p.x + sn * p.y, p.y - sn * p.x - cs * p.y};
}

Affine2 Affine2::ScaleAbout(Vec2 p, float s) { return {s, 0, 0, s, p.x * (1 - s), p.y * (1 - s)}; }

Affine Affine2::ToAffine() const {
  Affine r;
  r.m = {a, b, 0, tx, c, d, 0, ty, 0, 0, 1, 0};
  return r;
}

void QuadList::Rect(const facet::Rect& rect, const Affine2& transform, Color color, float radius,
                    float mode) {
  const Vec2 half = rect.size() * 0.5f;
  if (half.x <= 0 || half.y <= 0 || color.a <= 0) return;
  const Vec2 center = rect.center();
  const float pad = 1;  // pixels of room for the smoothed edge
  const Vec2 e{half.x + pad, half.y + pad};
  const auto col = ToBytes(color);
  // Half sizes stay unpadded, and the radius stops at the shorter one: a 40 x 10 rect asked for
  // radius 8 gets 5.
  const std::array<float, 4> params{half.x, half.y, std::min({radius, half.x, half.y}), mode};
  const Vec2 local[4] = {{-e.x, -e.y}, {e.x, -e.y}, {e.x, e.y}, {-e.x, e.y}};
  // Each vertex carries its offset from before the transform, so a turned or scaled rect is still
  // measured in its own pixels.
  for (const Vec2& l : local) {
    const Vec2 p = transform.Apply(center + l);
    vertices.push_back({p.x, p.y, 0, l.x, l.y, col, params});
  }
}

TextBlock QuadList::Text(const FontAtlas* font, std::string_view utf8, float fontSize, TextAlign align,
                         Color color, float outline, const Affine& placement) {
  if (!font || utf8.empty() || color.a <= 0) return {};
  glyphs_.clear();
  const TextBlock block = LayoutText(*font, utf8, fontSize, align, glyphs_);
  Glyphs(glyphs_, color, outline, placement);
  return block;
}

void QuadList::Glyphs(std::span<const GlyphQuad> glyphs, Color color, float outline,
                      const Affine& placement) {
  const auto col = ToBytes(color);
  const std::array<float, 4> params{outline, 0, 0, kModeGlyph};
  for (const GlyphQuad& g : glyphs) {
    const Vec3 corners[4] = {placement.Point({g.x0, g.y0, 0}), placement.Point({g.x1, g.y0, 0}),
                             placement.Point({g.x1, g.y1, 0}), placement.Point({g.x0, g.y1, 0})};
    const float us[4] = {g.u0, g.u1, g.u1, g.u0}, vs[4] = {g.v0, g.v0, g.v1, g.v1};
    for (int i = 0; i < 4; ++i) {
      vertices.push_back({corners[i].x, corners[i].y, corners[i].z, us[i], vs[i], col, params});
    }
  }
}

void TextCache::Text(QuadList& out, const void* owner, const FontAtlas* font, std::string_view utf8,
                     float fontSize, TextAlign align, Color color, float outline, const Affine& placement) {
  if (!font || utf8.empty() || color.a <= 0) return;
  std::size_t at = next_;
  // Labels asked for in last frame's order hit here at once; otherwise a scan from the start finds
  // the owner's single entry or appends one.
  if (at >= entries_.size() || entries_[at].owner != owner) {
    at = 0;
    while (at < entries_.size() && entries_[at].owner != owner) ++at;
    if (at == entries_.size()) entries_.emplace_back().owner = owner;
  }
  next_ = at + 1;
  Entry& e = entries_[at];
  ++asked_;
  // Bit for bit: a -0 where there was a 0 may change a vertex's bytes.
  auto bits = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  // A new entry's font is null, so it can't match and is laid out below.
  const bool laidOut = e.font == font && e.table == font->glyphs.data() && bits(e.fontSize, fontSize) &&
                       e.align == align && std::string_view(e.text) == utf8;
  if (laidOut && bits(e.outline, outline) && bits(e.color, color) && bits(e.placement.m, placement.m)) {
    out.vertices.insert(out.vertices.end(), e.vertices.begin(), e.vertices.end());
    return;
  }
  if (!laidOut) {
    e.font = font;
    e.table = font->glyphs.data();
    e.text.assign(utf8);
    e.fontSize = fontSize;
    e.align = align;
    e.glyphs.clear();
    LayoutText(*font, utf8, fontSize, align, e.glyphs);
  }
  e.outline = outline;
  e.color = color;
  e.placement = placement;
  // An index, not an iterator: Glyphs may reallocate the vertices.
  const std::size_t first = out.vertices.size();
  out.Glyphs(e.glyphs, color, outline, placement);
  e.vertices.clear();  // the same insert as a copy's below: one less template in the download
  e.vertices.insert(e.vertices.end(), out.vertices.begin() + static_cast<std::ptrdiff_t>(first),
                    out.vertices.end());
}

// With 10 labels asked for, 36 entries are kept and a 37th clears them all, live ones included.
void TextCache::EndFrame() {
  // Labels come and go (a coin's flying number): when more are kept than were asked for, the
  // cache starts over, which costs one frame what every frame cost without it.
  if (entries_.size() > 2 * asked_ + 16) entries_.clear();
  next_ = asked_ = 0;
}

}  // namespace facet::gfx
