// The game reaches its panels only through GameEvents: each event a panel listens to changes what
// that panel shows, the subtitle's state comes back to the game through PanelState, and a panel
// that is gone no longer listens.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/GameEvents.h"
#include "core/KT_SpeakData.h"
#include "platform/log/log.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/world.h"
#include "platform/time/scheduler.h"
#include "platform/time/time.h"
#include "ui/KT_ControllerPanel.h"
#include "ui/KT_DailyReportPanel.h"
#include "ui/KT_InfoPanel.h"
#include "ui/KT_MessagePanel.h"
#include "ui/KT_TabletPanel.h"
#include "ui/KT_TargetIcon.h"
#include "ui/KT_TargetIconPanel.h"

namespace {

using KT::ETCButtonType;
using KT::GameEvents;

// Borrowed pointers: the panels belong to the World, so these dangle once it is cleared, until
// SetUp fills them again.
struct Panels {
  KT::KT_ControllerPanel* controls = nullptr;
  KT::KT_InfoPanel* info = nullptr;
  KT::KT_MessagePanel* messages = nullptr;
  KT::KT_TabletPanel* tablet = nullptr;
  KT::KT_TargetIconPanel* icons = nullptr;
  KT::KT_DailyReportPanel* report = nullptr;
};

// Builds one of each panel with no game behind them, so whatever a panel shows must have come
// through an event. The table test also calls SetUp and TearDown itself, so the pair has to stay
// repeatable within a single test.
class PanelEvents : public ::testing::Test {
 protected:
  // Time and the scheduler are reset before any panel exists, so a panel starts with no timed
  // calls left from an earlier test. The panels must be listening as soon as Add returns, because
  // the tests raise events without running a frame first.
  void SetUp() override {
    bg::log::SetQuiet(true);
    bg::Time::Reset();
    bg::Scheduler::Clear();
    p.controls = Add<KT::KT_ControllerPanel>("ControllerPanel");
    p.info = Add<KT::KT_InfoPanel>("InfoPanel");
    p.messages = Add<KT::KT_MessagePanel>("MessagePanel");
    p.tablet = Add<KT::KT_TabletPanel>("TabletPanel");
    p.icons = Add<KT::KT_TargetIconPanel>("TargetIconPanel");
    p.report = Add<KT::KT_DailyReportPanel>("DailyReportPanel");
  }
  // Pending timed calls are dropped before the World is cleared, so a subtitle's delayed hide
  // cannot run after its panel has gone. Logging is restored last, which keeps it quiet during the
  // clearing too.
  void TearDown() override {
    bg::Scheduler::Clear();
    bg::World::Get().Clear();
    bg::log::SetQuiet(false);
  }
  // Gives each panel a GameObject of its own, which lets a test destroy one panel and leave the
  // others listening.
  template <class T>
  static T* Add(const char* name) {
    return bg::GameObject::Create(name)->AddComponent<T>();
  }
  Panels p;
};

// One row pairs an event with the visible change it must cause. Rows keep no state and receive the
// panels as an argument, so the same row works on whichever set SetUp built last.
struct EventCase {
  const char* name;
  std::function<void(GameEvents&)> raise;
  std::function<bool(const Panels&)> shows;  // false before the raise, true after it
};

// A row needs a predicate that is false on fresh panels, so an event that hides something relies
// on that thing being shown at the start. Where two panels are joined with &&, the row passes only
// when the event has reached both.
const EventCase kEventCases[] = {
    {"HudShown hides the controls and the corner panel", [](GameEvents& e) { e.HudShown.Invoke(false); },
     [](const Panels& p) { return !p.controls->isShown() && !p.info->isShown(); }},
    {"ButtonShown shows the flashlight button",
     [](GameEvents& e) { e.ButtonShown.Invoke(ETCButtonType::FlashLight, true, ""); },
     [](const Panels& p) { return p.controls->BtnVisible(ETCButtonType::FlashLight); }},
    {"ButtonLit lights the crouch button", [](GameEvents& e) { e.ButtonLit.Invoke(ETCButtonType::Crouch, true); },
     [](const Panels& p) { return p.controls->BtnHL(ETCButtonType::Crouch); }},
    {"WeaponButtonShown shows a hand slot", [](GameEvents& e) { e.WeaponButtonShown.Invoke(3, true); },
     [](const Panels& p) { return p.controls->WeaponButtonVisible(3); }},
    {"NextOneInteractable enables the next-survivor button",
     [](GameEvents& e) { e.NextOneInteractable.Invoke(true); },
     [](const Panels& p) { return p.controls->NextOneInteractable(); }},
    {"AutoSupplyShown offers the switch", [](GameEvents& e) { e.AutoSupplyShown.Invoke(true); },
     [](const Panels& p) { return p.controls->autoSupplyShown(); }},
    {"AutoSupplyChanged reaches the controls and the tablet", [](GameEvents& e) { e.AutoSupplyChanged.Invoke(true); },
     [](const Panels& p) { return p.controls->autoSupplyShownOn() && p.tablet->autoSupplyShownOn(); }},
    {"NewGameStarted locks the tablet's tabs", [](GameEvents& e) { e.NewGameStarted.Invoke(); },
     [](const Panels& p) { return !p.tablet->ButtonInteractable(0) && p.tablet->ButtonInteractable(1); }},
    {"TabletTabInteractable opens tab 4", [](GameEvents& e) { e.TabletTabInteractable.Invoke(4, true); },
     [](const Panels& p) { return p.tablet->ButtonInteractable(4); }},
    {"TabletButtonShown hides the tablet button", [](GameEvents& e) { e.TabletButtonShown.Invoke(false); },
     [](const Panels& p) { return !p.info->tabletButtonShown(); }},
    {"Notice shows its text", [](GameEvents& e) { e.Notice.Invoke("NOTICE_TEXT", 3.0f); },
     [](const Panels& p) { return p.messages->messageShown() && p.messages->messageText() == "NOTICE_TEXT"; }},
    {"MoneyNotice shows its text and sum", [](GameEvents& e) { e.MoneyNotice.Invoke("FINE", -50, 3.0f); },
     [](const Panels& p) { return p.messages->messageText() == "FINE" && !p.messages->moneyText().empty(); }},
    {"DayEnded shows the report", [](GameEvents& e) { e.DayEnded.Invoke(); },
     [](const Panels& p) { return p.report->isShown(); }},
};

// Panels are rebuilt for each row, because one event's effect would otherwise remain for the next;
// hiding the HUD, for example, would carry over. The first pass discards the set the framework
// built, and the framework tears down the last one.
TEST_F(PanelEvents, EachEventReachesTheListeningPanel) {
  for (const EventCase& c : kEventCases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // Without this check a predicate that is true from the start would pass even if no panel
    // listened. Being an ASSERT, it ends the whole test, while the EXPECT below lets later rows
    // run.
    ASSERT_FALSE(c.shows(p)) << "the panel already showed it";
    c.raise(GameEvents::Get());
    EXPECT_TRUE(c.shows(p));
  }
}

TEST_F(PanelEvents, SpeechComesBackToTheGameAsPanelState) {
  KT::KT_SpeakData line;
  line.SpeakStr = "CAPTAIN_DAY1_0";
  // PanelState is reached through a global accessor and not through the fixture, so the test first
  // makes sure no subtitle is marked as shown.
  ASSERT_FALSE(KT::PanelState::Get().speakShown);
  GameEvents::Get().SpeakShown.Invoke(line, false);
  EXPECT_TRUE(p.messages->speakShown());
  EXPECT_EQ(p.messages->speakKey(), "CAPTAIN_DAY1_0");
  EXPECT_TRUE(KT::PanelState::Get().speakShown);
  GameEvents::Get().SpeakHidden.Invoke();
  EXPECT_FALSE(KT::PanelState::Get().speakShown);

  // A line that hides by itself clears the state when its time is up (no clip: half a second).
  GameEvents::Get().SpeakShown.Invoke(line, true);
  EXPECT_TRUE(KT::PanelState::Get().speakShown);
  // 0.6 s is just past the half second a line without a clip stays up. The scheduler is advanced
  // by hand, so the test does not wait in real time.
  bg::Scheduler::Advance(0.6f);
  EXPECT_FALSE(p.messages->speakShown());
  EXPECT_FALSE(KT::PanelState::Get().speakShown);

  // A panel destroyed with its subtitle up does not leave the game waiting.
  GameEvents::Get().SpeakShown.Invoke(line, false);
  // From here the pointers in p are invalid, so only PanelState is read.
  bg::World::Get().Clear();
  EXPECT_FALSE(KT::PanelState::Get().speakShown);
}

// Pointers are looked up by the Transform they mark. A hidden one goes to an idle pool instead of
// being destroyed, which is why overBed can still be used after its place is hidden.
TEST_F(PanelEvents, GuidePointersFollowThePlacesShownAndHidden) {
  bg::Transform* bed = bg::GameObject::Create("Bed")->transform();
  bg::Transform* cart = bg::GameObject::Create("Cart")->transform();
  GameEvents::Get().GuideShown.Invoke(bed);
  GameEvents::Get().GuideShown.Invoke(cart);
  KT::KT_TargetIcon* overBed = p.icons->IconFor(bed);
  // Must be an ASSERT, since the next line dereferences the pointer.
  ASSERT_NE(overBed, nullptr);
  EXPECT_TRUE(overBed->ShowIcon());
  ASSERT_NE(p.icons->IconFor(cart), nullptr);
  EXPECT_NE(p.icons->IconFor(cart), overBed);

  GameEvents::Get().GuideHidden.Invoke(bed);
  EXPECT_EQ(p.icons->IconFor(bed), nullptr);
  EXPECT_FALSE(overBed->ShowIcon());
  EXPECT_EQ(p.icons->idleCount(), 1);
  EXPECT_NE(p.icons->IconFor(cart), nullptr) << "the other pointer stays";

  // Hiding a place without a pointer changes nothing; the idle pointer is reused for the next.
  GameEvents::Get().GuideHidden.Invoke(bed);
  // A second hide of the same place must not put its pointer in the pool twice, or two places
  // could later be given the same one.
  EXPECT_EQ(p.icons->idleCount(), 1);
  GameEvents::Get().GuideShown.Invoke(bed);
  // The same address as before shows reuse, and the idle count falling from 1 to 0 shows the
  // pointer left the pool.
  EXPECT_EQ(p.icons->IconFor(bed), overBed);
  EXPECT_EQ(p.icons->idleCount(), 0);
}

TEST_F(PanelEvents, DestroyedPanelsStopListening) {
  GameEvents& e = GameEvents::Get();
  // Counts are compared with this starting value, so listeners other than the panels do not upset
  // the test. The checks for at least 2 also keep the unsigned hud - 2 and supply - 2 from
  // wrapping round.
  const size_t hud = e.HudShown.listenerCount(), supply = e.AutoSupplyChanged.listenerCount();
  ASSERT_GE(hud, 2u) << "the controls and the corner panel listen";
  ASSERT_GE(supply, 2u) << "the controls and the tablet listen";
  bg::Destroy(p.controls->gameObject());
  // Carries out the pending destruction now, so the counts below are read after the controls have
  // gone.
  bg::World::Get().FlushDestroyed();
  EXPECT_EQ(e.HudShown.listenerCount(), hud - 1);
  EXPECT_EQ(e.AutoSupplyChanged.listenerCount(), supply - 1);
  e.HudShown.Invoke(false);  // reaches the panel still there, and nothing of the one that went
  EXPECT_FALSE(p.info->isShown());
  // Clearing the World removes the remaining listener of each event: the corner panel for
  // HudShown, the tablet for AutoSupplyChanged. Starting from 2, a count goes to 1 and then 0.
  bg::World::Get().Clear();
  EXPECT_EQ(e.HudShown.listenerCount(), hud - 2);
  EXPECT_EQ(e.AutoSupplyChanged.listenerCount(), supply - 2);
}

}  // namespace
