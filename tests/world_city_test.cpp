// The checkpoint world as the game loads it: every place the game's rules walk to is there, the
// routes between them are on the navmesh, and the player walks, collides and triggers like a player.
#include <algorithm>
#include <string>
#include <vector>

#include "base/BaseManager.h"
#include "core/DayManager.h"
#include "core/KT_SpeakData.h"
#include "ui/KT_MainMenuPanel.h"
#include "platform/ui/widgets/button.h"
#include "platform/nav/navigation.h"
#include "platform/scene/scene_manager.h"
#include "player/KT_CharacterMovement.h"
#include "player_fixture.h"

namespace {

using namespace player_test;
using bg::Input;
using bg::Navigation;
using KT::KT_CharacterMovement;

// The generated sounds the scene names, and a navmesh cache kept in the build tree.
void LoadGameAssets() {
  static const bool loaded = [] {
    bg::LoadClipsFromFolder(bg::SoundsFolder());
    KT::KT_SpeakData::RegisterLines(bg::SceneManager::ContentRoot() + "/audio/voices.json");
    return true;
  }();
  (void)loaded;
  Navigation::SetCacheFolder(std::string(BG_BINARY_DIR) + "/navcache");
}

class CityWorld : public PlayerFixture {
 protected:
  static void SetUpTestSuite() { LoadGameAssets(); }

  void SetUp() override {
    PlayerFixture::SetUp();
    bg::World::Get().SetRunning(true);
    ASSERT_TRUE(bg::SceneManager::LoadSceneNow("city")) << bg::SceneManager::lastError();
    Frame();
    body = KT_CharacterMovement::Instance();
    ASSERT_NE(body, nullptr);
  }
  void TearDown() override {
    bg::World::Get().SetRunning(false);
    Navigation::Clear();
    PlayerFixture::TearDown();
  }

  static bg::Transform* Place(std::string_view root, std::string_view path = {}) {
    bg::GameObject* go = bg::World::Get().Find(root);
    if (!go) return nullptr;
    return path.empty() ? go->transform() : go->transform()->Find(path);
  }
  static bg::Transform* Must(std::string_view root, std::string_view path = {}) {
    bg::Transform* t = Place(root, path);
    EXPECT_NE(t, nullptr) << root << "/" << path;
    return t;
  }
  static std::vector<bg::GameObject*> Tagged(const char* tag) { return bg::World::Get().FindGameObjectsWithTag(tag); }

  // The queue place i as the survivor queue computes it: behind the head, against its forward.
  static glm::vec3 QueuePlace(int i) {
    bg::Transform* head = Must("Survivor Route", "Queue Head");
    return head->position() - head->forward() * (1.5f * static_cast<float>(i));
  }

  static bool Path(glm::vec3 from, glm::vec3 to) {
    std::vector<glm::vec3> corners;
    return Navigation::CalculatePath(from, to, corners);
  }

  bool InArea(const char* tag) const {
    return tag == std::string("CheckPoint") ? body->InCheckPoint : body->InRechargeArea;
  }

  KT_CharacterMovement* body = nullptr;
};

TEST_F(CityWorld, EveryNamedPlaceAndAreaIsInTheScene) {
  struct Area {
    const char* tag;
    size_t atLeast;
  } areas[] = {{"CheckPoint", 1}, {"RechargeArea", 1}, {"AutoDoor", 4}, {"BaseArea", 3}, {"CartArea", 1}, {"ShelveArea", 3}};
  for (const Area& a : areas) {
    const auto found = Tagged(a.tag);
    EXPECT_GE(found.size(), a.atLeast) << a.tag;
    for (bg::GameObject* go : found) {
      auto* box = go->GetComponent<bg::BoxCollider>();
      ASSERT_NE(box, nullptr) << go->name;
      EXPECT_TRUE(box->isTrigger) << go->name;
    }
  }

  const char* places[][2] = {
      {"Survivor Route", "Queue Head"}, {"Survivor Route", "Spawns/Spawn 0"},
      {"Checkpoint", "Entrance Check/Place Bag"}, {"Checkpoint", "Entrance Check/Check"},
      {"Checkpoint", "Quarantine Check/Place Bag"}, {"Checkpoint", "Quarantine Check/Check"},
      {"Quarantine Pen", "Quarantine"}, {"Quarantine Pen", "Purge Switch"}, {"Liquidation Yard", "Liquidation"},
      {"Defence", "Attack Target"}, {"Defence", "Tide Spawns/Tide Spawn 0"}, {"Defence", "Drone Start"},
      {"Evacuation", "Evacuation Queue Head"}, {"Evacuation", "Truck Point"}, {"Evacuation", "Evacuation Camera"},
      {"Evacuation", "Convoy Road/Convoy Node 5"}, {"Evacuation Console", ""}, {"Drone Console", ""},
      {"Character Start", ""}, {"Goods Cart Spawn", ""}, {"Goods Cart", ""}, {"Quarters", "Bed"},
      {"Supply Room", "Provision Shelves"}, {"Supply Room", "Medkits Shelves"}, {"Supply Room", "Fuel Shelves"},
      {"Services", "Generator"}, {"Services", "Dining Room"}, {"Services", "Clinic"},
      {"Block", "Small Tents/Small Tent 0"}, {"Block", "Big Tents/Big Tent 0"}, {"Towers", "Tower NW"},
  };
  for (auto& p : places) Must(p[0], p[1]);

  int stands = Must("Block", "Stands")->childCount();
  EXPECT_GE(stands, 24);

  // The base manager is wired to those places, so its day work finds them.
  KT::BaseManager* base = KT::BaseManager::Instance();
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(static_cast<int>(base->SurvivorStands().size()), stands);
  for (const auto& stand : base->SurvivorStands()) EXPECT_TRUE(stand);
  EXPECT_EQ(base->CharacterTrans(), Must("Character Start", ""));
  EXPECT_NE(base->GoodsCartSpawnTrans(), nullptr);
  EXPECT_NE(base->EvacuationTrans(), nullptr);
  EXPECT_NE(base->TruckTrans(), nullptr);
  EXPECT_NE(base->EvacuationCam(), nullptr);
}

TEST_F(CityWorld, CheckTablesHaveSevenByThreeSlotsAWholeCellApart) {
  for (const char* table : {"Entrance Check Table", "Quarantine Check Table"}) {
    bg::Transform* slots = Must("Checkpoint", std::string(table) + "/Slots");
    ASSERT_NE(slots, nullptr);
    ASSERT_EQ(slots->childCount(), 21) << table;
    for (int r = 0; r < 7; ++r)
      for (int c = 0; c < 3; ++c) {
        bg::Transform* s = slots->Find("Slot " + std::to_string(r) + " " + std::to_string(c));
        ASSERT_NE(s, nullptr) << table << " " << r << "," << c;
        const glm::vec3 p = s->localPosition();
        EXPECT_NEAR(p.x, -0.9f + 0.3f * r, 1e-4f);
        EXPECT_NEAR(p.z, -0.3f + 0.3f * c, 1e-4f);
      }
  }
}

TEST_F(CityWorld, EverySurvivorRouteHasANavmeshPath) {
  ASSERT_TRUE(Navigation::Build());
  auto at = [](std::string_view root, std::string_view path = {}) { return Must(root, path)->position(); };
  const glm::vec3 placeBag = at("Checkpoint", "Entrance Check/Place Bag");
  const glm::vec3 check = at("Checkpoint", "Entrance Check/Check");
  const glm::vec3 qBag = at("Checkpoint", "Quarantine Check/Place Bag");
  const glm::vec3 qCheck = at("Checkpoint", "Quarantine Check/Check");
  const glm::vec3 quarantine = at("Quarantine Pen", "Quarantine");
  const glm::vec3 liquidation = at("Liquidation Yard", "Liquidation");

  // Spawn to each of the first ten queue places, the queue head to the bag place and the check.
  for (bg::Transform* spawn : Must("Survivor Route", "Spawns")->children())
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(Path(spawn->position(), QueuePlace(i))) << spawn->gameObject()->name << " to " << i;
  EXPECT_TRUE(Path(QueuePlace(0), placeBag));
  EXPECT_TRUE(Path(placeBag, check));
  EXPECT_TRUE(Path(check, placeBag));

  // From the check to every stand of the Block, to the spread of the quarantine and to liquidation.
  for (bg::Transform* stand : Must("Block", "Stands")->children())
    EXPECT_TRUE(Path(placeBag, stand->position())) << stand->gameObject()->name;
  for (glm::vec3 d : {glm::vec3(-1, 0, -2), glm::vec3(1, 0, 2), glm::vec3(-1, 0, 2), glm::vec3(1, 0, -2), glm::vec3(0)})
    EXPECT_TRUE(Path(placeBag, quarantine + d)) << d.x << "," << d.z;
  EXPECT_TRUE(Path(placeBag, liquidation));

  // Back from the quarantine to its own check.
  EXPECT_TRUE(Path(quarantine, qBag));
  EXPECT_TRUE(Path(qBag, qCheck));
  EXPECT_TRUE(Path(qCheck, qBag));
  EXPECT_TRUE(Path(qBag, at("Block", "Stands/Stand 0")));

  // Block stands to the evacuation queue and the truck.
  bg::Transform* evacHead = Must("Evacuation", "Evacuation Queue Head");
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 q = evacHead->position() - evacHead->forward() * (1.5f * static_cast<float>(i));
    EXPECT_TRUE(Path(at("Block", "Stands/Stand 29"), q)) << "evacuation place " << i;
  }
  EXPECT_TRUE(Path(evacHead->position(), at("Evacuation", "Truck Point")));

  // Tide spawns to the ends and the middle of the attack line.
  const glm::vec3 target = at("Defence", "Attack Target");
  for (bg::Transform* spawn : Must("Defence", "Tide Spawns")->children())
    for (float r : {-45.0f, 0.0f, 45.0f})
      EXPECT_TRUE(Path(spawn->position(), target + glm::vec3(r, 0, 0))) << spawn->gameObject()->name << " " << r;
}

TEST_F(CityWorld, ScriptedInputWalksThePlayerFromTheStartIntoTheCheckPoint) {
  KT::DayManager* days = KT::DayManager::Instance();
  ASSERT_NE(days, nullptr);
  bg::Transform* start = Must("Character Start");
  body->Init(start);
  Frames(150);  // the new game starts its first day meanwhile
  // Day 1 while the captain waits for the player to take the post.
  days->SetDay(1);
  days->SetDayStep(1);
  ASSERT_FALSE(body->InCheckPoint);

  // The start faces the entrance table: walking ahead meets the counter and slides along it into
  // the place behind the table.
  Input::SetAxisOverride("Vertical", 1);
  for (int i = 0; i < 600 && !body->InCheckPoint; ++i) Frame();
  Input::ClearOverrides();

  EXPECT_TRUE(body->InCheckPoint);
  EXPECT_EQ(days->DayStep(), 2);
  EXPECT_GT(body->transform()->position().z, 16.0f);
}

TEST_F(CityWorld, WalkingIntoTheSupplyRoomSetsTheRechargeFlag) {
  bg::GameObject* spot = bg::GameObject::Create("Spot");
  spot->transform()->SetPositionAndRotation({0, 0.02f, -2.5f}, bg::EulerDegrees({0, 180, 0}));
  body->Init(spot->transform());
  Settle(body);
  Input::SetAxisOverride("Vertical", 1);
  for (int i = 0; i < 300 && !body->InRechargeArea; ++i) Frame();
  EXPECT_TRUE(body->InRechargeArea);
  // And leaving clears it.
  body->transform()->SetEulerAngles({0, 0, 0});
  for (int i = 0; i < 300 && body->InRechargeArea; ++i) Frame();
  EXPECT_FALSE(body->InRechargeArea);
}

TEST_F(CityWorld, ThePlayerCannotWalkThroughTheWallOrTheCheckTable) {
  struct Case {
    const char* what;
    glm::vec3 from;
    float yaw;
    float walkLimitZ, jumpLimitZ;  // the body never gets past these
  } cases[] = {
      {"north wall", {30, 0.02f, 15}, 0, 20 - 0.6f, 20 - 0.6f},
      // A jump may land on a table, but the glass over it keeps the player on this side.
      {"check table", {-2.2f, 0.02f, 17.2f}, 0, 18.5f, 19.5f},
      {"quarantine table", {2.2f, 0.02f, 17.2f}, 0, 18.5f, 19.5f},
  };
  for (const Case& c : cases) {
    bg::GameObject* spot = bg::GameObject::Create("Spot");
    spot->transform()->SetPositionAndRotation(c.from, bg::EulerDegrees({0, c.yaw, 0}));
    body->Init(spot->transform());
    Settle(body);
    Input::SetAxisOverride("Vertical", 1);
    Tap("Sprint");
    float furthest = -1e9f;
    for (int i = 0; i < 240; ++i) {
      Frame();
      furthest = std::max(furthest, body->transform()->position().z);
    }
    Input::ClearOverrides();
    if (body->IsSprint()) Tap("Sprint");
    EXPECT_LT(furthest, c.walkLimitZ) << c.what;
    EXPECT_GT(furthest, c.from.z + 0.5f) << c.what << ": it should have walked up to it";
    // A jump against it does not get over either.
    Input::SetAxisOverride("Vertical", 1);
    Input::PressButton("Jump");
    for (int i = 0; i < 120; ++i) {
      Frame();
      furthest = std::max(furthest, body->transform()->position().z);
    }
    Input::ClearOverrides();
    Frames(2);
    EXPECT_LT(furthest, c.jumpLimitZ) << c.what << " (jumping)";
  }
}

TEST_F(CityWorld, TheQueueRunsAlongTheRoadOnePlaceEveryOneAndAHalfMetres) {
  ASSERT_TRUE(Navigation::Build());
  for (int i = 0; i < 12; ++i) {
    const glm::vec3 p = QueuePlace(i);
    glm::vec3 onMesh;
    ASSERT_TRUE(Navigation::SamplePosition(p, 0.3f, onMesh)) << "queue place " << i << " is not walkable";
    EXPECT_NEAR(glm::distance(glm::vec2(p.x, p.z), glm::vec2(onMesh.x, onMesh.z)), 0.0f, 0.05f) << i;
    EXPECT_GT(p.z, 25.0f);  // outside the checkpoint
    if (i > 0) {
      EXPECT_NEAR(glm::distance(p, QueuePlace(i - 1)), 1.5f, 1e-4f);
    }
  }
}

class StartUp : public PlayerFixture {
 protected:
  static void SetUpTestSuite() { LoadGameAssets(); }
  void SetUp() override {
    PlayerFixture::SetUp();
    bg::World::Get().SetRunning(true);
  }
  void TearDown() override {
    bg::World::Get().SetRunning(false);
    Navigation::Clear();
    PlayerFixture::TearDown();
  }
  void FramesUntilScene(const std::string& name, int limit = 600) {
    for (int i = 0; i < limit && bg::SceneManager::activeScene().name != name; ++i) {
      bg::SceneManager::Tick();
      Frame();
    }
  }
};

TEST_F(StartUp, InitOpensTheMainMenuWhoseNewGameButtonOpensTheCity) {
  ASSERT_TRUE(bg::SceneManager::LoadSceneNow(bg::SceneManager::StartupScene()));
  EXPECT_EQ(bg::SceneManager::activeScene().name, "Init");
  FramesUntilScene("MainMenu");
  ASSERT_EQ(bg::SceneManager::activeScene().name, "MainMenu");

  auto* menu = bg::World::Get().FindObjectOfType<KT::KT_MainMenuPanel>();
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(menu->newGameButton(), nullptr);
  menu->newGameButton()->Click();
  menu->newGameButton()->Click();  // a second tap while loading changes nothing
  FramesUntilScene("city", 2000);
  ASSERT_EQ(bg::SceneManager::activeScene().name, "city");
  Frame();
  EXPECT_NE(KT_CharacterMovement::StoredInstance(), nullptr);
}

}  // namespace
