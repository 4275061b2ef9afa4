// The HUD's panels on their own: notice and speech timing, the pointers' placement through a real
// camera and their pool, the guide's ring, the control layer's buttons and the stick's arrow.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/GameEvents.h"
#include "core/KT_GameHelper.h"
#include "core/KT_SpeakData.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/world.h"
#include "platform/time/scheduler.h"
#include "platform/time/time.h"
#include "platform/ui/hud/speech_bubble.h"
#include "platform/ui/hud/target_icon.h"
#include "platform/ui/hud/toast.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/visibility_group.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/label.h"
#include "ui/KT_ControllerPanel.h"
#include "ui/KT_DayUpdate.h"
#include "ui/KT_ETCButton.h"
#include "ui/KT_MessagePanel.h"
#include "ui/KT_MoneyUpdate.h"
#include "ui/KT_MoveJoyStickDir.h"
#include "ui/KT_TargetIcon.h"
#include "ui/KT_TargetIconPanel.h"
#include "ui/KT_TutorialPanel.h"

namespace {

using KT::ETCButtonType;
using KT::GameEvents;

// Gives each test a quiet log, a fresh clock and an empty scheduler. TearDown clears the world
// before the scheduler, so whatever the objects leave scheduled is dropped as well. Several tests
// call Start, LateUpdate or Click by hand instead of stepping a whole app.
class HudPanels : public ::testing::Test {
 protected:
  void SetUp() override {
    bg::log::SetQuiet(true);
    bg::Time::Reset();
    bg::Scheduler::Clear();
  }
  void TearDown() override {
    bg::World::Get().Clear();
    bg::Scheduler::Clear();
    bg::Time::Reset();
    bg::log::SetQuiet(false);
  }
  // Puts one component on a new object of its own. The world owns both, so callers never delete
  // the result, and it is gone after TearDown.
  template <class T>
  static T* Add(const char* name) {
    return bg::GameObject::Create(name)->AddComponent<T>();
  }
  // Any object by name, inactive ones too.
  static bg::GameObject* Named(const std::string& name) {
    // Takes the first match in the world's order and passes over objects whose destruction has
    // been requested, since those stay listed until they are removed.
    for (auto& go : bg::World::Get().objects())
      if (go->name == name && !go->destroyRequested()) return go.get();
    ADD_FAILURE() << "no object " << name;
    static bg::GameObject* none = bg::GameObject::Create("none");
    return none;
  }
  // Steps until s seconds have gone by. The small margin keeps rounding in the running sum from
  // adding a frame: 0.2 s at 0.05 s must be four steps, not five.
  static void Seconds(float s, float dt = 0.05f) {
    for (float t = 0; t < s - 1e-4f; t += dt) bg::Scheduler::Advance(dt);
  }
};

TEST_F(HudPanels, ASecondNoticeReplacesTheFirstAndKeepsTheBoxItsFullTime) {
  auto* messages = Add<KT::KT_MessagePanel>("Messages");
  // This overload also takes an amount, which is shown next to the text; the one used further down
  // has none.
  messages->SetMessage("HUD_NOTIFY_CONTRABAND", 100, 3.0f);
  EXPECT_TRUE(messages->messageShown());
  EXPECT_TRUE(messages->notice()->showing());
  EXPECT_NE(messages->notice()->label()->text.find(KT::KT_GameHelper::MoneyFormat(100)), std::string::npos)
      << "the amount in the money colours beside the text";
  Seconds(1.0f);
  // Comes 1 s after the first notice, so the box is now due to close at 4 s instead of 3 s.
  messages->SetMessage("NOT_ENOUGH_MONEY", 3.0f);
  EXPECT_EQ(messages->notice()->label()->text, KT::KT_GameHelper::GetLocalizedText("NOT_ENOUGH_MONEY"));
  // The amount belonged to the first notice and must not stay beside the second.
  EXPECT_TRUE(messages->moneyText().empty());
  // Now at 3.9 s, past the 3 s at which the first notice alone would have closed the box.
  Seconds(2.9f);
  EXPECT_TRUE(messages->messageShown()) << "the first notice's timer no longer hides the box";
  Seconds(0.2f);
  EXPECT_FALSE(messages->messageShown()) << "gone 3 s after the second";
  EXPECT_FALSE(messages->notice()->showing());
}

TEST_F(HudPanels, ASurvivorsLineGoesHalfASecondAfterItsVoiceTheCaptainsStays) {
  auto* messages = Add<KT::KT_MessagePanel>("Messages");
  KT::KT_SpeakData survivor;
  survivor.SpeakStr = "SURVIVOR_LINE";
  // 16000 mono samples at 8000 a second last 2 s, so the line should go at 2.5 s. The checks at
  // 2.4 s and 2.6 s bracket that moment.
  survivor.SpeakClip_Male = bg::AudioClip::FromSamples("line", std::vector<int16_t>(8000 * 2), 1, 8000);  // 2 s
  messages->ShowSpeak(survivor, true);
  EXPECT_TRUE(messages->bubble()->visible());
  EXPECT_EQ(messages->bubble()->text(), "SURVIVOR_LINE") << "no speaker's name on a survivor's line";
  EXPECT_FALSE(messages->IsSpeaking()) << "a survivor's voice comes from the survivor";
  Seconds(2.4f);
  EXPECT_TRUE(messages->speakShown());
  Seconds(0.2f);
  EXPECT_FALSE(messages->speakShown());
  EXPECT_FALSE(messages->bubble()->visible());

  // Copies the survivor's data, clip included, so the voice again lasts 2 s. What differs is IsTu,
  // the text and the second argument of ShowSpeak.
  KT::KT_SpeakData captain = survivor;
  captain.IsTu = true;
  captain.SpeakStr = "CAPTAIN_DAY1_0";
  messages->ShowSpeak(captain, false);
  EXPECT_TRUE(messages->IsSpeaking()) << "the panel plays the captain's voice";
  // The captain's line carries the speaker's name, so the text is searched for it rather than
  // compared whole.
  EXPECT_NE(messages->bubble()->text().find(KT::KT_GameHelper::GetLocalizedText("HUD_CAPTAIN")), std::string::npos);
  // Twice the 2.5 s after which the survivor's line went away.
  Seconds(5.0f);
  EXPECT_TRUE(messages->bubble()->visible()) << "a guided line stays until replaced or hidden";
  messages->HideSpeak();
  EXPECT_FALSE(messages->bubble()->visible());
}

TEST_F(HudPanels, PointersFollowATargetAheadAndClingToTheEdgeBehind) {
  auto* cam = Add<bg::Camera>("Main Camera");
  // The tag marks this as the main camera. It stays at the origin, and the cases count positive z
  // as ahead.
  cam->gameObject()->tag = "MainCamera";
  auto* icons = Add<KT::KT_TargetIconPanel>("Icons");
  // Points behind the camera are the hard part: dividing by a negative depth mirrors them, so x =
  // 8 at depth -5 gives -1.6 and would land on the left. The expected side follows the target's
  // real x instead.
  struct Case {
    const char* what;
    glm::vec3 at;
    bool onScreen;
    int side;  // the edge's sign on x when pinned to a side, 0 otherwise
  } cases[] = {
      {"straight ahead", {0, -1, 10}, true, 0},
      {"ahead to the right", {2, -1, 10}, true, 0},
      {"behind at the right", {8, -1, -5}, false, +1},
      {"behind at the left", {-8, -1, -5}, false, -1},
      {"far off to the left", {-30, -1, 5}, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bg::GameObject* target = bg::GameObject::Create(c.what);
    target->transform()->SetPosition(c.at);
    KT::KT_TargetIcon* icon = icons->GetTargetIcon(target->transform());
    // Called by hand because no frame runs here. This component shares the object with the
    // KT_TargetIcon and does the placing.
    icon->gameObject()->GetComponent<bg::TargetIcon>()->LateUpdate();  // the frame's placement
    EXPECT_EQ(icon->onScreen(), c.onScreen);
    const glm::vec2 p = icon->anchoredPosition();
    if (c.onScreen) {
      // The limit is half the width left after taking off 105: (1920 - 105) / 2 = 907.5 either way
      // from the centre.
      EXPECT_LT(std::abs(p.x), (1920 - 105) * 0.5f);
      if (c.at.x > 0) {
        EXPECT_GT(p.x, 0) << "to the right of the centre";
      } else {
        EXPECT_NEAR(p.x, 0, 1e-3);
      }
    } else {
      EXPECT_NEAR(p.x, c.side * (1920 - 105) * 0.5f, 1e-2) << "pinned to that side's edge";
    }
    // Hands the pointer back, so the next case gets the same one and must overwrite whatever the
    // last target left in it.
    icons->RecycleTargetIcon(icon);
  }
}

TEST_F(HudPanels, PointersAreReusedNeverDestroyed) {
  auto* icons = Add<KT::KT_TargetIconPanel>("Icons");
  bg::Transform* a = bg::GameObject::Create("A")->transform();
  bg::Transform* b = bg::GameObject::Create("B")->transform();
  EXPECT_EQ(icons->idleCount(), 0);
  KT::KT_TargetIcon* first = icons->GetTargetIcon(a);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->ShowIcon());
  icons->RecycleTargetIcon(first);
  // Recycling hides the pointer and leaves the object alive, which is why it can still be asked.
  EXPECT_FALSE(first->ShowIcon());
  EXPECT_EQ(icons->idleCount(), 1);
  KT::KT_TargetIcon* again = icons->GetTargetIcon(b);
  EXPECT_EQ(again, first) << "the idle one is taken again";
  // A reused pointer has to follow the new target, not the one it was first made for.
  EXPECT_EQ(again->Target(), b);
  // The only idle pointer is in use for b at this point, so the pool has to grow.
  EXPECT_NE(icons->GetTargetIcon(a), first) << "with none idle a new one is made";
}

TEST_F(HudPanels, TheGuidesRingRunsOnlyTheLatestActionOnce) {
  auto* guide = Add<KT::KT_TutorialPanel>("Tutorial");
  auto* target = bg::RectOf(Add<bg::Button>("Target"));
  int first = 0, second = 0;
  guide->SetTutorial([&] { ++first; }, target, 90);
  // Called while the first request is still pending. The two actions do not queue up.
  guide->SetTutorial([&] { ++second; }, target, 100);
  EXPECT_TRUE(guide->IsShowing());
  ASSERT_NE(guide->ClickBtn(), nullptr);
  guide->ClickBtn()->Click();
  EXPECT_EQ(first, 0) << "a second call replaces the pending action";
  EXPECT_EQ(second, 1);
  EXPECT_FALSE(guide->IsShowing()) << "the overlay stops blocking";
  // Click acts on the button directly, so it works although the overlay has gone. The action must
  // have been dropped by the first click for the count to stay at one.
  guide->ClickBtn()->Click();
  EXPECT_EQ(second, 1) << "once";
}

TEST_F(HudPanels, ButtonsShowHideAndLightAsAsked) {
  auto* hud = Add<KT::KT_ControllerPanel>("Controls");
  hud->SetBtnHL(ETCButtonType::FlashLight, true);
  // Asking for a highlight on a button that has none is ignored, and reading it back gives false.
  EXPECT_FALSE(hud->BtnHL(ETCButtonType::FlashLight)) << "the flashlight button has no highlight";
  hud->SetBtnHL(ETCButtonType::Use, true);
  EXPECT_TRUE(hud->BtnHL(ETCButtonType::Use));
  EXPECT_TRUE(Named("Use")->transform()->Find("Highlight")->gameObject()->activeSelf());

  // Writing the value a button already has does not touch it.
  auto* use = Named("Use")->GetComponent<KT::KT_ETCButton>();
  hud->SetBtnVisible(ETCButtonType::Use, true, "");
  auto* group = use->gameObject()->GetComponent<bg::VisibilityGroup>();
  // Serves as a marker: if the repeated call below wrote the state again, the alpha would not
  // still be 0.5.
  group->SetAlpha(0.5f);
  hud->SetBtnVisible(ETCButtonType::Use, true, "");
  EXPECT_FLOAT_EQ(group->alpha(), 0.5f);
  hud->SetBtnVisible(ETCButtonType::Use, false, "");
  EXPECT_FALSE(group->visible());
  // Only Use was switched off above; Reload is hidden along with it.
  EXPECT_FALSE(Named("Reload")->GetComponent<KT::KT_ETCButton>()->Visible()) << "reload goes with use";

  hud->SetBtnVisible(ETCButtonType::Interact, true, "HUD_WEAPON_SCANNER");
  // The last argument is a text key, and the panel keeps the localized text.
  EXPECT_EQ(hud->interactName(), KT::KT_GameHelper::GetLocalizedText("HUD_WEAPON_SCANNER"));

  hud->SetFlashlightMode(2);
  // Mode 2 lights the purple icon and turns the plain one off.
  EXPECT_FALSE(Named("LightOn")->activeSelf());
  EXPECT_TRUE(Named("LightPurple")->activeSelf());
  hud->SetFlashlightMode(7);
  EXPECT_EQ(hud->flashlightMode(), 2) << "an unknown mode changes nothing";

  // The panel is already listening after being added, with no call to Start in this test.
  GameEvents::Get().RegistryCountChange.Invoke(4);
  EXPECT_EQ(hud->registryCountText(), "4");

  hud->SetNextOneInteractable(true);
  // The panel instance may not exist at all, so it is tested before it is asked.
  EXPECT_FALSE(KT::KT_TutorialPanel::Instance() && KT::KT_TutorialPanel::Instance()->IsShowing())
      << "outside day 1's step 2 the Next button gets no ring";
}

TEST_F(HudPanels, TheAutoSupplySwitchStartsOnAndFlipsWithATap) {
  // Switched back at the end of the test, because TearDown does not do so itself.
  bg::World::Get().SetRunning(true);
  auto* hud = Add<KT::KT_ControllerPanel>("Controls");
  hud->Start();
  EXPECT_TRUE(KT::KT_GameHelper::AutoSupplyOn()) << "on at the start of every play";
  EXPECT_TRUE(hud->autoSupplyShownOn());
  auto* button = Named("AutoSupply")->GetComponent<bg::Button>();
  // One tap has to change three things together: the game-wide setting, the state the panel
  // reports and the caption's colour.
  button->Click();
  EXPECT_FALSE(KT::KT_GameHelper::AutoSupplyOn());
  EXPECT_FALSE(hud->autoSupplyShownOn());
  EXPECT_EQ(Named("AutoSupply")->transform()->Find("Caption")->gameObject()->GetComponent<bg::Label>()->color,
            hud->m_OffCol);
  bg::World::Get().SetRunning(false);
}

TEST_F(HudPanels, TheStickArrowShowsOnlyPastNineTenths) {
  auto* dir = Add<KT::KT_MoveJoyStickDir>("Stick");
  // The arrow is assigned by hand, as this test builds only the stick component.
  dir->m_Dir = bg::RectOf(Add<bg::VisibilityGroup>("Arrow"));
  // The threshold applies to the length of the input and is strict: 0.9 stays hidden and 0.91
  // shows. (0.7, 0.7) is about 0.99 long and shows although neither axis passes 0.9, while (0.5,
  // 0.5) is about 0.71 and does not. Angles count from straight up, positive to the left.
  struct Case {
    glm::vec2 input;
    bool shown;
    float angle;
  } cases[] = {{{0, 0.9f}, false, 0}, {{0, 0.91f}, true, 0}, {{-0.91f, 0}, true, 90}, {{0.91f, 0}, true, -90},
               {{0.7f, 0.7f}, true, -45}, {{0.5f, 0.5f}, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.input.x << ", " << c.input.y);
    dir->moveInput = c.input;
    // Run by hand after each new input, since this is where the arrow is updated.
    dir->LateUpdate();
    EXPECT_EQ(dir->m_Dir->gameObject()->activeSelf(), c.shown);
    if (c.shown) {
      // Rotations a full turn apart are equal, so the difference is folded into -180 to 180 first:
      // 270 against -90 gives 0.
      EXPECT_NEAR(std::remainder(dir->m_Dir->rotation() - c.angle, 360.0f), 0.0f, 0.01f);
      EXPECT_NEAR(KT::KT_MoveJoyStickDir::ArrowAngle(c.input), c.angle, 0.01f);
    }
  }
  // Straight down could be 180 or -180. The positive one is expected, in line with the angles on
  // the left.
  EXPECT_NEAR(KT::KT_MoveJoyStickDir::ArrowAngle({0, -1}), 180, 1e-3) << "straight down, x of 0 counts as left";
}

TEST_F(HudPanels, MoneyAndDayLabelsFollowTheirEvents) {
  auto* money = Add<KT::KT_MoneyUpdate>("Money");
  auto* day = Add<KT::KT_DayUpdate>("Day");
  // The labels are reached only through the events, so this also shows that both components listen
  // as soon as they are added.
  GameEvents::Get().MoneyChange.Invoke(-250);
  GameEvents::Get().DayChange.Invoke(3);
  // A negative amount turns red, and its minus sign stands before the dollar sign.
  EXPECT_EQ(money->label()->text, "<color=red>-$250</color>");
  EXPECT_EQ(day->label()->text, KT::KT_GameHelper::GetLocalizedText("HUD_DAY") + " 3");
}

}  // namespace
