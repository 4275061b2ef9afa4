#pragma once
// The first menu: the game's title over a dark backdrop and one button that opens the checkpoint.
#include <string>

#include "platform/scene/component.h"

namespace bg {
class Button;
}

namespace KT {

class KT_StartMenu : public bg::Component {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;

  // Presses the play button (automated play and tests): continues the saved game when there is
  // one, as the game scene decides by itself.
  void Play();
  bg::Button* playButton() const { return m_PlayButton; }

  // Whether there is a saved game to continue: the flag says so, or the preferences were lost
  // while a save is on disk (which the game scene then continues).
  static bool HasSave();
  // A new game over any save: the flag is written as 0 so the game scene begins day 1, and the
  // file stays on disk until the new game's first save sets it aside.
  void NewGame();
  // Enters the game scene, which continues the saved day.
  void Continue();

  std::string m_Title = "BASTION GATE";
  std::string m_Subtitle = "Checkpoint 7. Nobody gets in unchecked.";
  std::string m_PlayKey = "Play";
  std::string m_GameScene = "city";
  // With --new-game or --continue the menu starts play by itself after this many seconds (it is
  // drawn once first); without them it waits for the player.
  float m_AutoPlaySeconds = 0.5f;

 private:
  bg::Button* m_PlayButton = nullptr;
  bool m_Loading = false;
};

}  // namespace KT
