#pragma once
// The UI's vertices for one frame, in screen pixels, grouped into batches that share a texture and
// a clip rectangle. Widgets append shapes; the GL pass draws the list (nothing draws it headless).
#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace bg {

class UiTexture;

struct UiVertex {
  glm::vec2 pos;     // screen pixels, origin bottom-left
  glm::vec2 uv;
  uint32_t color;    // RGBA8, premultiplied later in the shader
  glm::vec2 local;   // pixels from the shape's centre (for rounded corners)
  glm::vec2 half;    // half the shape's size in pixels
  glm::vec2 shape;   // corner radius, outline width (pixels; 0 = none)
};

struct UiBatch {
  UiTexture* texture = nullptr;  // null: the glyph atlas (text and plain shapes)
  std::optional<glm::ivec4> scissor;  // x, y, w, h in pixels
  size_t first = 0, count = 0;
};

// How a shape is placed: its local rectangle and the matrix to canvas units, times the canvas scale.
struct UiShapeFrame {
  glm::mat3 toScreen{1};      // local units -> pixels
  glm::vec2 rectMin{0}, rectSize{0};
  float pixelsPerUnit = 1;    // for radius and outline, given in canvas units
};

class UiDrawList {
 public:
  void Clear();
  void SetTexture(UiTexture* texture);  // null: the atlas
  void SetScissor(std::optional<glm::ivec4> scissor);
  // A quad covering `part` (local units) of the frame's rectangle, uv mapped from uvMin to uvMax.
  // radius/outline shape the whole rectangle, so a partly filled bar keeps its rounded ends.
  void Quad(const UiShapeFrame& f, glm::vec2 partMin, glm::vec2 partMax, glm::vec2 uvMin, glm::vec2 uvMax,
            glm::vec4 color, float radius = 0, float outline = 0);
  // A triangle in local units (radial fills), with uvs.
  void Triangle(const UiShapeFrame& f, const glm::vec2 p[3], const glm::vec2 uv[3], glm::vec4 color,
                float radius = 0, float outline = 0);

  const std::vector<UiVertex>& vertices() const { return m_vertices; }
  const std::vector<UiBatch>& batches() const { return m_batches; }

 private:
  UiBatch& Current();
  UiVertex Make(const UiShapeFrame& f, glm::vec2 local, glm::vec2 uv, uint32_t color, float radius, float outline) const;
  std::vector<UiVertex> m_vertices;
  std::vector<UiBatch> m_batches;
  UiTexture* m_texture = nullptr;
  std::optional<glm::ivec4> m_scissor;
};

uint32_t PackColor(glm::vec4 c);

}  // namespace bg
