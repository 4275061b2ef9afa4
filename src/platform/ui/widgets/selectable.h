#pragma once
// Base of everything the player presses: an interactable flag and the normal, pressed and disabled
// looks, shown as a tint of the target graphic (the graphic on the same element by default).
#include <glm/glm.hpp>

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/ui/pointer.h"

namespace bg {

class Graphic;

class Selectable : public Component, public PointerTarget {
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;
  glm::vec4 normalColor{1};
  glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1};
  glm::vec4 disabledColor{0.55f, 0.55f, 0.55f, 0.6f};
  float pressedScale = 0.96f;  // a slight give under the finger
  float fadeSeconds = 0.08f;

  void SetInteractable(bool on) { interactable = on; }
  // Interactable here and in every visibility group above.
  bool IsInteractable() const;
  bool pressed() const { return m_pressed; }

  void Awake() override;
  void VisitFields(FieldVisitor& v) override;
  void LateUpdate() override;
  void OnPointerDown(const PointerEventData&) override;
  void OnPointerUp(const PointerEventData&) override;

 protected:
  bool m_pressed = false;

 private:
  glm::vec4 m_tint{1};
  float m_scale = 1;
};

}  // namespace bg
