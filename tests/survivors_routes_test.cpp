// Survivors on their feet: walks that cannot finish still end, and in the real city the first
// survivor walks from its spawn along the navmesh into the queue and to the check, a bag goes to
// the check table and back, and the player's decisions take survivors to the Block, the
// Quarantine and Liquidation with their money, ledger rows and notices.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/BaseManager.h"
#include "base/KT_CheckTable.h"
#include "base/KT_PlaceObjectSlot.h"
#include "core/DayManager.h"
#include "core/GameEvents.h"
#include "core/GameManager.h"
#include "core/KT_GameHelper.h"
#include "core/KT_SpeakData.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/log/log.h"
#include "platform/nav/nav_agent.h"
#include "platform/scene/assets.h"
#include "platform/nav/navigation.h"
#include "platform/physics/layers.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene_manager.h"
#include "player_fixture.h"
#include "survivors/KT_Bag.h"
#include "survivors/KT_Object.h"
#include "survivors/KT_Survivor.h"
#include "survivors/KT_SurvivorCollision.h"
#include "survivors/SurvivorManager.h"
#include "survivors_fixture.h"
#include "survivors_route_track.h"

namespace {

using bg::Navigation;
using KT::KT_Survivor;

// True when at least one captured line holds the text anywhere in it; an empty capture gives
// false.
bool Contains(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

using survivors_test::Flat;

// ---- walks that cannot finish ------------------------------------------------------------------------

class OnFoot : public survivors_test::SurvivorWorld {
 protected:
  // Lays the floor only when none exists, so a test can call this repeatedly in one world without
  // stacking floors. The survivor is returned once its agent stands on the navmesh, which the
  // walks below depend on.
  KT_Survivor* Walker() {
    if (!bg::World::Get().Find("Floor")) Floor(20.0f);
    KT_Survivor* s = Generate(4, 1).at(0);
    Frames(2);  // the agent joins the crowd
    EXPECT_TRUE(s->Agent() && s->Agent()->isOnNavMesh());
    return s;
  }
};

// Runs four hopeless walks one after another in the same world. Each must stop by itself, log its
// reason, run its callback once and count as one short walk.
TEST_F(OnFoot, AWalkThatCannotFinishEndsClosestToItsPlaceWithOneLineAndItsCallback) {
  // The floor reaches x = 10, so the walk to x = 25 is expected to end near its edge at about
  // 9.65. In the other three cases the survivor stays where it began, at the origin.
  struct Case {
    const char* what;
    glm::vec3 target;
    glm::vec3 expectNear;  // where the survivor should end (flat)
    const char* line;
    bool blocked;
  } cases[] = {
      {"beside the navmesh", {25, 0, 0}, {9.65f, 0, 0}, "off the navmesh", false},
      {"far off any navmesh", {0, 0, 1e6f}, {0, 0, 0}, "no navmesh lies within reach", false},
      {"high above the floor", {3, 400, 0}, {0, 0, 0}, "no navmesh lies within reach", false},
      {"agent held where it stands", {6, 0, 6}, {0, 0, 0}, "made no headway", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KT_Survivor* s = Walker();
    // The target itself is reachable here. Stopping the agent beforehand leaves the walk without
    // movement, which is what has to trigger the "made no headway" ending.
    if (c.blocked) s->Agent()->SetStopped(true);
    int called = 0;
    bg::log::BeginCapture();
    s->MoveToTarget(c.target, [&] { ++called; });
    // Gives up after 600 frames so that a walk that never ends fails the check below instead of
    // hanging the test.
    for (int f = 0; f < 30 * 20 && s->IsWalking(); ++f) Frames(1);
    const auto lines = bg::log::EndCapture();
    EXPECT_FALSE(s->IsWalking());
    // Exactly one call: whatever waits for the walk must go on even when the place was not
    // reached, and must not run twice.
    EXPECT_EQ(called, 1);
    EXPECT_EQ(s->ShortWalks(), 1);
    EXPECT_TRUE(Contains(lines, std::string("stops short")) && Contains(lines, c.line));
    EXPECT_LT(Flat(s->transform()->position(), c.expectNear), 0.5f)
        << s->transform()->position().x << ", " << s->transform()->position().z;
    // Each case needs a new survivor, because the short walk count is expected to be 1 and a held
    // agent would stay held. The extra frame lets the removal take effect.
    bg::Destroy(s->gameObject());
    Frames(1);
  }
}

TEST_F(OnFoot, APlaceOnAnIslandOfTheNavmeshIsWalkedTowardsToTheNearestEdge) {
  Floor(20.0f);
  bg::GameObject* island = bg::GameObject::Create("Island");
  island->layer = bg::LayerMask::NameToLayer("Ground");
  island->transform()->SetPosition({30, -0.5f, 0});
  // With its centre at x = 30 and a size of 6, the island covers x 27 to 33, leaving a gap of 17
  // units to the floor. Its top lies at -0.5 + 0.5 = 0, level with the walk's target.
  island->AddComponent<bg::BoxCollider>()->size = {6, 1, 6};
  // The navmesh is built after the island's collider exists, so the target lies on navmesh, only
  // on a piece the floor does not connect to. That differs from the targets off the mesh in the
  // test above.
  ASSERT_TRUE(Navigation::Build());
  KT_Survivor* s = Generate(4, 1).at(0);
  Frames(2);
  int called = 0;
  bg::log::BeginCapture();
  s->MoveToTarget({30, 0, 0}, [&] { ++called; });
  for (int f = 0; f < 30 * 30 && s->IsWalking(); ++f) Frames(1);
  const auto lines = bg::log::EndCapture();
  EXPECT_EQ(called, 1);
  EXPECT_TRUE(Contains(lines, "stops short"));
  // The floor ends at x = 10, less the agent's reach from its edge.
  EXPECT_GT(s->transform()->position().x, 9.0f);
  // Together with the lower bound this puts the survivor in the last unit of the floor: it went to
  // the edge and did not jump the gap.
  EXPECT_LT(s->transform()->position().x, 10.0f);
}

TEST_F(OnFoot, AReachableWalkEndsAtItsPlaceWithoutComplaintAndTurnsThatWay) {
  KT_Survivor* s = Walker();
  auto* animator = s->gameObject()->GetComponent<bg::Animator>();
  ASSERT_NE(animator, nullptr);
  int called = 0;
  bg::log::BeginCapture();
  s->MoveToTarget({0, 0, 8}, [&] { ++called; });
  // Long enough to be well under way but too short to cover 8 units, so the walking state and
  // animator speed are read in the middle of the walk.
  Frames(15);
  EXPECT_TRUE(s->IsWalking());
  EXPECT_EQ(animator->GetFloat("Speed"), 1.0f);
  // Walking along +z, the body has turned to face +z (it starts facing along +z too; it must not
  // have swung away).
  EXPECT_GT(s->transform()->forward().z, 0.9f);
  for (int f = 0; f < 30 * 20 && s->IsWalking(); ++f) Frames(1);
  const auto lines = bg::log::EndCapture();
  EXPECT_EQ(called, 1);
  EXPECT_EQ(s->ShortWalks(), 0);
  EXPECT_FALSE(Contains(lines, "stops short"));
  // The agent may stop as soon as it is within its stopping distance, so the allowed error is that
  // distance plus a small margin and not zero.
  EXPECT_LE(Flat(s->transform()->position(), {0, 0, 8}), s->Agent()->stoppingDistance + 0.05f);
  EXPECT_EQ(animator->GetFloat("Speed"), 0.0f);
  // A walk to the side turns the body towards it.
  s->MoveToTarget({6, 0, 8});
  // The target shares z = 8 with the place just reached, so the way there is almost purely along
  // +x. The turn takes time, hence the wait before the facing is read.
  Frames(30);
  EXPECT_GT(s->transform()->forward().x, 0.8f);
}

// ---- the body ------------------------------------------------------------------------------------------

TEST_F(OnFoot, CreationEndsWithTheBodyCollidersOnAndTheVoiceAndSoundSignsInPlace) {
  Floor(20.0f);
  days->SetDay(4);
  manager->PlanDay(4);
  // Creation continues over several frames after this call returns, which allows the unfinished
  // state to be checked before the loop below lets it complete.
  KT_Survivor* s = manager->CreateSurvivor();
  ASSERT_NE(s, nullptr);
  ASSERT_FALSE(s->CheckColliders().empty());
  // While it is being made nobody can touch it.
  for (const auto& c : s->CheckColliders()) EXPECT_FALSE(c->enabled());
  // Waits for at most 60 frames; the assertion after it tells a finished creation from one that
  // ran out of time.
  for (int f = 0; f < 60 && !s->InitFinish; ++f) Frames(1);
  ASSERT_TRUE(s->InitFinish);
  for (const auto& c : s->CheckColliders()) EXPECT_TRUE(c->enabled());
  EXPECT_TRUE(s->Agent()->isActiveAndEnabled());
  ASSERT_NE(s->Voice(), nullptr);
  EXPECT_EQ(s->Voice()->spatialBlend, 1.0f);
  ASSERT_NE(s->SurvivorCollision(), nullptr);
  EXPECT_EQ(s->SurvivorCollision()->Survivor(), s);
  // Not in the Quarantine: the player cannot call it.
  EXPECT_FALSE(s->SurvivorCollision()->CanInteract());
}

// Runs a sick and a well survivor through the same stretch of time and compares the extremes of
// their animator values, since a single frame would say little about wandering eyes and brows.
TEST_F(OnFoot, ASickSurvivorsBrowsStayAtOrBelowRestWhileItsEyesRoamAndItCoughs) {
  Floor(20.0f);
  // The sound signs' clips are taken when the content is set up with the sounds loaded.
  bg::LoadClipsFromFolder(bg::SoundsFolder());
  // Set up a second time on purpose: the fixture's own setup may have run before the clips were
  // loaded, and the sound signs would then lack them.
  ASSERT_TRUE(KT::SurvivorFactory::SetUp(*manager));
  if (!bg::Assets::Get<bg::AudioClip>("Cough1")) GTEST_SKIP() << "the sounds were not generated in this build";
  struct Case {
    bool sick;
  } cases[] = {{true}, {false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sick ? "sick" : "well");
    KT_Survivor* s = Generate(4, 1).at(0);
    s->SetIsSick(c.sick);
    s->ShouldSound = true;
    s->AddPossibleInfector(KT::PossibleInfector::Cough);
    // Adding the sign may not leave it on the survivor, so it is put in the list directly when it
    // is still absent. Otherwise the cough check would depend on what was generated.
    if (!s->HasSign(KT::PossibleInfector::Cough)) s->possibleInfectors.push_back(KT::PossibleInfector::Cough);
    auto* animator = s->gameObject()->GetComponent<bg::Animator>();
    // All three start at 0, the rest value, so browMax can only stay at 0 or rise. A browMax of 0
    // at the end means that the brows were never above rest.
    float browMin = 0, browMax = 0, lookMax = 0;
    bool coughed = false;
    // 1350 frames are 45 seconds at 30 frames a second, which leaves room for two cough intervals
    // of twenty seconds.
    for (int f = 0; f < 30 * 45; ++f) {
      Frames(1);
      for (const char* p : {"BrowHor", "BrowVer"}) {
        browMin = std::min(browMin, animator->GetFloat(p));
        browMax = std::max(browMax, animator->GetFloat(p));
      }
      lookMax = std::max(lookMax, animator->GetFloat("LookHor"));
      // Remembers the cough once seen, because the clip is over long before the loop ends.
      coughed = coughed || (s->SoundTime > 0 && s->Voice()->isPlaying());
    }
    EXPECT_GE(browMin, -1.0f);
    EXPECT_LT(browMin, -0.2f);
    if (c.sick) {
      EXPECT_LE(browMax, 0.0f);
    } else {
      EXPECT_GT(browMax, 0.2f);
    }
    EXPECT_GT(lookMax, 0.2f) << "the eyes move above rest, sick or not";
    EXPECT_TRUE(coughed) << "a coughing survivor coughs every twenty seconds from its own voice";
    bg::Destroy(s->gameObject());
    Frames(1);
  }
}

TEST_F(OnFoot, ASurvivorSpeaksInItsOwnVoiceAndANewLineCutsTheOldOneShort) {
  bg::LoadClipsFromFolder(bg::SoundsFolder());
  KT::KT_SpeakData::RegisterLines(bg::SceneManager::ContentRoot() + "/audio/voices.json");
  auto first = bg::Assets::Get<KT::KT_SpeakData>("SURVIVOR_INSPECTION_1");
  auto second = bg::Assets::Get<KT::KT_SpeakData>("SURVIVOR_ALLOWED_1");
  if (!first || !second || !first->SpeakClip_Male || !second->SpeakClip_Female)
    GTEST_SKIP() << "the voices were not generated in this build";
  // Which sexes are generated is not fixed, so the expected clip is picked per survivor. The skip
  // above asks only for one male and one female clip, as a sign that the voices exist.
  for (KT_Survivor* s : Generate(4, 2)) {
    SCOPED_TRACE(s->SexStr());
    const bool female = s->Sex() == KT::Sex::Female;
    auto* animator = s->gameObject()->GetComponent<bg::Animator>();
    s->Speak(*first);
    EXPECT_TRUE(s->IsSpeaking());
    EXPECT_TRUE(animator->GetBool("Speak"));
    EXPECT_EQ(s->Voice()->clip(), female ? first->SpeakClip_Female : first->SpeakClip_Male);
    EXPECT_TRUE(s->Voice()->isPlaying());
    // Halfway through, a new line: the old one's end no longer stops the new one.
    const float firstLength = s->Voice()->clip()->length();
    // Length times 15 is half the clip's frames at 30 a second: a clip of 4 seconds gives 60
    // frames, or 2 seconds.
    Frames(static_cast<int>(firstLength * 15));
    s->Speak(*second);
    const auto& clip = female ? second->SpeakClip_Female : second->SpeakClip_Male;
    EXPECT_EQ(s->Voice()->clip(), clip);
    Frames(static_cast<int>(firstLength * 15) + 3);
    // By now the first line would have ended. If it lasts 4 seconds, the new line has been running
    // for about 2.1, so it must still be heard when it is longer than 2.2 seconds. A shorter one
    // has already finished by itself.
    EXPECT_EQ(s->IsSpeaking(), clip->length() > firstLength * 0.5f + 0.2f);
    // Waits the whole length of the second clip once more, so the line has surely ended and both
    // the speaking flag and the animator must be back to rest.
    Frames(static_cast<int>(clip->length() * 30) + 3);
    EXPECT_FALSE(s->IsSpeaking());
    EXPECT_FALSE(animator->GetBool("Speak"));
  }
}

// ---- in the city ------------------------------------------------------------------------------------

void LoadGameAssets() {
  // The static initialiser runs once per process, so the clips and lines are loaded a single time
  // however often this function is called.
  static const bool loaded = [] {
    bg::LoadClipsFromFolder(bg::SoundsFolder());
    KT::KT_SpeakData::RegisterLines(bg::SceneManager::ContentRoot() + "/audio/voices.json");
    return true;
  }();
  (void)loaded;
  Navigation::SetCacheFolder(std::string(BG_BINARY_DIR) + "/navcache");
}

// Loads the real city for each test and drives it frame by frame. Game events are recorded in
// nextOn, atCheck and notices, which the tests poll through StepUntil; the helpers below bring in
// chosen survivors and read the ledger.
class CityRoutes : public player_test::PlayerFixture {
 protected:
  static void SetUpTestSuite() { LoadGameAssets(); }

  void SetUp() override {
    PlayerFixture::SetUp();
    bg::World::Get().SetRunning(true);
    ASSERT_TRUE(bg::SceneManager::LoadSceneNow("city")) << bg::SceneManager::lastError();
    // The managers are looked up after the scene has loaded and run one frame, since they belong
    // to the scene's objects.
    Step();
    manager = KT::SurvivorManager::Instance();
    days = KT::DayManager::Instance();
    base = KT::BaseManager::Instance();
    game = KT::GameManager::Instance();
    ASSERT_TRUE(manager && days && base && game);
    body = KT::KT_CharacterMovement::Instance();
    ASSERT_NE(body, nullptr);
    // Restocking orders supplies when a later day's checkpoint empties; these walks count only
    // their own money.
    KT::KT_GameHelper::SetAutoSupplyOn(false);
    KT::GameEvents& events = KT::GameEvents::Get();
    // The handlers capture this fixture, so every token is kept and given back in TearDown.
    m_tokens.push_back(events.NextOneInteractable.Subscribe([this](bool on) { nextOn = on; }));
    m_atCheck = events.SurvivorAtCheck.Subscribe([this](KT_Survivor* s) { atCheck = s; });
    // The amount is appended after the text, giving entries such as "text 350". Noticed therefore
    // compares only the beginning of an entry.
    m_money = events.MoneyNotice.Subscribe([this](const std::string& text, int money, float) {
      notices.push_back(text + " " + std::to_string(money));
    });
    m_notice = events.Notice.Subscribe([this](const std::string& text, float) { notices.push_back(text); });
  }
  void TearDown() override {
    KT::GameEvents& events = KT::GameEvents::Get();
    // The event hub outlives the fixture; a handler left behind would write into a destroyed
    // object when the next test raises an event.
    for (auto t : m_tokens) events.NextOneInteractable.Unsubscribe(t);
    events.SurvivorAtCheck.Unsubscribe(m_atCheck);
    events.MoneyNotice.Unsubscribe(m_money);
    events.Notice.Unsubscribe(m_notice);
    bg::World::Get().SetRunning(false);
    Navigation::Clear();
    PlayerFixture::TearDown();
  }

  // One frame of the main loop at 30 frames a second, the crowd included.
  void Step() {
    Frame(1.0f / 30.0f);
    Navigation::Update(1.0f / 30.0f);
  }
  template <class F>
  bool StepUntil(F done, int seconds) {
    // The condition is tested before each step and once more after the last, so something already
    // true costs no frame. A condition that is always false turns this into a plain wait, which
    // some tests use.
    for (int f = 0; f < seconds * 30; ++f) {
      if (done()) return true;
      Step();
    }
    return done();
  }

  static bg::Transform* Place(std::string_view root, std::string_view path) {
    bg::GameObject* go = bg::World::Get().Find(root);
    // Gives null when the root object does not exist; the path is resolved below the root.
    return go ? go->transform()->Find(path) : nullptr;
  }

  // The day's arrivals are held back, so a test brings exactly the survivors it wants.
  void HoldArrivals() {
    // Waits until the day has its plan before stopping the routines, because stopping them earlier
    // would leave the day unplanned.
    StepUntil([&] { return manager->TodayCount() > 0; }, 5);
    manager->StopAllRoutines();
    // Removes the survivors already walking about: active ones without a parent. Inactive or
    // parented ones stay untouched.
    for (KT_Survivor* s : bg::World::Get().FindObjectsOfType<KT_Survivor>())
      if (s->gameObject()->activeSelf() && s->transform()->parent() == nullptr) bg::Destroy(s->gameObject());
    Step();
  }

  // A survivor as on `day` that has (or has not) a bag, at the queue head and ready to be called.
  KT_Survivor* Arrival(int day, bool bag, bool infected) {
    days->SetDay(day);
    // Bag and infection come out of the day's plan and cannot be ordered, so survivors are made
    // and thrown away until one matches, for at most 400 tries.
    for (int tries = 0; tries < 400; ++tries) {
      // The plan can run empty during the search; it is then drawn again for the same day.
      if (manager->TodayData().empty()) manager->PlanDay(day);
      KT_Survivor* s = manager->CreateSurvivorNow();
      if (s && s->HasSign(KT::NotInfector::Baggage) == bag && s->Data().IsInfector == infected) {
        // Placed on the head of the queue before joining it, so it has no road to walk and is
        // ready to be called at once.
        s->Agent()->Warp(manager->GetQueuePosition(0).Position);
        Step();
        manager->AddWaitQueue(s);
        return s;
      }
      if (s) bg::Destroy(s->gameObject());
    }
    // Records a failure but does not stop the test, so callers must check the returned pointer for
    // null.
    ADD_FAILURE() << "no survivor came with bag " << bag << " and infected " << infected;
    return nullptr;
  }

  // The entrance table as the registry lays it out, when the scene's table has none yet.
  KT::KT_CheckTable* EntranceTable() {
    // An existing table is used as it is; the rest builds one, and a missing table root gives
    // null.
    if (KT::KT_CheckTable* t = base->EntranceCheckTable()) return t;
    bg::Transform* root = Place("Checkpoint", "Entrance Check Table");
    if (!root) return nullptr;
    auto* table = root->gameObject()->AddComponent<KT::KT_CheckTable>();
    bg::Transform* spot = bg::GameObject::Create("Bag Spot", root)->transform();
    spot->SetLocalPosition({-0.75f, 0.9f, 0.1f});
    table->SetPlaceBag(spot);
    for (int r = 0; r < 7; ++r)
      for (int c = 0; c < 3; ++c) {
        // The scene must hold the 21 cells by name, from "Slot 0 0" to "Slot 6 2", since
        // components are added to them and no cells are created.
        bg::Transform* cell = root->Find("Slots/Slot " + std::to_string(r) + " " + std::to_string(c));
        auto* slot = cell->gameObject()->AddComponent<KT::KT_PlaceObjectSlot>();
        slot->SetSlot(r, c);
        table->Slots().emplace_back(slot);
      }
    // The grid is built from the slot list, so all slots must have been added with their row and
    // column first.
    table->BuildGrid();
    // Stores the table in the base's own field, so that game code asking the base for the entrance
    // table gets this one too.
    EXPECT_TRUE(player_test::SetField(base, "m_EntranceCheckTable", bg::Ref<KT::KT_CheckTable>(table)));
    return table;
  }

  using Track = survivors_test::Track;

  int Booked(KT::SettlementType type) const {
    auto it = game->dailySettlements().find(type);
    // A type with no row yet counts as 0, so a test can take the difference before and after even
    // for the first booking of its kind.
    return it == game->dailySettlements().end() ? 0 : it->second.Money;
  }
  bool Noticed(const char* key) const {
    const std::string text = KT::KT_GameHelper::GetLocalizedText(key);
    // Matches at position 0 only, which accepts both plain notices and money notices with their
    // amount behind the text.
    return std::any_of(notices.begin(), notices.end(), [&](const std::string& n) { return n.find(text) == 0; });
  }

  KT::SurvivorManager* manager = nullptr;
  KT::DayManager* days = nullptr;
  KT::BaseManager* base = nullptr;
  KT::GameManager* game = nullptr;
  KT::KT_CharacterMovement* body = nullptr;
  bool nextOn = false;
  KT_Survivor* atCheck = nullptr;
  std::vector<std::string> notices;

 private:
  std::vector<bg::EventToken> m_tokens;
  bg::EventToken m_atCheck, m_money, m_notice;
};

// Follows the opening day as the player would see it: spawn, road, queue, call and check, with the
// guide's day steps checked along the way. Arrivals are left running here, unlike in the other
// city tests.
TEST_F(CityRoutes, OnDayOneTheFirstSurvivorWalksFromSpawnIntoTheQueueAndToTheCheck) {
  // The player takes the post behind the entrance table.
  body->Init(Place("Checkpoint", "Entrance Check/Player Spot"));
  ASSERT_TRUE(StepUntil([&] { return manager->CreateCount() >= 1; }, 10));
  ASSERT_EQ(days->Day(), 1);
  KT_Survivor* first = nullptr;
  // Picks a survivor that is being made or has been finished, passing over those that exist in the
  // scene without having gone through creation.
  for (KT_Survivor* s : bg::World::Get().FindObjectsOfType<KT_Survivor>())
    if (s->IsIniting || s->InitFinish) first = s;
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(StepUntil([&] { return first->InitFinish; }, 5));
  const glm::vec3 spawn = first->transform()->position();
  EXPECT_GT(spawn.z, 90.0f);

  Track track;
  // The position is watched on every frame of the wait, so one jump through a wall is caught even
  // if the survivor ends up in the right place.
  const bool queued = StepUntil([&] {
    track.See(first->transform()->position());
    return nextOn;
  }, 120);
  ASSERT_TRUE(queued) << "the first survivor never let the player call it";
  EXPECT_EQ(days->DayStep(), 2);
  EXPECT_LE(Flat(first->transform()->position(), manager->GetQueuePosition(0).Position), 0.25f);
  // 30 * 30 is 900 frames, or 30 seconds of walking. A warp to the queue would arrive far sooner.
  EXPECT_GT(track.frames, 30 * 30) << "it should have walked the road, not jumped";

  // The player calls it: it leaves the queue and walks to the check.
  manager->NextSurvivor();
  EXPECT_EQ(days->DayStep(), 3);
  EXPECT_FALSE(nextOn);
  ASSERT_TRUE(StepUntil([&] {
    track.See(first->transform()->position());
    return atCheck == first;
  }, 60));
  EXPECT_LE(Flat(first->transform()->position(), manager->Check()->position()), 0.25f);
  EXPECT_TRUE(first->InEntranceChek);
  // Faults are gathered during the walk and reported here, so one run lists all the places where
  // it went wrong.
  for (const std::string& f : track.faults) ADD_FAILURE() << f;
  EXPECT_EQ(first->ShortWalks(), 0);
  // Once the captain is quiet the guide asks for the tablet.
  EXPECT_TRUE(StepUntil([&] { return days->DayStep() == 4; }, 30));
  // It turned to face the player behind the table.
  StepUntil([] { return false; }, 1);
  // Below -0.9 means facing within about 26 degrees of -z. The second of waiting before it gives
  // the turn time to finish.
  EXPECT_LT(first->transform()->forward().z, -0.9f);

  // The rest of the day's arrivals line up behind it, each on its place.
  ASSERT_TRUE(StepUntil([&] {
    // The count is tested first, so the two queue entries are not touched until both survivors
    // have joined. Both must also have stopped, or their distances would be measured in mid-walk.
    return manager->SurvivorCount() == 2 && !manager->Queue()[0]->IsWalking() && !manager->Queue()[1]->IsWalking();
  }, 150));
  for (int i = 0; i < 2; ++i)
    EXPECT_LE(Flat(manager->Queue()[i]->transform()->position(), manager->GetQueuePosition(i).Position), 0.25f) << i;
}

TEST_F(CityRoutes, ABagGoesToTheCheckTableItsObjectsLieOnTheCellsAndItComesBackForTheBlock) {
  HoldArrivals();
  KT::KT_CheckTable* table = EntranceTable();
  ASSERT_NE(table, nullptr);
  KT_Survivor* s = Arrival(5, true, false);
  ASSERT_NE(s, nullptr);
  KT::KT_Bag* bag = s->Bag();
  ASSERT_NE(bag, nullptr);
  // Remembered while the bag is still on the survivor's back, to prove at the end that it returned
  // to the same point.
  bg::Transform* bagPoint = bag->transform()->parent();
  manager->NextSurvivor();
  Track track;
  ASSERT_TRUE(StepUntil([&] {
    track.See(s->transform()->position());
    return atCheck == s;
  }, 60));
  // It stopped at the bag place first and left the bag on the table.
  EXPECT_EQ(bag->transform()->parent(), table->PlaceBag());
  // The bag already belongs to the table but needs a moment to settle there; its position is
  // compared only once it can be opened.
  ASSERT_TRUE(StepUntil([&] { return bag->Interactable; }, 2));
  EXPECT_LT(glm::distance(bag->transform()->position(), table->PlaceBag()->position()), 0.05f);

  // The player opens it: every object lies on cells of the table, the cells taken.
  bag->Interact();
  StepUntil([] { return false; }, 1);
  ASSERT_FALSE(bag->GetObjects().empty());
  for (KT::KT_Object* o : bag->GetObjects()) {
    // An object must hold as many cells as its footprint asks for. This stops the test on a
    // mismatch before the first cell is read on the next line.
    ASSERT_EQ(static_cast<int>(o->OccupyGridList.size()), o->OccupyGrid()) << o->name();
    EXPECT_EQ(o->transform()->parent(), o->OccupyGridList.front()->transform());
    for (const auto& cell : o->OccupyGridList) EXPECT_TRUE(cell->HasObject);
  }

  // Admitted: back to the bag place, the bag closed and on the back, then to a Block stand.
  const int money = game->Money();
  // The order is given first and the survivor then leaves the check; the tests here keep this
  // sequence for each decision.
  s->MoveToBlock();
  manager->SurvivorExit(s);
  ASSERT_TRUE(StepUntil([&] {
    track.See(s->transform()->position());
    // Standing still is not enough, since it also pauses at the bag place. It must have been given
    // a stand as well, and the index is tested before it is used to look that stand up.
    return !s->IsWalking() && s->BlockStandIndex() >= 0 && Flat(s->transform()->position(), base->SurvivorStands()[s->BlockStandIndex()]->position()) < 0.3f;
  }, 120));
  EXPECT_FALSE(bag->IsOpen());
  EXPECT_EQ(bag->transform()->parent(), bagPoint);
  // All 21 cells must be free again, or the next survivor's objects would find them taken.
  for (auto& row : {0, 1, 2, 3, 4, 5, 6})
    for (int c = 0; c < 3; ++c) EXPECT_FALSE(table->Slot(row, c)->HasObject);
  // The admission pays 350, and the same sum must show up in the ledger row, so the purse and the
  // daily settlement agree.
  EXPECT_EQ(game->Money(), money + 350);
  EXPECT_EQ(Booked(KT::SettlementType::MoveToBlock), 350);
  EXPECT_TRUE(Noticed("HUD_MESSAGE_SURVIVOR_IN_BLOCK_TEXT"));
  EXPECT_EQ(base->BlockSurvivorCount(), 1);
  for (const std::string& f : track.faults) ADD_FAILURE() << f;
}

// Plays four decisions in one city without reloading it, so money, ledger and head counts carry
// over from case to case and are compared as differences.
TEST_F(CityRoutes, EachDecisionTakesTheSurvivorToItsPlaceWithItsMoneyLedgerRowAndNotice) {
  HoldArrivals();
  enum class Call { Block, Quarantine, Liquidation };
  struct Case {
    const char* what;
    Call call;
    bool infected;
    KT::SettlementType row;
    int money;
    // Null means that no particular notice is expected, as for the quarantine.
    const char* notice;
  } cases[] = {
      {"admitted", Call::Block, false, KT::SettlementType::MoveToBlock, 350, "HUD_MESSAGE_SURVIVOR_IN_BLOCK_TEXT"},
      {"quarantined", Call::Quarantine, true, KT::SettlementType::QuarantineCost, 0, nullptr},
      {"infected, liquidated", Call::Liquidation, true, KT::SettlementType::LiquidationReward, 900,
       "HUD_MESSAGE_KILLING_ZOMBIE_TEXT"},
      {"healthy, liquidated", Call::Liquidation, false, KT::SettlementType::KillPenalty, -1300,
       "HUD_MESSAGE_KILLING_NPC_TEXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, so a notice from an earlier decision cannot satisfy a later check.
    notices.clear();
    KT_Survivor* s = Arrival(4, false, c.infected);
    ASSERT_NE(s, nullptr);
    manager->NextSurvivor();
    ASSERT_TRUE(StepUntil([&] { return atCheck == s; }, 60));
    // Taken just before the decision. Over the four cases the purse moves by 350, 0, 900 and
    // -1300, so it ends 50 lower than it started, and comparing totals would hide which case was
    // wrong.
    const int money = game->Money();
    const int booked = Booked(c.row);
    const int blocked = base->BlockSurvivorCount(), held = base->QuarantineSurvivorCount();
    // Liquidation ends with the survivor destroyed. The reference then tests false, while the
    // plain pointer could no longer be used.
    bg::Ref<KT_Survivor> ref(s);
    Track track;
    switch (c.call) {
      case Call::Block: s->MoveToBlock(); break;
      case Call::Quarantine: s->MoveToQuarantine(); break;
      case Call::Liquidation: s->MoveToLiquidation(); break;
    }
    manager->SurvivorExit(s);
    EXPECT_EQ(manager->CurrentSurvivor(), nullptr);
    if (c.call == Call::Liquidation) {
      EXPECT_TRUE(manager->SurvivorNeedClear());
      bg::Transform* yard = manager->Liquidation();
      bool reached = false;
      // The wait ends when the survivor is gone, and its position cannot be read after that.
      // Arrival in the yard is therefore noted on the way and kept in reached.
      ASSERT_TRUE(StepUntil([&] {
        if (!ref) return true;
        track.See(ref->transform()->position());
        reached = reached || Flat(ref->transform()->position(), yard->position()) < 0.3f;
        return false;
      }, 90));
      EXPECT_TRUE(reached);
      EXPECT_FALSE(manager->SurvivorNeedClear());
      EXPECT_TRUE(Noticed("HUD_MESSAGE_SURVIVOR_IN_LIQUIDATION_TEXT"));
    } else if (c.call == Call::Quarantine) {
      // This walk is not tracked for faults; arrival is judged by the quarantine flag, the head
      // count and the position in the pen.
      ASSERT_TRUE(StepUntil([&] { return s->InQuarantine(); }, 90));
      EXPECT_EQ(base->QuarantineSurvivorCount(), held + 1);
      const glm::vec3 pen = manager->Quarantine()->position(), at = s->transform()->position();
      // Survivors may stand anywhere in the pen, so the check is a box around its centre, 2.6 wide
      // in x and 4.6 deep in z, and not a distance to one point.
      EXPECT_LE(std::abs(at.x - pen.x), 1.3f);
      EXPECT_LE(std::abs(at.z - pen.z), 2.3f);
    } else {
      ASSERT_TRUE(StepUntil([&] {
        track.See(s->transform()->position());
        return !s->IsWalking() && s->BlockStandIndex() >= 0;
      }, 120));
      EXPECT_EQ(base->BlockSurvivorCount(), blocked + 1);
      EXPECT_LT(Flat(s->transform()->position(), base->SurvivorStands()[s->BlockStandIndex()]->position()), 0.3f);
    }
    // Both the purse and the ledger row must have changed by the same signed amount; a penalty is
    // negative in both.
    EXPECT_EQ(game->Money(), money + c.money);
    EXPECT_EQ(Booked(c.row), booked + c.money);
    if (c.notice) {
      EXPECT_TRUE(Noticed(c.notice));
    }
    // A liquidated survivor no longer exists here, so only those still alive can be asked about
    // short walks.
    if (ref) {
      EXPECT_EQ(ref->ShortWalks(), 0);
    }
    for (const std::string& f : track.faults) ADD_FAILURE() << f;
  }
}

// Covers the second way to a check: the player calls a held survivor directly, without the queue.
TEST_F(CityRoutes, AQuarantineSurvivorIsCalledBackToTheQuarantineCheckAfterANight) {
  HoldArrivals();
  KT_Survivor* s = Arrival(4, false, true);
  ASSERT_NE(s, nullptr);
  manager->NextSurvivor();
  ASSERT_TRUE(StepUntil([&] { return atCheck == s; }, 60));
  s->MoveToQuarantine();
  manager->SurvivorExit(s);
  ASSERT_TRUE(StepUntil([&] { return s->InQuarantine(); }, 90));
  KT::KT_SurvivorCollision* call = s->SurvivorCollision();
  // Refused on the day it arrived.
  EXPECT_FALSE(call->CanInteract());
  // Sets the recorded day by hand, so the refusal just seen is lifted without playing through a
  // night.
  s->SetStandQuarantineDay(1);
  ASSERT_TRUE(call->CanInteract());
  call->Interact();
  EXPECT_EQ(manager->CurrentSurvivor(), s);
  // The survivor gives up its place in the pen as soon as it is called, before it has walked
  // anywhere.
  EXPECT_EQ(base->QuarantineSurvivorCount(), 0);
  EXPECT_FALSE(s->InQuarantine());
  EXPECT_TRUE(s->InQuarantineChek);
  ASSERT_TRUE(StepUntil([&] { return atCheck == s; }, 60));
  EXPECT_LE(Flat(s->transform()->position(), manager->QuarantineCheck()->position()), 0.25f);
  EXPECT_EQ(s->ShortWalks(), 0);
}

}  // namespace
