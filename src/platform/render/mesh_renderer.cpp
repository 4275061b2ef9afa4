/*
 * Registers MeshRenderer with the component registry; it defines nothing else.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/scene/registry.h"

namespace bg {
BG_REGISTER_COMPONENT(MeshRenderer);
}  // namespace bg
