#pragma once
// The root of a UI: a reference resolution (1920x1080) scaled to the screen, matching width and
// height by a blend (0 width, 1 height). Its children are laid out in canvas units.
#include <glm/glm.hpp>

#include <vector>

#include "platform/scene/component.h"

namespace bg {

class Canvas : public Component {
 public:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void VisitFields(FieldVisitor& v) override;

  glm::vec2 referenceResolution{1920, 1080};
  float matchWidthOrHeight = 0.5f;
  int sortOrder = 0;  // higher canvases draw on top and take touches first

  // From the last layout: pixels per canvas unit and the canvas size in units.
  float scaleFactor() const { return m_scale; }
  glm::vec2 size() const { return m_size; }
  glm::vec2 ScreenToCanvas(glm::vec2 screen) const { return screen / m_scale; }
  glm::vec2 CanvasToScreen(glm::vec2 canvas) const { return canvas * m_scale; }

  // The scale for a screen size (what the layout uses).
  float ScaleFor(glm::vec2 screen) const;

  // Every enabled canvas, in the order they were enabled; the UI lays these out (no scene search).
  static const std::vector<Canvas*>& enabledCanvases();

 private:
  friend class UI;
  friend struct UiLayoutWriter;
  float m_scale = 1;
  glm::vec2 m_size{1920, 1080};
};

}  // namespace bg
