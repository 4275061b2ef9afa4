#pragma once
// The main menu's game side: whether there is a game to continue, starting a new one over it, and
// entering the game scene. The menu's screen (KT_MainMenuPanel) calls these; so does the command
// line (--new-game, --continue), which presses the menu's choice by itself.
#include <string>

#include "platform/scene/component.h"

namespace KT {

class KT_StartMenu : public bg::Component {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Start() override;

  // The menu of the loaded main menu scene; null elsewhere.
  static KT_StartMenu* Current();

  // Whether there is a saved game to continue: the flag says so, or the preferences were lost
  // while a save is on disk (which the game scene then continues).
  static bool HasSave();
  // A new game over any save: the flag is written as 0 so the game scene begins day 1, and the
  // file stays on disk until the new game's first save sets it aside.
  void NewGame();
  // Enters the game scene, which continues the saved day.
  void Continue();
  // Enters the game scene as it stands (a save is continued); what both choices end in.
  void Play();
  bool loading() const { return m_Loading; }

  std::string m_GameScene = "city";
  // With --new-game or --continue the menu starts play by itself after this many seconds (it is
  // drawn once first); without them it waits for the player.
  float m_AutoPlaySeconds = 0.5f;

 private:
  bool m_Loading = false;
};

}  // namespace KT
