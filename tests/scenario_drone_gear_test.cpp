// The drone's guns as the player holds them in the real city: the drone panel's gun buttons switch
// the holder's drone slots, Fire and Reload go through the holder to the gun in hand, the panel
// shows its ammunition, and a finger on the panel's look pad turns the drone as on a phone; on foot
// the handgun fires pooled rounds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/DayManager.h"
#include "core/GameEvents.h"
#include "core/KT_UpgradeItem.h"
#include "defence/KT_DroneGun.h"
#include "defence/ZombieManager.h"
#include "platform/input/input.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/world.h"
#include "play_driver.h"
#include "player/KT_CharacterMovement.h"
#include "player/KT_CharacterWeapon.h"
#include "player/KT_Gun.h"
#include "player_field_setter.h"
#include "ui/KT_DefencePurchasePanel.h"
#include "services/PoolManager.h"
#include "ui/KT_DroneControllerPanel.h"

namespace {

using play::PlayDriver;
using play::PlayResult;
constexpr int kSeconds = 60;

class ScenarioDroneGear : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(play.Start()) << play.error();
    PlayResult r = play.WaitUntil([] { return KT::DayManager::Instance()->Day() >= 1; }, 5 * kSeconds, "day 1");
    ASSERT_TRUE(r) << r.message;
    play.Step(kSeconds);
    KT::DayManager::Instance()->SetDay(3);
    // The third gun's button shows only once its upgrade is bought.
    if (bg::GameObject* go = bg::World::Get().Find("M102 Upgrade")) go->GetComponent<KT::KT_UpgradeItem>()->SetIsUpgrade(true);
    // An empty plain: the guns are what is watched here, not the horde.
    ASSERT_TRUE(player_test::SetField(KT::ZombieManager::Instance(), "m_ZombieTideCount", 0));
    KT::GameEvents::Get().DefencePurchaseShown.Invoke();
    play.Step();
    ASSERT_TRUE(KT::KT_DefencePurchasePanel::Instance()->IsShown());
    r = play.TapControl("DefenceNext");
    ASSERT_TRUE(r) << r.message;
    ASSERT_TRUE(play.Player()->InDrone);
    holder = KT::KT_CharacterWeapon::Instance();
    panel = KT::KT_DroneControllerPanel::Instance();
    ASSERT_TRUE(panel->IsShown());
    r = WaitForSwitch();
    ASSERT_TRUE(r) << r.message;
  }
  PlayResult WaitForSwitch() {
    return play.WaitUntil([this] { return !holder->IsChangingWeapon() && !holder->Weapon()->IsChanging(); }, 2 * kSeconds,
                          "the switch to end");
  }
  KT::KT_DroneGun* Gun(int slot) const { return dynamic_cast<KT::KT_DroneGun*>(holder->WeaponAt(slot)); }
  // Presses Fire once the gun can fire again (its interval), and says whether it fired.
  bool FireOnce(KT::KT_DroneGun* gun) {
    play.Step(30);
    const int shots = gun->ShotCount();
    play.Press("Fire");
    return gun->ShotCount() == shots + 1;
  }
  PlayDriver play;
  KT::KT_CharacterWeapon* holder = nullptr;
  KT::KT_DroneControllerPanel* panel = nullptr;
};

TEST_F(ScenarioDroneGear, TheGunButtonsSwitchTheHoldersDroneSlots) {
  // The drone comes up with the gatling in slot 5, its belt on the panel.
  EXPECT_EQ(holder->currentWeaponIndex(), 5);
  EXPECT_EQ(panel->SelectedWeapon(), 5);
  EXPECT_EQ(panel->BulletText(), "100");
  for (int slot = 5; slot <= 7; ++slot) ASSERT_NE(Gun(slot), nullptr) << "slot " << slot;

  // The cannon's button takes it out; the gatling goes away.
  ASSERT_TRUE(play.TapControl("DroneWeapon6"));
  EXPECT_TRUE(holder->IsChangingWeapon());
  ASSERT_TRUE(WaitForSwitch());
  EXPECT_EQ(holder->Weapon(), Gun(6));
  EXPECT_FALSE(Gun(5)->gameObject()->activeSelf()) << "the gatling is put away";
  EXPECT_EQ(panel->SelectedWeapon(), 6);
  EXPECT_EQ(panel->BulletText(), "8");

  // The held drone gun's button again keeps it; a tap during a switch is ignored.
  ASSERT_TRUE(play.TapControl("DroneWeapon6"));
  EXPECT_FALSE(holder->IsChangingWeapon());
  EXPECT_EQ(holder->currentWeaponIndex(), 6);
  ASSERT_TRUE(play.TapControl("DroneWeapon7"));
  ASSERT_TRUE(play.TapControl("DroneWeapon5"));
  ASSERT_TRUE(WaitForSwitch());
  EXPECT_EQ(holder->currentWeaponIndex(), 7);
  EXPECT_EQ(panel->BulletText(), "1");
}

// A magazine gun fires once per press, reloads after its last shell and on Reload, and fires
// nothing while it reloads.
TEST_F(ScenarioDroneGear, MagazineGunsFireAndReloadThroughTheHolder) {
  const struct {
    int slot;
    const char* button;
    int magazine;
  } guns[] = {{6, "DroneWeapon6", 8}, {7, "DroneWeapon7", 1}};
  for (const auto& g : guns) {
    SCOPED_TRACE(g.button);
    ASSERT_TRUE(play.TapControl(g.button));
    ASSERT_TRUE(WaitForSwitch());
    KT::KT_DroneGun* gun = Gun(g.slot);
    ASSERT_EQ(holder->Weapon(), gun);
    for (int shot = 1; shot <= g.magazine; ++shot) {
      ASSERT_TRUE(FireOnce(gun)) << "shot " << shot;
      EXPECT_EQ(panel->BulletText(), std::to_string(g.magazine - shot));
    }
    EXPECT_TRUE(gun->IsReloading);
    EXPECT_FALSE(FireOnce(gun)) << "fired while reloading";
    play.Step(3 * kSeconds);
    EXPECT_FALSE(gun->IsReloading);
    EXPECT_EQ(panel->BulletText(), std::to_string(g.magazine));
    // Reload with a full magazine still holds the gun for its reload time.
    play.Press("Reload");
    EXPECT_FALSE(FireOnce(gun));
    play.Step(3 * kSeconds);
    EXPECT_TRUE(FireOnce(gun));
    play.Step(3 * kSeconds);
  }
}

// The gatling spins up before its first shot, fires while Fire is held, and after its belt runs
// out reloads and waits for a new press.
TEST_F(ScenarioDroneGear, TheGatlingSpinsUpFiresWhileHeldAndReloadsItsBelt) {
  KT::KT_DroneGun* gatling = Gun(5);
  ASSERT_EQ(holder->Weapon(), gatling);
  play.Hold("Fire");
  play.Step(kSeconds / 2);
  play.Release("Fire");
  play.Step();
  EXPECT_EQ(gatling->ShotCount(), 0) << "a press shorter than the spin-up fires nothing";
  play.Step(2 * kSeconds);

  ASSERT_TRUE(player_test::SetField(gatling, "m_BulletCount", 12));
  play.Hold("Fire");
  PlayResult r = play.WaitUntil([&] { return gatling->IsReloading; }, 5 * kSeconds, "the belt to run out");
  ASSERT_TRUE(r) << r.message;
  EXPECT_EQ(gatling->ShotCount(), 12);
  EXPECT_EQ(panel->BulletText(), "0");
  play.Step(4 * kSeconds);
  EXPECT_FALSE(gatling->IsReloading);
  EXPECT_EQ(panel->BulletText(), "100");
  EXPECT_EQ(gatling->ShotCount(), 12) << "holding Fire through the reload fired again";
  play.Release("Fire");
  play.Step();
  play.Hold("Fire");
  r = play.WaitUntil([&] { return gatling->ShotCount() > 12; }, 3 * kSeconds, "a new press to fire");
  EXPECT_TRUE(r) << r.message;
  play.Release("Fire");
  play.Step();
}

// A finger dragged across the drone panel's look pad turns the drone, as the mouse does.
TEST_F(ScenarioDroneGear, ADragOnTheLookPadTurnsTheDrone) {
  glm::vec2 pad;
  PlayResult r = play.ControlCentre("DroneTouchPad", pad);
  ASSERT_TRUE(r) << r.message;
  bg::Transform* body = play.Player()->transform();
  const glm::vec3 where = body->position();
  const float yaw0 = body->eulerAngles().y;
  constexpr int kFinger = 7;
  bg::Input::InjectTouchDown(kFinger, pad);
  play.Step();
  for (int i = 1; i <= 20; ++i) {
    bg::Input::InjectTouchMove(kFinger, pad + glm::vec2(-12.0f * i, 0));
    play.Step();
  }
  bg::Input::InjectTouchUp(kFinger, pad + glm::vec2(-240, 0));
  play.Step();
  const float turned = std::remainder(body->eulerAngles().y - yaw0, 360.0f);
  EXPECT_GT(std::fabs(turned), 2.0f) << "the drone did not turn";
  EXPECT_LT(glm::length(body->position() - where), 0.01f) << "the look pad moved the drone";
  // Let go, the view rests.
  const float rest = body->eulerAngles().y;
  play.Step(10);
  EXPECT_FLOAT_EQ(body->eulerAngles().y, rest);
}

}  // namespace

namespace {

// On foot in the city with the handgun: each press of Use fires one pooled round toward the aim,
// no faster than the gun's interval, and the rounds come back to the pool for the next shots.
TEST(ScenarioHandgun, EachPressFiresOnePooledRoundThatComesBack) {
  PlayDriver play;
  ASSERT_TRUE(play.Start()) << play.error();
  PlayResult r = play.WaitUntil([] { return KT::DayManager::Instance()->Day() >= 1; }, 5 * kSeconds, "day 1");
  ASSERT_TRUE(r) << r.message;
  play.Step(kSeconds);
  KT::KT_CharacterWeapon* holder = KT::KT_CharacterWeapon::Instance();
  holder->PickUpWeapon(3);  // the day that hands the handgun out
  play.Press("Weapon3");
  r = play.WaitUntil([&] { return holder->currentWeaponIndex() == 3 && !holder->IsChangingWeapon() && !holder->Weapon()->IsChanging(); },
                     2 * kSeconds, "the handgun in hand");
  ASSERT_TRUE(r) << r.message;
  auto* handgun = dynamic_cast<KT::KT_Gun*>(holder->Weapon());
  ASSERT_NE(handgun, nullptr);
  // Down at the ground a few metres ahead.
  const glm::vec3 eye = play.Player()->transform()->position();
  const glm::vec3 ahead = play.Player()->transform()->forward();
  r = play.LookAt(eye + glm::vec3(ahead.x, 0, ahead.z) * 4.0f);
  ASSERT_TRUE(r) << r.message;

  KT::PoolManager* pools = KT::PoolManager::Instance();
  const int before = pools->createdCount();
  play.Press("Use");
  EXPECT_EQ(handgun->ShotCount(), 1);
  play.Press("Use");  // inside the interval: no second shot
  EXPECT_EQ(handgun->ShotCount(), 1);
  play.Step(kSeconds);
  EXPECT_GT(pools->createdCount(), before) << "the round came from the pool's template";
  // A shot a second: an impact stays five seconds, so the pools fill with what that pace needs.
  auto shots = [&](int n) {
    for (int i = 0; i < n; ++i) {
      play.Press("Use");
      play.Step(kSeconds);
    }
  };
  shots(8);
  const int warm = pools->createdCount();
  shots(8);
  EXPECT_EQ(handgun->ShotCount(), 17);
  EXPECT_EQ(pools->createdCount(), warm) << "later shots reuse the rounds and impacts";
}

}  // namespace
