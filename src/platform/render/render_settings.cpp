#include "platform/render/render_settings.h"

#include "platform/render/render_registry.h"
#include "platform/scene/registry.h"

namespace bg {
BG_REGISTER_COMPONENT(RenderSettings);

const RenderSettings& RenderSettings::Active() {
  static const RenderSettings defaults;
  return RenderRegistry::settings.empty() ? defaults : *RenderRegistry::settings.front();
}

void RenderSettings::OnEnable() { RenderRegistry::Add(RenderRegistry::settings, this); }
void RenderSettings::OnDisable() { RenderRegistry::Remove(RenderRegistry::settings, this); }

}  // namespace bg
