#pragma once
// A tablet button that can be selected (highlighted) and locked: tab buttons, destinations, pages
// and signs. It sits on an element with a tappable bg::Button; `m_HL` shows while it is selected and
// the optional caption follows the state in colour.
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/ui/widgets/button.h"

namespace bg {
class Button;
class GameObject;
class Label;
class Transform;
}  // namespace bg

namespace KT {

// A tablet control's tappable part: a button that, while locked, can still say why it is locked.
class KT_TabletClickButton : public bg::Button {
 public:
  std::function<void()> onLockedTap;
  void OnPointerClick(const bg::PointerEventData& e) override;
};

class KT_UIButton : public bg::Component {
 public:
  void VisitFields(bg::FieldVisitor& v) override;

  // Unlocks the button, then adds the action to its taps.
  void AddListener(std::function<void()> action);
  void SetInteractable(bool interactable);
  bool Interactable() const { return m_Interactable; }
  virtual void Select();
  virtual void Deselect();
  int Index() const { return m_Index; }
  bool IsSelect() const;
  // Presses the button from code or from keyboard focus: the same as a tap (ignored while locked).
  void Click();

  bg::Button* ClickButton() const { return m_ClickBtn.get(); }
  bg::Label* Caption() const { return m_Txt.get(); }
  // What a tap on the locked button does (a notice); only for buttons built by Create.
  void SetLockedTap(std::function<void()> action);

  // The parts, for buttons built in code (content-built ones set them through their fields).
  void Wire(int index, bg::Button* click, bg::GameObject* highlight, bg::Label* caption);

  // A plain tablet button: a rounded face, a highlight frame and a centred caption.
  static KT_UIButton* Create(bg::Transform* parent, const std::string& name, const std::string& caption, int index);

  glm::vec4 m_DisableCol{0.5f, 0.5f, 0.5f, 1};
  glm::vec4 m_NormalCol{1, 1, 1, 1};
  glm::vec4 m_SelectCol{1, 1, 1, 1};

 protected:
  int m_Index = 0;
  bg::Ref<bg::Button> m_ClickBtn;
  bg::Ref<bg::GameObject> m_HL;
  bg::Ref<bg::Label> m_Txt;
  bool m_Interactable = false;
};

}  // namespace KT
