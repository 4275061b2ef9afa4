#pragma once
// Comes up when a battle is won (the last zombie of a tide, or the convoy at the end of its road);
// Continue starts the next day, which saves.
#include "core/GameEvents.h"
#include "platform/scene/object.h"
#include "platform/scene/singleton.h"

namespace bg {
class Button;
class RectTransform;
class VisibilityGroup;
}  // namespace bg

namespace KT {

class KT_VictoryPanel : public bg::Singleton<KT_VictoryPanel> {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;
  void SetActive(bool isActive);
  bool isShown() const { return m_Shown; }

 private:
  void OnContinue();

  GameListeners m_Listeners;
  bool m_Shown = false;
  float m_OpenSeconds = 0.3f;
  int m_SortOrder = 52;
  bg::Ref<bg::VisibilityGroup> m_CG;
  bg::Ref<bg::RectTransform> m_Card;
  bg::Ref<bg::Button> m_ContinueBtn;
};

}  // namespace KT
