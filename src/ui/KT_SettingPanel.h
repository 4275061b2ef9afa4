#pragma once
// The settings: music and effects volume, look sensitivity, the quality level and the language,
// and during play the way back to the main menu. Opened by the menus' settings buttons and by the
// "Settings" control (Esc); kept across scene changes (a second copy removes itself).
#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/singleton.h"
#include "platform/time/event.h"

namespace bg {
class Button;
class Label;
class Slider;
class Transform;
class VisibilityGroup;
}  // namespace bg

namespace KT {

class KT_SettingPanel : public bg::Singleton<KT_SettingPanel> {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Update() override;

  void SetActive(bool isActive);
  bool isShown() const;
  // Open over play, the game's clock stands still (survivors, timers, tides) until it closes.
  bool pausesPlay() const { return m_Paused; }

  // Labels as the sliders show them: volumes as whole percent (0.756 shows 75), sensitivity "0.0".
  static std::string VolumeText(float value);
  static std::string SensitivityText(float value);

  // Scene settings: the slider ranges, the scene the Menu button goes back to and the one played in.
  glm::vec2 m_VolumeRange{0, 1};
  glm::vec2 m_SensitivityRange{0.2f, 3.0f};
  std::string m_MenuScene = "MainMenu";
  std::string m_GameScene = "city";
  // The languages offered, by code, and each one's name in itself.
  std::vector<std::string> m_Languages{"en", "de"};
  std::vector<std::string> m_LanguageNames{"English", "Deutsch"};

 private:
  void Build();
  void Refresh();
  void RefreshChoices();
  bg::Slider* SliderRow(bg::Transform* parent, const std::string& name, const std::string& key, float y, glm::vec2 range,
                        bg::Label*& value);
  void BackToMenu();
  void PausePlay();
  void ResumePlay();

  bg::VisibilityGroup* m_CG = nullptr;
  bg::Button* m_CloseBtn = nullptr;
  bg::Transform* m_ButtonArea = nullptr;
  bg::Button* m_MenuBtn = nullptr;
  bg::Button* m_ResumeBtn = nullptr;
  bg::Slider* m_MusicBar = nullptr;
  bg::Slider* m_SFXBar = nullptr;
  bg::Slider* m_SensivitityBar = nullptr;
  bg::Label* m_MusicValue = nullptr;
  bg::Label* m_SFXValue = nullptr;
  bg::Label* m_SensivitityValue = nullptr;
  std::array<bg::Button*, 3> m_QualityBtns{};
  std::vector<std::pair<std::string, bg::Button*>> m_LanguageBtns;
  bool m_Duplicate = false;
  bool m_Paused = false;
  float m_TimeScaleBefore = 1;
  bg::EventToken m_LanguageToken;
};

}  // namespace KT
