#pragma once
// Shows or hides a panel without disabling it: visible means opacity 1 and touches received,
// hidden means opacity 0 and touches passed through to whatever lies below (down to the game
// view). A hidden panel keeps its state and keeps running. Nested groups multiply.
#include "platform/scene/component.h"
#include "platform/time/tween.h"

namespace bg {

class VisibilityGroup : public Component {
 public:
  float alpha() const { return m_alpha; }
  bool interactable() const { return m_interactable; }
  bool blocksRaycasts() const { return m_blocksRaycasts; }
  // Opacity alone (a fade); touches are governed by the two flags.
  void SetAlpha(float a);
  void VisitFields(FieldVisitor& v) override;
  void SetInteractable(bool on) { m_interactable = on; }
  void SetBlocksRaycasts(bool on) { m_blocksRaycasts = on; }

  // Visible: opacity 1 with touches; hidden: opacity 0 and touches pass through.
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool visible() const { return m_blocksRaycasts && m_alpha > 0; }
  // Fades opacity (game time; SetUnscaled on the handle for menus over a paused game). Touches
  // follow the target at once: fading out stops taking touches, fading in takes them again.
  Tween FadeTo(float alpha, float seconds);

 private:
  float m_alpha = 1;
  bool m_interactable = true;
  bool m_blocksRaycasts = true;
  Tween m_fade;
};

}  // namespace bg
