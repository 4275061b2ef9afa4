#pragma once
// The guide's pointer ring: it rings one control, dims the screen and takes every other tap until
// the player taps the ring, which runs the guided step's action once. It sits on its own canvas
// above every panel, so it can ring a control of any of them.
#include <functional>

#include <glm/glm.hpp>

#include "core/GameEvents.h"
#include "platform/scene/object.h"
#include "platform/scene/singleton.h"

namespace bg {
class Button;
class FieldVisitor;
class PointerRing;
class RectTransform;
class VisibilityGroup;
}  // namespace bg

namespace KT {

class KT_TutorialPanel : public bg::Singleton<KT_TutorialPanel> {
 public:
  // Rings target with a size x size ring (canvas units); a second call replaces the pending action.
  void SetTutorial(std::function<void()> action, bg::RectTransform* target, float sizeDelta);
  bool IsShowing() const;
  bg::Button* ClickBtn() const;

  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override { m_Listeners.Clear(); }

  // Canvas order of the overlay: above the HUD and every panel.
  int m_SortOrder = 100;
  // The dim over the rest of the screen while a ring waits for its tap.
  glm::vec4 m_OverlayColor{0, 0, 0, 0.35f};

 private:
  void Tapped();

  bg::Ref<bg::VisibilityGroup> m_CG;
  bg::Ref<bg::PointerRing> m_Ring;
  bg::Ref<bg::RectTransform> m_BtnRect;
  std::function<void()> clickEvent;
  GameListeners m_Listeners;
};

}  // namespace KT
