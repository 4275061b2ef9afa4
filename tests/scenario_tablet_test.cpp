// Day 1 of a new game in the real city, decided on the tablet through the player's controls: the
// guide's rings lead the first survivor through: the tablet opens on the symptom guide, its red
// skin is marked there, its papers are read on the inspection tab and the Quarantine takes it.
// The next survivors are called from the tablet: a refused send changes nothing, one goes to the
// Block and the infected one, its bite marked, to Liquidation, with the money and ledger rows and
// the guided steps that go with them. A second case plays the guide from the keyboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/BaseManager.h"
#include "core/DayManager.h"
#include "core/GameEvents.h"
#include "core/GameManager.h"
#include "core/KT_GameHelper.h"
#include "play_driver.h"
#include "player/KT_CharacterMovement.h"
#include "tablet_test_util.h"
#include "ui/KT_ControllerPanel.h"
#include "ui/KT_InfoPanel.h"
#include "ui/KT_SettingPanel.h"
#include "ui/tablet/KT_SymptomButton.h"
#include "ui/tablet/KT_UIButton.h"
#include "platform/ui/hud/toast.h"
#include "platform/ui/widgets/label.h"

namespace {

using KT::KT_Survivor;
using play::PlayDriver;
using play::PlayResult;
using namespace tablet_test;

constexpr int kSeconds = 60;  // frames

KT::DayManager* Days() { return KT::DayManager::Instance(); }
int Step() { return Days() ? Days()->DayStep() : -1; }
KT::SurvivorManager* Survivors() { return KT::SurvivorManager::Instance(); }
KT::GameManager* Game() { return KT::GameManager::Instance(); }

class ScenarioTablet : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(play.Start()) << play.error();
    KT::GameEvents& events = KT::GameEvents::Get();
    m_notice = events.Notice.Subscribe([this](const std::string& text, float) { notices.push_back(text); });
    m_atCheck = events.SurvivorAtCheck.Subscribe([this](KT_Survivor* s) { atCheck = s; });
    play.EachFrame([this] {
      if (Days() && Days()->Day() == 1 && (steps.empty() || steps.back() != Step())) steps.push_back(Step());
    });
  }
  void TearDown() override {
    KT::GameEvents::Get().Notice.Unsubscribe(m_notice);
    KT::GameEvents::Get().SurvivorAtCheck.Unsubscribe(m_atCheck);
  }

  bool Noticed(const char* key) const {
    const std::string text = KT::KT_GameHelper::GetLocalizedText(key);
    return std::find(notices.begin(), notices.end(), text) != notices.end();
  }
  int Booked(KT::SettlementType type) const {
    const auto& rows = Game()->dailySettlements();
    auto it = rows.find(type);
    return it == rows.end() ? 0 : it->second.Money;
  }

  // The guide's opening, the walk to the post, and the first survivor called up to the tablet.
  KT_Survivor* FirstSurvivorAtTheCheck() {
    PlayResult r = play.WaitUntil([] { return Days() && Days()->Day() == 1 && Step() == 1; }, 40 * kSeconds,
                                  "day 1's opening line to end (step 1)");
    EXPECT_TRUE(r) << r.message;
    r = play.WalkTo("Checkpoint/Check Point", 0.4f);
    EXPECT_TRUE(r) << r.message;
    KT::KT_ControllerPanel* hud = KT::KT_ControllerPanel::Instance();
    r = play.WaitUntil([hud] { return hud->NextOneInteractable(); }, 60 * kSeconds, "the Next button to be usable");
    EXPECT_TRUE(r) << r.message;
    // On day 1 the guide rings the Next button: the ring takes the tap.
    r = play.TapControl("Ring");
    EXPECT_TRUE(r) << r.message;
    r = play.WaitUntil([] { return Step() == 4; }, 90 * kSeconds, "the first survivor at the check, the tablet handed over");
    EXPECT_TRUE(r) << r.message;
    return r ? Survivors()->CurrentSurvivor() : nullptr;
  }

  void Tap(const std::string& control) {
    const PlayResult r = play.TapControl(control);
    ASSERT_TRUE(r) << r.message;
  }

  // Opens the tablet with the corner button; it has slid in once its controls take taps.
  void OpenTablet() {
    ASSERT_NO_FATAL_FAILURE(Tap("TabletButton"));
    ASSERT_TRUE(Tablet()->IsOpen());
    play.Step(20);
  }

  // Sends the survivor on the tablet to a destination and waits until the walk has settled it.
  void Send(KT_Survivor* s, const char* destination) {
    ASSERT_NO_FATAL_FAILURE(Tap(destination));
    ASSERT_TRUE(Inspection()->SendTxtShown());
    EXPECT_NE(Inspection()->SendTxt()->text.find(s->GetFullName()), std::string::npos) << "the question names the survivor";
    ASSERT_NO_FATAL_FAILURE(Tap("SendButton"));
    EXPECT_FALSE(Tablet()->IsOpen()) << "a send closes the tablet";
    EXPECT_EQ(Survivors()->CurrentSurvivor(), nullptr) << "the check is free for the next one";
    EXPECT_EQ(Inspection()->CurrentSurvivor(), nullptr) << "the tablet shows nobody";
    EXPECT_EQ(Inspection()->SelectIndex(), -1) << "no destination is left chosen";
  }

  // The next survivor, called from the tablet, walks up to the check.
  KT_Survivor* CallFromTheTablet(const char* who) {
    EXPECT_NO_FATAL_FAILURE(OpenTablet());
    EXPECT_EQ(Tablet()->CurrentTab(), 0) << "the tablet opens on the tab it was closed on";
    PlayResult r = play.WaitUntil([] { return Inspection()->NextInteractable(); }, 60 * kSeconds,
                                  std::string("the tablet's call button to be usable for ") + who);
    EXPECT_TRUE(r) << r.message;
    KT_Survivor* next = Survivors()->Queue().empty() ? nullptr : Survivors()->Queue().front();
    EXPECT_NE(next, nullptr);
    atCheck = nullptr;
    EXPECT_NO_FATAL_FAILURE(Tap("CallNextButton"));
    EXPECT_FALSE(Tablet()->IsOpen()) << "the tablet goes down so the player sees them come";
    r = play.WaitUntil([&] { return atCheck == next && next; }, 90 * kSeconds, std::string(who) + " to reach the check");
    EXPECT_TRUE(r) << r.message;
    return r ? next : nullptr;
  }

  PlayDriver play;
  std::vector<std::string> notices;
  std::vector<int> steps;
  KT_Survivor* atCheck = nullptr;

 private:
  bg::EventToken m_notice, m_atCheck;
};

TEST_F(ScenarioTablet, DayOneDecidedOnTheTablet) {
  KT_Survivor* first = FirstSurvivorAtTheCheck();
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(KT::KT_InfoPanel::Instance()->tabletButtonShown()) << "the captain hands over the tablet";

  // The guide rings the tablet button; it opens the tablet on the symptom guide, where day 1's
  // marking happens, and the inspection tab is still locked.
  ASSERT_NO_FATAL_FAILURE(Tap("Ring"));
  ASSERT_TRUE(Tablet()->IsOpen());
  play.Step(20);
  EXPECT_EQ(Tablet()->CurrentTab(), 1);
  EXPECT_FALSE(Tablet()->ButtonInteractable(0));
  EXPECT_EQ(LabelText("GuideName"), first->GetFullName()) << "the guide names the survivor at the check";

  // The ring is on the red skin: marked on the guide, the guide moves on and the inspection tab opens.
  ASSERT_TRUE(first->HasSign(KT::NotInfector::RedSkin)) << "the first survivor of a new game has red skin";
  KT::KT_SymptomButton* red = Guide()->FindButton(KT::SymptomType::NotInfector, int(KT::NotInfector::RedSkin));
  EXPECT_EQ(Tablet()->HintTarget(), bg::RectOf(red));
  ASSERT_NO_FATAL_FAILURE(Tap("Ring"));
  EXPECT_EQ(first->MarkNotInfectors(), std::vector<KT::NotInfector>{KT::NotInfector::RedSkin});
  EXPECT_TRUE(red->IsSelect());
  EXPECT_EQ(Step(), 5);
  ASSERT_TRUE(Tablet()->ButtonInteractable(0));

  // The ring moves to the inspection tab: the papers.
  play.Step(10);
  EXPECT_EQ(Tablet()->HintTarget(), bg::RectOf(Tablet()->TabButton(0)));
  ASSERT_NO_FATAL_FAILURE(Tap("Ring"));
  EXPECT_EQ(Tablet()->CurrentTab(), 0);
  EXPECT_EQ(LabelText("PapersFullName"), first->GetFullName());
  EXPECT_EQ(LabelText("PapersName"), first->GetName());
  EXPECT_EQ(LabelText("PapersSurname"), first->GetSurname());
  EXPECT_EQ(LabelText("PapersAge"), first->GetAge());
  EXPECT_EQ(LabelText("PapersCity"), first->GetCity());
  EXPECT_EQ(LabelText("PapersStreet"), first->GetStreet());
  EXPECT_EQ(Inspection()->TemperatureText(), "0.0") << "not measured yet";
  EXPECT_EQ(Inspection()->PulseText(), "0");
  EXPECT_TRUE(Inspection()->SectionShown(KT::SymptomType::NotInfector));
  EXPECT_EQ(Inspection()->ItemsShown(KT::SymptomType::NotInfector), 1);
  EXPECT_FALSE(Inspection()->SectionShown(KT::SymptomType::DefiniteInfector));
  EXPECT_FALSE(Inspection()->DestinationButton(1)->Interactable()) << "day 1: Liquidation waits for the first held";
  EXPECT_FALSE(Inspection()->DestinationButton(2)->Interactable());

  // The guide rings Quarantine, then Send.
  play.Step(10);
  EXPECT_EQ(Tablet()->HintTarget(), bg::RectOf(Inspection()->DestinationButton(0)));
  ASSERT_NO_FATAL_FAILURE(Tap("Ring"));
  EXPECT_EQ(Inspection()->SelectIndex(), 0);
  EXPECT_NE(Inspection()->SendTxt()->text.find(first->GetFullName()), std::string::npos);
  bg::Ref<KT_Survivor> held(first);
  ASSERT_NO_FATAL_FAILURE(Tap("Ring"));
  EXPECT_FALSE(Tablet()->IsOpen());
  EXPECT_EQ(Survivors()->CurrentSurvivor(), nullptr);
  PlayResult r = play.WaitUntil([&] { return held && held->InQuarantine(); }, 120 * kSeconds, "the first survivor held in the Quarantine");
  ASSERT_TRUE(r) << r.message;
  EXPECT_EQ(KT::BaseManager::Instance()->QuarantineSurvivorCount(), 1);
  EXPECT_EQ(Inspection()->QuarantineText(), "<color=green>1</color>/4");
  EXPECT_TRUE(Inspection()->DestinationButton(1)->Interactable()) << "Liquidation opens once someone is held";
  EXPECT_TRUE(Inspection()->DestinationButton(2)->Interactable());

  // The second, called from the tablet, goes to the Block: the guide reaches step 7 on arrival.
  KT_Survivor* second = CallFromTheTablet("the second survivor");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Step(), 7);
  ASSERT_NO_FATAL_FAILURE(OpenTablet());

  // Refused: Send with nothing chosen says why and changes nothing. A second tap on a chosen
  // destination clears the choice.
  const int money = Game()->Money();
  notices.clear();
  ASSERT_NO_FATAL_FAILURE(Tap("SendButton"));
  EXPECT_TRUE(Noticed("INSPECTION_CHOOSE_DESTINATION"));
  ASSERT_TRUE(Tablet()->Notice()->showing()) << "the notice shows over the open tablet";
  EXPECT_EQ(Tablet()->Notice()->label()->text, KT::KT_GameHelper::GetLocalizedText("INSPECTION_CHOOSE_DESTINATION"));
  play.Step(kSeconds);
  EXPECT_EQ(Survivors()->CurrentSurvivor(), second);
  EXPECT_EQ(Inspection()->CurrentSurvivor(), second);
  EXPECT_TRUE(Tablet()->IsOpen());
  EXPECT_FALSE(second->IsWalking());
  EXPECT_EQ(Game()->Money(), money);
  ASSERT_NO_FATAL_FAILURE(Tap("DestBlock"));
  ASSERT_NO_FATAL_FAILURE(Tap("DestBlock"));
  EXPECT_EQ(Inspection()->SelectIndex(), -1);
  EXPECT_FALSE(Inspection()->SendTxtShown());

  const int beforeBlock = Game()->Money(), bookedBlock = Booked(KT::SettlementType::MoveToBlock);
  ASSERT_NO_FATAL_FAILURE(Send(second, "DestBlock"));
  bg::Ref<KT_Survivor> admitted(second);
  r = play.WaitUntil([&] { return admitted && admitted->BlockStandIndex() >= 0 && !admitted->IsWalking(); }, 120 * kSeconds,
                     "the second survivor on a Block stand");
  ASSERT_TRUE(r) << r.message;
  EXPECT_EQ(Game()->Money(), beforeBlock + 350);
  EXPECT_EQ(Booked(KT::SettlementType::MoveToBlock), bookedBlock + 350);

  // The third is the day's infected one: its bite, marked on the guide, shows on the inspection
  // tab; Liquidation takes it and pays for an infected survivor.
  KT_Survivor* third = CallFromTheTablet("the third survivor");
  ASSERT_NE(third, nullptr);
  ASSERT_TRUE(third->Data().IsInfector);
  ASSERT_TRUE(third->HasSign(KT::DefiniteInfector::BiteMark)) << "day 1's infected survivor carries a bite";
  ASSERT_NO_FATAL_FAILURE(OpenTablet());
  ASSERT_NO_FATAL_FAILURE(Tap("TabletTab1"));
  ASSERT_NO_FATAL_FAILURE(Tap("GuidePage0"));
  ASSERT_NO_FATAL_FAILURE(Tap("Sign_DefiniteInfector.BiteMark"));
  EXPECT_EQ(third->MarkDefiniteInfectors(), std::vector<KT::DefiniteInfector>{KT::DefiniteInfector::BiteMark});
  ASSERT_NO_FATAL_FAILURE(Tap("TabletTab0"));
  EXPECT_TRUE(Inspection()->SectionShown(KT::SymptomType::DefiniteInfector));
  EXPECT_EQ(Inspection()->SectionTitle(KT::SymptomType::DefiniteInfector),
            KT::KT_GameHelper::GetLocalizedText("SYMPTOM_CATEGORY_VIRUS") + "<color=red>(1)</color>");
  const int beforeKill = Game()->Money(), bookedKill = Booked(KT::SettlementType::LiquidationReward);
  bg::Ref<KT_Survivor> doomed(third);
  const glm::vec3 atCheck = third->transform()->position();
  ASSERT_NO_FATAL_FAILURE(Send(third, "DestLiquidation"));
  play.Step(2 * kSeconds);
  ASSERT_TRUE(doomed);
  EXPECT_GT(glm::distance(doomed->transform()->position(), atCheck), 1.0f) << "it walks away from the check";
  r = play.WaitUntil([&] { return !doomed; }, 120 * kSeconds, "the third survivor to be done with in Liquidation");
  ASSERT_TRUE(r) << r.message;
  EXPECT_EQ(Game()->Money(), beforeKill + 900);
  EXPECT_EQ(Booked(KT::SettlementType::LiquidationReward), bookedKill + 900);

  // The day's last survivor has left the checkpoint: five seconds on, the guide points at the bed.
  r = play.WaitUntil([] { return Step() == 8; }, 20 * kSeconds, "the guide's step after the last survivor (8)");
  ASSERT_TRUE(r) << r.message;
  EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 4, 5, 7, 8}));
}

// The same guided marking without touching the screen: the Tablet key opens it, the arrows move
// the focus to the red skin, Enter marks it, Escape closes it.
TEST_F(ScenarioTablet, TheGuideIsPlayedFromTheKeyboard) {
  KT_Survivor* first = FirstSurvivorAtTheCheck();
  ASSERT_NE(first, nullptr);
  play.Press("Tablet");
  play.Step(20);
  ASSERT_TRUE(Tablet()->IsOpen());
  KT::KT_SymptomButton* red = Guide()->FindButton(KT::SymptomType::NotInfector, int(KT::NotInfector::RedSkin));
  ASSERT_NE(red, nullptr);
  bg::Button* target = red->ClickButton();
  for (int moves = 0; moves < 12 && Tablet()->Focused() != target; ++moves) {
    const bg::Button* at = Tablet()->Focused();
    if (!at) {
      play.Press("TabletDown");
      continue;
    }
    const glm::vec2 d = bg::RectOf(target)->canvasCenter() - bg::RectOf(const_cast<bg::Button*>(at))->canvasCenter();
    if (std::abs(d.y) > 20)
      play.Press(d.y < 0 ? "TabletDown" : "TabletUp");
    else
      play.Press(d.x < 0 ? "TabletLeft" : "TabletRight");
  }
  ASSERT_EQ(Tablet()->Focused(), target) << "the arrows reach the red skin's card";
  play.Press("TabletSubmit");
  EXPECT_EQ(first->MarkNotInfectors(), std::vector<KT::NotInfector>{KT::NotInfector::RedSkin});
  EXPECT_EQ(Step(), 5);
  // Escape closes the tablet, and only that: the settings, on the same key, stay shut.
  bg::Input::InjectKey(bg::Key::Escape, true);
  play.Step();
  bg::Input::InjectKey(bg::Key::Escape, false);
  play.Step();
  EXPECT_FALSE(Tablet()->IsOpen());
  ASSERT_NE(KT::KT_SettingPanel::Instance(), nullptr);
  EXPECT_FALSE(KT::KT_SettingPanel::Instance()->isShown());
}

}  // namespace
