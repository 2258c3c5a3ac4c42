#include "ambient/SkyboxManager.h"

#include <cstddef>

#include "platform/Log.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "platform/render/Sky.h"

namespace facet {

void BlendSkyInto(Material& out, const Material& from, const Material& to, float t) {
  // Assigned over the last frame's look, the names and the list keep their memory.
  out.shader = to.shader;
  out.texture = to.texture;
  out.floats = to.floats;
  if (t >= 1) {
    out.color = to.color;
    out.textureOffset = to.textureOffset;
    return;
  }
  out.color = Lerp(from.color, to.color, t);
  out.textureOffset = from.textureOffset + (to.textureOffset - from.textureOffset) * t;
  for (auto& [name, value] : out.floats) value = Lerp(from.GetFloat(name, value), value, t);
}

Material BlendSky(const Material& from, const Material& to, float t) {
  Material out;
  BlendSkyInto(out, from, to, t);
  return out;
}

void SkyboxManager::OnStart() {
  if (materials.empty()) {
    log::Warn("SkyboxManager on '{}' has no sky looks; the sky stays as it is", gameObject().name());
    return;
  }
  Run(Cycle());
}

Sequence SkyboxManager::Cycle() {
  co_await Wait{delay};
  for (;;) {
    ++skyboxIndex;
    // The index only grows, but one set negative from outside must not reach before the list.
    const int count = static_cast<int>(materials.size());
    Show(materials[static_cast<std::size_t>((skyboxIndex % count + count) % count)]);
    co_await Wait{delay};
  }
}

void SkyboxManager::Show(const Material& look) {
  Sky* sky = world().Find<Sky>();
  if (!sky) {
    if (!warnedNoSky_) log::Warn("SkyboxManager on '{}' finds no sky in the scene", gameObject().name());
    warnedNoSky_ = true;
    return;
  }
  world().tweens().Kill(this);  // a fade still under way hands over from where it got to
  if (blendSeconds <= 0) {
    sky->material = look;
    return;
  }
  world()
      .tweens()
      .Float(*this, 0, 1, blendSeconds,
             [sky = Ref<Sky>(sky), from = sky->material, to = look](float t) {
               if (Sky* s = sky.get()) BlendSkyInto(s->material, from, to, t);
             })
      .SetEase(Ease::InOutSine);
}

}  // namespace facet
