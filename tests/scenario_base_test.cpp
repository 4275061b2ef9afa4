// The base in the real city through the player's controls: day 3's guided purchase on the tablet,
// the goods sent from the shelves into the goods cart, the cart driven to the generator's and the
// dining room's drop areas, a building unlocked and raised on its card, supplies carried by hand,
// an upgrade bought, auto-supply filling a shelf at the day's end, and a save continued keeping it.
//
// Set-ups done through the game rather than the controls, only to save minutes of play: jumping the
// calendar to a later day (as a continued save of that day starts it) and giving money (as a day of
// admissions would).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/gtx/vector_angle.hpp>

#include "base/BaseManager.h"
#include "base/KT_BaseArea.h"
#include "base/KT_Clinic.h"
#include "base/KT_DiningRoom.h"
#include "base/KT_Generator.h"
#include "base/KT_GoodsCart.h"
#include "base/KT_GoodsShelves.h"
#include "base/KT_SupplyItem.h"
#include "core/DayManager.h"
#include "core/GameEvents.h"
#include "core/GameManager.h"
#include "core/KT_GameHelper.h"
#include "core/KT_UpgradeItem.h"
#include "gl_test_env.h"
#include "platform/nav/navigation.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/transform.h"
#include "play_driver.h"
#include "platform/physics/collider.h"
#include "player/IInteract.h"
#include "player/KT_CharacterInteract.h"
#include "player/KT_CharacterMovement.h"
#include "survivors/KT_Survivor.h"
#include "survivors/SurvivorManager.h"
#include "ui/KT_ControllerPanel.h"
#include "ui/KT_TabletPanel.h"
#include "ui/tablet/KT_TabletInspectionPanel.h"
#include "world/KT_Viewpoint.h"
#include "ui/base/KT_BuildingInfoPanel.h"
#include "ui/base/KT_GoodsCartPanel.h"
#include "ui/base/KT_GoodsShelveButton.h"
#include "ui/base/KT_TabletBasePanel.h"

namespace {

using play::PlayDriver;
using play::PlayResult;

constexpr int kSeconds = 60;  // frames

KT::DayManager* Days() { return KT::DayManager::Instance(); }
KT::BaseManager* Base() { return KT::BaseManager::Instance(); }
KT::GameManager* Game() { return KT::GameManager::Instance(); }
KT::SurvivorManager* Survivors() { return KT::SurvivorManager::Instance(); }
KT::KT_CharacterInteract* Aim() { return KT::KT_CharacterInteract::Instance(); }
int Step() { return Days() ? Days()->DayStep() : -1; }

class ScenarioBase : public ::testing::Test {
 protected:
  explicit ScenarioBase(bool windowed = false) : play(Options(windowed)) {}
  static play::PlayOptions Options(bool windowed) {
    play::PlayOptions o;
    o.windowed = windowed;
    o.screen = {1280, 720};
    o.quality = "low";
    return o;
  }
  void SetUp() override {
    ASSERT_TRUE(play.Start()) << play.error();
    // Day 1's opening line runs out first: its timer would move a later day's guide otherwise.
    const bool wait = m_WaitForOpening;
    const PlayResult r = play.WaitUntil([wait] { return Days() && Days()->Day() == 1 && (!wait || Step() >= 1); },
                                        40 * kSeconds, "day 1 to begin and its opening line to end");
    ASSERT_TRUE(r) << r.message;
  }

  void JumpToDay(int day) {
    Days()->SetDay(day - 1);
    Game()->NewDay(true);
    play.Step();
    ASSERT_EQ(Days()->Day(), day);
  }

  void Continue() {
    KT::GameManager* before = Game();
    bg::SceneManager::LoadScene("city");
    const PlayResult r = play.WaitUntil(
        [before] {
          return !bg::SceneManager::isLoading() && KT::GameManager::StoredInstance() &&
                 KT::GameManager::StoredInstance() != before && Days() && Days()->Day() > 1;
        },
        20 * kSeconds, "the city to load again and continue the save");
    ASSERT_TRUE(r) << r.message;
    play.Step(60);
  }

  void Tap(const std::string& control, int settle = 8) {
    const PlayResult r = play.TapControl(control);
    ASSERT_TRUE(r) << r.message;
    play.Step(settle);
  }

  void OpenTablet(int tab) {
    if (!KT::KT_TabletPanel::Instance()->IsOpen()) {
      ASSERT_NO_FATAL_FAILURE(Tap("TabletButton", 30));
    }
    ASSERT_TRUE(KT::KT_TabletPanel::Instance()->IsOpen());
    if (KT::KT_TabletPanel::Instance()->CurrentTab() != tab) {
      ASSERT_NO_FATAL_FAILURE(Tap("TabletTab" + std::to_string(tab), 20));
    }
    ASSERT_EQ(KT::KT_TabletPanel::Instance()->CurrentTab(), tab);
  }
  void CloseTablet() {
    ASSERT_NO_FATAL_FAILURE(Tap("TabletClose", 30));
    ASSERT_FALSE(KT::KT_TabletPanel::Instance()->IsOpen());
  }

  // Turns to the point and waits until the ray rests on `target` with the Interact button up.
  void AimAt(glm::vec3 point, const KT::IInteract* target) {
    PlayResult r = play.LookAt(point);
    ASSERT_TRUE(r) << r.message;
    r = play.WaitUntil([&] { return Aim()->AimedTarget() == target && Aim()->AimedUsable(); }, 30,
                       "the ray to rest on the target with the Interact button shown");
    if (!r) {
      bg::Collider* hit = nullptr;
      glm::vec3 p;
      Aim()->CastRay(3.0f, Aim()->RayCastLayer(), hit, &p);
      ADD_FAILURE() << "the ray rests on " << (hit ? hit->gameObject()->name : std::string("nothing")) << " at "
                    << p.x << "," << p.y << "," << p.z;
    }
    ASSERT_TRUE(r) << r.message;
  }

  // Drives the cart with the cart stick along the navmesh to a point, until its body is within
  // `radius` of it.
  void DriveTo(glm::vec3 to, float radius, const std::string& what) {
    KT::KT_GoodsCart* cart = Base()->GoodsCart();
    std::vector<glm::vec3> corners;
    ASSERT_TRUE(bg::Navigation::CalculatePath(cart->transform()->position(), to, corners)) << what;
    size_t next = 1;
    int frames = 0;
    while (frames++ < 60 * kSeconds) {
      const glm::vec3 at = cart->transform()->position();
      if (glm::length(glm::vec2(at.x - to.x, at.z - to.z)) < radius) break;
      while (next + 1 < corners.size() && glm::length(glm::vec2(at.x - corners[next].x, at.z - corners[next].z)) < 1.2f) ++next;
      const glm::vec3 aim = next < corners.size() ? corners[next] : to;
      const glm::vec3 fwd = cart->transform()->forward(), side = cart->transform()->right();
      const glm::vec2 f = glm::normalize(glm::vec2(fwd.x, fwd.z));
      const glm::vec2 r = glm::normalize(glm::vec2(side.x, side.z));
      glm::vec2 d = glm::vec2(aim.x - at.x, aim.z - at.z);
      if (glm::length(d) > 1e-3f) d = glm::normalize(d);
      const float dot = glm::dot(f, d);
      // Positive: the aim lies to the right. Behind the cart, turn hard towards its side.
      const float across = glm::dot(r, d);
      const float steer = std::clamp(dot < 0 ? (across >= 0 ? 1.0f : -1.0f) : across * 3.0f, -1.0f, 1.0f);
      play.SetAxis("CartHor", steer);
      play.SetAxis("CartVer", dot < 0.3f ? 0.6f : 1.0f);
      play.Step();
    }
    play.ReleaseAxis("CartHor");
    play.ReleaseAxis("CartVer");
    play.Step(10);
    const glm::vec3 at = cart->transform()->position();
    ASSERT_LT(glm::length(glm::vec2(at.x - to.x, at.z - to.z)), radius + 0.5f) << "the cart reached " << what;
  }

  // Money enough for what the scenario buys.
  void Fund(int money) { Game()->SetMoney(money); }

  virtual void Picture(const char*) {}

  // Day 3's guided purchase: the tablet opens on the base tab, Replenish, the provision shelf
  // filled one tap at a time, then the fuel shelf, then Buy.
  void GuidedPurchase() {
    ASSERT_NO_FATAL_FAILURE(JumpToDay(3));
    EXPECT_EQ(Step(), 0);
    ASSERT_NO_FATAL_FAILURE(Tap("TabletButton", 30));
    EXPECT_EQ(KT::KT_TabletPanel::Instance()->CurrentTab(), 2) << "day 3 opens the tablet on the base tab";
    EXPECT_GE(Step(), 1);
    KT::KT_TabletBasePanel* tab = KT::KT_TabletBasePanel::Instance();
    ASSERT_NE(tab, nullptr);
    play.Step(4 * kSeconds);  // the ring comes to Replenish after 3 s
    Picture("base_tab_storage.png");
    const int before = Game()->Money();
    ASSERT_NO_FATAL_FAILURE(Tap("Base Replenish Button", 20));
    EXPECT_TRUE(tab->ReplenishShown());
    KT::KT_GoodsShelves* food = Base()->ProvisionShelves();
    KT::KT_GoodsShelves* fuel = Base()->FuelShelves();
    for (int i = 0; i < food->MaxGoodsCount(); ++i) {
      ASSERT_TRUE(tab->ProvisionBtn()->Hinting()) << "the guide rings the provision shelf's plus, tap " << i;
      ASSERT_NO_FATAL_FAILURE(Tap("Shelf Provision Plus"));
    }
    for (int i = 0; i < fuel->MaxGoodsCount(); ++i) {
      ASSERT_TRUE(tab->FuelBtn()->Hinting()) << "then the fuel shelf's plus, tap " << i;
      ASSERT_NO_FATAL_FAILURE(Tap("Shelf Fuel Plus"));
    }
    const int price = 80 * food->MaxGoodsCount() + 60 * fuel->MaxGoodsCount();
    EXPECT_EQ(tab->Price(), price);
    play.Step(15);  // the guide moves on to the Buy button
    Picture("base_tab_replenish.png");
    ASSERT_NO_FATAL_FAILURE(Tap("Base Buy", 20));
    EXPECT_EQ(Game()->Money(), before - price);
    EXPECT_EQ(food->CurrentCount(), food->MaxGoodsCount());
    EXPECT_EQ(fuel->CurrentCount(), fuel->MaxGoodsCount());
    EXPECT_EQ(Step(), 3);
    EXPECT_EQ(tab->Price(), 0) << "the tiles' orders went back to 0";
    ASSERT_NO_FATAL_FAILURE(CloseTablet());
  }

  // Into the supply room, then each shelf's goods sent into the cart with Interact.
  void LoadTheCart() {
    PlayResult r = play.WalkTo("Supply Room/Recharge Area", 1.0f);
    ASSERT_TRUE(r) << r.message;
    r = play.WaitUntil([] { return Step() == 5; }, 2 * kSeconds, "the supply room to move the guide to step 5 (now " + std::to_string(Step()) + ")");
    ASSERT_TRUE(r) << r.message;
    for (KT::KT_GoodsShelves* shelf : {Base()->ProvisionShelves(), Base()->FuelShelves()}) {
      const glm::vec3 front = shelf->transform()->position() + shelf->transform()->forward() * 1.6f;
      r = play.WalkToPoint(front, "in front of " + shelf->name(), 0.4f);
      ASSERT_TRUE(r) << r.message;
      // Its coloured plate, in front of the goods.
      ASSERT_NO_FATAL_FAILURE(AimAt(shelf->transform()->Find("Plate")->position(), shelf));
      while (shelf->CurrentCount() > 0 && Step() == 5) {
        play.Press("Interact");
        play.Step(20);
      }
    }
    r = play.WaitUntil([] { return Step() == 6; }, 10 * kSeconds, "the loaded cart to move the guide to step 6");
    ASSERT_TRUE(r) << r.message;
    r = play.WaitUntil([] { return Base()->GoodsCart()->LoadCount() >= 10; }, 10 * kSeconds, "the goods to land in the cart");
    if (!r) {
      glm::vec3 c = Base()->GoodsCart()->transform()->position();
      ADD_FAILURE() << "cart at " << c.x << "," << c.y << "," << c.z << " holds " << Base()->GoodsCart()->LoadCount();
      for (auto& go : bg::World::Get().objects())
        if (auto* item = go->GetComponent<KT::KT_SupplyItem>(); item && !go->destroyRequested()) {
          glm::vec3 p = go->transform()->position();
          ADD_FAILURE() << go->name << " at " << p.x << "," << p.y << "," << p.z;
        }
    }
    ASSERT_TRUE(r) << r.message;
  }

  void GetIntoTheCart() {
    KT::KT_GoodsCart* cart = Base()->GoodsCart();
    const glm::vec3 side = cart->OutCartTrans()->position();
    PlayResult r = play.WalkToPoint(side, "beside the cart", 0.4f);
    ASSERT_TRUE(r) << r.message;
    ASSERT_NO_FATAL_FAILURE(AimAt(cart->transform()->position() + glm::vec3(0, 0.8f, 0), cart));
    play.Press("Interact");
    r = play.WaitUntil([cart] { return cart->InCart && KT::KT_GoodsCartPanel::Instance()->IsActive(); }, 2 * kSeconds,
                       "the player to sit in the cart with its controls shown");
    ASSERT_TRUE(r) << r.message;
    play.Step(kSeconds);
  }

  void Deliver() {
    KT::KT_Generator* generator = Base()->Generators()[0].get();
    KT::KT_DiningRoom* dining = Base()->DiningRooms()[0].get();
    const int fuelBefore = generator->CurrentFuel();
    const int foodBefore = dining->CurrentProvision();
    ASSERT_NO_FATAL_FAILURE(DriveTo(generator->SupplyArea()->transform()->position(), 1.0f, "the generator's drop area"));
    PlayResult r = play.WaitUntil([&] { return generator->CurrentFuel() > fuelBefore; }, 5 * kSeconds,
                                  "the fuel to fall into the generator's drop area");
    ASSERT_TRUE(r) << r.message;
    ASSERT_NO_FATAL_FAILURE(DriveTo(dining->SupplyArea()->transform()->position(), 1.0f, "the dining room's drop area"));
    r = play.WaitUntil([&] { return dining->CurrentProvision() > foodBefore; }, 5 * kSeconds,
                       "the provisions to fall into the dining room's drop area");
    ASSERT_TRUE(r) << r.message;
    EXPECT_EQ(Step(), 9) << "both served: the guide points at the bed";
  }


  KT::KT_Clinic* Clinic() { return Base()->Clinics()[0].get(); }
  bg::GameObject* ClinicLevel(int i) {
    bg::Transform* t = Clinic()->transform()->Find("Level " + std::to_string(i));
    return t ? t->gameObject() : nullptr;
  }

  // Looks at the clinic from the yard in front of it.
  void LookAtClinic() {
    const glm::vec3 c = Clinic()->transform()->position();
    PlayResult r = play.WalkToPoint(c + glm::vec3(-3.0f, 0, 11.0f), "the yard before the clinic", 0.6f);
    ASSERT_TRUE(r) << r.message;
    r = play.LookAt(c + glm::vec3(-2.0f, 1.8f, 0));
    ASSERT_TRUE(r) << r.message;
    play.Step(20);
  }

  // The clinic bought and raised a level on its card on the base map.
  void BuyAndRaiseTheClinic() {
    ASSERT_FALSE(Clinic()->IsUnlock());
    ASSERT_NO_FATAL_FAILURE(LookAtClinic());
    Picture("clinic_locked.png");
    ASSERT_NO_FATAL_FAILURE(OpenTablet(2));
    ASSERT_NO_FATAL_FAILURE(Tap("Tile Clinic", 20));
    KT::KT_BuildingInfoPanel* card = KT::KT_BuildingInfoPanel::Instance();
    ASSERT_TRUE(card->IsActive());
    EXPECT_EQ(card->Shown(), Clinic());
    Picture("base_map_card.png");
    const int before = Game()->Money();
    ASSERT_NO_FATAL_FAILURE(Tap("Card Build", 20));
    EXPECT_TRUE(Clinic()->IsUnlock());
    EXPECT_EQ(Game()->Money(), before - Clinic()->BuildPrice());
    EXPECT_TRUE(ClinicLevel(1)->activeInHierarchy()) << "its crosses went up";
    EXPECT_FALSE(ClinicLevel(2)->activeInHierarchy());
    ASSERT_NO_FATAL_FAILURE(CloseTablet());
    ASSERT_NO_FATAL_FAILURE(LookAtClinic());
    Picture("clinic_level1.png");
    ASSERT_NO_FATAL_FAILURE(OpenTablet(2));
    ASSERT_TRUE(card->IsActive()) << "the card stays open on the map";
    const int price = Clinic()->CurrentUpgrade();
    ASSERT_NO_FATAL_FAILURE(Tap("Card Upgrade", 20));
    EXPECT_EQ(Clinic()->CurrentLevel(), 1);
    EXPECT_EQ(Game()->Money(), before - Clinic()->BuildPrice() - price);
    EXPECT_TRUE(ClinicLevel(2)->activeInHierarchy()) << "the annex went up with level 2";
    ASSERT_NO_FATAL_FAILURE(Tap("Card Close", 10));
    ASSERT_NO_FATAL_FAILURE(CloseTablet());
    ASSERT_NO_FATAL_FAILURE(LookAtClinic());
    Picture("clinic_level2.png");
  }

  // Two medkits ordered on the base tab onto the shelf; one carried by hand to the clinic's area.
  void StockTheClinicByHand() {
    ASSERT_NO_FATAL_FAILURE(OpenTablet(2));
    // With auto-supply on, bought goods skip the shelves: switched off to carry them by hand.
    if (KT::KT_GameHelper::AutoSupplyOn()) {
      ASSERT_NO_FATAL_FAILURE(Tap("Base AutoSupply", 5));
    }
    ASSERT_FALSE(KT::KT_GameHelper::AutoSupplyOn());
    ASSERT_NO_FATAL_FAILURE(Tap("Base Replenish Button", 10));
    ASSERT_NO_FATAL_FAILURE(Tap("Shelf Medkits Plus"));
    ASSERT_NO_FATAL_FAILURE(Tap("Shelf Medkits Plus"));
    ASSERT_NO_FATAL_FAILURE(Tap("Base Buy", 10));
    KT::KT_GoodsShelves* shelf = Base()->MedkitsShelves();
    ASSERT_EQ(shelf->CurrentCount(), 2);
    ASSERT_NO_FATAL_FAILURE(Tap("Base Back", 10));
    ASSERT_NO_FATAL_FAILURE(CloseTablet());

    KT::KT_SupplyItem* medkit = nullptr;
    for (auto& go : bg::World::Get().objects())
      if (auto* item = go->GetComponent<KT::KT_SupplyItem>();
          item && !go->destroyRequested() && item->GetSupplyItemType() == KT::SupplyItemType::Medkits)
        medkit = item;
    ASSERT_NE(medkit, nullptr);
    const glm::vec3 front = shelf->transform()->position() + shelf->transform()->forward() * 1.3f;
    PlayResult r = play.WalkToPoint({0, 0, -3.0f}, "the supply room's doorway", 0.6f);
    ASSERT_TRUE(r) << r.message;
    r = play.WalkToPoint(front, "in front of the medkit shelf", 0.4f);
    ASSERT_TRUE(r) << r.message;
    ASSERT_NO_FATAL_FAILURE(AimAt(medkit->transform()->position(), medkit));
    play.Press("Interact");
    play.Step(5);
    ASSERT_TRUE(Aim()->IsCarrying()) << "the medkit is in hand";

    const int before = Clinic()->CurrentMedkits();
    const glm::vec3 area = Clinic()->SupplyArea()->transform()->position();
    r = play.WalkToPoint({0, 0, -3.0f}, "out of the supply room's doorway", 0.6f);
    ASSERT_TRUE(r) << r.message;
    r = play.WalkToPoint(area + glm::vec3(0, 0, 1.4f), "beside the clinic's drop area", 0.4f);
    ASSERT_TRUE(r) << r.message;
    EXPECT_EQ(shelf->CurrentCount(), 1) << "the carried medkit left the shelf";
    r = play.LookAt(area + glm::vec3(0, 0.3f, 0));
    ASSERT_TRUE(r) << r.message;
    play.Step(kSeconds);
    play.Press("Interact");
    r = play.WaitUntil([this, before] { return Clinic()->CurrentMedkits() == before + 1; }, 5 * kSeconds,
                       "the dropped medkit to count in the clinic");
    ASSERT_TRUE(r) << r.message;
    EXPECT_FALSE(Aim()->IsCarrying());
  }

  // The day's last survivor sent to the Block from the tablet: with auto-supply on, what the Block
  // will eat tomorrow is bought and dropped at the dining room.
  void LastSurvivorOfTheDay() {
    PlayResult r = play.WaitUntil([] { return Survivors()->BeginCreate && Survivors()->SurvivorCount() > 0; },
                                  90 * kSeconds, "the day's survivors to arrive");
    ASSERT_TRUE(r) << r.message;
    r = play.WaitUntil([] { return Survivors()->TodayData().empty() && !Survivors()->Queue().empty(); }, 200 * kSeconds,
                       "every survivor of the day to arrive");
    ASSERT_TRUE(r) << r.message;
    // Only the first in line stays: the others are sent away as the tablet would, one at a time.
    std::vector<KT::KT_Survivor*> queue = Survivors()->Queue();
    for (size_t i = 1; i < queue.size(); ++i) {
      Survivors()->ExitWaitQueue(queue[i]);
      bg::Destroy(queue[i]->gameObject());
    }
    play.Step(2);
    r = play.WalkTo("Checkpoint/Entrance Check/Player Spot", 0.4f);
    ASSERT_TRUE(r) << r.message;
    r = play.WaitUntil([] { return KT::KT_ControllerPanel::Instance()->NextOneInteractable(); }, 60 * kSeconds,
                       "the Next button to call the survivor");
    ASSERT_TRUE(r) << r.message;
    ASSERT_NO_FATAL_FAILURE(Tap("NextOne", 5));
    r = play.WaitUntil([] { return Survivors()->CurrentSurvivor() != nullptr && !Survivors()->CurrentSurvivor()->IsWalking(); },
                       90 * kSeconds, "the survivor to reach the check");
    ASSERT_TRUE(r) << r.message;
    if (!KT::KT_GameHelper::AutoSupplyOn()) {
      ASSERT_NO_FATAL_FAILURE(OpenTablet(2));
      ASSERT_NO_FATAL_FAILURE(Tap("Base AutoSupply", 5));
      ASSERT_NO_FATAL_FAILURE(CloseTablet());
    }
    ASSERT_TRUE(KT::KT_GameHelper::AutoSupplyOn());
    KT::KT_DiningRoom* dining = Base()->DiningRooms()[0].get();
    const int foodBefore = dining->CurrentProvision();
    ASSERT_NO_FATAL_FAILURE(OpenTablet(0));
    ASSERT_NO_FATAL_FAILURE(Tap("DestBlock", 5));
    ASSERT_NO_FATAL_FAILURE(Tap("SendButton", 10));
    r = play.WaitUntil([] { return Base()->BlockSurvivorCount() == 1; }, 90 * kSeconds, "the survivor to join the Block");
    ASSERT_TRUE(r) << r.message;
    r = play.WaitUntil([dining, foodBefore] { return dining->CurrentProvision() > foodBefore; }, 10 * kSeconds,
                       "auto-supply to drop tomorrow's food at the dining room");
    ASSERT_TRUE(r) << r.message;
    EXPECT_GT(Game()->dailySettlements().at(KT::SettlementType::ResourcesCost).Count, 0);
  }

  void DayThree();
  void BuildingsUpgradesAndSaves();

  bool m_WaitForOpening = true;

  PlayDriver play;
};

void ScenarioBase::DayThree() {
  ASSERT_NO_FATAL_FAILURE(GuidedPurchase());
  ASSERT_NO_FATAL_FAILURE(LoadTheCart());
  ASSERT_NO_FATAL_FAILURE(GetIntoTheCart());
  EXPECT_EQ(Step(), 7);
  Picture("riding_cart.png");
  ASSERT_NO_FATAL_FAILURE(Deliver());
  Picture("cart_at_dining_room.png");
  play.Press("OutCart");
  const PlayResult r = play.WaitUntil([] { return !Base()->GoodsCart()->InCart && KT::KT_CharacterMovement::Instance()->CanMove(); },
                                      3 * kSeconds, "Q to get the player out of the cart");
  ASSERT_TRUE(r) << r.message;
}

void ScenarioBase::BuildingsUpgradesAndSaves() {
  ASSERT_NO_FATAL_FAILURE(JumpToDay(4));
  ASSERT_NO_FATAL_FAILURE(Continue());
  Fund(20000);
  ASSERT_NO_FATAL_FAILURE(BuyAndRaiseTheClinic());
  ASSERT_NO_FATAL_FAILURE(StockTheClinicByHand());
  ASSERT_NO_FATAL_FAILURE(LastSurvivorOfTheDay());
  const int medkits = Clinic()->CurrentMedkits();
  const int onShelf = Base()->MedkitsShelves()->CurrentCount();

  // Day 6 is saved and continued: the clinic, its medkits, the shelf and the tabs come back.
  ASSERT_NO_FATAL_FAILURE(JumpToDay(6));
  ASSERT_NO_FATAL_FAILURE(Continue());
  ASSERT_TRUE(Clinic()->IsUnlock());
  EXPECT_EQ(Clinic()->CurrentLevel(), 1);
  EXPECT_TRUE(ClinicLevel(2)->activeInHierarchy());
  // The shelf's saved medkit is delivered to the clinic too: restocking is on after day 3.
  EXPECT_TRUE(KT::KT_GameHelper::AutoSupplyOn());
  PlayResult r = play.WaitUntil([&] { return Clinic()->CurrentMedkits() == medkits + onShelf; }, 10 * kSeconds,
                                "the clinic's medkits to be dropped back into its area");
  EXPECT_TRUE(r) << r.message << " (it holds " << Clinic()->CurrentMedkits() << ")";
  EXPECT_EQ(Base()->MedkitsShelves()->CurrentCount(), 0);

  // An upgrade bought on the upgrades tab, kept by the next save.
  Fund(20000);
  ASSERT_NO_FATAL_FAILURE(OpenTablet(3));
  ASSERT_NO_FATAL_FAILURE(Tap("Upgrade 0", 10));
  Picture("upgrades_tab.png");
  ASSERT_NO_FATAL_FAILURE(Tap("Upgrade Buy", 10));
  EXPECT_TRUE(Game()->M102Upgrade());
  ASSERT_NO_FATAL_FAILURE(CloseTablet());
  ASSERT_NO_FATAL_FAILURE(JumpToDay(7));
  ASSERT_NO_FATAL_FAILURE(Continue());
  EXPECT_TRUE(Game()->M102Upgrade());
  EXPECT_EQ(Clinic()->CurrentLevel(), 1);
}

TEST_F(ScenarioBase, DayThreeTheGuidedPurchaseTheCartLoadedAtTheShelvesAndDrivenToBothBuildings) { DayThree(); }

TEST_F(ScenarioBase, ABuildingBoughtAndRaisedHandStockingAutoSupplyAndAnUpgradeAllKeptBySaves) {
  BuildingsUpgradesAndSaves();
}

// ---- what the player sees ---------------------------------------------------------------------------

class RenderGLScenarioBase : public ScenarioBase {
 protected:
  // The pictures do not follow day 3's guide, so the opening line need not run out first.
  RenderGLScenarioBase() : ScenarioBase(true) { m_WaitForOpening = false; }
  void SetUp() override {
    if (!bg_test::HasDisplay()) BG_CANNOT_DRAW("no display (ctest runs these under xvfb-run)");
    ScenarioBase::SetUp();
    if (!bg::Renderer::Current() || bg::Renderer::Current()->headless()) BG_CANNOT_DRAW("no OpenGL 3.3 context");
  }
  // The whole screen as the player sees it, the tablet and the HUD included.
  void Picture(const char* name) override {
    play.Step(2);
    const std::string path = std::string(BG_BINARY_DIR) + "/scenario_base_" + name;
    bg::Window* window = bg::Window::Current();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->SaveScreenshot(path)) << path;
  }
  // The clinic from the yard's viewpoint.
  void ClinicPicture(const char* name) {
    KT::KT_Viewpoint* view = KT::KT_Viewpoint::Find("Clinic");
    ASSERT_NE(view, nullptr);
    view->Activate();
    Picture(name);
  }
};

// Minutes of play drawn by the CPU rasteriser: left out of the sanitizer build. The headless
// scenarios above reach every one of these places through the controls; to stay within a drawing
// test's time, this one takes its set-ups through the game (the player put beside the cart and
// seated, the upgrades tab unlocked as a continued day 6 unlocks it) and looks at the clinic from
// the yard's viewpoint.
#if !defined(__SANITIZE_ADDRESS__)
TEST_F(RenderGLScenarioBase, TheBaseTabTheCardTheUpgradesTabTheCartRideAndTheClinicByLevel) {
  ASSERT_NO_FATAL_FAILURE(JumpToDay(3));
  Fund(20000);
  ASSERT_NO_FATAL_FAILURE(Tap("TabletButton", 20));
  ASSERT_EQ(KT::KT_TabletPanel::Instance()->CurrentTab(), 2);
  Picture("base_tab_storage.png");
  ASSERT_NO_FATAL_FAILURE(Tap("Base Replenish Button", 3));
  for (const char* plus : {"Shelf Provision Plus", "Shelf Provision Plus", "Shelf Medkits Plus", "Shelf Fuel Plus"}) {
    ASSERT_NO_FATAL_FAILURE(Tap(plus, 2));
  }
  Picture("base_tab_replenish.png");
  ASSERT_NO_FATAL_FAILURE(Tap("Base Back", 3));
  ASSERT_NO_FATAL_FAILURE(Tap("Tile Clinic", 3));
  Picture("base_map_card.png");
  ASSERT_NO_FATAL_FAILURE(Tap("Card Build", 3));
  ASSERT_TRUE(Clinic()->IsUnlock());
  Picture("base_map_card_built.png");
  ASSERT_NO_FATAL_FAILURE(Tap("Card Close", 3));
  KT::GameEvents::Get().TabletTabInteractable.Invoke(3, true);
  ASSERT_NO_FATAL_FAILURE(Tap("TabletTab3", 3));
  ASSERT_NO_FATAL_FAILURE(Tap("Upgrade 0", 3));
  Picture("upgrades_tab.png");
  ASSERT_NO_FATAL_FAILURE(Tap("Upgrade Buy", 3));
  EXPECT_TRUE(Game()->M102Upgrade());
  Picture("upgrades_tab_bought.png");
  ASSERT_NO_FATAL_FAILURE(CloseTablet());

  KT::KT_GoodsCart* cart = Base()->GoodsCart();
  KT::KT_CharacterMovement::Instance()->Init(cart->OutCartTrans());
  play.Step(2);
  cart->Interact();
  PlayResult r = play.WaitUntil([] { return KT::KT_GoodsCartPanel::Instance()->IsActive(); }, 2 * kSeconds, "the seat");
  ASSERT_TRUE(r) << r.message;
  r = play.WaitUntil([] { return glm::length(KT::KT_CharacterMovement::Instance()->transform()->localPosition()) < 0.01f; },
                     3 * kSeconds, "the player to sit down");
  ASSERT_TRUE(r) << r.message;
  Picture("riding_cart.png");
  play.SetAxis("CartVer", 1);
  play.Step(40);
  play.ReleaseAll();
  Picture("riding_cart_moving.png");
  play.Press("OutCart");
  r = play.WaitUntil([cart] { return !cart->InCart; }, 2 * kSeconds, "Q to get out");
  ASSERT_TRUE(r) << r.message;

  ASSERT_NO_FATAL_FAILURE(ClinicPicture("clinic_level1.png"));
  Clinic()->TryUpgrade();
  ASSERT_EQ(Clinic()->CurrentLevel(), 1);
  ASSERT_NO_FATAL_FAILURE(ClinicPicture("clinic_level2.png"));
}
#endif

}  // namespace
