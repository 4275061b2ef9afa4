#pragma once
// The day on the HUD ("Day 3"), written again whenever the day is set.
#include "core/GameEvents.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace bg {
class Label;
}

namespace KT {

class KT_DayUpdate : public bg::Component {
 public:
  void Awake() override;
  void OnDestroy() override { m_Listeners.Clear(); }
  void Refresh(int day);
  bg::Label* label() const { return m_DayTxt.get(); }

 private:
  GameListeners m_Listeners;
  bg::Ref<bg::Label> m_DayTxt;
};

}  // namespace KT
