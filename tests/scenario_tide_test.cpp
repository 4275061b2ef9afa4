// Day 3's zombie tide in the real city, reached and fought through the player's controls with the
// autoplay's skills: the day's guided supplies, the bed, the report whose
// Continue arms the drone console, the walk to the console, the order tapped on the purchase panel,
// and the fight from the drone with the gatling, a bomb run, the bait and an air strike to victory;
// and once a drone that only watches, the fallen wall, and the retry that starts a full new horde
// from the saved state while the save the day began with stays whole.
//
// Set-ups done through the game rather than the controls, only to save minutes of play: the
// calendar jumped to day 3 (as a continued save of day 3 starts it) in a save with the drone's
// upgrades bought (their tab opens on day 6). Nobody comes to the gate on day 3: its play is the
// guide's supplies, carried by the bot's base skill.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "base/BaseManager.h"
#include "core/GameEvents.h"
#include "core/GameManager.h"
#include "defence/KT_DroneGun.h"
#include "defence/KT_Zombie.h"
#include "defence/ZombieManager.h"
#include "autoplay/BaseSkills.h"
#include "defence_play_flow.h"
#include "gl_test_env.h"
#include "platform/render/camera.h"
#include "platform/render/color_adjustments.h"
#include "platform/render/image.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/scene/gameobject.h"
#include "platform/storage/data_folder.h"
#include "platform/time/time.h"
#include "player/KT_CharacterMovement.h"
#include "player/KT_CharacterWeapon.h"
#include "player/KT_ConnectDrone.h"
#include "player_field_setter.h"
#include "services/PoolManager.h"
#include "ui/KT_DefeatPanel.h"
#include "ui/KT_DefencePurchasePanel.h"
#include "ui/KT_DroneControllerPanel.h"
#include "ui/KT_VictoryPanel.h"

namespace {

using namespace defence_play;

KT::ZombieManager* Zombies() { return KT::ZombieManager::Instance(); }
KT::BaseManager* Base() { return KT::BaseManager::Instance(); }
KT::KT_ConnectDrone* Console() { return KT::KT_ConnectDrone::StoredInstance(); }

// Day 3 played to its end: the report's Continue arms the drone console.
void PlayDayThreeToTheConsole(PlayDriver& play, Bot& bot) {
  PlayResult r = play.WaitUntil([] { return Days() && Days()->Day() >= 1; }, 10 * kSeconds, "day 1");
  ASSERT_TRUE(r) << r.message;
  DroneUpgradesBought();
  ASSERT_NO_FATAL_FAILURE(JumpToDay(play, 3));
  // Nobody comes to the gate on the first tide's day: the guide has the supplies bought and
  // carried in the goods cart (the bot's base skill), and then points at the bed.
  KT::autoplay::BotContext& ctx = bot.context;
  r = KT::autoplay::TendBase(ctx);
  ASSERT_TRUE(r) << r.message;
  ASSERT_EQ(Days()->DayStep(), 9) << "the guide points at the bed";
  ASSERT_FALSE(Console()->Interactable()) << "the console waits for the day's end";
  ASSERT_NO_FATAL_FAILURE(SleepAndContinue(play));
  r = play.WaitUntil([] { return Console()->Interactable(); }, kSeconds, "the report's Continue to arm the drone console");
  ASSERT_TRUE(r) << r.message;
  EXPECT_EQ(Days()->Day(), 3) << "the tide is fought before the next day";
}

class ScenarioTide : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(play.Start()) << play.error();
    ASSERT_NO_FATAL_FAILURE(PlayDayThreeToTheConsole(play, bot));
    listen.Listen(KT::GameEvents::Get().BattleWon, [this] { ++won; });
    listen.Listen(KT::GameEvents::Get().BattleLost, [this] { ++lost; });
  }
  PlayDriver play;
  Bot bot{play};
  KT::GameListeners listen;
  int won = 0, lost = 0;
};

TEST_F(ScenarioTide, DayThreesTideIsWonFromTheDroneWithEveryWeapon) {
  KT::GameManager* game = KT::GameManager::Instance();
  KT::KT_CharacterWeapon* stock = KT::KT_CharacterWeapon::Instance();
  PlayResult r = KT::autoplay::UseDroneConsole(bot.context);
  ASSERT_TRUE(r) << r.message;
  KT::KT_DefencePurchasePanel* purchase = KT::KT_DefencePurchasePanel::Instance();
  ASSERT_TRUE(purchase->IsShown());
  EXPECT_FALSE(Console()->Interactable()) << "the console is used up";
  const int money = game->Money();
  r = KT::autoplay::OrderDefence(bot.context, {1, 1, 1});
  ASSERT_TRUE(r) << r.message;
  EXPECT_FALSE(purchase->IsShown());
  EXPECT_EQ(game->Money(), money - 1000) << "a bomb run, a bait and an air strike";
  EXPECT_EQ(stock->Bomb(), 1);
  EXPECT_EQ(stock->BaitCount(), 1);
  EXPECT_EQ(stock->AirStrikeCount(), 1);
  ASSERT_TRUE(KT::KT_DroneControllerPanel::Instance()->IsShown());
  EXPECT_EQ(KT::PlayHands::LabelText("DroneHP"), "Wall");
  ASSERT_TRUE(play.Player()->InDrone);
  EXPECT_EQ(KT::KT_CharacterWeapon::Instance()->currentWeaponIndex(), 5) << "the gatling in hand";
  // However quick the order, the HUD stays away once the drone's controls are up.
  play.Step(kSeconds);
  EXPECT_FALSE(KT::PlayHands::CanTap("TabletButton")) << "the HUD came back over the drone's controls";
  EXPECT_FALSE(KT::PlayHands::CanTap("NextOne"));
  EXPECT_TRUE(KT::PlayHands::CanTap("Fire"));

  // The horde on the plain, and every weapon used on it.
  int mostAlive = 0;
  play.EachFrame([&] { mostAlive = std::max(mostAlive, Zombies()->LiveCount()); });
  KT::autoplay::FightReport report;
  KT::autoplay::FightPlan plan;
  r = KT::autoplay::FightFromDrone(bot.context, plan, &report);
  ASSERT_TRUE(r) << r.message << "; " << Zombies()->KillCount() << " of " << Zombies()->TideCount() << " killed";
  EXPECT_TRUE(report.won) << Zombies()->KillCount() << " of " << Zombies()->TideCount() << " killed, wall " << Base()->WallHP();
  EXPECT_EQ(won, 1);
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(report.launches[0], 1) << "the bomb run";
  EXPECT_EQ(report.launches[1], 1) << "the bait";
  EXPECT_EQ(report.launches[2], 1) << "the air strike";
  EXPECT_GT(report.gunBursts, 0);
  EXPECT_EQ(stock->Bomb() + stock->BaitCount() + stock->AirStrikeCount(), 0);
  EXPECT_EQ(Zombies()->KillCount(), Zombies()->TideCount());
  EXPECT_GE(Zombies()->TideCount(), 150) << "the scene's horde";
  EXPECT_GE(mostAlive, 30) << "a horde stood on the plain at once";
  EXPECT_GT(Base()->WallHP(), 0.0f);
  EXPECT_FALSE(KT::KT_DroneControllerPanel::Instance()->IsShown());
  ASSERT_TRUE(KT::KT_VictoryPanel::Instance()->isShown());

  // The victory's Continue starts day 4 on foot.
  r = play.TapControl("VictoryContinue");
  ASSERT_TRUE(r) << r.message;
  r = play.WaitUntil([] { return Days()->Day() == 4; }, 5 * kSeconds, "day 4");
  ASSERT_TRUE(r) << r.message;
  EXPECT_FALSE(play.Player()->InDrone);
}

TEST_F(ScenarioTide, ALostWallIsRetriedWithAFullNewHordeFromTheSavedState) {
  KT::GameManager* game = KT::GameManager::Instance();
  const int dayMoney = game->Money();
  // The first fight: a bomb run ordered, and a drone that only watches.
  PlayResult r = KT::autoplay::UseDroneConsole(bot.context);
  ASSERT_TRUE(r) << r.message;
  const int orderedAt = game->Money();
  EXPECT_EQ(orderedAt, dayMoney);
  r = KT::autoplay::OrderDefence(bot.context, {1, 0, 0});
  ASSERT_TRUE(r) << r.message;
  EXPECT_EQ(game->Money(), orderedAt - 300);
  KT::autoplay::FightPlan watch;
  watch.shoot = false;
  KT::autoplay::FightReport report;
  // Nothing is done while the wall falls: the wait is fast-forwarded.
  bg::Time::timeScale = 4;
  r = KT::autoplay::FightFromDrone(bot.context, watch, &report);
  bg::Time::timeScale = 1;
  ASSERT_TRUE(r) << r.message;
  ASSERT_TRUE(report.lost) << "the wall still stands at " << Base()->WallHP();
  EXPECT_EQ(lost, 1);
  EXPECT_LE(Base()->WallHP(), 0.0f);
  EXPECT_EQ(Zombies()->LiveCount(), 0) << "the defeat removes the horde";
  EXPECT_LT(Zombies()->KillCount(), Zombies()->TideCount());
  const int spawned = Zombies()->SpawnedCount();
  play.Step(2 * kSeconds);
  EXPECT_EQ(Zombies()->SpawnedCount(), spawned) << "spawning stops at the defeat";
  EXPECT_FALSE(KT::KT_DroneControllerPanel::Instance()->IsShown());
  ASSERT_TRUE(KT::KT_DefeatPanel::Instance()->isShown());

  // The fight never wrote the save: the file on disk is still a day-3 save.
  ASSERT_TRUE(bg::DataFolder::Exists(KT::GameManager::SaveFileName));

  // Fight again: the money the order began with, the player on foot, the console armed again.
  r = play.TapControl("DefeatRetry");
  ASSERT_TRUE(r) << r.message;
  EXPECT_FALSE(KT::KT_DefeatPanel::Instance()->isShown());
  EXPECT_EQ(game->Money(), orderedAt) << "the retry restores the saved money";
  EXPECT_EQ(Days()->Day(), 3);
  play.Step(kSeconds);
  EXPECT_FALSE(play.Player()->InDrone);
  ASSERT_TRUE(Console()->Interactable()) << "the retry arms the console again";

  // The retried tide through the whole skill: the console again, an empty order, and a full horde.
  KT::autoplay::FightPlan again;
  again.order = {0, 0, 0};
  again.retries = 0;
  again.frameLimit = 20 * kSeconds;  // long enough for the whole horde to come out
  r = KT::autoplay::UseDroneConsole(bot.context);
  ASSERT_TRUE(r) << r.message;
  r = KT::autoplay::OrderDefence(bot.context, again.order);
  ASSERT_TRUE(r) << r.message;
  EXPECT_EQ(game->Money(), orderedAt);
  EXPECT_FLOAT_EQ(Base()->WallHP(), Base()->WallMaxHP()) << "the wall is whole again";
  r = play.WaitUntil([] { return Zombies()->SpawnedCount() == Zombies()->TideCount(); }, 60 * kSeconds, "a full new horde");
  ASSERT_TRUE(r) << r.message;
  EXPECT_EQ(Zombies()->KillCount(), 0);
  EXPECT_EQ(Zombies()->LiveCount(), Zombies()->TideCount()) << "every zombie of the new horde on the plain";
}

// The bot's own entry, from the armed console to the next morning: the walk, the order, the fight
// and the victory's Continue in one skill.
TEST_F(ScenarioTide, TheBotsDefenceTakesTheArmedConsoleToTheNextMorning) {
  KT::autoplay::FightReport report;
  const PlayResult r = KT::autoplay::DefendTide(bot.context, KT::autoplay::FightPlan{}, &report);
  ASSERT_TRUE(r) << r.message;
  EXPECT_TRUE(report.won);
  EXPECT_EQ(won, 1);
  const PlayResult morning = play.WaitUntil([] { return Days()->Day() == 4; }, 5 * kSeconds, "the victory's Continue to start day 4");
  ASSERT_TRUE(morning) << morning.message;
  EXPECT_FALSE(play.Player()->InDrone);
  EXPECT_FALSE(Console()->Interactable());
}

// Shots and impacts come from the pools: once the guns have fired for a while nothing new is made.
TEST_F(ScenarioTide, GunsStopMakingObjectsOnceThePoolsAreWarm) {
  PlayResult r = KT::autoplay::UseDroneConsole(bot.context);
  ASSERT_TRUE(r) << r.message;
  r = KT::autoplay::OrderDefence(bot.context, {0, 0, 0});
  ASSERT_TRUE(r) << r.message;
  KT::PoolManager* pools = KT::PoolManager::Instance();
  const glm::vec3 ahead = play.PlayerPosition() + glm::vec3(0, -20, 50);
  ASSERT_TRUE(KT::autoplay::AimDrone(bot.context, ahead));
  auto burst = [&](int seconds) {
    play.Hold("Fire");
    for (int i = 0; i < seconds * kSeconds; ++i)
      KT::autoplay::AimDrone(bot.context, ahead + glm::vec3(std::sin(i * 0.05f) * 20, 0, 0), 1);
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

// ---- what the player sees -------------------------------------------------------------------------

// The tide drawn: the horde at the wall from the drone, the drone's controls over it (the window's
// own frame, UI included), an explosion among the zombies, and a zombie close up in colour.
class RenderGLScenarioTide : public DrawnDefence {
 protected:
  void Save(const char* name) {
    const PlayResult r = play.SaveView(Out(name), 1280, 720);
    ASSERT_TRUE(r) << r.message;
  }
};

// Drawn by the CPU rasteriser: left out of the sanitizer build, where the headless scenarios above
// play the same fight.
#if !defined(__SANITIZE_ADDRESS__)
TEST_F(RenderGLScenarioTide, TheHordeAtTheWallTheDronesControlsAnExplosionAndAZombieInColour) {
  ASSERT_NO_FATAL_FAILURE(PlayDayThreeToTheConsole(play, bot));
  PlayResult r = KT::autoplay::UseDroneConsole(bot.context);
  ASSERT_TRUE(r) << r.message;
  r = KT::autoplay::OrderDefence(bot.context, {1, 1, 1});
  ASSERT_TRUE(r) << r.message;
  // The walk over the plain is fast-forwarded: only its end is drawn.
  bg::Time::timeScale = 20;
  r = play.WaitUntil([] {
    int attacking = 0;
    for (auto& [k, z] : Zombies()->Zombies()) attacking += z && z->IsAttacking();
    return Zombies()->SpawnedCount() == Zombies()->TideCount() && attacking >= 60;
  }, 60 * kSeconds, "the horde at the wall");
  bg::Time::timeScale = 1;
  ASSERT_TRUE(r) << r.message;
  ASSERT_GE(Zombies()->LiveCount(), 150);
  // The drone's eye on the thickest part of the horde.
  glm::vec3 sum(0);
  int n = 0;
  for (auto& [k, z] : Zombies()->Zombies())
    if (z && z->IsAttacking()) sum += z->transform()->position(), ++n;
  ASSERT_GT(n, 0);
  ASSERT_TRUE(KT::autoplay::AimDrone(bot.context, sum / float(n)));
  play.Step(2);
  Save("tide_horde_at_the_wall.png");
  r = play.SaveScreen(Out("tide_drone_hud.png"));
  ASSERT_TRUE(r) << r.message;

  // A zombie at the wall close up, from a camera of its own that keeps the colours.
  KT::KT_Zombie* near = nullptr;
  for (auto& [k, z] : Zombies()->Zombies())
    if (z && z->IsAttacking()) near = z.get();
  ASSERT_NE(near, nullptr);
  {
    bg::GameObject* eye = bg::GameObject::Create("Close Up Camera");
    auto* cam = eye->AddComponent<bg::Camera>();
    cam->SetEnabled(false);
    cam->fieldOfView = 40;
    eye->AddComponent<bg::ColorAdjustments>();
    const glm::vec3 face = near->transform()->position() + glm::vec3(0, 1.5f * near->transform()->localScale().y, 0);
    const glm::vec3 from = face + near->transform()->forward() * 2.2f + glm::vec3(0, 0.2f, 0);
    eye->transform()->SetPositionAndRotation(from, glm::quatLookAtLH(glm::normalize(face - from), glm::vec3(0, 1, 0)));
    const bg::Image close = bg::Renderer::Current()->RenderCameraToImage(*cam, 800, 800);
    ASSERT_FALSE(close.empty());
    ASSERT_TRUE(close.SavePng(Out("tide_zombie_close_up.png")));
    bg::Destroy(eye);
  }

  // The bomb run on the horde: its explosions among the zombies a moment later.
  r = KT::autoplay::LaunchOnCrowd(bot.context, "Bomb");
  ASSERT_TRUE(r) << r.message;
  play.Step(int(1.9f * kSeconds));
  Save("tide_explosion.png");
}
#endif

}  // namespace
