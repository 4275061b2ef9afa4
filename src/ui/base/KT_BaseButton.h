#pragma once
// A building's tile on the base map: built, ready to be built, or waiting for the building before
// it, with its level and a live figure. A tap opens the building card. The kinds of tiles differ
// only in the figure they show and in the power lines they hand their building.
#include <string>
#include <vector>

#include "core/GameEvents.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace bg {
class Button;
class GameObject;
class Label;
}  // namespace bg

namespace KT {

class KT_Base;
class KT_ConsumeBase;
class KT_Generator;

class KT_BaseButton : public bg::Component {
 public:
  // The parts, as the base tab builds them.
  struct Parts {
    bg::Button* click = nullptr;
    bg::GameObject* unlockObj = nullptr;
    bg::GameObject* lockObj = nullptr;
    bg::GameObject* disableObj = nullptr;
    bg::GameObject* disconnectObj = nullptr;
    bg::Label* levelTxt = nullptr;
    bg::Label* figureTxt = nullptr;
  };
  // Wires the tile to its building (and the one before it) and shows its state.
  void Setup(KT_Base* base, KT_Base* previous, const Parts& parts, std::vector<int> lines);
  void OnDestroy() override;

  virtual void CheckState();
  virtual void CheckConnect(bool isConnect);
  void ChangeLevel(int level);
  KT_Base* Base() const { return m_Base.get(); }
  bool CanTap() const;

 protected:
  // The tile's live figure (beds, fuel, provisions, medkits); nothing by default.
  virtual void WatchFigure() {}
  void SetFigure(int value);

  bg::Ref<bg::Button> m_ClickBtn;
  bg::Ref<KT_Base> m_PreviousBase;
  bg::Ref<bg::GameObject> m_UnlockObj, m_LockObj, m_DisableObj, m_DisconnectObj;
  bg::Ref<bg::Label> m_LevelTxt, m_FigureTxt;
  bg::Ref<KT_Base> m_Base;
  std::vector<int> m_ConnectLineIndex;
  GameListeners m_Listeners;
  std::vector<std::pair<bg::Event<>*, bg::EventToken>> m_Tokens;
  bg::EventToken m_LevelToken, m_ConnectToken, m_FuelToken;
};

// Consumers hand their power lines to the building and show a cut mark while disconnected.
class KT_ConsumeBaseButton : public KT_BaseButton {
 public:
  void CheckState() override;
  void CheckConnect(bool isConnect) override;
};

class KT_TentsButton : public KT_ConsumeBaseButton {
 protected:
  void WatchFigure() override;
};

class KT_DiningRoomButton : public KT_ConsumeBaseButton {
 protected:
  void WatchFigure() override;
};

class KT_ClinicButton : public KT_ConsumeBaseButton {
 protected:
  void WatchFigure() override;
};

class KT_TowerButton : public KT_ConsumeBaseButton {};

class KT_GeneratorButton : public KT_BaseButton {
 protected:
  void WatchFigure() override;
};

}  // namespace KT
