#pragma once
// The look shared by the engine's ready-made pieces (gallery, pointer ring, bubbles, notices).
// Values come from content/ui/theme.json ("style"); the defaults here only cover a missing file.
#include <glm/glm.hpp>

#include <string>

namespace bg {

struct UiTheme {
  glm::vec4 panel{0.07f, 0.08f, 0.10f, 0.82f};
  glm::vec4 panelOutline{1, 1, 1, 0.10f};
  glm::vec4 raised{0.16f, 0.18f, 0.22f, 0.95f};
  glm::vec4 accent{0.96f, 0.62f, 0.18f, 1};
  glm::vec4 accentText{0.08f, 0.06f, 0.04f, 1};
  glm::vec4 text{0.94f, 0.95f, 0.96f, 1};
  glm::vec4 textDim{0.62f, 0.66f, 0.72f, 1};
  glm::vec4 bubble{0.97f, 0.96f, 0.92f, 0.97f};
  glm::vec4 bubbleText{0.10f, 0.10f, 0.12f, 1};
  glm::vec4 ring{1.0f, 0.80f, 0.25f, 1};
  float radius = 18;
  float fontSize = 30;
  float titleSize = 44;
  float padding = 24;

  static UiTheme& Get();
};

}  // namespace bg
