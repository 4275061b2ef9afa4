#pragma once
// The main menu's screen: the title, Continue (only while there is a save), New Game (which asks
// first when it would start over a save), Settings, and the notice that the game scene was left
// because the network was lost. What the choices do is KT_StartMenu's, on the same object.
#include <string>

#include "platform/scene/component.h"
#include "platform/time/timers.h"

namespace bg {
class Button;
class VisibilityGroup;
}  // namespace bg

namespace KT {

class KT_StartMenu;

class KT_MainMenuPanel : public bg::Component {
 public:
  // The panel of the loaded main menu; null elsewhere.
  static inline KT_MainMenuPanel* instance = nullptr;

  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Enters the game scene behind the loading screen.
  void LoadGame();
  // Shows the network notice for its seconds.
  void showNetworkTips();

  bg::Button* newGameButton() const { return m_NewGameBtn; }
  bg::Button* continueButton() const { return m_ContinueBtn; }
  bool confirmShown() const;
  bool networkTipsShown() const;

  std::string m_Title = "BASTION GATE";
  std::string m_SubtitleKey = "MENU_SUBTITLE";
  float m_NetworkTipsSeconds = 3.0f;

 private:
  void OnNewGame();
  void StartNewGame();
  KT_StartMenu* Menu() const;

  bg::Button* m_NewGameBtn = nullptr;
  bg::Button* m_ContinueBtn = nullptr;
  bg::Button* m_SettingBtn = nullptr;
  bg::VisibilityGroup* m_Confirm = nullptr;
  bg::VisibilityGroup* NetworkPanel = nullptr;
  bg::TimerHandle m_NetworkTimer;
};

}  // namespace KT
