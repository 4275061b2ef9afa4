// The checkpoint on day 1 of a new game in the real city, played through the player's controls:
// the player walks into the check area, the Next button calls each survivor in turn, every
// survivor walks from its spawn along the navmesh into the queue and to the check, a bag goes to
// the entrance table with its objects on the table's cells, and one decision each takes a survivor
// to a Block stand, the Quarantine and Liquidation with the day's ledger rows and the notices.
// The decisions are sent through the survivor's own calls, as the tablet's buttons will send them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/BaseManager.h"
#include "gl_test_env.h"
#include "base/KT_CheckTable.h"
#include "base/KT_PlaceObjectSlot.h"
#include "core/DayManager.h"
#include "core/GameEvents.h"
#include "core/GameManager.h"
#include "core/KT_GameHelper.h"
#include "platform/nav/nav_agent.h"
#include "platform/render/camera.h"
#include "platform/render/image.h"
#include "platform/render/renderer.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/transform.h"
#include "platform/scene/world.h"
#include "play_driver.h"
#include "player/KT_CharacterMovement.h"
#include "survivors/KT_Bag.h"
#include "survivors/KT_Object.h"
#include "survivors/KT_Survivor.h"
#include "survivors/SurvivorManager.h"
#include "survivors_route_track.h"
#include "ui/KT_ControllerPanel.h"
#include "world/KT_Viewpoint.h"

namespace {

using KT::KT_Survivor;
using play::PlayDriver;
using play::PlayResult;
using survivors_test::Flat;
using survivors_test::Track;

constexpr int kSeconds = 60;  // frames of the driver's loop

KT::DayManager* Days() { return KT::DayManager::Instance(); }
int Step() { return Days() ? Days()->DayStep() : -1; }
KT::SurvivorManager* Survivors() { return KT::SurvivorManager::Instance(); }

play::PlayOptions Options(bool windowed) {
  play::PlayOptions o;
  o.windowed = windowed;
  if (windowed) {
    // The window's own frames are not looked at (the pictures are drawn apart): keep them cheap.
    o.screen = {320, 180};
    o.quality = "low";
  }
  return o;
}

enum class Call { Block, Quarantine, Liquidation };

class Checkpoint : public ::testing::Test {
 protected:
  explicit Checkpoint(bool windowed = false) : play(Options(windowed)) {}

  void SetUp() override {
    ASSERT_TRUE(play.Start()) << play.error();
    KT::GameEvents& events = KT::GameEvents::Get();
    m_atCheck = events.SurvivorAtCheck.Subscribe([this](KT_Survivor* s) { atCheck = s; });
    m_money = events.MoneyNotice.Subscribe([this](const std::string& text, int money, float) {
      notices.push_back(text + " " + std::to_string(money));
    });
    m_notice = events.Notice.Subscribe([this](const std::string& text, float) { notices.push_back(text); });
    // Every survivor is watched from the frame its creation ends until it leaves the scene.
    play.EachFrame([this] {
      for (KT_Survivor* s : bg::World::Get().FindObjectsOfType<KT_Survivor>()) {
        if (!s->InitFinish || !s->gameObject()->activeInHierarchy()) continue;
        if (std::none_of(walkers.begin(), walkers.end(), [s](const Walker& w) { return w.who.get() == s; }))
          walkers.push_back({bg::Ref<KT_Survivor>(s), s->transform()->position(), {}});
      }
      for (Walker& w : walkers)
        if (w.who) w.track.See(w.who->transform()->position());
    });
  }
  void TearDown() override {
    KT::GameEvents& events = KT::GameEvents::Get();
    events.SurvivorAtCheck.Unsubscribe(m_atCheck);
    events.MoneyNotice.Unsubscribe(m_money);
    events.Notice.Unsubscribe(m_notice);
  }

  struct Walker {
    bg::Ref<KT_Survivor> who;
    glm::vec3 spawn;
    Track track;
  };
  Walker* WalkerOf(KT_Survivor* s) {
    for (Walker& w : walkers)
      if (w.who.get() == s) return &w;
    return nullptr;
  }

  // The guide's opening, then the walk from the quarters' door to the post behind the table.
  void TakeThePost() {
    PlayResult r = play.WaitUntil([] { return Days() && Days()->Day() == 1 && Step() == 1; }, 40 * kSeconds,
                                  "day 1's opening line to end and the guide to point at the check (step 1)");
    ASSERT_TRUE(r) << r.message;
    r = play.WalkTo("Checkpoint/Check Point", 0.4f);
    ASSERT_TRUE(r) << r.message;
    r = play.WaitUntil([] { return Step() == 2; }, 30, "the step to move on once the player stands at the check");
    ASSERT_TRUE(r) << r.message;
    ASSERT_TRUE(play.Player()->InCheckPoint);
  }

  // The head of the queue, once the Next button can call it; a tap on the button calls it to the
  // entrance check, where it arrives.
  KT_Survivor* CallTheNext(const char* what) {
    KT::KT_ControllerPanel* hud = KT::KT_ControllerPanel::Instance();
    EXPECT_NE(hud, nullptr);
    if (!hud) return nullptr;
    PlayResult r = play.WaitUntil([hud] { return hud->NextOneInteractable(); }, 150 * kSeconds,
                                  std::string("the Next button to become usable for ") + what);
    EXPECT_TRUE(r) << r.message;
    if (!r) return nullptr;
    const std::vector<KT_Survivor*> queue = Survivors()->Queue();
    EXPECT_FALSE(queue.empty()) << "the Next button is usable with nobody in the queue";
    if (queue.empty()) return nullptr;
    KT_Survivor* s = queue.front();
    EXPECT_LE(Flat(s->transform()->position(), Survivors()->GetQueuePosition(0).Position), 0.25f)
        << what << " waits on the queue's head place";
    r = play.TapControl("NextOne");
    EXPECT_TRUE(r) << r.message;
    r = play.WaitUntil([&] { return atCheck == s; }, 60 * kSeconds, std::string(what) + " to reach the entrance check");
    EXPECT_TRUE(r) << r.message;
    if (!r) return nullptr;
    EXPECT_EQ(Survivors()->CurrentSurvivor(), s);
    EXPECT_LE(Flat(s->transform()->position(), Survivors()->Check()->position()), 0.25f);
    EXPECT_TRUE(s->InEntranceChek);
    return s;
  }

  // The bag a survivor carries lies on the entrance table; opened, its objects lie on the cells.
  void OpenTheBagOnTheTable(KT_Survivor* s) {
    KT::KT_CheckTable* table = KT::BaseManager::Instance()->EntranceCheckTable();
    ASSERT_NE(table, nullptr) << "the city's base manager has its entrance table";
    KT::KT_Bag* bag = s->Bag();
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(bag->transform()->parent(), table->PlaceBag()) << "the bag was left on the table";
    PlayResult r = play.WaitUntil([bag] { return bag->Interactable; }, 2 * kSeconds, "the bag on the table to settle");
    ASSERT_TRUE(r) << r.message;
    EXPECT_LT(glm::distance(bag->transform()->position(), table->PlaceBag()->position()), 0.05f);
    bag->Interact();
    play.Step(kSeconds);
    ASSERT_TRUE(bag->IsOpen());
    ASSERT_FALSE(bag->GetObjects().empty());
    for (KT::KT_Object* o : bag->GetObjects()) {
      ASSERT_EQ(static_cast<int>(o->OccupyGridList.size()), o->OccupyGrid()) << o->name();
      EXPECT_EQ(o->transform()->parent(), o->OccupyGridList.front()->transform()) << o->name();
      for (const auto& cell : o->OccupyGridList) {
        EXPECT_TRUE(cell->HasObject);
        EXPECT_NE(std::find(table->Slots().begin(), table->Slots().end(), cell), table->Slots().end())
            << o->name() << " lies on a cell of the entrance table";
      }
    }
  }

  // Day 1 brings no bags: a survivor as a later day makes them, bag and all, joins the end of the
  // queue behind the day's own, and from there it is called and walks like them.
  KT_Survivor* QueueABaggedArrival(int day) {
    KT::SurvivorManager* manager = Survivors();
    const int today = Days()->Day();
    KT_Survivor* found = nullptr;
    Days()->SetDay(day);
    for (int tries = 0; tries < 400 && !found; ++tries) {
      if (manager->TodayData().empty()) manager->PlanDay(day);
      KT_Survivor* s = manager->CreateSurvivorNow();
      if (s && s->HasSign(KT::NotInfector::Baggage) && s->Bag()) found = s;
      else if (s) bg::Destroy(s->gameObject());
    }
    Days()->SetDay(today);
    EXPECT_NE(found, nullptr) << "no survivor of day " << day << " came with a bag";
    if (!found) return nullptr;
    const int behind = manager->SurvivorCount();
    found->Agent()->Warp(manager->GetQueuePosition(behind).Position);
    play.Step();
    manager->AddWaitQueue(found);
    return found;
  }

  int Booked(KT::SettlementType type) const {
    const auto& rows = KT::GameManager::Instance()->dailySettlements();
    auto it = rows.find(type);
    return it == rows.end() ? 0 : it->second.Money;
  }
  bool Noticed(const char* key) const {
    const std::string text = KT::KT_GameHelper::GetLocalizedText(key);
    return std::any_of(notices.begin(), notices.end(), [&](const std::string& n) { return n.find(text) == 0; });
  }

  // Sends the survivor at the check where `call` says, and follows it there.
  void Decide(KT_Survivor* s, Call call) {
    KT::GameManager* game = KT::GameManager::Instance();
    KT::BaseManager* base = KT::BaseManager::Instance();
    KT::SurvivorManager* manager = Survivors();
    notices.clear();
    const bool infected = s->Data().IsInfector;
    const KT::SettlementType row = call == Call::Block        ? KT::SettlementType::MoveToBlock
                                   : call == Call::Quarantine ? KT::SettlementType::QuarantineCost
                                   : infected                 ? KT::SettlementType::LiquidationReward
                                                              : KT::SettlementType::KillPenalty;
    const int due = call == Call::Block ? 350 : call == Call::Quarantine ? 0 : infected ? 900 : -1300;
    const int money = game->Money(), booked = Booked(row);
    const int blocked = base->BlockSurvivorCount(), held = base->QuarantineSurvivorCount();
    KT::KT_Bag* bag = s->Bag();
    bg::Ref<KT_Survivor> ref(s);
    switch (call) {
      case Call::Block: s->MoveToBlock(); break;
      case Call::Quarantine: s->MoveToQuarantine(); break;
      case Call::Liquidation: s->MoveToLiquidation(); break;
    }
    manager->SurvivorExit(s);
    EXPECT_EQ(manager->CurrentSurvivor(), nullptr);
    PlayResult r;
    if (call == Call::Block) {
      r = play.WaitUntil([&] {
        return !s->IsWalking() && s->BlockStandIndex() >= 0 &&
               Flat(s->transform()->position(), base->SurvivorStands()[s->BlockStandIndex()]->position()) < 0.3f;
      }, 120 * kSeconds, "the admitted survivor to stand on its Block stand");
      ASSERT_TRUE(r) << r.message;
      EXPECT_EQ(base->BlockSurvivorCount(), blocked + 1);
      EXPECT_TRUE(Noticed("HUD_MESSAGE_SURVIVOR_IN_BLOCK_TEXT"));
    } else if (call == Call::Quarantine) {
      r = play.WaitUntil([&] { return s->InQuarantine(); }, 120 * kSeconds, "the survivor to settle in the Quarantine");
      ASSERT_TRUE(r) << r.message;
      EXPECT_EQ(base->QuarantineSurvivorCount(), held + 1);
      const glm::vec3 pen = manager->Quarantine()->position(), at = s->transform()->position();
      EXPECT_LE(std::abs(at.x - pen.x), 1.3f);
      EXPECT_LE(std::abs(at.z - pen.z), 2.3f);
    } else {
      EXPECT_TRUE(manager->SurvivorNeedClear());
      bg::Transform* yard = manager->Liquidation();
      bool reached = false;
      r = play.WaitUntil([&] {
        if (!ref) return true;
        reached = reached || Flat(ref->transform()->position(), yard->position()) < 0.3f;
        return false;
      }, 120 * kSeconds, "the survivor to reach Liquidation and be done with");
      ASSERT_TRUE(r) << r.message;
      EXPECT_TRUE(reached) << "it walked all the way to the yard";
      EXPECT_FALSE(manager->SurvivorNeedClear());
      EXPECT_TRUE(Noticed("HUD_MESSAGE_SURVIVOR_IN_LIQUIDATION_TEXT"));
      EXPECT_TRUE(Noticed(infected ? "HUD_MESSAGE_KILLING_ZOMBIE_TEXT" : "HUD_MESSAGE_KILLING_NPC_TEXT"));
    }
    EXPECT_EQ(game->Money(), money + due);
    EXPECT_EQ(Booked(row), booked + due);
    if (ref) {
      EXPECT_EQ(ref->ShortWalks(), 0);
    }
    if (bag && ref) {
      EXPECT_FALSE(bag->IsOpen()) << "the bag went back closed";
      EXPECT_NE(bag->transform()->parent(), base->EntranceCheckTable()->PlaceBag()) << "the bag left with its owner";
      for (KT::KT_PlaceObjectSlot* cell : base->EntranceCheckTable()->Slots()) EXPECT_FALSE(cell->HasObject);
    }
  }

  // Every walk watched so far kept to the mesh and went through nothing solid.
  void NoWalkWentAstray() {
    for (const Walker& w : walkers)
      for (const std::string& f : w.track.faults) ADD_FAILURE() << f;
  }

  PlayDriver play;
  std::vector<Walker> walkers;
  KT_Survivor* atCheck = nullptr;
  std::vector<std::string> notices;

 private:
  bg::EventToken m_atCheck, m_money, m_notice;
};

using ScenarioCheckpoint = Checkpoint;

TEST_F(ScenarioCheckpoint, DayOneTheQueueTheBagOnTheTableAndOneSurvivorToEachPlace) {
  ASSERT_NO_FATAL_FAILURE(TakeThePost());
  struct Turn {
    const char* who;
    Call call;
    bool fromSpawn;
  } turns[] = {
      {"the first survivor", Call::Block, true},
      {"the second survivor", Call::Quarantine, true},
      {"the third survivor", Call::Liquidation, true},
      {"the survivor with a bag", Call::Block, false},
  };
  KT_Survivor* bagged = nullptr;
  for (const Turn& turn : turns) {
    SCOPED_TRACE(turn.who);
    KT_Survivor* s = CallTheNext(turn.who);
    ASSERT_NE(s, nullptr);
    Walker* w = WalkerOf(s);
    ASSERT_NE(w, nullptr);
    if (turn.fromSpawn) {
      EXPECT_GT(w->spawn.z, 90.0f) << "it came from the spawn up the road";
      EXPECT_GT(w->track.frames, 20 * kSeconds) << "it walked the road, it did not jump";
    }
    if (turn.call == Call::Block && turn.fromSpawn) {
      EXPECT_EQ(Step(), 3) << "the first survivor at the check is the guide's step 3";
    }
    if (s == bagged) {
      ASSERT_NO_FATAL_FAILURE(OpenTheBagOnTheTable(s));
    }
    // While the third waits its turn, the bagged one joins the queue behind it.
    if (turn.call == Call::Quarantine) {
      bagged = QueueABaggedArrival(5);
      ASSERT_NE(bagged, nullptr);
    }
    ASSERT_NO_FATAL_FAILURE(Decide(s, turn.call));
  }
  NoWalkWentAstray();
}

// ---- what the player sees ---------------------------------------------------------------------------

class RenderGLScenarioCheckpoint : public Checkpoint {
 protected:
  RenderGLScenarioCheckpoint() : Checkpoint(true) {}
  void SetUp() override {
    if (!bg_test::HasDisplay()) BG_CANNOT_DRAW("no display (ctest runs these under xvfb-run)");
    Checkpoint::SetUp();
    if (!bg::Renderer::Current() || bg::Renderer::Current()->headless()) BG_CANNOT_DRAW("no OpenGL 3.3 context");
  }

  // Not one flat colour: the scene was drawn.
  static void ExpectDrawn(const bg::Image& view, const std::string& path) {
    ASSERT_FALSE(view.empty());
    EXPECT_TRUE(view.SavePng(path)) << path;
    int differing = 0;
    const uint8_t* first = view.at(0, 0);
    for (int y = 0; y < view.height; y += 8)
      for (int x = 0; x < view.width; x += 8) {
        const uint8_t* p = view.at(x, y);
        if (std::abs(p[0] - first[0]) + std::abs(p[1] - first[1]) + std::abs(p[2] - first[2]) > 30) ++differing;
      }
    EXPECT_GT(differing, view.width * view.height / 64 / 10) << path << " is all but blank";
  }
  bg::Image PlayersView() {
    bg::Image view;
    const PlayResult r = play.View(view);
    EXPECT_TRUE(r) << r.message;
    return view;
  }
  static std::string Out(const char* name) { return std::string(BG_BINARY_DIR) + "/" + name; }
};

// Minutes of a day drawn by the CPU rasteriser: not part of the sanitizer build, where the headless
// scenario above plays the same flow; the normal and clang builds take the pictures.
#if !defined(__SANITIZE_ADDRESS__)
TEST_F(RenderGLScenarioCheckpoint, TheQueueTheBagOnTheTableAndTheBlockWithItsAdmitted) {
  ASSERT_NO_FATAL_FAILURE(TakeThePost());
  // With two in line, the player looks from the post through the hall's north window at the queue,
  // zoomed in with the Zoom control and back out after the picture.
  PlayResult r = play.WaitUntil([] {
    const auto queue = Survivors()->Queue();
    return queue.size() >= 2 && std::none_of(queue.begin(), queue.begin() + 2, [](KT_Survivor* s) { return s->IsWalking(); });
  }, 200 * kSeconds, "two survivors to stand in the queue");
  ASSERT_TRUE(r) << r.message;
  r = play.LookAt(Survivors()->GetQueuePosition(0).Position + glm::vec3(0, 1.2f, 0));
  ASSERT_TRUE(r) << r.message;
  play.Press("Zoom");
  play.Step(30);
  ExpectDrawn(PlayersView(), Out("scenario_checkpoint_queue.png"));
  play.Press("Zoom");
  play.Step(30);
  r = play.WalkTo("Checkpoint/Check Point", 0.4f);
  ASSERT_TRUE(r) << r.message;

  // Everyone admitted, a bagged one among them; its bag is looked at on the table from the post.
  KT_Survivor* bagged = nullptr;
  for (const char* name : {"the first survivor", "the second survivor", "the third survivor", "the bagged one"}) {
    KT_Survivor* s = CallTheNext(name);
    ASSERT_NE(s, nullptr);
    if (!bagged) {
      bagged = QueueABaggedArrival(5);
      ASSERT_NE(bagged, nullptr);
    } else if (s == bagged) {
      ASSERT_NO_FATAL_FAILURE(OpenTheBagOnTheTable(s));
      r = play.LookAt(KT::BaseManager::Instance()->EntranceCheckTable()->PlaceBag()->position() + glm::vec3(0.6f, 0, 0));
      ASSERT_TRUE(r) << r.message;
      play.Step(2);
      ExpectDrawn(PlayersView(), Out("scenario_checkpoint_bag.png"));
    }
    ASSERT_NO_FATAL_FAILURE(Decide(s, Call::Block));
  }
  KT::KT_Viewpoint* viewpoint = KT::KT_Viewpoint::Find("BlockStands");
  ASSERT_NE(viewpoint, nullptr);
  viewpoint->Activate();
  bg::Camera* camera = viewpoint->gameObject()->GetComponent<bg::Camera>();
  ASSERT_NE(camera, nullptr);
  ExpectDrawn(bg::Renderer::Current()->RenderCameraToImage(*camera, 1280, 720), Out("scenario_checkpoint_block.png"));
  NoWalkWentAstray();
}
#endif

}  // namespace
