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

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/DayManager.h"
#include "core/GameEvents.h"
#include "core/GameManager.h"
#include "gl_test_env.h"
#include "platform/audio/audio_clip.h"
#include "platform/render/dissolve_controller.h"
#include "platform/render/image.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/transform.h"
#include "platform/scene/world.h"
#include "play_driver.h"
#include "player/IInteract.h"
#include "player/KT_AutoDoor.h"
#include "player/KT_Bed.h"
#include "player/KT_CharacterInteract.h"
#include "player/KT_CharacterMovement.h"
#include "player/KT_CharacterWeapon.h"
#include "player/KT_Door.h"
#include "player/KT_DoorLeaf.h"
#include "player/KT_QuarantineSwitch.h"
#include "player/KT_Stethoscope.h"
#include "player/KT_TemperaturePulse.h"
#include "player/KT_Weapon.h"
#include "player/KT_WeaponPickUp.h"
#include "survivors/KT_Bag.h"
#include "survivors/KT_Object.h"
#include "survivors/KT_Survivor.h"
#include "survivors/SurvivorManager.h"
#include "ui/KT_ControllerPanel.h"
#include "ui/tablet/KT_TabletInspectionPanel.h"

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

play::PlayOptions Options(bool windowed, uint64_t seed) {
  play::PlayOptions o;
  o.windowed = windowed;
  o.seed = seed;
  if (windowed) {
    // The window's own frames are not looked at (the pictures are drawn apart): keep them cheap.
    o.screen = {320, 180};
    o.quality = "low";
  }
  return o;
}

class ScenarioInteract : public ::testing::Test {
 protected:
  explicit ScenarioInteract(bool windowed = false, uint64_t seed = 1) : play(Options(windowed, seed)) {}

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

  // The next survivor of the day, called with the Next button from the post, standing at the check.
  void CallToTheCheck(KT::KT_Survivor*& s) {
    PlayResult r = play.WalkTo("Checkpoint/Entrance Check/Player Spot", 0.4f);
    ASSERT_TRUE(r) << r.message;
    KT::KT_ControllerPanel* hud = KT::KT_ControllerPanel::Instance();
    r = play.WaitUntil([hud] { return hud->NextOneInteractable(); }, 90 * kSeconds, "the Next button to be usable");
    ASSERT_TRUE(r) << r.message;
    r = play.TapControl("NextOne");
    ASSERT_TRUE(r) << r.message;
    r = play.WaitUntil(
        [&] {
          s = Survivors()->CurrentSurvivor();
          return s && !s->IsWalking();
        },
        90 * kSeconds, "the survivor to stand at the check");
    ASSERT_TRUE(r) << r.message;
  }

  // Calls survivors to the check, sending each on to the Block as the tablet's button does, until
  // one is what `wanted` looks for; s is none when the day's queue ran out first.
  template <class F>
  void CallUntil(KT::KT_Survivor*& s, F wanted) {
    for (int called = 0; called < 8; ++called) {
      ASSERT_NO_FATAL_FAILURE(CallToTheCheck(s));
      if (wanted(s)) return;
      s->MoveToBlock();
      Survivors()->SurvivorExit(s);
      if (Survivors()->CreateCount() >= Survivors()->TodayCount() && Survivors()->SurvivorCount() == 0) break;
    }
    s = nullptr;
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

  KT::KT_Survivor* s = nullptr;
  ASSERT_NO_FATAL_FAILURE(CallToTheCheck(s));
  EXPECT_FALSE(s->IsCheckTemperature());
  EXPECT_EQ(s->GetTemperature(), "0.0") << "the tablet shows no reading before the thermometer";

  PlayResult r = play.LookAt(s->transform()->position() + glm::vec3(0, 1.3f, 0));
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
  // The tablet's inspection page shows the reading at once.
  auto* page = bg::World::Get().FindObjectOfType<KT::KT_TabletInspectionPanel>(true);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->TemperatureText(), s->GetTemperature());
  EXPECT_EQ(page->PulseText(), s->GetPulse());
}

// Held on the survivor at the check, the stethoscope plays that survivor's own breath, the clip
// its breath sign calls for, and falls silent when the Use button is let go.
TEST_F(ScenarioInteract, TheStethoscopePlaysTheBreathOfTheSurvivorAtTheCheck) {
  ASSERT_NO_FATAL_FAILURE(JumpToDay(5));
  ASSERT_NO_FATAL_FAILURE(Continue());
  ASSERT_TRUE(Holder()->PickedUp(1)) << "the stethoscope came back with the save";
  play.Press("Weapon1");
  ASSERT_NO_FATAL_FAILURE(WaitHolding(1));
  auto* stethoscope = dynamic_cast<KT::KT_Stethoscope*>(Holder()->Weapon());
  ASSERT_NE(stethoscope, nullptr);

  KT::KT_Survivor* s = nullptr;
  ASSERT_NO_FATAL_FAILURE(CallToTheCheck(s));
  struct Case {
    KT::BreathType breath;
    const char* clip;
  };
  const Case cases[] = {{KT::BreathType::Normal, "BreathNormal"},
                        {KT::BreathType::Sick, "BreathSick"},
                        {KT::BreathType::VirusBreath, "BreathInfected"}};
  const Case* want = nullptr;
  for (const Case& c : cases)
    if (c.breath == s->Data().BreathType) want = &c;
  ASSERT_NE(want, nullptr);

  PlayResult r = play.LookAt(s->transform()->position() + glm::vec3(0, 1.3f, 0));
  ASSERT_TRUE(r) << r.message;
  play.Hold("Use");
  r = play.WaitUntil([&] { return stethoscope->Playing() != nullptr; }, 2 * kSeconds, "the breath to be heard");
  ASSERT_TRUE(r) << r.message;
  EXPECT_EQ(stethoscope->Playing()->name(), want->clip) << "breath " << int(want->breath);
  play.Release("Use");
  play.Step(2);
  EXPECT_EQ(stethoscope->Playing(), nullptr) << "the breath stops with the stethoscope off the chest";
}

// The first survivor's bag on the table opens with the Interact control, and an object from it is
// confiscated the same way.
TEST_F(ScenarioInteract, TheBagOnTheTableOpensAndAnObjectIsConfiscated) {
  // Who carries a bag is the day's draw: the days go on until someone does.
  KT::KT_Survivor* s = nullptr;
  for (int day = 6; day <= 14 && !s; ++day) {
    ASSERT_NO_FATAL_FAILURE(JumpToDay(day));
    ASSERT_NO_FATAL_FAILURE(CallUntil(s, [](KT::KT_Survivor* c) { return c->HasSign(KT::NotInfector::Baggage); }));
  }
  ASSERT_NE(s, nullptr) << "no survivor of days 6 to 14 carried a bag";
  KT::KT_Bag* bag = s->Bag();
  ASSERT_NE(bag, nullptr);
  PlayResult r = play.WaitUntil([bag] { return bag->CanInteract(); }, 10 * kSeconds, "the bag to lie on the table");
  ASSERT_TRUE(r) << r.message;
  // Up to the counter, in front of the bag.
  const glm::vec3 atBag = bag->transform()->position();
  r = play.WalkToPoint(glm::vec3(atBag.x + 0.4f, 0, 17.9f), "the counter in front of the bag", 0.4f);
  ASSERT_TRUE(r) << r.message;
  // Its upper half stands above the counter's top.
  ASSERT_NO_FATAL_FAILURE(AimAt(atBag + glm::vec3(0, 0.12f, 0), bag));
  play.Press("Interact");
  r = play.WaitUntil([bag] { return bag->IsOpen(); }, 30, "the bag to open");
  ASSERT_TRUE(r) << r.message;
  ASSERT_FALSE(bag->GetObjects().empty());
  KT::KT_Object* object = bag->GetObjects().front();
  r = play.WaitUntil([object] { return !object->OccupyGridList.empty(); }, 3 * kSeconds,
                     "the object to be laid on the table's cells");
  ASSERT_TRUE(r) << r.message;
  play.Step(90);  // its jump onto the cells
  ASSERT_TRUE(object->CanInteract());
  const size_t carried = bag->GetObjects().size();
  ASSERT_NO_FATAL_FAILURE(AimAt(object->transform()->position(), object));
  play.Press("Interact");
  play.Step(3);
  EXPECT_EQ(bag->GetObjects().size(), carried - 1) << "the confiscated object left the bag";
}

// ---- what the player sees ---------------------------------------------------------------------------

class RenderGLScenarioInteract : public ScenarioInteract {
 protected:
  // The first of the survivor's scars that violet light also shows (its kind has a reveal map).
  static const KT::PaintBodyScarData* RevealedMark(const KT::KT_Survivor* s) {
    for (const auto& d : s->Record().DefiniteInfectorDatas)
      if (d.PaintBodyScarData)
        if (const KT::ScarData* kind = s->FindScarData(d.PaintBodyScarData->ScarType); kind && kind->RevealMap)
          return &*d.PaintBodyScarData;
    return nullptr;
  }
  // Roughly where on the standing body a placement lies, by its name (the survivor faces the post).
  static glm::vec3 MarkPoint(const KT::KT_Survivor& s, const KT::PaintBodyScarData& mark) {
    const KT::ScarData* kind = s.FindScarData(mark.ScarType);
    std::string name = "chest";
    if (kind && mark.ScarIndex >= 0 && mark.ScarIndex < static_cast<int>(kind->ScarDetailDatas.size()))
      name = kind->ScarDetailDatas[static_cast<size_t>(mark.ScarIndex)].PaintName;
    const float side = name.find("left") != std::string::npos ? -1.0f : name.find("right") != std::string::npos ? 1.0f : 0.0f;
    glm::vec3 local(0, 1.35f, 0.12f);
    if (mark.PaintBodyType == KT::BodyType::Head) local = glm::vec3(side * 0.05f, 1.62f, 0.1f);
    else if (name.find("forearm") != std::string::npos) local = glm::vec3(side * 0.3f, 0.98f, 0.05f);
    else if (name.find("thigh") != std::string::npos) local = glm::vec3(side * 0.12f, 0.7f, 0.08f);
    else if (name.find("shin") != std::string::npos) local = glm::vec3(side * 0.12f, 0.3f, 0.06f);
    else if (name.find("belly") != std::string::npos) local = glm::vec3(0, 1.1f, 0.13f);
    else if (name == "side") local = glm::vec3(-0.12f, 1.32f, 0.12f);
    std::printf("the mark: %s on the %s\n", name.c_str(), mark.PaintBodyType == KT::BodyType::Head ? "head" : "body");
    return s.transform()->position() + s.transform()->rotation() * local;
  }
  RenderGLScenarioInteract() : ScenarioInteract(true) {}
  void SetUp() override {
    if (!bg_test::HasDisplay()) BG_CANNOT_DRAW("no display (ctest runs these under xvfb-run)");
    ScenarioInteract::SetUp();
    if (!bg::Renderer::Current() || bg::Renderer::Current()->headless()) BG_CANNOT_DRAW("no OpenGL 3.3 context");
  }
  bg::Image Picture(const char* name) {
    bg::Image view;
    const PlayResult r = play.View(view);
    EXPECT_TRUE(r) << r.message;
    EXPECT_TRUE(view.SavePng(std::string(BG_BINARY_DIR) + "/" + name)) << name;
    return view;
  }
  // How far the pixels inside the box differ between two pictures, summed over the channels.
  static long Change(const bg::Image& a, const bg::Image& b, int x0, int y0, int x1, int y1) {
    long sum = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint8_t* p = a.at(x, y);
        const uint8_t* q = b.at(x, y);
        sum += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
      }
    return sum;
  }
};

// Drawn by the CPU rasteriser: not part of the sanitizer build, where the headless scenarios above
// play the same flow.
#if !defined(__SANITIZE_ADDRESS__)
TEST_F(RenderGLScenarioInteract, TheMarkerTheHeldThermometerTheScannerAndTheVioletLight) {
  // Day 8 continued: every tool in hand.
  ASSERT_NO_FATAL_FAILURE(JumpToDay(8));
  ASSERT_NO_FATAL_FAILURE(Continue());

  KT::KT_Survivor* s = nullptr;
  ASSERT_NO_FATAL_FAILURE(CallToTheCheck(s));
  if (!RevealedMark(s)) {
    // Which survivors carry a bite is the day's draw; this one is given one on the chest, as the
    // draw paints it, so the pictures do not hang on the seed.
    const KT::ScarData* bite = s->FindScarData(KT::ScarType::BiteMark);
    ASSERT_NE(bite, nullptr);
    std::vector<KT::PaintType> others{KT::PaintType::Arm, KT::PaintType::Leg, KT::PaintType::Head};
    ASSERT_TRUE(s->PaintScar(*bite, others, true, static_cast<int>(KT::DefiniteInfector::BiteMark)));
  }
  const KT::PaintBodyScarData* mark = RevealedMark(s);
  ASSERT_NE(mark, nullptr) << "this survivor carries a mark that violet light shows";
  const glm::vec3 onMark = MarkPoint(*s, *mark);
  PlayResult r;

  // Under the scanner the clothing goes and the mark shows on the skin.
  play.Press("Weapon0");
  ASSERT_NO_FATAL_FAILURE(WaitHolding(0));
  play.Press("Zoom");
  r = play.LookAt(onMark);
  ASSERT_TRUE(r) << r.message;
  play.Step(20);
  const bg::Image dressed = Picture("scenario_interact_survivor_dressed.png");
  play.Hold("Use");
  r = play.WaitUntil([] { return Survivors()->Controller() && Survivors()->Controller()->amount() >= 0.99f; },
                     3 * kSeconds, "the clothing to dissolve under the scanner");
  ASSERT_TRUE(r) << r.message;
  const bg::Image scanned = Picture("scenario_interact_scanner.png");
  EXPECT_GT(Change(dressed, scanned, 0, 0, dressed.width, dressed.height), 0) << "the scanner changed the view";
  // The violet light on the bared skin, Light twice (on, then violet): the mark glows where the
  // beam falls and nowhere else. The reveal materials get the beam's point and reach.
  play.Press("Light");
  play.Step(2);
  play.Press("Light");
  play.Step(10);
  ASSERT_FALSE(s->RevealMaterials().empty());
  const auto lit = [&] {
    const bg::Material& m = *s->RevealMaterials().front();
    return glm::distance(glm::vec3(m.GetVector("_LightPosition")), onMark) < m.GetFloat("_LightRadius", 0);
  };
  EXPECT_TRUE(lit()) << "the beam on the mark reveals it";
  Picture("scenario_interact_violet_on_mark.png");
  // Aimed higher up the body, off the mark, the mark is dark again.
  r = play.LookAt(onMark + s->transform()->rotation() * glm::vec3(0, 0.45f, 0));
  ASSERT_TRUE(r) << r.message;
  play.Step(10);
  EXPECT_FALSE(lit()) << "outside the beam nothing is revealed";
  Picture("scenario_interact_violet_off_mark.png");
  play.Release("Use");
  play.Press("Weapon0");
  r = play.WaitUntil([] { return !Holder()->IsEquipWeapon() && !Holder()->IsChangingWeapon(); }, 2 * kSeconds,
                     "the scanner to be put away");
  ASSERT_TRUE(r) << r.message;
  play.Press("Light");  // off again
  play.Press("Zoom");
  play.Step(30);

  // The marker over the aimed quarantine lever.
  auto* lever = On<KT::KT_QuarantineSwitch>("Quarantine Pen/Purge Switch");
  ASSERT_NE(lever, nullptr);
  const glm::vec3 box = lever->transform()->position() + glm::vec3(0, 1.35f, 0);
  r = play.WalkToPoint(lever->transform()->position() + glm::vec3(1.3f, 0, 0), "in front of the lever", 0.4f);
  ASSERT_TRUE(r) << r.message;
  ASSERT_NO_FATAL_FAILURE(AimAt(box, lever));
  play.Step(2);
  Picture("scenario_interact_use_marker.png");

  // The thermometer in hand.
  play.Press("Weapon2");
  ASSERT_NO_FATAL_FAILURE(WaitHolding(2));
  play.Step(10);
  Picture("scenario_interact_held_thermometer.png");
  play.Press("Weapon2");
  r = play.WaitUntil([] { return !Holder()->IsEquipWeapon() && !Holder()->IsChangingWeapon(); }, 2 * kSeconds,
                     "the thermometer to be put away");
  ASSERT_TRUE(r) << r.message;
}
#endif

}  // namespace
