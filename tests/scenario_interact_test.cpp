// Using things in the real city through the player's controls: the automatic doors open for the
// player and close behind, the bed ends the day once the day's survivors are gone, the tools lie on
// the booth's shelf on the days they come and are taken with the Interact control, held pieces are
// switched with the slot keys, the thermometer reads the survivor at the check onto its record, and
// a save continued keeps the tools handed out.
//
// Two set-ups are done through the game rather than the controls, and only to save minutes of play:
// jumping the calendar to a later day (as a continued save of that day starts it), and sending the
// day's queue away (as the tablet's send buttons do, one survivor at a time).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DayManager.h"
#include "core/GameEvents.h"
#include "core/GameManager.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/transform.h"
#include "play_driver.h"
#include "player/IInteract.h"
#include "player/KT_AutoDoor.h"
#include "player/KT_Bed.h"
#include "player/KT_CharacterInteract.h"
#include "player/KT_CharacterMovement.h"
#include "player/KT_CharacterWeapon.h"
#include "player/KT_Door.h"
#include "player/KT_DoorLeaf.h"
#include "player/KT_TemperaturePulse.h"
#include "player/KT_Weapon.h"
#include "player/KT_WeaponPickUp.h"
#include "survivors/KT_Survivor.h"
#include "survivors/SurvivorManager.h"
#include "ui/KT_ControllerPanel.h"

namespace {

using play::PlayDriver;
using play::PlayResult;

constexpr int kSeconds = 60;  // frames

KT::DayManager* Days() { return KT::DayManager::Instance(); }
KT::KT_CharacterInteract* Aim() { return KT::KT_CharacterInteract::Instance(); }
KT::KT_CharacterWeapon* Holder() { return KT::KT_CharacterWeapon::Instance(); }
KT::SurvivorManager* Survivors() { return KT::SurvivorManager::Instance(); }

template <class T>
T* On(std::string_view place) {
  bg::Transform* t = PlayDriver::Place(place);
  return t ? t->gameObject()->GetComponentInChildren<T>(true) : nullptr;
}

class ScenarioInteract : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(play.Start()) << play.error();
    const PlayResult r = play.WaitUntil([] { return Days() && Days()->Day() == 1; }, 10 * kSeconds, "day 1 to begin");
    ASSERT_TRUE(r) << r.message;
    m_day = KT::GameEvents::Get().DayEnded.Subscribe([this] { ++daysEnded; });
    m_measured = KT::GameEvents::Get().SurvivorMeasured.Subscribe([this](KT::KT_Survivor* s) { measured.push_back(s); });
  }
  void TearDown() override {
    KT::GameEvents::Get().DayEnded.Unsubscribe(m_day);
    KT::GameEvents::Get().SurvivorMeasured.Unsubscribe(m_measured);
  }

  // Turns to the point and waits until the ray rests on `target` with the Interact button up.
  void AimAt(glm::vec3 point, const KT::IInteract* target) {
    PlayResult r = play.LookAt(point);
    ASSERT_TRUE(r) << r.message;
    r = play.WaitUntil([&] { return Aim()->AimedTarget() == target && Aim()->AimedUsable(); }, 30,
                       "the ray to rest on the target with the Interact button shown");
    ASSERT_TRUE(r) << r.message;
    EXPECT_TRUE(KT::KT_ControllerPanel::Instance()->BtnVisible(KT::ETCButtonType::Interact));
  }

  // Starts the next day as a continued save of it would, and writes the save as every morning does.
  void JumpToDay(int day) {
    Days()->SetDay(day - 1);
    KT::GameManager::Instance()->NewDay(true);
    play.Step();
    ASSERT_EQ(Days()->Day(), day);
  }

  // Leaves the city and comes back: the game scene starts again and continues the save.
  void Continue() {
    KT::GameManager* before = KT::GameManager::Instance();
    bg::SceneManager::LoadScene("city");
    const PlayResult r = play.WaitUntil(
        [before] {
          return !bg::SceneManager::isLoading() && KT::GameManager::StoredInstance() &&
                 KT::GameManager::StoredInstance() != before && Days() && Days()->Day() > 1;
        },
        20 * kSeconds, "the city to load again and continue the save");
    ASSERT_TRUE(r) << r.message;
    play.Step(30);
  }

  // Takes the pick-up on the booth's shelf: walk up, aim, press Interact.
  void TakePickUp(const char* name) {
    bg::Transform* t = PlayDriver::Place(std::string("PickUps/") + name);
    ASSERT_NE(t, nullptr) << name;
    ASSERT_TRUE(t->gameObject()->activeInHierarchy()) << name << " lies on the shelf today";
    auto* pickUp = t->gameObject()->GetComponent<KT::KT_WeaponPickUp>();
    ASSERT_NE(pickUp, nullptr);
    PlayResult r = play.WalkToPoint(t->position() + glm::vec3(0, 0, 1.0f), std::string("in front of ") + name, 0.35f);
    ASSERT_TRUE(r) << r.message;
    ASSERT_NO_FATAL_FAILURE(AimAt(t->position(), pickUp));
    play.Press("Interact");
    play.Step(2);
    EXPECT_FALSE(t->gameObject()->activeInHierarchy()) << name << " was taken";
  }

  void WaitHolding(int slot) {
    const PlayResult r = play.WaitUntil(
        [slot] { return Holder()->currentWeaponIndex() == slot && !Holder()->IsChangingWeapon(); }, 2 * kSeconds,
        "the piece of slot " + std::to_string(slot) + " to be in hand");
    ASSERT_TRUE(r) << r.message;
    ASSERT_NE(Holder()->Weapon(), nullptr);
    EXPECT_TRUE(Holder()->Weapon()->gameObject()->activeInHierarchy());
  }

  PlayDriver play;
  int daysEnded = 0;
  std::vector<KT::KT_Survivor*> measured;

 private:
  bg::EventToken m_day, m_measured;
};

// The staff door between the hall and the yard opens as the player comes up to it and closes once
// the player has gone through and away.
TEST_F(ScenarioInteract, AnAutomaticDoorOpensForThePlayerAndClosesBehind) {
  auto* door = On<KT::KT_Door>("Checkpoint/Staff Door");
  auto* volume = On<KT::KT_AutoDoor>("Checkpoint/Staff Door");
  ASSERT_NE(door, nullptr);
  ASSERT_NE(volume, nullptr);
  const glm::vec3 at = door->transform()->position();
  // The player wakes beside this door: first into the hall, and the door shuts.
  PlayResult r = play.WalkToPoint(at + glm::vec3(0, 0, 2.6f), "the hall", 0.4f);
  ASSERT_TRUE(r) << r.message;
  r = play.WaitUntil([&] { return !door->IsOpen(); }, 3 * kSeconds, "the door to shut with the player away from it");
  ASSERT_TRUE(r) << r.message;
  KT::KT_DoorLeaf* leaf = door->m_DoorLeaves.at(0).get();
  ASSERT_NE(leaf, nullptr);
  const glm::vec3 closed = leaf->m_BeginValue.at(0);
  const float travel = glm::distance(leaf->m_EndValue.at(0), closed);

  bool opened = false;
  float widest = 0;
  play.EachFrame([&] {
    opened = opened || door->IsOpen();
    widest = std::max(widest, glm::distance(leaf->transform()->localPosition(), closed));
  });
  r = play.WalkToPoint(at + glm::vec3(0, 0, -3.5f), "the yard behind the staff door", 0.4f);
  ASSERT_TRUE(r) << r.message;
  EXPECT_TRUE(opened) << "the door opened for the player";
  EXPECT_GT(widest, travel - 0.01f) << "its leaves slid the whole way apart";
  r = play.WalkToPoint(at + glm::vec3(0, 0, -7.0f), "away from the staff door", 0.5f);
  ASSERT_TRUE(r) << r.message;
  r = play.WaitUntil([&] { return !door->IsOpen() && !leaf->IsChanging(); }, 3 * kSeconds,
                     "the door to close behind the player");
  ASSERT_TRUE(r) << r.message;
  EXPECT_EQ(volume->TouchCount(), 0);
  EXPECT_LT(glm::distance(leaf->transform()->localPosition(), closed), 0.01f) << "the leaves are back together";

  // And back again from the other side.
  opened = false;
  r = play.WalkToPoint(at + glm::vec3(0, 0, 2.5f), "the hall", 0.4f);
  ASSERT_TRUE(r) << r.message;
  EXPECT_TRUE(opened);
}

// The bed refuses while the day's survivors wait; with the queue gone, lying down ends the day.
TEST_F(ScenarioInteract, TheBedEndsTheDayOnceTheQueueIsGone) {
  auto* bed = On<KT::KT_Bed>("Quarters/Bed");
  ASSERT_NE(bed, nullptr);
  PlayResult r = play.WaitUntil(
      [] { return Survivors()->BeginCreate && Survivors()->SurvivorCount() > 0; }, 60 * kSeconds,
      "the day's survivors to arrive");
  ASSERT_TRUE(r) << r.message;
  r = play.WalkTo("Quarters/Bed", 1.6f);
  ASSERT_TRUE(r) << r.message;
  // The near end of the mattress, from where the walk ends beside the bed.
  const glm::vec3 mattress = bed->transform()->position() + glm::vec3(-0.3f, 0.5f, -0.6f);
  r = play.LookAt(mattress);
  ASSERT_TRUE(r) << r.message;
  play.Step(3);
  EXPECT_EQ(Aim()->AimedTarget(), bed) << "the ray rests on the bed";
  EXPECT_FALSE(Aim()->AimedUsable()) << "no sleeping while survivors wait at the gate";
  EXPECT_FALSE(KT::KT_ControllerPanel::Instance()->BtnVisible(KT::ETCButtonType::Interact));
  play.Press("Interact");
  play.Step(3);
  EXPECT_EQ(daysEnded, 0);

  for (KT::KT_Survivor* s : Survivors()->Queue()) {
    Survivors()->ExitWaitQueue(s);
    bg::Destroy(s->gameObject());
  }
  play.Step(2);
  ASSERT_EQ(Survivors()->SurvivorCount(), 0);
  ASSERT_NO_FATAL_FAILURE(AimAt(mattress, bed));
  play.Press("Interact");
  r = play.WaitUntil([this] { return daysEnded == 1; }, 30, "the day to end in the bed");
  ASSERT_TRUE(r) << r.message;
}

// Day 5 from its save: the tools of the earlier days are in hand slots 0 and 1 again and switch with
// the slot keys; the thermometer lies on the shelf, is taken, and read on the survivor at the check.
TEST_F(ScenarioInteract, ContinuedDayFiveKeepsTheToolsAndTheThermometerReadsTheSurvivor) {
  ASSERT_NO_FATAL_FAILURE(JumpToDay(5));
  ASSERT_NO_FATAL_FAILURE(Continue());
  ASSERT_EQ(Days()->Day(), 5);
  EXPECT_TRUE(Holder()->PickedUp(0)) << "the scanner came back with the save";
  EXPECT_TRUE(Holder()->PickedUp(1)) << "the stethoscope came back with the save";
  EXPECT_FALSE(Holder()->PickedUp(2)) << "the thermometer is still on the shelf";
  EXPECT_EQ(Holder()->registryCount(), 1);
  EXPECT_EQ(Holder()->currentWeaponIndex(), -1) << "a day starts with nothing in hand";

  // A slot key takes out its piece; another key swaps it; the same key again puts it away.
  play.Press("Weapon0");
  ASSERT_NO_FATAL_FAILURE(WaitHolding(0));
  EXPECT_TRUE(KT::KT_ControllerPanel::Instance()->BtnVisible(KT::ETCButtonType::Use));
  play.Press("Weapon1");
  play.Step();
  EXPECT_TRUE(Holder()->IsChangingWeapon());
  play.Press("Weapon0");  // ignored while the swap runs
  ASSERT_NO_FATAL_FAILURE(WaitHolding(1));
  EXPECT_FALSE(Holder()->WeaponAt(0)->gameObject()->activeInHierarchy()) << "the scanner was put away";
  play.Press("Weapon2");
  play.Step(70);
  EXPECT_EQ(Holder()->currentWeaponIndex(), 1) << "a slot not picked up yet takes nothing out";
  play.Press("Weapon1");
  const PlayResult away = play.WaitUntil([] { return !Holder()->IsEquipWeapon() && !Holder()->IsChangingWeapon(); },
                                         2 * kSeconds, "the stethoscope to be put away");
  ASSERT_TRUE(away) << away.message;

  ASSERT_NO_FATAL_FAILURE(TakePickUp("Thermometer Pulse"));
  EXPECT_TRUE(Holder()->PickedUp(2));
  EXPECT_TRUE(KT::KT_ControllerPanel::Instance()->WeaponButtonVisible(2));
  play.Press("Weapon2");
  ASSERT_NO_FATAL_FAILURE(WaitHolding(2));
  auto* thermometer = dynamic_cast<KT::KT_TemperaturePulse*>(Holder()->Weapon());
  ASSERT_NE(thermometer, nullptr);

  // The first survivor of the day comes to the check.
  PlayResult r = play.WalkTo("Checkpoint/Entrance Check/Player Spot", 0.4f);
  ASSERT_TRUE(r) << r.message;
  KT::KT_ControllerPanel* hud = KT::KT_ControllerPanel::Instance();
  r = play.WaitUntil([hud] { return hud->NextOneInteractable(); }, 90 * kSeconds, "the Next button to be usable");
  ASSERT_TRUE(r) << r.message;
  r = play.TapControl("NextOne");
  ASSERT_TRUE(r) << r.message;
  KT::KT_Survivor* s = nullptr;
  r = play.WaitUntil(
      [&] {
        s = Survivors()->CurrentSurvivor();
        return s && !s->IsWalking();
      },
      90 * kSeconds, "the survivor to stand at the check");
  ASSERT_TRUE(r) << r.message;
  EXPECT_FALSE(s->IsCheckTemperature());
  EXPECT_EQ(s->GetTemperature(), "0.0") << "the tablet shows no reading before the thermometer";

  r = play.LookAt(s->transform()->position() + glm::vec3(0, 1.3f, 0));
  ASSERT_TRUE(r) << r.message;
  play.Hold("Use");
  r = play.WaitUntil([&] { return s->IsCheckTemperature(); }, 2 * kSeconds, "the thermometer to read the survivor");
  ASSERT_TRUE(r) << r.message;
  play.Step(61);
  EXPECT_TRUE(thermometer->IsUse);
  EXPECT_NE(thermometer->m_PulseValueTxt, "--") << "the pulse of a survivor is a number";
  EXPECT_EQ(thermometer->TemperatureShown(), KT::KT_TemperaturePulse::TemperatureBand(s->Data().Temperature));
  EXPECT_EQ(thermometer->PulseShown(), KT::KT_TemperaturePulse::PulseBand(s->Data().Pulse));
  play.Release("Use");
  play.Step(2);
  EXPECT_FALSE(thermometer->IsUse);
  EXPECT_EQ(measured, (std::vector<KT::KT_Survivor*>{s})) << "the tablet is told once, for this survivor";
  EXPECT_NE(s->GetTemperature(), "0.0") << "the record now gives the tablet the temperature";
  EXPECT_NE(s->GetPulse(), "0");
}

}  // namespace
