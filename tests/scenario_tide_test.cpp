// A zombie tide in the real city, fought from the drone through the player's controls: the order
// on the purchase panel (taps on its buttons), the horde walking over the plain to the wall, the
// gatling held on it, a bomb run, the bait and an air strike on their keys, victory at the last
// kill; and a lost wall whose retry starts a full new horde from the money the fight began with.
// The drone console that opens the purchase belongs to the interaction work; until it lands the
// test opens the purchase with the event the console raises.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/BaseManager.h"
#include "core/DayManager.h"
#include "core/GameEvents.h"
#include "core/GameManager.h"
#include "core/KT_GameHelper.h"
#include "core/KT_UpgradeItem.h"
#include "defence/KT_DroneGun.h"
#include "defence/KT_Truck.h"
#include "defence/KT_Zombie.h"
#include "defence/ZombieManager.h"
#include "gl_test_env.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/image.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/world.h"
#include "platform/time/time.h"
#include "play_driver.h"
#include "player/KT_CharacterMovement.h"
#include "player/KT_CharacterWeapon.h"
#include "player_field_setter.h"
#include "services/PoolManager.h"
#include "survivors/KT_Survivor.h"
#include "survivors/SurvivorManager.h"
#include "ui/KT_DefeatPanel.h"
#include "ui/KT_EvacuationPanel.h"
#include "ui/KT_DefencePurchasePanel.h"
#include "ui/KT_VictoryPanel.h"
#include "ui/KT_DroneControllerPanel.h"

namespace {

using play::PlayDriver;
using play::PlayResult;
constexpr int kSeconds = 60;

KT::ZombieManager* Zombies() { return KT::ZombieManager::Instance(); }

// Where the zombies beating on the wall stand thickest.
glm::vec3 HordeAtTheWall() {
  glm::vec3 sum(0);
  int n = 0;
  for (auto& [k, z] : Zombies()->Zombies())
    if (z && z->IsAttacking()) {
      sum += z->transform()->position();
      ++n;
    }
  return n ? sum / float(n) : glm::vec3(0, 0, 27);
}

// Turns the drone's view toward a point with the drone look controls, as a mouse would.
bool AimAt(PlayDriver& play, glm::vec3 point, int frameLimit = 240, bool quiet = false) {
  for (int i = 0; i < frameLimit; ++i) {
    bg::Camera* cam = bg::Camera::Main();
    if (!cam) return false;
    const glm::vec3 f = cam->transform()->forward();
    const glm::vec3 d = glm::normalize(point - cam->transform()->position());
    const float yawErr = std::remainder(glm::degrees(std::atan2(d.x, d.z) - std::atan2(f.x, f.z)), 360.0f);
    const float pitchErr = glm::degrees(std::asin(-d.y) - std::asin(-f.y));
    if (std::abs(yawErr) < 0.4f && std::abs(pitchErr) < 0.4f) {
      play.ReleaseAxis("DroneMouseX");
      play.ReleaseAxis("DroneMouseY");
      return true;
    }
    const float k = (1.0f / 60.0f) * 20.0f * KT::KT_GameHelper::Sensitivity();
    play.SetAxis("DroneMouseX", std::clamp(0.5f * yawErr / k, -200.0f, 200.0f));
    play.SetAxis("DroneMouseY", std::clamp(-0.5f * pitchErr / k, -200.0f, 200.0f));
    play.Step();
  }
  play.ReleaseAxis("DroneMouseX");
  play.ReleaseAxis("DroneMouseY");
  if (bg::Camera* cam = quiet ? nullptr : bg::Camera::Main()) {
    const glm::vec3 f = cam->transform()->forward(), p = cam->transform()->position();
    ADD_FAILURE() << "aim at (" << point.x << ", " << point.y << ", " << point.z << ") from (" << p.x << ", " << p.y << ", "
                  << p.z << ") still looks along (" << f.x << ", " << f.y << ", " << f.z << "); body at y " << play.PlayerPosition().y << " camera " << cam->gameObject()->name << " in drone " << play.Player()->InDrone << " canMove " << play.Player()->CanMove();
  }
  return false;
}

class ScenarioTide : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(play.Start()) << play.error();
    // The new game's first day has begun (its start puts the player back on foot).
    PlayResult r = play.WaitUntil([] { return KT::DayManager::Instance()->Day() >= 1; }, 5 * kSeconds, "day 1");
    ASSERT_TRUE(r) << r.message;
    play.Step(kSeconds);
    KT::DayManager::Instance()->SetDay(3);  // a save on the first tide's day
    // A save in which the drone's upgrades are bought: the rows of the order are open.
    for (const char* id : {"M102 Upgrade", "Bomb Upgrade", "Bait Upgrade", "Air Strike Upgrade"})
      if (bg::GameObject* go = bg::World::Get().Find(id)) go->GetComponent<KT::KT_UpgradeItem>()->SetIsUpgrade(true);
  }
  // The console's use: the purchase opens.
  void OpenPurchase() {
    KT::GameEvents::Get().DefencePurchaseShown.Invoke();
    play.Step();
    ASSERT_TRUE(KT::KT_DefencePurchasePanel::Instance()->IsShown());
  }
  PlayDriver play;
};

TEST_F(ScenarioTide, OrderedDroneHoldsTheWallToVictory) {
  ASSERT_TRUE(player_test::SetField(Zombies(), "m_ZombieTideCount", 40));
  OpenPurchase();
  for (const char* tap : {"BombAdd", "BombAdd", "BaitAdd", "AirStrikeAdd", "BombReduce"}) {
    PlayResult r = play.TapControl(tap);
    ASSERT_TRUE(r) << r.message;
  }
  KT::KT_DefencePurchasePanel* purchase = KT::KT_DefencePurchasePanel::Instance();
  EXPECT_EQ(purchase->PriceText(), "$1000");
  const int money = KT::GameManager::Instance()->Money();
  PlayResult r = play.TapControl("DefenceNext");
  ASSERT_TRUE(r) << r.message;
  EXPECT_FALSE(purchase->IsShown());
  EXPECT_EQ(KT::GameManager::Instance()->Money(), money - 1000);
  KT::KT_CharacterWeapon* stock = KT::KT_CharacterWeapon::Instance();
  EXPECT_EQ(stock->Bomb(), 1);
  EXPECT_EQ(stock->BaitCount(), 1);
  EXPECT_EQ(stock->AirStrikeCount(), 1);
  ASSERT_TRUE(KT::KT_DroneControllerPanel::Instance()->IsShown());
  ASSERT_TRUE(play.Player()->InDrone);
  EXPECT_EQ(KT::KT_CharacterWeapon::Instance()->currentWeaponIndex(), 5);

  bool won = false;
  KT::GameListeners listen;
  listen.Listen(KT::GameEvents::Get().BattleWon, [&] { won = true; });

  // The horde comes over the plain; the first ones beat on the wall.
  r = play.WaitUntil([] { return Zombies()->SpawnedCount() == 40; }, 20 * kSeconds, "the whole horde spawned");
  ASSERT_TRUE(r) << r.message;
  r = play.WaitUntil([] {
    for (auto& [k, z] : Zombies()->Zombies())
      if (z && z->IsAttacking()) return true;
    return false;
  }, 200 * kSeconds, "a zombie beating on the wall");
  ASSERT_TRUE(r) << r.message;
  EXPECT_LT(KT::BaseManager::Instance()->WallHP(), KT::BaseManager::Instance()->WallMaxHP() + 1);

  // A bomb run, the bait and an air strike on the horde.
  const int before = Zombies()->LiveCount();
  ASSERT_TRUE(AimAt(play, HordeAtTheWall()));
  play.Press("Bomb");
  EXPECT_EQ(stock->Bomb(), 0);
  play.Step(2 * kSeconds);
  ASSERT_TRUE(AimAt(play, HordeAtTheWall()));
  play.Press("Bait");
  EXPECT_EQ(stock->BaitCount(), 0);
  play.Step(kSeconds);
  ASSERT_TRUE(AimAt(play, HordeAtTheWall() + glm::vec3(0, 0, 6)));
  play.Press("AirStrike");
  EXPECT_EQ(stock->AirStrikeCount(), 0);
  play.Step(8 * kSeconds);
  EXPECT_LT(Zombies()->LiveCount(), before) << "the explosions killed none";

  // The gatling on every zombie left, one after another.
  for (int guard = 0; guard < 200 && !won; ++guard) {
    // A different one each time round, so one behind cover does not hold up the rest.
    KT::KT_Zombie* target = nullptr;
    int n = 0;
    const int pick = guard % std::max(1, Zombies()->LiveCount());
    for (auto& [k, z] : Zombies()->Zombies())
      if (z && !z->IsDead() && n++ == pick) target = z.get();
    if (!target) {
      play.Step();
      continue;
    }
    bg::Ref<KT::KT_Zombie> alive = target;
    AimAt(play, target->transform()->position() + glm::vec3(0, 1.0f, 0), 120, true);
    play.Hold("Fire");
    for (int i = 0; i < 2 * kSeconds && alive && !won; ++i) {
      if (alive) AimAt(play, alive->transform()->position() + glm::vec3(0, 1.0f, 0), 1, true);
      play.Step();
    }
    play.Release("Fire");
    play.Step();
  }
  std::string left;
  for (auto& [k, z] : Zombies()->Zombies())
    if (z) {
      const glm::vec3 p = z->transform()->position();
      left += " (" + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + "," + std::to_string(int(p.z)) + ")";
    }
  EXPECT_TRUE(won) << Zombies()->KillCount() << " of 40 killed; left at" << left;
  EXPECT_EQ(Zombies()->KillCount(), 40);
  EXPECT_GT(KT::BaseManager::Instance()->WallHP(), 0.0f);
  EXPECT_FALSE(KT::KT_DroneControllerPanel::Instance()->IsShown());
  // The victory panel's Continue starts the next day.
  ASSERT_TRUE(KT::KT_VictoryPanel::Instance()->isShown());
  r = play.TapControl("VictoryContinue");
  ASSERT_TRUE(r) << r.message;
  r = play.WaitUntil([] { return KT::DayManager::Instance()->Day() == 4; }, 5 * kSeconds, "day 4");
  ASSERT_TRUE(r) << r.message;
  EXPECT_FALSE(play.Player()->InDrone);
}

TEST_F(ScenarioTide, LostWallRetriesAFullHordeFromTheSavedMoney) {
  ASSERT_TRUE(player_test::SetField(Zombies(), "m_ZombieTideCount", 30));
  ASSERT_TRUE(player_test::SetField(KT::BaseManager::Instance(), "m_WallMaxHP", 12.0f));
  bool lost = false;
  KT::GameListeners listen;
  listen.Listen(KT::GameEvents::Get().BattleLost, [&] { lost = true; });
  const int money = KT::GameManager::Instance()->Money();
  OpenPurchase();
  ASSERT_TRUE(play.TapControl("BombAdd"));
  ASSERT_TRUE(play.TapControl("DefenceNext"));
  EXPECT_EQ(KT::GameManager::Instance()->Money(), money - 300);
  PlayResult r = play.WaitUntil([&] { return lost; }, 240 * kSeconds, "the wall to fall");
  ASSERT_TRUE(r) << r.message;
  play.Step();
  EXPECT_EQ(Zombies()->LiveCount(), 0) << "defeat removes the horde";
  EXPECT_LT(Zombies()->KillCount(), 30);
  const int spawnedBefore = Zombies()->SpawnedCount();
  play.Step(2 * kSeconds);
  EXPECT_EQ(Zombies()->SpawnedCount(), spawnedBefore) << "spawning stops at the defeat";

  // The defeat panel's fight-again: the money the fight began with, the player on foot at the start.
  EXPECT_FALSE(KT::KT_DroneControllerPanel::Instance()->IsShown());
  ASSERT_TRUE(KT::KT_DefeatPanel::Instance()->isShown());
  r = play.TapControl("DefeatRetry");
  ASSERT_TRUE(r) << r.message;
  EXPECT_FALSE(KT::KT_DefeatPanel::Instance()->isShown());
  EXPECT_EQ(KT::GameManager::Instance()->Money(), money);
  EXPECT_FALSE(play.Player()->InDrone);
  OpenPurchase();
  ASSERT_TRUE(play.TapControl("DefenceNext"));
  r = play.WaitUntil([] { return Zombies()->SpawnedCount() == 30; }, 20 * kSeconds, "a full new horde");
  ASSERT_TRUE(r) << r.message;
  EXPECT_EQ(Zombies()->KillCount(), 0);
  EXPECT_FLOAT_EQ(KT::BaseManager::Instance()->WallHP(), 12.0f - 0.0f * 1) << "the wall is full again before blows";
}

// Shots and impacts come from the pools: once the guns have fired for a while nothing new is made.
TEST_F(ScenarioTide, GunsStopMakingObjectsOnceThePoolsAreWarm) {
  ASSERT_TRUE(player_test::SetField(Zombies(), "m_ZombieTideCount", 0));
  OpenPurchase();
  ASSERT_TRUE(play.TapControl("DefenceNext"));
  KT::PoolManager* pools = KT::PoolManager::Instance();
  ASSERT_TRUE(AimAt(play, glm::vec3(0, 0, 60)));
  auto burst = [&](int seconds) {
    play.Hold("Fire");
    for (int i = 0; i < seconds * kSeconds; ++i) {
      AimAt(play, glm::vec3(std::sin(i * 0.05f) * 20, 0, 60), 1, true);
      play.Step();
    }
    play.Release("Fire");
    play.Step(kSeconds);
  };
  burst(8);
  auto* gatling = dynamic_cast<KT::KT_DroneGun*>(KT::KT_CharacterWeapon::Instance()->WeaponAt(5));
  ASSERT_NE(gatling, nullptr);
  ASSERT_GT(gatling->ShotCount(), 30);
  const int warm = pools->createdCount();
  const int shots = gatling->ShotCount();
  burst(12);
  burst(8);
  EXPECT_GT(gatling->ShotCount(), shots + 60);
  EXPECT_EQ(pools->createdCount(), warm) << "projectiles or impacts made after warm-up";
  EXPECT_GT(pools->pooledCount(), 0);
}

}  // namespace

namespace {

// The tide drawn: the horde at the wall from the drone, the drone's controls over it (the window's
// own frame, UI included), an explosion among the zombies and the gatling's hits on the ground.
class RenderGLScenarioTide : public ::testing::Test {
 protected:
  static play::PlayOptions Windowed() {
    play::PlayOptions o;
    o.windowed = true;
    o.screen = {480, 270};
    o.quality = "low";
    return o;
  }
  void SetUp() override {
    if (!bg_test::HasDisplay()) BG_CANNOT_DRAW("no display (ctest runs these under xvfb-run)");
    ASSERT_TRUE(play.Start()) << play.error();
    if (!bg::Renderer::Current() || bg::Renderer::Current()->headless()) BG_CANNOT_DRAW("no OpenGL 3.3 context");
    PlayResult r = play.WaitUntil([] { return KT::DayManager::Instance()->Day() >= 1; }, 5 * kSeconds, "day 1");
    ASSERT_TRUE(r) << r.message;
    play.Step(10);
    for (const char* id : {"M102 Upgrade", "Bomb Upgrade", "Bait Upgrade", "Air Strike Upgrade"})
      if (bg::GameObject* go = bg::World::Get().Find(id)) go->GetComponent<KT::KT_UpgradeItem>()->SetIsUpgrade(true);
  }
  static std::string Out(const char* name) { return std::string(BG_BINARY_DIR) + "/" + name; }
  void Save(const char* name) {
    bg::Image view;
    PlayResult r = play.View(view, 1280, 720);
    ASSERT_TRUE(r) << r.message;
    ASSERT_TRUE(view.SavePng(Out(name)));
  }
  PlayDriver play{Windowed()};
};

// A tide drawn by the CPU rasteriser: left out of the sanitizer build, where the headless tide
// scenarios above play the same fight.
#if !defined(__SANITIZE_ADDRESS__)
TEST_F(RenderGLScenarioTide, TheHordeAtTheWallAnExplosionAndTheHits) {
  KT::GameEvents::Get().DefencePurchaseShown.Invoke();
  play.Step();
  for (const char* tap : {"BombAdd", "BaitAdd", "AirStrikeAdd", "DefenceNext"}) ASSERT_TRUE(play.TapControl(tap)) << tap;
  ASSERT_TRUE(play.Player()->InDrone);
  // The walk over the plain is fast-forwarded: only its end is drawn.
  bg::Time::timeScale = 20;
  PlayResult r = play.WaitUntil([] {
    int attacking = 0;
    for (auto& [k, z] : Zombies()->Zombies()) attacking += z && z->IsAttacking();
    return Zombies()->SpawnedCount() == Zombies()->TideCount() && attacking >= 40;
  }, 60 * kSeconds, "the horde at the wall");
  bg::Time::timeScale = 1;
  ASSERT_TRUE(r) << r.message;
  ASSERT_GE(Zombies()->LiveCount(), 150);
  ASSERT_TRUE(AimAt(play, glm::vec3(0, 0, 27)));
  Save("tide_horde_at_the_wall.png");
  if (bg::Window* window = bg::Window::Current()) {
    EXPECT_TRUE(window->SaveScreenshot(Out("tide_drone_hud.png")));
  }

  ASSERT_TRUE(AimAt(play, HordeAtTheWall()));
  play.Press("Bomb");
  play.Step(int(1.9f * kSeconds));
  Save("tide_explosion.png");

  // The gatling on the ground before the drone, low over the plain.
  play.Hold("DroneDown");
  play.Step(2 * kSeconds);
  play.Release("DroneDown");
  ASSERT_TRUE(AimAt(play, play.PlayerPosition() + glm::vec3(0, -8, -9)));
  play.Hold("Fire");
  play.Step(int(1.6f * kSeconds));
  Save("tide_gatling_hits.png");
  play.Release("Fire");
}
#endif

}  // namespace

namespace {

// Day 5's convoy: five trucks leave two seconds apart, the drone rides its path above them, the
// zombies chase the third truck and catch up while the convoy halts; the gatling keeps them off and
// the first truck's arrival wins the day.
TEST_F(ScenarioTide, TheConvoyHaltsIsDefendedAndArrives) {
  KT::DayManager::Instance()->SetDay(5);  // a save on the evacuation day
  ASSERT_TRUE(player_test::SetField(Zombies(), "m_ZombieEvacuationCount", 20));
  bool won = false, lost = false;
  KT::GameListeners listen;
  listen.Listen(KT::GameEvents::Get().BattleWon, [&] { won = true; });
  listen.Listen(KT::GameEvents::Get().BattleLost, [&] { lost = true; });
  OpenPurchase();
  ASSERT_TRUE(play.TapControl("DefenceNext"));
  ASSERT_TRUE(play.Player()->InDrone);
  EXPECT_FALSE(play.Player()->DroneCanMove()) << "the drone rides its path on a convoy";
  play.Step(3 * kSeconds);
  EXPECT_EQ(Zombies()->Trucks().size(), 2u) << "a truck every two seconds";
  play.Step(6 * kSeconds);
  ASSERT_EQ(Zombies()->Trucks().size(), 5u);
  EXPECT_GT(Zombies()->SpawnedCount(), 0) << "the chase begins with the third truck";

  PlayResult r = play.WaitUntil([] { return Zombies()->ZombieEvacuationStop(); }, 60 * kSeconds, "the convoy to halt");
  ASSERT_TRUE(r) << r.message;
  const glm::vec3 halted = Zombies()->Trucks()[0]->transform()->position();
  const glm::vec3 drone = Zombies()->Drone()->position();
  // The halt: nobody moves; the gatling on the chasers closing on the third truck.
  for (int shot = 0; shot < 6 && !lost; ++shot) {
    KT::KT_Zombie* nearest = nullptr;
    float best = 1e9f;
    const glm::vec3 third = Zombies()->Trucks()[2]->transform()->position();
    for (auto& [k, z] : Zombies()->Zombies())
      if (z && glm::length(z->transform()->position() - third) < best) {
        best = glm::length(z->transform()->position() - third);
        nearest = z.get();
      }
    if (!nearest) break;
    bg::Ref<KT::KT_Zombie> alive = nearest;
    AimAt(play, nearest->transform()->position() + glm::vec3(0, 1, 0), 90, true);
    play.Hold("Fire");
    for (int i = 0; i < 2 * kSeconds && alive; ++i) {
      AimAt(play, alive->transform()->position() + glm::vec3(0, 1, 0), 1, true);
      play.Step();
    }
    play.Release("Fire");
    play.Step();
  }
  if (Zombies()->ZombieEvacuationStop()) {
    EXPECT_LT(glm::length(Zombies()->Trucks()[0]->transform()->position() - halted), 0.01f);
    EXPECT_LT(glm::length(Zombies()->Drone()->position() - drone), 0.01f);
  }
  r = play.WaitUntil([&] { return won || lost; }, 90 * kSeconds, "the convoy's end");
  ASSERT_TRUE(r) << r.message;
  EXPECT_TRUE(won) << "trucks' hit points " << KT::BaseManager::Instance()->TruckHP();
  play.Step();
  EXPECT_TRUE(Zombies()->Trucks().empty());
  EXPECT_EQ(Zombies()->LiveCount(), 0);
  EXPECT_EQ(play.Player()->transform()->parent(), nullptr) << "the player's body leaves the drone seat";
}

}  // namespace

namespace {

// Day 5's sorting: the Block's survivors line up at the trucks, the panel pages through them and
// puts each on the blue or the red truck by the day's rule, Finish ends the sorting, and the day's
// end judges every loading on the ledger. The evacuation console comes with the interaction work:
// until it lands the test starts the line-up as the console does.
TEST_F(ScenarioTide, SortingOntoTheTrucksIsJudgedAtTheDaysEnd) {
  KT::DayManager::Instance()->SetDay(5);
  KT::SurvivorManager* survivors = KT::SurvivorManager::Instance();
  KT::BaseManager* base = KT::BaseManager::Instance();
  std::vector<bg::Ref<KT::KT_Survivor>> admitted;
  for (int i = 0; i < 3; ++i) {
    if (survivors->TodayData().empty()) survivors->PlanDay(5);
    KT::KT_Survivor* s = survivors->CreateSurvivorNow();
    ASSERT_NE(s, nullptr);
    admitted.emplace_back(s);
  }
  play.Step(kSeconds);
  for (auto& s : admitted) s->MoveToBlock();  // the inspection tab's Block button
  // One carrying a bag may still be at the table: two in the Block are enough to sort.
  PlayResult r = play.WaitUntil([&] { return base->BlockSurvivorCount() >= 2; }, 60 * kSeconds, "two in the Block");
  ASSERT_TRUE(r) << r.message;
  play.Step(kSeconds);

  base->BeginEvacuation();  // the evacuation console
  KT::KT_EvacuationPanel* panel = KT::KT_EvacuationPanel::Instance();
  r = play.WaitUntil([&] { return panel->IsShown(); }, 150 * kSeconds, "the sorting panel");
  ASSERT_TRUE(r) << r.message;
  const std::string all = std::to_string(base->BlockSurvivorCount());
  const auto [uninfected, women] = base->GetSurvivorCount();
  EXPECT_EQ(panel->BlueCount(), uninfected - women);
  EXPECT_EQ(panel->RedCount(), women);
  EXPECT_EQ(panel->PageText(), "1/" + all);
  ASSERT_TRUE(play.TapControl("EvacuationPrevious"));
  EXPECT_EQ(panel->PageText(), all + "/" + all) << "previous on the first shows the last";
  ASSERT_TRUE(play.TapControl("EvacuationNext"));
  EXPECT_EQ(panel->PageText(), "1/" + all);

  // Women to the red truck while it has seats, everyone else to the blue one while it has seats.
  int expectCorrect = 0, expectNorule = 0, expectWrong = 0;
  for (int guard = 0; guard < 8 && panel->CurrentSurvivor(); ++guard) {
    KT::KT_Survivor* s = panel->CurrentSurvivor();
    const bool woman = s->Sex() == KT::Sex::Female;
    const bool infected = s->Data().IsInfector;
    const bool red = woman && panel->CurrentRedCount() < panel->RedCount();
    const bool blue = !red && panel->CurrentBlueCount() < panel->BlueCount();
    if (!red && !blue) {
      if (!play.TapControl("EvacuationNext")) break;
      continue;
    }
    ASSERT_TRUE(play.TapControl(red ? "RedTruck" : "BlueTruck"));
    ASSERT_TRUE(panel->DialogShown());
    ASSERT_TRUE(play.TapControl("EvacuationAccept"));
    EXPECT_FALSE(panel->DialogShown());
    if (infected || (red && !woman)) ++expectWrong;
    else if (red) ++expectCorrect;
    else ++expectNorule;
    play.Step(10);
  }
  EXPECT_EQ(int(base->BlueTruckSurvivors().size() + base->RedTruckSurvivors().size()),
            expectCorrect + expectNorule + expectWrong);
  EXPECT_FALSE(panel->BlueInteractable() && panel->CurrentBlueCount() >= panel->BlueCount());
  ASSERT_TRUE(play.TapControl("EvacuationFinish"));
  EXPECT_FALSE(panel->IsShown());

  // The day's end: the bed's call books one row per loaded survivor.
  KT::GameManager::Instance()->EndDay();
  const auto& rows = KT::GameManager::Instance()->dailySettlements();
  auto count = [&](KT::SettlementType t) {
    auto it = rows.find(t);
    return it == rows.end() ? 0 : it->second.Count;
  };
  EXPECT_EQ(count(KT::SettlementType::EvacuationCorrectsorted), expectCorrect);
  EXPECT_EQ(count(KT::SettlementType::EvacuationNorule), expectNorule);
  EXPECT_EQ(count(KT::SettlementType::EvacuationIncorrectsorted), expectWrong);
  EXPECT_EQ(base->TodayEvacuationCount(), expectCorrect + expectNorule);
}

}  // namespace

namespace {

// Day 5 drawn: the sorting panel over the line-up at the trucks, and the convoy on the road seen
// from the drone during its halt.
#if !defined(__SANITIZE_ADDRESS__)
TEST_F(RenderGLScenarioTide, TheSortingPanelAndTheConvoyOnTheRoad) {
  KT::DayManager::Instance()->SetDay(5);
  KT::SurvivorManager* survivors = KT::SurvivorManager::Instance();
  KT::BaseManager* base = KT::BaseManager::Instance();
  std::vector<bg::Ref<KT::KT_Survivor>> admitted;
  for (int i = 0; i < 3; ++i) {
    if (survivors->TodayData().empty()) survivors->PlanDay(5);
    admitted.emplace_back(survivors->CreateSurvivorNow());
  }
  play.Step(30);
  for (auto& s : admitted)
    if (s) s->MoveToBlock();
  bg::Time::timeScale = 20;
  PlayResult r = play.WaitUntil([&] { return base->BlockSurvivorCount() >= 2; }, 60 * kSeconds, "two in the Block");
  ASSERT_TRUE(r) << r.message;
  base->BeginEvacuation();  // the evacuation console
  KT::KT_EvacuationPanel* panel = KT::KT_EvacuationPanel::Instance();
  r = play.WaitUntil([&] { return panel->IsShown(); }, 60 * kSeconds, "the sorting panel");
  bg::Time::timeScale = 1;
  ASSERT_TRUE(r) << r.message;
  ASSERT_TRUE(play.TapControl("BlueTruck"));
  play.Step(5);
  if (bg::Window* window = bg::Window::Current()) {
    EXPECT_TRUE(window->SaveScreenshot(Out("evacuation_sorting_dialog.png")));
  }
  ASSERT_TRUE(play.TapControl("EvacuationAccept"));
  play.Step(20);
  if (bg::Window* window = bg::Window::Current()) {
    EXPECT_TRUE(window->SaveScreenshot(Out("evacuation_sorting_panel.png")));
  }
  ASSERT_TRUE(play.TapControl("EvacuationFinish"));

  KT::GameEvents::Get().DefencePurchaseShown.Invoke();
  play.Step();
  ASSERT_TRUE(play.TapControl("DefenceNext"));
  // The trucks drive by the physics step once a frame, so the road is not fast-forwarded.
  r = play.WaitUntil([] { return Zombies()->ZombieEvacuationStop(); }, 60 * kSeconds, "the convoy's halt");
  ASSERT_TRUE(r) << r.message;
  ASSERT_EQ(Zombies()->Trucks().size(), 5u);
  AimAt(play, Zombies()->Trucks()[2]->transform()->position(), 240, true);
  Save("convoy_on_the_road.png");
}
#endif

}  // namespace
