#include "platform/render/light.h"

#include "platform/render/render_registry.h"
#include "platform/scene/registry.h"

namespace bg {
BG_REGISTER_COMPONENT(Light);

void Light::OnEnable() { RenderRegistry::Add(RenderRegistry::lights, this); }
void Light::OnDisable() { RenderRegistry::Remove(RenderRegistry::lights, this); }

}  // namespace bg
