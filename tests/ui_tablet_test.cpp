// The tablet in the real city, headless, with survivors the game generates: its layout at three
// screen shapes, the refusal rules of the decision, the marks mirrored between the guide and the
// inspection tab, the tab locks and the hook another panel uses to add a tab.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/BaseManager.h"
#include "core/DayManager.h"
#include "core/GameEvents.h"
#include "core/GameManager.h"
#include "core/KT_GameHelper.h"
#include "platform/scene/registry.h"
#include "platform/ui/widgets/ui_image.h"
#include "play_driver.h"
#include "tablet_test_util.h"
#include "ui/tablet/KT_SymptomButton.h"
#include "ui/tablet/KT_TabletPartPanel.h"
#include "ui/tablet/KT_UIButton.h"

namespace {

using KT::KT_Survivor;
using namespace tablet_test;

class TabletInCity : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(play.Start()) << play.error();
    const play::PlayResult r =
        play.WaitUntil([] { return ReadySurvivor() != nullptr; }, 60 * 60, "the day's first survivor to be made");
    ASSERT_TRUE(r) << r.message;
    m_notice = KT::GameEvents::Get().Notice.Subscribe([this](const std::string& t, float) { notices.push_back(t); });
  }
  void TearDown() override { KT::GameEvents::Get().Notice.Unsubscribe(m_notice); }

  // A survivor standing at the entrance check, as its walk there leaves it (a new one when asked).
  KT_Survivor* AtTheCheck(bool fresh = false) {
    KT_Survivor* s = fresh ? Fresh() : ReadySurvivor();
    KT::SurvivorManager::Instance()->ExitWaitQueue(s);
    KT::SurvivorManager::Instance()->SetCheckSurvivor(s);
    KT::GameEvents::Get().SurvivorAtCheck.Invoke(s);
    return s;
  }

  // One more of today's kind of survivor, made at once.
  static KT_Survivor* Fresh() {
    KT::SurvivorManager* manager = KT::SurvivorManager::Instance();
    if (manager->TodayData().empty()) manager->PlanDay(KT::DayManager::Instance()->Day());
    return manager->CreateSurvivorNow();
  }

  play::PlayDriver play;
  std::vector<std::string> notices;

 private:
  bg::EventToken m_notice;
};

// Nothing spills out of its box and no two controls lie on each other, on any tab or guide page,
// with a survivor and with nobody at the check, at a laptop, a desktop and a tall phone screen.
TEST_F(TabletInCity, EveryTabFitsAtThreeScreenShapes) {
  KT_Survivor* s = AtTheCheck();
  PutOnTablet(s);
  Tablet()->SetButtonInteractable(0, true);
  Tablet()->Open();
  play.Step(30);
  bg::Transform* root = Tablet()->Root()->transform();
  for (bool withSurvivor : {true, false}) {
    Tablet()->SetSurvivor(withSurvivor ? s : nullptr);
    // The question under the destinations is the longest text: show it.
    Tablet()->SetCurrentBtn(Tablet()->TabButton(0));
    Inspection()->SetCurrentButton(Inspection()->DestinationButton(2));
    for (glm::vec2 screen : {glm::vec2(1280, 720), glm::vec2(1920, 1080), glm::vec2(1080, 2340)}) {
      for (int tab = 0; tab < KT::KT_TabletPanel::TabCount; ++tab) {
        const int pages = tab == 1 ? int(Guide()->TopButtons().size()) : 1;
        for (int page = 0; page < pages; ++page) {
          Tablet()->SetCurrentBtn(Tablet()->TabButton(tab));
          if (tab == 1) Guide()->SetCurrentTopButton(Guide()->TopButtons()[page].get());
          bg::Input::SetScreenSize(screen);
          Tablet()->FitToScreen();
          bg::UI::LayoutAll();
          bg::UI::LayoutAll();
          SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)) + ", tab " +
                       std::to_string(tab) + ", page " + std::to_string(page) + (withSurvivor ? "" : ", nobody"));
          for (const std::string& f : OverflowingLabels(root)) ADD_FAILURE() << f;
          for (const std::string& f : OverlappingControls(root)) ADD_FAILURE() << f;
          EXPECT_FALSE(Visible<bg::Label>(root).empty()) << "the tab shows something";
        }
      }
    }
    Inspection()->SetCurrentButton(nullptr);
  }
  // The checks catch what they look for: a name far too long for the papers, a button moved onto
  // its neighbour.
  Tablet()->SetSurvivor(s);
  Tablet()->SetCurrentBtn(Tablet()->TabButton(0));
  bg::Input::SetScreenSize({1920, 1080});
  Tablet()->FitToScreen();
  s->Data().Name = std::string(120, 'W');
  Tablet()->SetSurvivor(nullptr);
  Tablet()->SetSurvivor(s);
  bg::RectTransform* send = bg::RectOf(Inspection()->DestinationButton(2));
  send->SetAnchoredPosition(send->anchoredPosition() + glm::vec2(0, 60));
  bg::UI::LayoutAll();
  bg::UI::LayoutAll();
  const std::vector<std::string> spilled = OverflowingLabels(root), overlaps = OverlappingControls(root);
  EXPECT_TRUE(std::any_of(spilled.begin(), spilled.end(), [](const std::string& f) { return f.find("PapersFullName") != std::string::npos; }));
  EXPECT_TRUE(std::any_of(overlaps.begin(), overlaps.end(), [](const std::string& f) { return f.find("DestBlock") != std::string::npos; }));
}

// The decision's refusals: each leaves the survivor, the choice, the tablet and the money as they
// were and says why; the sends that go through release the check and close the tablet.
TEST_F(TabletInCity, SendingIsRefusedOnlyWhereTheRulesSay) {
  KT::DayManager::Instance()->SetDay(2);  // no first-day locks
  struct Case {
    const char* what;
    bool survivor;
    int destination;  // -1: none chosen
    int heldInQuarantine;
    const char* notice;  // null: the send goes through
  } cases[] = {
      {"nobody on the tablet", false, 0, 0, "TABLET_NO_SURVIVOR"},
      {"no destination chosen", true, -1, 0, "INSPECTION_CHOOSE_DESTINATION"},
      {"the Quarantine full", true, 0, 4, "INSPECTION_QUARANTINE_FULL"},
      {"the Quarantine with a place left", true, 0, 3, nullptr},
      {"the Block", true, 2, 0, nullptr},
      {"Liquidation", true, 1, 0, nullptr},
  };
  KT::BaseManager* base = KT::BaseManager::Instance();
  KT::SurvivorManager* manager = KT::SurvivorManager::Instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    base->ClearQuarantine();
    std::vector<KT_Survivor*> held;
    for (int i = 0; i < c.heldInQuarantine; ++i) {
      KT_Survivor* h = Fresh();
      ASSERT_NE(h, nullptr);
      base->AddQuarantineSurvivor(h);
    }
    ASSERT_EQ(base->QuarantineSurvivorCount(), c.heldInQuarantine);
    play.Step(10);
    KT_Survivor* s = c.survivor ? AtTheCheck(true) : nullptr;
    if (!c.survivor) Tablet()->SetSurvivor(nullptr);
    Tablet()->Open();
    Inspection()->SetCurrentButton(nullptr);  // a refusal before kept its choice
    Inspection()->SetCurrentButton(c.destination >= 0 ? Inspection()->DestinationButton(c.destination) : nullptr);
    const int money = KT::GameManager::Instance()->Money();
    notices.clear();
    const bool sent = Inspection()->SendSurvivor();
    EXPECT_EQ(sent, c.notice == nullptr);
    if (c.notice) {
      ASSERT_EQ(notices.size(), 1u);
      EXPECT_EQ(notices[0], KT::KT_GameHelper::GetLocalizedText(c.notice));
      EXPECT_TRUE(Tablet()->IsOpen());
      EXPECT_EQ(Inspection()->CurrentSurvivor(), s);
      EXPECT_EQ(manager->CurrentSurvivor(), s);
      EXPECT_EQ(Inspection()->SelectIndex(), c.destination);
      EXPECT_EQ(KT::GameManager::Instance()->Money(), money);
      EXPECT_EQ(base->QuarantineSurvivorCount(), c.heldInQuarantine);
    } else {
      EXPECT_TRUE(notices.empty());
      EXPECT_FALSE(Tablet()->IsOpen());
      EXPECT_EQ(manager->CurrentSurvivor(), nullptr);
      EXPECT_EQ(Inspection()->CurrentSurvivor(), nullptr);
      EXPECT_EQ(Inspection()->SelectIndex(), -1);
      EXPECT_TRUE(s->IsWalking()) << "it walks off to the place";
    }
    // Leave the check free for the next case.
    if (s && manager->CurrentSurvivor() == s) manager->SurvivorExit(s);
    play.Step(5);
  }
}

// Marks go to the survivor from the guide and show on the inspection tab at once; a second tap
// takes them back; a survivor who comes back shows the marks made before, on both tabs.
TEST_F(TabletInCity, MarksMadeOnTheGuideShowOnTheInspectionTab) {
  KT_Survivor* s = AtTheCheck();
  Tablet()->Open();
  Tablet()->SetCurrentBtn(Tablet()->TabButton(1));
  play.Step(20);
  KT::KT_SymptomButton* cough = Guide()->FindButton(KT::SymptomType::PossibleInfector, int(KT::PossibleInfector::Cough));
  ASSERT_NE(cough, nullptr);
  Guide()->SetCurrentTopButton(Guide()->TopButtons()[Guide()->PageOf(KT::SymptomType::PossibleInfector, 10)].get());
  play.Step(5);
  EXPECT_FALSE(Inspection()->SectionShown(KT::SymptomType::PossibleInfector));
  cough->Click();
  EXPECT_TRUE(cough->IsSelect());
  EXPECT_EQ(s->MarkPossibleInfectors(), std::vector<KT::PossibleInfector>{KT::PossibleInfector::Cough});
  EXPECT_TRUE(Inspection()->SectionShown(KT::SymptomType::PossibleInfector));
  EXPECT_EQ(Inspection()->ItemsShown(KT::SymptomType::PossibleInfector), 1);
  EXPECT_EQ(Inspection()->SectionTitle(KT::SymptomType::PossibleInfector),
            KT::KT_GameHelper::GetLocalizedText("SYMPTOM_CATEGORY_SICK_OR_VIRUS") + "<color=orange>(1)</color>");
  cough->Click();
  EXPECT_FALSE(cough->IsSelect());
  EXPECT_TRUE(s->MarkPossibleInfectors().empty());
  EXPECT_FALSE(Inspection()->SectionShown(KT::SymptomType::PossibleInfector));

  // The survivor leaves the check with a mark and comes back: the guide lights it again.
  cough->Click();
  Tablet()->SetSurvivor(nullptr);
  EXPECT_FALSE(cough->IsSelect()) << "the highlights go with the survivor";
  Tablet()->SetSurvivor(s);
  EXPECT_TRUE(cough->IsSelect());
  EXPECT_EQ(Inspection()->ItemsShown(KT::SymptomType::PossibleInfector), 1);

  // The vitals appear once measured, without reopening.
  EXPECT_EQ(Inspection()->TemperatureText(), "0.0");
  s->SetIsCheckTemperature(true);
  Tablet()->UpdateSurvivor();
  EXPECT_EQ(Inspection()->TemperatureText(), s->GetTemperature());
  EXPECT_NE(Inspection()->TemperatureText(), "0.0");
}

// A new game locks every tab but the guide; a locked tab cannot be chosen; the tab showing stays
// when it is locked; tapping the current tab changes nothing; the guide's samples stop on a second tap.
TEST_F(TabletInCity, TabsLockByDayAndSwitchOnce) {
  for (int tab : {0, 2, 3, 4}) EXPECT_FALSE(Tablet()->ButtonInteractable(tab)) << "tab " << tab;
  EXPECT_TRUE(Tablet()->ButtonInteractable(1));
  Tablet()->Open();
  play.Step(20);
  Tablet()->SetCurrentBtn(Tablet()->TabButton(1));
  Tablet()->TabButton(2)->Click();
  EXPECT_EQ(Tablet()->CurrentTab(), 1) << "a locked tab is not chosen";
  Tablet()->TabButton(1)->Click();
  EXPECT_EQ(Tablet()->CurrentTab(), 1);
  EXPECT_TRUE(Guide()->IsActive());
  Tablet()->SetButtonInteractable(1, false);
  EXPECT_TRUE(Guide()->IsActive()) << "locking the tab showing leaves it showing";
  Tablet()->SetButtonInteractable(1, true);

  Guide()->PlaySample(0);
  EXPECT_EQ(Guide()->PlayingClip(), 0);
  Guide()->PlaySample(3);
  EXPECT_EQ(Guide()->PlayingClip(), 3);
  if (Guide()->SamplePlaying()) {
    Guide()->PlaySample(3);
    EXPECT_FALSE(Guide()->SamplePlaying()) << "a second tap stops the sample";
  }
}

// Another panel's tab: a component with its slot is given a page, a caption and its turns.
class KT_TestTab : public KT::KT_TabletPartPanel {
 public:
  KT_TestTab() {
    m_TabIndex = 2;
    m_TitleKey = "TABLET_TAB_BASE";
  }
  void Build(bg::RectTransform* page) override {
    built = page;
    bg::GameObject::Create("TestTabContent", page->transform())->AddComponent<bg::UiImage>();
  }
  bg::RectTransform* built = nullptr;
};

TEST_F(TabletInCity, AnotherPanelAddsItsOwnTab) {
  auto* tab = bg::GameObject::Create("TestTab")->AddComponent<KT_TestTab>();
  play.Step(2);  // it hands itself to the tablet when it starts
  ASSERT_EQ(Tablet()->Tab(2), tab);
  ASSERT_NE(tab->built, nullptr);
  EXPECT_EQ(tab->Page(), tab->built);
  EXPECT_FALSE(tab->IsActive());
  Tablet()->SetButtonInteractable(2, true);
  Tablet()->Open();
  play.Step(20);
  Tablet()->TabButton(2)->Click();
  EXPECT_TRUE(tab->IsActive());
  EXPECT_EQ(Tablet()->TabButton(2)->Caption()->text, KT::KT_GameHelper::GetLocalizedText("TABLET_TAB_BASE"));
  Tablet()->TabButton(1)->Click();
  EXPECT_FALSE(tab->IsActive());
}

}  // namespace
