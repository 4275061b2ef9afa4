#pragma once
// The on-screen controls for walking: the move stick at the lower left, the look pad over the right
// half, and the jump, sprint, crouch, zoom and interact buttons. They publish the same named controls
// the keyboard, mouse and gamepad bindings feed. Sprint, crouch and zoom light up while they are on.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/component.h"

namespace bg {
class FieldVisitor;
class GameObject;
}  // namespace bg

namespace KT {

class KT_MoveControls : public bg::Component {
 public:
  struct ButtonSpec {
    std::string name;     // the control it publishes ("Jump")
    std::string caption;  // localisation key of its caption
    glm::vec2 position{0};  // from the lower right corner, canvas units
    float size = 120;
    void VisitFields(bg::FieldVisitor& v);
  };

  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void LateUpdate() override;

  glm::vec2 m_StickPosition{80, 40};
  float m_StickSize = 300;
  // The share of the screen, from the right, that turns the view.
  glm::vec2 m_LookPadMin{0.45f, 0.0f};
  glm::vec2 m_LookPadMax{1.0f, 0.85f};
  float m_LookSensitivity = 0.05f;
  std::vector<ButtonSpec> m_Buttons;
  glm::vec4 m_Idle{1, 1, 1, 0.45f};
  glm::vec4 m_Lit{0.96f, 0.62f, 0.18f, 1};

 private:
  struct Built {
    std::string name;
    bg::GameObject* ring = nullptr;  // the button's round face
  };
  std::vector<Built> m_Built;
};

}  // namespace KT
