#pragma once
// Draws a static mesh at its object's transform. Many copies of one mesh and material are drawn
// together in one instanced call.
#include "platform/render/renderer_base.h"

namespace bg {

class MeshRenderer : public RendererBase {
 public:
  MeshRenderer() = default;
  MeshRenderer(MeshPtr m, MaterialPtr mat) {
    mesh = std::move(m);
    materials = {std::move(mat)};
  }
};

}  // namespace bg
