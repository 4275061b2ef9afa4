#pragma once
// Comes up when the wall or the evacuation truck falls. Three ways on: fight again (the money goes
// back to the last save), pay 200 for each survivor at stake to save the day, or give up with the
// losses (the Block on a tide day, the money on an evacuation day).
#include "core/GameEvents.h"
#include "platform/scene/object.h"
#include "platform/scene/singleton.h"

namespace bg {
class Button;
class Label;
class RectTransform;
class VisibilityGroup;
}  // namespace bg

namespace KT {

class KT_DefeatPanel : public bg::Singleton<KT_DefeatPanel> {
 public:
  static constexpr int RevivePrice = 200;

  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;
  void SetActive(bool isActive);
  bool isShown() const { return m_Shown; }
  int Price() const { return m_Price; }
  bool CanRevive() const;

  void Retry();
  void Revive();
  void GiveUp();

 private:
  // The revive button says its price in the language chosen.
  void WriteReviveCaption();
  GameListeners m_Listeners;
  bool m_Shown = false;
  int m_Price = 0;
  float m_OpenSeconds = 0.3f;
  int m_SortOrder = 52;
  bg::Ref<bg::VisibilityGroup> m_CG;
  bg::Ref<bg::RectTransform> m_Card;
  bg::Ref<bg::Button> m_ContinueBtn;
  bg::Ref<bg::Button> m_ReviveBtn;
  bg::Ref<bg::Button> m_GiveUpBtn;
  bg::Ref<bg::Label> m_PriceTxt;
};

}  // namespace KT
