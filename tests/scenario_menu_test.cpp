// The main menu, the loading screen and the settings, played through the real menus and city with
// taps only: a new game over a save (asked first), the loading bar running to the city, a volume
// and the look sensitivity changed in play, back to the menu, Continue into the saved day, and the
// language switched in the settings.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/DayManager.h"
#include "core/GameEvents.h"
#include "core/GameManager.h"
#include "core/KT_GameHelper.h"
#include "gl_test_env.h"
#include "platform/audio/audio_mixer.h"
#include "platform/render/renderer.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/transform.h"
#include "platform/storage/prefs.h"
#include "platform/text/string_table.h"
#include "platform/ui/widgets/label.h"
#include "play_driver.h"
#include "player/KT_CharacterMovement.h"
#include "services/AudioManager.h"
#include "ui/KT_LoadingPanel.h"
#include "ui/KT_MainMenuPanel.h"
#include "ui/KT_SettingPanel.h"
#include "ui/KT_TabletPanel.h"

namespace {

namespace fs = std::filesystem;
using play::PlayDriver;
using play::PlayResult;

constexpr int kSeconds = 60;  // frames
constexpr int kSavedDay = 2;
constexpr int kSavedMoney = 4321;

std::string Scene() { return bg::SceneManager::activeScene().name; }

// A folder holding a game saved at the start of day 2, as a finished day 1 leaves it.
fs::path SavedGameFolder(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("bg_menu_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  fs::create_directories(dir / "prefs");
  std::ofstream(dir / "data" / KT::GameManager::SaveFileName)
      << R"({"m_SaveDic":{"GameManager":"{\"SaveMoney\":)" << kSavedMoney << R"(}","DayManager":"{\"Day\":)" << kSavedDay
      << R"(}"}})";
  bg::Prefs::UseFolder((dir / "prefs").string());
  bg::Prefs::SetInt(KT::KT_GameHelper::GameSaveKey, 1);
  return dir;
}

play::PlayOptions FromTheMenu(const fs::path& folder = {}) {
  play::PlayOptions o;
  o.start = "menu";
  o.folder = folder;
  return o;
}

// The bar's values over a load, one per frame while the screen is up.
struct BarWatch {
  std::vector<float> values;
  void Attach(PlayDriver& play) {
    play.EachFrame([this] {
      KT::KT_LoadingPanel* loading = KT::KT_LoadingPanel::StoredInstance();
      if (loading && loading->isShown() && bg::SceneManager::isLoading()) values.push_back(loading->barValue());
    });
  }
};

// How far the view turns in `frames` frames of the same look input.
float YawTurned(PlayDriver& play, int frames) {
  bg::Transform* body = play.Player()->transform();
  const glm::vec3 before = body->forward();
  play.SetAxis("Mouse X", 2.0f);
  play.Step(frames);
  play.ReleaseAxis("Mouse X");
  const glm::vec3 after = body->forward();
  play.Step();
  return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(before), glm::normalize(after)), -1.0f, 1.0f)));
}

std::string Caption(const std::string& button) {
  bg::Transform* t = PlayDriver::Place(button + "/Caption");
  auto* label = t ? t->gameObject()->GetComponent<bg::Label>() : nullptr;
  return label ? label->text : "";
}

class MenuScenario : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const fs::path& dir : m_folders) fs::remove_all(dir);
    bg::StringTables::ForgetLanguage();
  }
  fs::path Saved(const std::string& name) { return m_folders.emplace_back(SavedGameFolder(name)); }
  std::vector<fs::path> m_folders;
};

TEST_F(MenuScenario, ANewGameOverASaveAsksThenLoadsTheCityAndTheSettingsReachTheMixerAndTheLook) {
  PlayDriver play(FromTheMenu(Saved("new")));
  ASSERT_TRUE(play.Start()) << play.error();
  ASSERT_EQ(Scene(), "MainMenu");
  glm::vec2 at;
  ASSERT_TRUE(play.ControlCentre("Continue", at)) << "a saved game offers Continue";

  // New Game over a save asks first; Back keeps the save.
  PlayResult r = play.TapControl("New Game");
  ASSERT_TRUE(r) << r.message;
  ASSERT_TRUE(KT::KT_MainMenuPanel::instance->confirmShown());
  r = play.TapControl("Keep Save");
  ASSERT_TRUE(r) << r.message;
  EXPECT_FALSE(KT::KT_MainMenuPanel::instance->confirmShown());
  EXPECT_EQ(Scene(), "MainMenu");
  EXPECT_EQ(KT::GameManager::ReadSaveFlag(), KT::GameManager::SaveFlag::Yes);

  BarWatch bar;
  bar.Attach(play);
  ASSERT_TRUE(play.TapControl("New Game"));
  r = play.TapControl("Confirm New Game");
  ASSERT_TRUE(r) << r.message;
  r = play.WaitUntil([] { return Scene() == "city" && !bg::SceneManager::isLoading(); }, 20 * kSeconds, "the city to load");
  ASSERT_TRUE(r) << r.message;
  // The bar moved: it rose through the middle and never went back.
  ASSERT_GE(bar.values.size(), 3u);
  EXPECT_TRUE(std::is_sorted(bar.values.begin(), bar.values.end()));
  EXPECT_TRUE(std::any_of(bar.values.begin(), bar.values.end(), [](float v) { return v > 0.1f && v < 0.9f; }));
  EXPECT_TRUE(KT::KT_LoadingPanel::Instance()->isShown()) << "the screen stays over the city's first frames";
  r = play.WaitUntil([] { return !KT::KT_LoadingPanel::Instance()->isShown(); }, 2 * kSeconds, "the loading screen to go");
  ASSERT_TRUE(r) << r.message;
  EXPECT_FLOAT_EQ(KT::KT_LoadingPanel::Instance()->barValue(), 1.0f);
  r = play.WaitUntil([] { return KT::DayManager::Instance()->Day() == 1; }, 2 * kSeconds, "day 1 to begin");
  ASSERT_TRUE(r) << r.message;

  // The look at the stored sensitivity, then the settings from the Settings control.
  const float turnBefore = YawTurned(play, 10);
  ASSERT_GT(turnBefore, 1.0f);
  play.Press("Settings");
  ASSERT_TRUE(KT::KT_SettingPanel::Instance()->isShown());
  // Tapping a slider's middle sets it halfway: 0.5 for the music, 1.6 for the look.
  r = play.TapControl("Music Volume");
  ASSERT_TRUE(r) << r.message;
  EXPECT_NEAR(KT::KT_GameHelper::BGMVolume(), 0.5f, 0.02f);
  EXPECT_NEAR(KT::AudioManager::Instance()->mixerVolume("BGMVolume"), bg::LinearToDecibel(0.5f), 0.3f);
  float heard = 0;
  ASSERT_TRUE(bg::AudioMixer::Main()->GetFloat("BGMVolume", heard));
  EXPECT_NEAR(heard, bg::LinearToDecibel(0.5f), 0.3f) << "the mixer's music group";
  auto* musicValue = PlayDriver::Place("Music Volume Value")->gameObject()->GetComponent<bg::Label>();
  EXPECT_EQ(musicValue->text, KT::KT_SettingPanel::VolumeText(KT::KT_GameHelper::BGMVolume()));
  r = play.TapControl("Look Sensitivity");
  ASSERT_TRUE(r) << r.message;
  EXPECT_NEAR(KT::KT_GameHelper::Sensitivity(), 1.6f, 0.05f);
  r = play.TapControl("Settings Resume");
  ASSERT_TRUE(r) << r.message;
  EXPECT_FALSE(KT::KT_SettingPanel::Instance()->isShown());
  const float turnAfter = YawTurned(play, 10);
  EXPECT_NEAR(turnAfter / turnBefore, KT::KT_GameHelper::Sensitivity(), 0.15f) << turnBefore << " then " << turnAfter;
  // Both settings are stored at once.
  EXPECT_NEAR(bg::Prefs::GetFloat(KT::KT_GameHelper::BGMKey, 1), 0.5f, 0.02f);
  EXPECT_NEAR(bg::Prefs::GetFloat(KT::KT_GameHelper::SensitivityKey, 1), 1.6f, 0.05f);

  // Back to the menu from play: a new game left on day 1 leaves nothing to continue.
  play.Press("Settings");
  r = play.TapControl("Settings Menu");
  ASSERT_TRUE(r) << r.message;
  r = play.WaitUntil([] { return Scene() == "MainMenu" && !KT::KT_LoadingPanel::Instance()->isShown(); }, 20 * kSeconds,
                     "the main menu to load");
  ASSERT_TRUE(r) << r.message;
  play.Step(2);
  EXPECT_FALSE(KT::KT_GameHelper::InGame);
  EXPECT_FALSE(play.ControlCentre("Continue", at)) << "no Continue after a new game left during day 1";
  EXPECT_TRUE(play.ControlCentre("New Game", at));
}

TEST_F(MenuScenario, ContinueEntersTheSavedDayAndLeavingMidDayKeepsIt) {
  PlayDriver play(FromTheMenu(Saved("continue")));
  ASSERT_TRUE(play.Start()) << play.error();
  // From the menu the settings offer no way back to a menu or a game.
  ASSERT_TRUE(play.TapControl("Settings"));
  ASSERT_TRUE(KT::KT_SettingPanel::Instance()->isShown());
  EXPECT_FALSE(play.TapControl("Settings Menu")) << "no Menu button outside play";
  EXPECT_FALSE(play.TapControl("Settings Resume"));
  ASSERT_TRUE(play.TapControl("Settings Close"));

  for (int visit = 0; visit < 2; ++visit) {
    PlayResult r = play.TapControl("Continue");
    ASSERT_TRUE(r) << "visit " << visit << ": " << r.message;
    r = play.WaitUntil([] { return Scene() == "city" && KT::DayManager::Instance() && KT::DayManager::Instance()->Day() > 0; },
                       20 * kSeconds, "the saved day to begin");
    ASSERT_TRUE(r) << r.message;
    EXPECT_EQ(KT::DayManager::Instance()->Day(), kSavedDay) << "visit " << visit;
    EXPECT_EQ(KT::GameManager::Instance()->Money(), kSavedMoney) << "visit " << visit;
    play.Step(kSeconds);
    play.Press("Settings");
    r = play.TapControl("Settings Menu");
    ASSERT_TRUE(r) << r.message;
    r = play.WaitUntil([] { return Scene() == "MainMenu" && !KT::KT_LoadingPanel::Instance()->isShown(); }, 20 * kSeconds,
                       "the main menu to load");
    ASSERT_TRUE(r) << r.message;
    play.Step(2);
  }
}

TEST_F(MenuScenario, TheLanguageChosenInTheSettingsChangesTheMenuAndIsKept) {
  const fs::path folder = Saved("language");
  {
    PlayDriver play(FromTheMenu(folder));
    ASSERT_TRUE(play.Start()) << play.error();
    EXPECT_EQ(Caption("New Game"), "<b>New Game</b>");
    ASSERT_TRUE(play.TapControl("Settings"));
    PlayResult r = play.TapControl("Language de");
    ASSERT_TRUE(r) << r.message;
    EXPECT_EQ(bg::StringTables::language(), "de");
    EXPECT_EQ(Caption("New Game"), "<b>" + KT::KT_GameHelper::GetLocalizedText("MENU_NEW_GAME") + "</b>");
    EXPECT_NE(Caption("New Game"), "<b>New Game</b>");
    EXPECT_NE(Caption("Settings Resume"), "<b>Resume</b>");
    ASSERT_TRUE(play.TapControl("Settings Close"));
  }
  // The next start speaks German from its first frame.
  PlayDriver again(FromTheMenu(folder));
  ASSERT_TRUE(again.Start()) << again.error();
  EXPECT_EQ(bg::StringTables::language(), "de");
  EXPECT_NE(Caption("Continue"), "<b>Continue</b>");
}

// The notice the network check raises once it has brought the player back to the menu: up for its
// three seconds, then gone, and the menu usable meanwhile.
TEST_F(MenuScenario, TheNetworkNoticeShowsForThreeSeconds) {
  PlayDriver play(FromTheMenu());
  ASSERT_TRUE(play.Start()) << play.error();
  KT::KT_MainMenuPanel* menu = KT::KT_MainMenuPanel::instance;
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->networkTipsShown());
  menu->showNetworkTips();
  play.Step(static_cast<int>(2.8f * kSeconds));
  EXPECT_TRUE(menu->networkTipsShown());
  ASSERT_TRUE(play.TapControl("Settings")) << "the notice leaves the menu's buttons free";
  ASSERT_TRUE(play.TapControl("Settings Close"));
  play.Step(static_cast<int>(0.4f * kSeconds));
  EXPECT_FALSE(menu->networkTipsShown());
}

// Whether a saved picture was drawn: not one flat colour.
bool Drawn(const std::string& path) {
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) return false;
  int differing = 0;
  const size_t size = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
  for (size_t i = 0; i + 4 <= size; i += 4 * 97)
    if (data[i] != data[0] || data[i + 1] != data[1]) ++differing;
  stbi_image_free(data);
  return differing > 20;
}

// The screens a player meets before and between days, drawn for real (ctest runs the RenderGL*
// tests under xvfb-run) and saved as PNGs in the build folder to look at.
TEST(RenderGLScenarioMenu, TheMenuTheSettingsTheLoadingScreenAndTheMenuInGerman) {
  if (!bg_test::HasDisplay()) BG_CANNOT_DRAW("no display (ctest runs these under xvfb-run)");
  play::PlayOptions options = FromTheMenu();
  options.windowed = true;
  options.screen = {1280, 720};
  options.quality = "low";
  PlayDriver play(options);
  ASSERT_TRUE(play.Start()) << play.error();
  if (!bg::Renderer::Current() || bg::Renderer::Current()->headless()) BG_CANNOT_DRAW("no OpenGL 3.3 context");
  const std::string dir = std::string(BG_BINARY_DIR) + "/menu_shots";
  fs::create_directories(dir);
  auto shot = [&](const std::string& name) {
    const std::string path = dir + "/" + name + ".png";
    const PlayResult r = play.SaveScreen(path);
    EXPECT_TRUE(r) << r.message;
    EXPECT_TRUE(Drawn(path)) << path;
  };
  shot("main_menu");
  ASSERT_TRUE(play.TapControl("Settings"));
  play.Step(2);
  shot("settings");
  ASSERT_TRUE(play.TapControl("Language de"));
  play.Step(2);
  shot("settings_de");
  ASSERT_TRUE(play.TapControl("Settings Close"));
  play.Step(2);
  shot("main_menu_de");

  ASSERT_TRUE(play.TapControl("New Game"));
  const PlayResult r = play.WaitUntil(
      [] {
        KT::KT_LoadingPanel* loading = KT::KT_LoadingPanel::StoredInstance();
        return loading && loading->isShown() && loading->barValue() >= 0.3f;
      },
      20 * kSeconds, "the loading bar to pass 30%");
  ASSERT_TRUE(r) << r.message;
  EXPECT_LT(KT::KT_LoadingPanel::StoredInstance()->barValue(), 1.0f);
  shot("loading");
  ASSERT_TRUE(play.WaitUntil([] { return Scene() == "city" && !KT::KT_LoadingPanel::Instance()->isShown(); },
                             20 * kSeconds, "the city"));
  play.Step(30);
  shot("city_de");
  play.Press("Settings");
  play.Step(2);
  shot("settings_in_play_de");
  ASSERT_TRUE(play.TapControl("Settings Resume"));
  // The tablet in German: its button as the guide shows it on day 1, then a tap.
  KT::GameEvents::Get().TabletButtonShown.Invoke(true);
  play.Step();
  const PlayResult tablet = play.TapControl("TabletButton");
  ASSERT_TRUE(tablet) << tablet.message;
  play.Step(60);
  ASSERT_TRUE(KT::KT_TabletPanel::Instance()->IsOpen());
  shot("tablet_de");
}

}  // namespace
