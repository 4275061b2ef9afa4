// The HUD in the real city, played through its controls: the Next button calls the next survivor;
// the flashlight, use and reload buttons publish the same named actions as their keys; a hand slot's
// button takes that piece in hand; a scripted look hides every control; the stick's arrow follows a
// full push. Drawn for real at 1280x720 and 1920x1080 with day 1's pointers, notice and subtitle.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/DayManager.h"
#include "core/GameEvents.h"
#include "core/KT_GameHelper.h"
#include "gl_test_env.h"
#include "platform/app/app.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/scene/gameobject.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/visibility_group.h"
#include "play_driver.h"
#include "player/KT_CharacterWeapon.h"
#include "survivors/SurvivorManager.h"
#include "ui/KT_ControllerPanel.h"
#include "ui/KT_TabletPanel.h"
#include "ui/KT_TargetIcon.h"
#include "ui/KT_TargetIconPanel.h"
#include "ui/KT_TutorialPanel.h"

namespace {

using KT::ETCButtonType;
using KT::GameEvents;
using play::PlayDriver;
using play::PlayResult;

constexpr int kSeconds = 60;  // frames

KT::DayManager* Days() { return KT::DayManager::Instance(); }
int Step() { return Days() ? Days()->DayStep() : -1; }

// Counts the frames on which a named action went down, whoever pressed it.
class ActionWatch {
 public:
  ActionWatch(PlayDriver& play, std::string name) : m_name(std::move(name)) {
    play.EachFrame([this] {
      if (bg::Input::GetButtonDown(m_name)) ++m_downs;
    });
  }
  int downs() const { return m_downs; }

 private:
  std::string m_name;
  int m_downs = 0;
};

class ScenarioHud : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(play.Start()) << play.error(); }
  PlayDriver play;
};

TEST_F(ScenarioHud, TappingNextCallsTheNextSurvivor) {
  PlayResult r = play.WaitUntil([] { return Step() == 1; }, 40 * kSeconds, "the guide to send the player to the check");
  ASSERT_TRUE(r) << r.message;
  r = play.WalkTo("Checkpoint/Check Point", 0.4f);
  ASSERT_TRUE(r) << r.message;
  KT::KT_ControllerPanel* hud = KT::KT_ControllerPanel::Instance();
  r = play.WaitUntil([hud] { return hud->NextOneInteractable(); }, 60 * kSeconds, "the Next button to become usable");
  ASSERT_TRUE(r) << r.message;
  KT::SurvivorManager* survivors = KT::SurvivorManager::Instance();
  ASSERT_EQ(survivors->CurrentSurvivor(), nullptr);
  // Day 1 rings the button; the ring is the one place a tap lands.
  ASSERT_TRUE(KT::KT_TutorialPanel::Instance()->IsShowing());
  glm::vec2 next, ring;
  ASSERT_TRUE(play.ControlCentre("NextOne", next));
  ASSERT_TRUE(play.ControlCentre("Ring", ring));
  EXPECT_LT(glm::distance(next, ring), 2.0f) << "the ring sits on the Next button";
  r = play.TapControl("Ring");
  ASSERT_TRUE(r) << r.message;
  EXPECT_NE(survivors->CurrentSurvivor(), nullptr) << "the tap called the first survivor";
  EXPECT_FALSE(hud->NextOneInteractable()) << "one survivor at a time";
  EXPECT_TRUE(play.TapControl("Jump")) << "the overlay is gone with the ring";
}

TEST_F(ScenarioHud, TheFlashlightUseAndReloadButtonsDoWhatTheirKeysDo) {
  // Hidden until the flashlight and a piece in hand come: nothing to tap.
  EXPECT_FALSE(play.TapControl("Light"));
  EXPECT_FALSE(play.TapControl("Use"));
  // As the game shows them when the flashlight is picked up and a piece is taken in hand.
  GameEvents::Get().ButtonShown.Invoke(ETCButtonType::FlashLight, true, "");
  GameEvents::Get().ButtonShown.Invoke(ETCButtonType::Use, true, "");
  play.Step(2);
  const char* actions[] = {"Light", "Use", "Reload"};
  std::vector<std::unique_ptr<ActionWatch>> watches;
  for (const char* action : actions) watches.push_back(std::make_unique<ActionWatch>(play, action));
  for (size_t i = 0; i < std::size(actions); ++i) {
    SCOPED_TRACE(actions[i]);
    PlayResult r = play.TapControl(actions[i]);
    ASSERT_TRUE(r) << r.message;
    play.Step(2);
    const int byButton = watches[i]->downs();
    EXPECT_GT(byButton, 0) << "the button publishes the action";
    play.Press(actions[i]);  // the key's way: the bound action itself
    play.Step(2);
    EXPECT_EQ(watches[i]->downs(), 2 * byButton) << "the key publishes the same action the same way";
    for (size_t j = i + 1; j < std::size(actions); ++j)
      EXPECT_EQ(watches[j]->downs(), 0) << actions[j] << " was not touched yet";
  }
}

TEST_F(ScenarioHud, AHandSlotsButtonPressesWhatItsNumberKeyDoes) {
  EXPECT_FALSE(play.TapControl("Weapon1")) << "no button before the piece is picked up";
  GameEvents::Get().WeaponButtonShown.Invoke(1, true);  // as the pick-up shows it
  play.Step();
  ActionWatch slot(play, KT::KT_CharacterWeapon::SlotActions[1]);
  PlayResult r = play.TapControl("Weapon1");
  ASSERT_TRUE(r) << r.message;
  play.Step(2);
  const int byButton = slot.downs();
  EXPECT_GT(byButton, 0) << "the button presses the slot's action";
  play.Press(KT::KT_CharacterWeapon::SlotActions[1]);  // what the "2" key feeds
  play.Step(2);
  EXPECT_EQ(slot.downs(), 2 * byButton);
}

TEST_F(ScenarioHud, TheTabletButtonOpensTheTablet) {
  KT::KT_TabletPanel* tablet = KT::KT_TabletPanel::Instance();
  ASSERT_NE(tablet, nullptr);
  ASSERT_FALSE(tablet->IsOpen());
  GameEvents::Get().TabletButtonShown.Invoke(true);  // as the guide hands the tablet over
  play.Step(30);
  const PlayResult r = play.TapControl("TabletButton");
  ASSERT_TRUE(r) << r.message;
  EXPECT_TRUE(tablet->IsOpen());
}

TEST_F(ScenarioHud, AScriptedLookHidesEveryControlAndTheStatusStays) {
  ASSERT_TRUE(play.TapControl("Jump"));
  GameEvents::Get().HudShown.Invoke(false);  // what the camera's look-at raises
  play.Step();
  for (const char* control : {"Jump", "MoveStick", "TouchPad", "NextOne", "Interact"})
    EXPECT_FALSE(play.TapControl(control)) << control << " is hidden with the layer";
  glm::vec2 money;
  EXPECT_TRUE(play.ControlCentre("Money", money)) << "the purse stays on screen";
  GameEvents::Get().HudShown.Invoke(true);
  play.Step();
  EXPECT_TRUE(play.TapControl("Jump"));
}

TEST_F(ScenarioHud, TheStickArrowFollowsAFullPush) {
  bg::Transform* dir = PlayDriver::Place("HUD/Controls/MoveStick/Base/Direction");
  ASSERT_NE(dir, nullptr);
  struct Case {
    float x, y;
    bool shown;
    float angle;
  } cases[] = {{0, 1, true, 0}, {-1, 0, true, 90}, {1, 0, true, -90}, {0.6f, 0.6f, false, 0}, {0, -1, true, 180}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    play.SetAxis("Horizontal", c.x);
    play.SetAxis("Vertical", c.y);
    play.Step(2);
    EXPECT_EQ(dir->gameObject()->activeSelf(), c.shown);
    if (c.shown) {
      const float angle = bg::RectOf(dir->gameObject()->GetComponent<bg::VisibilityGroup>())->rotation();
      EXPECT_NEAR(std::remainder(angle - c.angle, 360.0f), 0.0f, 0.5f) << angle;
    }
  }
  play.ReleaseAll();
}

// ---- pictures ------------------------------------------------------------------------------

// Writes the window's picture, HUD included, after the UI has drawn a frame.
class ScreenGrab : public bg::Subsystem {
 public:
  const char* name() const override { return "ScreenGrab"; }
  void Render() override {
    if (m_path.empty() || !bg::Window::Current()) return;
    m_saved = bg::Window::Current()->SaveScreenshot(m_path);
    m_path.clear();
  }
  void Arm(std::string path) {
    m_path = std::move(path);
    m_saved = false;
  }
  bool saved() const { return m_saved; }

 private:
  std::string m_path;
  bool m_saved = false;
};

void Day1Picture(glm::ivec2 screen, const std::string& file, bool everything = false) {
  if (!bg_test::HasDisplay()) BG_CANNOT_DRAW("no display (ctest runs these under xvfb-run)");
  play::PlayOptions options;
  options.windowed = true;
  options.screen = screen;
  options.quality = "low";
  PlayDriver play(options);
  ASSERT_TRUE(play.Start()) << play.error();
  if (!bg::Renderer::Current() || bg::Renderer::Current()->headless()) BG_CANNOT_DRAW("no OpenGL 3.3 context");
  auto* grab = bg::App::Current()->AddSubsystem(std::make_unique<ScreenGrab>());

  PlayResult r = play.WaitUntil([] { return Step() == 1; }, 40 * kSeconds, "the guide to point at the check");
  ASSERT_TRUE(r) << r.message;
  bg::Transform* check = PlayDriver::Place("Checkpoint/Check Point");
  ASSERT_NE(check, nullptr);
  r = play.LookAt(check->position() + glm::vec3(0, 0.6f, 0));
  ASSERT_TRUE(r) << r.message;
  // A second pointer on a place behind the player (the bed, as the day's end points at it).
  bg::Transform* bed = PlayDriver::Place("Quarters/Bed");
  ASSERT_NE(bed, nullptr);
  KT::KT_TargetIcon* behind = KT::KT_TargetIconPanel::Instance()->GetTargetIcon(bed);
  GameEvents::Get().MoneyNotice.Invoke(KT::KT_GameHelper::GetLocalizedText("HUD_MESSAGE_SURVIVOR_IN_BLOCK_TEXT"), 350, 3.0f);
  if (everything) {
    // Every control the later days bring, as the game shows them.
    GameEvents& events = GameEvents::Get();
    events.ButtonShown.Invoke(ETCButtonType::FlashLight, true, "");
    events.ButtonShown.Invoke(ETCButtonType::Use, true, "");
    events.ButtonShown.Invoke(ETCButtonType::Interact, true, "HUD_WEAPON_SCANNER");
    events.ButtonLit.Invoke(ETCButtonType::Sprint, true);
    events.FlashlightModeChange.Invoke(2);
    events.AutoSupplyShown.Invoke(true);
    events.RegistryCountChange.Invoke(3);
    for (int slot = 0; slot < KT::KT_ControllerPanel::WeaponButtonCount; ++slot) events.WeaponButtonShown.Invoke(slot, true);
    events.WeaponSelected.Invoke(2);
  }
  play.SetAxis("Horizontal", -1);  // a full push: the stick's arrow shows
  play.Step(3);

  KT::KT_TargetIcon* onCheck = KT::KT_TargetIconPanel::Instance()->IconFor(check);
  ASSERT_NE(onCheck, nullptr);
  EXPECT_TRUE(onCheck->onScreen()) << "the checkpoint's pointer sits over it";
  EXPECT_FALSE(behind->onScreen()) << "the bed is behind: its pointer clings to the edge";
  grab->Arm(std::string(BG_BINARY_DIR) + "/" + file);
  play.Step();
  play.ReleaseAll();
  EXPECT_TRUE(grab->saved()) << file;
}

TEST(RenderGLScenarioHud, DayOneAt1280x720) { Day1Picture({1280, 720}, "scenario_hud_day1_1280x720.png"); }
TEST(RenderGLScenarioHud, DayOneAt1920x1080) { Day1Picture({1920, 1080}, "scenario_hud_day1_1920x1080.png"); }
TEST(RenderGLScenarioHud, EveryControlAt1920x1080) {
  Day1Picture({1920, 1080}, "scenario_hud_every_control_1920x1080.png", true);
}

}  // namespace
