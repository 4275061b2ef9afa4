#pragma once
// The OpenGL 3.3 core (and GLES 3.0 compatible) implementation of the render device.
#include <memory>
#include <string>

#include "platform/render/renderer.h"

namespace bg {

std::unique_ptr<RenderDevice> MakeGLDevice(Renderer& renderer);

// Compiles and links every shader of the renderer (each keyword of the surface shader and the
// common combinations) in the given dialect with the current context; false with the driver's
// message on the first failure. Desktop drivers with ES 3 compatibility check the phone dialect.
bool CheckAllShaders(bool es300, std::string& error);

}  // namespace bg
