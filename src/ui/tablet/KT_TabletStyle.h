#pragma once
// The tablet's look in one place: its colours and the few element builders every tab uses, so the
// tabs read alike (paper cards on a dark screen, bold dark captions, the meaning colours of signs).
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "platform/ui/text/text_layout.h"
#include "survivors/SurvivorTypes.h"

namespace bg {
class Label;
class Texture;
class UiTexture;
class RectTransform;
class Transform;
class UiImage;
}  // namespace bg

namespace KT {

struct KT_TabletStyle {
  glm::vec4 bezel{0.09f, 0.10f, 0.12f, 1};
  glm::vec4 screen{0.16f, 0.18f, 0.21f, 1};
  glm::vec4 card{0.93f, 0.91f, 0.86f, 1};     // paper
  glm::vec4 cardDark{0.22f, 0.25f, 0.29f, 1};
  glm::vec4 ink{0.12f, 0.12f, 0.14f, 1};
  glm::vec4 inkDim{0.38f, 0.38f, 0.40f, 1};
  glm::vec4 text{0.94f, 0.95f, 0.96f, 1};
  glm::vec4 textDim{0.66f, 0.70f, 0.76f, 1};
  glm::vec4 accent{0.96f, 0.62f, 0.18f, 1};
  glm::vec4 locked{0.45f, 0.47f, 0.50f, 1};
  // The meaning colours of the three sign categories: harmless, ambiguous, infection.
  glm::vec4 harmless{0.16f, 0.62f, 0.29f, 1};
  glm::vec4 ambiguous{0.93f, 0.55f, 0.08f, 1};
  glm::vec4 infection{0.84f, 0.16f, 0.13f, 1};

  glm::vec4 Category(SymptomType type) const;
  static KT_TabletStyle& Get();
};

namespace tablet_ui {

// A rounded box; raycastTarget off unless it should take touches.
bg::UiImage* Box(bg::Transform* parent, const std::string& name, glm::vec4 color, float radius = 0);
// A label that shrinks its text to fit its rectangle (never below minSize) and never wraps
// unless asked, so no caption spills out of its box.
bg::Label* Text(bg::Transform* parent, const std::string& name, const std::string& text, float size,
                bg::TextAlign align, glm::vec4 color, bool bold = false, bool wrap = false);
// Places a child by its top-left corner inside its parent (y grows downwards), in canvas units.
void PlaceTopLeft(bg::RectTransform* rect, glm::vec2 topLeft, glm::vec2 size);
// Stretches a child over its parent less the given margins, in canvas units.
void Inset(bg::RectTransform* rect, float left, float top, float right, float bottom);
// The survivor's head photo as a UI picture (a copy of its pixels).
std::shared_ptr<bg::UiTexture> PhotoTexture(const std::shared_ptr<bg::Texture>& photo);

}  // namespace tablet_ui

}  // namespace KT
