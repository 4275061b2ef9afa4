#pragma once
// The purse on the HUD: the money in the money colours, written again at every change.
#include "core/GameEvents.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace bg {
class Label;
}

namespace KT {

class KT_MoneyUpdate : public bg::Component {
 public:
  void Awake() override;
  void OnDestroy() override { m_Listeners.Clear(); }
  void Refresh(int money);
  bg::Label* label() const { return m_MoneyTxt.get(); }

 private:
  GameListeners m_Listeners;
  bg::Ref<bg::Label> m_MoneyTxt;
};

}  // namespace KT
