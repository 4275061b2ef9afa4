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

  // Presses the play button (automated play and tests).
  void Play();
  bg::Button* playButton() const { return m_PlayButton; }

  std::string m_Title = "BASTION GATE";
  std::string m_Subtitle = "Checkpoint 7. Nobody gets in unchecked.";
  std::string m_PlayKey = "Play";
  std::string m_GameScene = "city";
  // A run with a frame limit (screenshots, benchmarks, automated play) presses Play by itself
  // after this many seconds, so it ends up in the game.
  float m_AutoPlaySeconds = 0.5f;

 private:
  bg::Button* m_PlayButton = nullptr;
  bool m_Loading = false;
};

}  // namespace KT
