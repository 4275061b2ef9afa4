#pragma once
// The OpenGL 3.3 core (and GLES 3.0 compatible) implementation of the render device.
#include <memory>

#include "platform/render/renderer.h"

namespace bg {

std::unique_ptr<RenderDevice> MakeGLDevice(Renderer& renderer);

}  // namespace bg
