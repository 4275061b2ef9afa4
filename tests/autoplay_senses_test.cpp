// The bot's senses beyond the eyes. The ears: what sounds where, as the mixer plays it, and which
// of it the bot takes for the survivor at the check. The bag, in the real city: a survivor of a bag
// day with weapons in it stands at the entrance check, and the bot opens the bag from the counter
// and takes the weapons out through the Interact control, as a player does.
//
// Set-ups done through the game rather than the controls, only to save minutes of play: the
// calendar jumped to day 5 and continued from its save, and the bagged survivor made as that day's
// roster makes them and called to the check ahead of the day's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "autoplay/Ears.h"
#include "autoplay/SenseSkills.h"
#include "base/BaseManager.h"
#include "base/KT_CheckTable.h"
#include "base/KT_PlaceObjectSlot.h"
#include "core/DayManager.h"
#include "core/GameManager.h"
#include "core/GameEvents.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/nav/nav_agent.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/transform.h"
#include "platform/scene/world.h"
#include "platform/time/time.h"
#include "play_driver.h"
#include "player/KT_CharacterWeapon.h"
#include "survivors/KT_Bag.h"
#include "survivors/KT_Object.h"
#include "survivors/KT_Survivor.h"
#include "survivors/SurvivorManager.h"

namespace {

using KT::PossibleInfector;
using KT::autoplay::Ears;
using KT::autoplay::SoundSign;

constexpr int kSeconds = 60;  // frames

std::shared_ptr<bg::AudioClip> Clip(const std::string& name) {
  return bg::AudioClip::FromSamples(name, std::vector<int16_t>(22050, 800), 1, 22050);
}

// The ears over a small scene: the listener where the player stands behind the table, the
// survivor's place at the check 1.6 m in front, and a speaker for each sound of a case.
class AutoplayEars : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { bg::AudioDevice::Open(true); }
  static void TearDownTestSuite() { bg::AudioDevice::Close(); }
  void SetUp() override {
    bg::Time::Reset();
    bg::GameObject* player = bg::GameObject::Create("player");
    player->transform()->SetPosition(kPlayer + glm::vec3(0, 1.6f, 0));
    player->AddComponent<bg::AudioListener>();
  }
  void TearDown() override {
    bg::World::Get().Clear();
    bg::Time::Reset();
  }
  // A voice like a survivor's: positioned, with its roll-off, one clip played over it.
  bg::AudioSource* Voice(const glm::vec3& at, float volume) {
    bg::GameObject* go = bg::GameObject::Create("voice");
    go->transform()->SetPosition(at);
    auto* s = go->AddComponent<bg::AudioSource>();
    s->spatialBlend = 1;
    s->minDistance = 1.5f;
    s->maxDistance = 25;
    s->volume = volume;
    return s;
  }
  // One frame of the app: time moves on, the mixer steps, the ears take in.
  void Frame(Ears& ears) {
    bg::Time::time += 1.0 / 60;
    bg::AudioDevice::Step(1.0f / 60);
    ears.Listen();
  }

  const glm::vec3 kPlayer{0, 0, 0}, kCheck{0, 0, 1.6f};
};

TEST_F(AutoplayEars, TheSurvivorAtTheCheckIsHeardAndNothingElseIs) {
  const std::vector<SoundSign> known = {
      {"Cough", PossibleInfector::Cough}, {"Sneeze", PossibleInfector::Sneeze}, {"Hiccups", PossibleInfector::Hiccups}};
  struct Case {
    const char* what;
    const char* clip;
    glm::vec3 at;
    float volume;
    double startedAt;  // game time the sound began; the check began at 10
    std::vector<PossibleInfector> heard;
  };
  const Case cases[] = {
      {"a cough from the survivor at the check", "Cough2", {0, 0, 1.6f}, 1, 12, {PossibleInfector::Cough}},
      {"a sneeze from the survivor turned aside", "Sneeze1", {0.5f, 0, 1.9f}, 1, 12, {PossibleInfector::Sneeze}},
      {"hiccups from the next one in the queue", "Hiccups1", {0, 0, 4.6f}, 1, 12, {}},
      {"the guide's sample cough on the player's tablet", "Cough1", {0, 0.1f, 0.3f}, 1, 12, {}},
      {"a cough too quiet to hear", "Cough3", {0, 0, 1.6f}, 0.003f, 12, {}},
      {"another sound from the survivor", "ButtonClick", {0, 0, 1.6f}, 1, 12, {}},
      {"a cough at the check before this survivor came", "Cough1", {0, 0, 1.6f}, 1, 4, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ears ears(known, 0.02f);
    bg::AudioSource* voice = Voice(c.at, c.volume);
    auto clip = Clip(c.clip);
    while (bg::Time::time < c.startedAt) Frame(ears);
    voice->PlayOneShot(clip);
    for (int i = 0; i < 20; ++i) Frame(ears);
    EXPECT_EQ(ears.HeardFrom(kCheck, 1.2f, 10.0), c.heard);
    bg::World::Get().Clear();
    bg::Time::Reset();
    SetUp();
  }
}

// A sound that is one clip sounding on is one sound; a second clip later is heard again, and the
// ears forget what is long past.
TEST_F(AutoplayEars, ASoundGoingOnIsOneSoundAndOldOnesAreForgotten) {
  Ears ears({{"Cough", PossibleInfector::Cough}}, 0.02f);
  bg::AudioSource* voice = Voice(kCheck, 1);
  voice->PlayOneShot(Clip("Cough1"));
  for (int i = 0; i < 90; ++i) Frame(ears);  // longer than the clip
  EXPECT_EQ(ears.Remembered().size(), 1u);
  voice->PlayOneShot(Clip("Cough2"));
  for (int i = 0; i < 10; ++i) Frame(ears);
  EXPECT_EQ(ears.Remembered().size(), 2u);
  EXPECT_EQ(ears.HeardFrom(kCheck, 1.2f, bg::Time::time - 0.1), std::vector<PossibleInfector>{PossibleInfector::Cough})
      << "the kind is told once";
  for (int i = 0; i < 90; ++i) Frame(ears);  // the second one ends too
  bg::Time::time += 600;
  ears.Listen();
  EXPECT_TRUE(ears.Remembered().empty());
}

// ---- the bag at the check, in the real city ---------------------------------------------------

KT::DayManager* Days() { return KT::DayManager::Instance(); }
KT::SurvivorManager* Survivors() { return KT::SurvivorManager::Instance(); }

class AutoplayBag : public ::testing::Test {
 protected:
  AutoplayBag() : play(Options()), ctx{hands, rng, false, [this](std::string_view line) { Note(line); }} {}
  static play::PlayOptions Options() {
    play::PlayOptions o;
    o.screen = {1280, 720};
    return o;
  }
  void SetUp() override {
    ASSERT_TRUE(play.Start()) << play.error();
    const play::PlayResult r = play.WaitUntil([] { return Days() && Days()->Day() == 1 && Days()->DayStep() >= 1; },
                                              40 * kSeconds, "day 1 to begin and its opening line to end");
    ASSERT_TRUE(r) << r.message;
  }
  // Day `day` saved at its start and the game continued from that save.
  void ContinueDay(int day) {
    Days()->SetDay(day - 1);
    KT::GameManager::Instance()->NewDay(true);
    play.Step();
    ASSERT_EQ(Days()->Day(), day);
    KT::GameManager* before = KT::GameManager::Instance();
    bg::SceneManager::LoadScene("city");
    const play::PlayResult r = play.WaitUntil(
        [before, day] {
          return !bg::SceneManager::isLoading() && KT::GameManager::StoredInstance() &&
                 KT::GameManager::StoredInstance() != before && Days() && Days()->Day() == day;
        },
        20 * kSeconds, "the city to load again and continue the save");
    ASSERT_TRUE(r) << r.message;
    play.Step(kSeconds);
  }
  void Note(std::string_view line) {
    notes.emplace_back(line);
    std::printf("bot: %.*s\n", static_cast<int>(line.size()), line.data());
  }
  bool Noted(const std::string& part) const {
    return std::any_of(notes.begin(), notes.end(), [&](const std::string& n) { return n.find(part) != std::string::npos; });
  }

  // A survivor as the day's roster makes them, with what `wanted` asks, called from the head of the
  // queue to the entrance check (ahead of the day's own, who wait on).
  KT::KT_Survivor* CallUp(const std::function<bool(KT::KT_Survivor&)>& wanted) {
    KT::SurvivorManager* manager = Survivors();
    KT::KT_Survivor* found = nullptr;
    for (int tries = 0; tries < 400 && !found; ++tries) {
      if (manager->TodayData().empty()) manager->PlanDay(Days()->Day());
      KT::KT_Survivor* s = manager->CreateSurvivorNow();
      if (s && wanted(*s)) found = s;
      else if (s) bg::Destroy(s->gameObject());
    }
    if (!found) return nullptr;
    found->Agent()->Warp(manager->GetQueuePosition(0).Position);
    play.Step();
    manager->SetCheckSurvivor(found);
    found->MoveToCheck();
    return found;
  }

  play::PlayDriver play;
  KT::PlayHands hands{[this] { play.Step(); }};
  std::mt19937 rng{3};
  KT::autoplay::BotContext ctx;
  std::vector<std::string> notes;
};

TEST_F(AutoplayBag, ABagWithWeaponsIsOpenedAndTheWeaponsTakenOutThroughTheControls) {
  ASSERT_NO_FATAL_FAILURE(ContinueDay(5));
  ASSERT_TRUE(play.WalkTo("Checkpoint/Entrance Check/Player Spot", 0.4f));
  KT::KT_Survivor* atCheck = nullptr;
  bg::EventToken token = KT::GameEvents::Get().SurvivorAtCheck.Subscribe([&](KT::KT_Survivor* who) { atCheck = who; });
  KT::KT_Survivor* s = CallUp([](KT::KT_Survivor& s) {
    return s.HasSign(KT::NotInfector::Weapon) && s.Bag() && !s.HasSign(KT::DefiniteInfector::ZombieBaggage);
  });
  ASSERT_NE(s, nullptr) << "no day-5 survivor came with weapons";
  const int weapons = static_cast<int>(s->Bag()->GetObjects(KT::ObjectType::Weapon).size());
  const int belongings = static_cast<int>(s->Bag()->GetObjects(KT::ObjectType::Normal).size());
  ASSERT_GT(weapons, 0);
  play::PlayResult r = play.WaitUntil([&] { return atCheck == s && s->Bag()->Interactable; }, 90 * kSeconds,
                                      "the survivor at the check with the bag on the table");
  KT::GameEvents::Get().SurvivorAtCheck.Unsubscribe(token);
  ASSERT_TRUE(r) << r.message;

  const int money = KT::GameManager::Instance()->Money();
  const KT::autoplay::SenseTuning tuning = KT::autoplay::SenseTuning::LoadOrDefaults();
  KT::autoplay::Sight sight;
  KT::autoplay::BagFindings found;
  r = KT::autoplay::SearchBag(ctx, tuning, false, sight, found);
  ASSERT_TRUE(r) << r.message;
  play.Step(kSeconds);

  EXPECT_TRUE(found.opened);
  EXPECT_TRUE(s->Bag()->IsOpen()) << "opened with the Interact control";
  EXPECT_EQ(found.weaponsTaken, weapons);
  EXPECT_TRUE(s->Bag()->GetObjects(KT::ObjectType::Weapon).empty()) << "every weapon was confiscated";
  // Belongings without infection marks stay: taking one out is a fine.
  int unmarked = 0;
  for (KT::KT_Object* o : s->Bag()->GetObjects(KT::ObjectType::Normal)) unmarked += o->TakeInfectionMarkers ? 0 : 1;
  EXPECT_EQ(static_cast<int>(s->Bag()->GetObjects(KT::ObjectType::Normal).size()), belongings - found.markedTaken);
  EXPECT_EQ(found.leftAlone, unmarked);
  EXPECT_EQ(KT::GameManager::Instance()->Money(), money + 100 * weapons) << "each weapon rewarded, nothing fined";
  EXPECT_TRUE(Noted("taking out a weapon"));
  const auto has = [](const auto& list, auto v) { return std::find(list.begin(), list.end(), v) != list.end(); };
  EXPECT_TRUE(has(sight.harmless, KT::NotInfector::Baggage));
  EXPECT_TRUE(has(sight.harmless, KT::NotInfector::Weapon));
  EXPECT_TRUE(sight.definite.empty()) << "no zombie remains in this bag";
}

// Day 6: the analyzer taken from the shelf by the booth, then one charge spent on a survivor at
// the check whose signs say nothing for sure: the lamp tells the truth, and the badge counts down.
TEST_F(AutoplayBag, TheAnalyzerFromTheShelfTellsTheTruthOfASurvivorInDoubt) {
  ASSERT_NO_FATAL_FAILURE(ContinueDay(6));
  bg::Transform* tool = play.Place("PickUps/Registry Analyzer");
  ASSERT_NE(tool, nullptr);
  ASSERT_TRUE(tool->gameObject()->activeInHierarchy()) << "day 6 lays the analyzer out";
  play::PlayResult r = play.WalkToPoint(tool->position() + glm::vec3(0, 0, 1.0f), "in front of the analyzer", 0.35f);
  if (!r) {
    // Stopped short by the shelf's corner: the hand reaches as far as the aim does.
    ASSERT_LT(glm::distance(play.PlayerPosition() + glm::vec3(0, 1.5f, 0), tool->position()), 2.6f) << r.message;
  }
  ASSERT_TRUE(play.LookAt(tool->position()));
  play.Step(5);
  play.Press("Interact");
  play.Step(kSeconds);
  EXPECT_EQ(KT::autoplay::AnalyzerCharges(), 1) << "a new game's one charge, on the badge";
  ASSERT_TRUE(play.WalkTo("Checkpoint/Entrance Check/Player Spot", 0.4f));

  for (const bool infected : {true, false}) {
    SCOPED_TRACE(infected ? "infected" : "healthy");
    KT::KT_Survivor* atCheck = nullptr;
    bg::EventToken token = KT::GameEvents::Get().SurvivorAtCheck.Subscribe([&](KT::KT_Survivor* who) { atCheck = who; });
    KT::KT_Survivor* s = CallUp([infected](KT::KT_Survivor& s) {
      return s.Data().IsInfector == infected && s.definiteInfectors.empty() && !s.possibleInfectors.empty();
    });
    ASSERT_NE(s, nullptr);
    r = play.WaitUntil([&] { return atCheck == s; }, 90 * kSeconds, "the survivor at the check");
    KT::GameEvents::Get().SurvivorAtCheck.Unsubscribe(token);
    ASSERT_TRUE(r) << r.message;
    play.Step(kSeconds);
    ASSERT_EQ(KT::autoplay::AnalyzerCharges(), 1);
    std::optional<bool> said;
    r = KT::autoplay::AskAnalyzer(ctx, *s, said);
    ASSERT_TRUE(r) << r.message;
    ASSERT_TRUE(said.has_value()) << "the lamp lit";
    EXPECT_EQ(*said, infected);
    EXPECT_EQ(KT::autoplay::AnalyzerCharges(), 0);
    // With none left it is not pressed, and says nothing.
    r = KT::autoplay::AskAnalyzer(ctx, *s, said);
    EXPECT_TRUE(r) << r.message;
    EXPECT_FALSE(said.has_value());
    s->MoveToBlock();
    Survivors()->SurvivorExit(s);
    play.Step(kSeconds);
    // A charge more for the next survivor, as a saved game's count would give.
    KT::KT_CharacterWeapon::StoredInstance()->AddRegistryCount(1, false);
    play.Step(2);
  }
}

}  // namespace
