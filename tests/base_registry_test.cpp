// The base's registry: the Block's stands and tents, the Quarantine, the counts the tablet is told,
// the saved survivors, and the check tables the real city lays bags on.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/BaseManager.h"
#include "base/KT_CheckTable.h"
#include "base/KT_PlaceObjectSlot.h"
#include "base/KT_Tents.h"
#include "core/GameEvents.h"
#include "core/KT_GameHelper.h"
#include "core/KT_SpeakData.h"
#include "platform/audio/audio_clip.h"
#include "platform/log/log.h"
#include "platform/nav/navigation.h"
#include "platform/scene/scene_manager.h"
#include "platform/text/json.h"
#include "player_fixture.h"
#include "survivors/KT_Bag.h"
#include "survivors/KT_Object.h"
#include "survivors_fixture.h"

namespace {

using namespace KT;
using survivors_test::SetField;

// What the registry told the panels, one line per event, in order.
class CountLog {
 public:
  // The listeners capture this, so a log has to stay where it was built. Events raised before it
  // exists are not recorded, which is why the tests create it right before the step they measure.
  CountLog() {
    GameEvents& e = GameEvents::Get();
    // The only event with two numbers: the people in the Block, then the beds. It becomes a line
    // such as "Block 3 2".
    m_listeners.Listen(e.BlockSurvivorChange, [this](int n, int beds) { Add("Block", n, beds); });
    m_listeners.Listen(e.SurvivorChange, [this](int n) { Add("Survivor", n); });
    m_listeners.Listen(e.HealthySurvivorChange, [this](int n) { Add("Healthy", n); });
    m_listeners.Listen(e.SickSurvivorChange, [this](int n) { Add("Sick", n); });
    m_listeners.Listen(e.ProvisionConsumeChange, [this](int n) { Add("Provision", n); });
    m_listeners.Listen(e.MedkitsConsumeChange, [this](int n) { Add("Medkits", n); });
    m_listeners.Listen(e.QuarantineSurvivorChange, [this](int n) { Add("Quarantine", n); });
    m_listeners.Listen(e.TentsBedCountChange, [this](int n) { Add("Beds", n); });
  }
  // Hands over the lines and leaves the log empty, so the next check sees only what was told since
  // this call.
  std::vector<std::string> Take() { return std::exchange(m_lines, {}); }
  // The last value an event of that name carried, or -1.
  int Last(const std::string& name) const {
    // Searches from the newest line back. The space after the name makes the whole word match, and
    // std::stoi stops at the next space, so "Block 3 2" yields 3. Because a missing event gives
    // -1, a test that expects 0 also proves that the event was sent.
    for (auto it = m_lines.rbegin(); it != m_lines.rend(); ++it)
      if (it->rfind(name + " ", 0) == 0) return std::stoi(it->substr(name.size() + 1));
    return -1;
  }

 private:
  // A negative b means the event has no second number. A bed count of 0 is still written.
  void Add(const char* what, int a, int b = -1) {
    m_lines.push_back(std::string(what) + " " + std::to_string(a) + (b >= 0 ? " " + std::to_string(b) : ""));
  }
  std::vector<std::string> m_lines;
  // Declared after m_lines and therefore destroyed before it, so the lines outlive the listeners
  // that write to them.
  GameListeners m_listeners;
};

// A small Block: a row of stands, a free small tent and a big one that costs money, and a
// registry wired to them as a scene would.
class Registry : public survivors_test::SurvivorWorld {
 protected:
  static constexpr int kStands = 6;

  void SetUp() override {
    SurvivorWorld::SetUp();
    // The store only: a running game manager would start a new game of its own meanwhile.
    game = Add<GameManager>("GameManager");
    game->gameObject()->SetActive(false);
    base = MakeBase();
  }

  // The fields are set by name, standing in for the values a scene would supply. Each EXPECT_TRUE
  // makes a field that could not be set show up here rather than as a puzzling count later.
  KT_Tents* MakeTent(const char* key, bool big, int index, std::vector<int> beds, int price) {
    auto* t = Add<KT_Tents>(key);
    EXPECT_TRUE(SetField(t, "m_SaveKey", std::string(key)));
    EXPECT_TRUE(SetField(t, "m_IsBig", big));
    EXPECT_TRUE(SetField(t, "m_Index", index));
    // One bed count per level, starting at level 0. With {2, 3} a tent at level 0 has two beds,
    // and level 5 does not exist.
    EXPECT_TRUE(SetField(t, "m_BedCount", std::move(beds)));
    // A price of 0 lets Load open the tent in a new game; with any other price used here it stays
    // locked.
    EXPECT_TRUE(SetField(t, "m_UnlockMoney", price));
    return t;
  }

  // Also called again by NewScene, so it has to replace small and big along with the registry: the
  // old tents are gone by then.
  BaseManager* MakeBase() {
    auto* b = Add<BaseManager>("BaseManager");
    EXPECT_TRUE(SetField(b, "m_SaveKey", std::string("BaseManager")));
    std::vector<bg::Ref<bg::Transform>> stands;
    for (int i = 0; i < kStands; ++i) {
      bg::GameObject* stand = bg::GameObject::Create("Stand " + std::to_string(i));
      // Stands lie 3 units apart along x, from -40 for stand 0 to -25 for stand 5, so no two share
      // a position.
      stand->transform()->SetPosition({-40.0f + 3.0f * i, 0, 4});
      stands.emplace_back(stand->transform());
    }
    EXPECT_TRUE(SetField(b, "m_SurvivorStand", stands));
    small = MakeTent("SmallTent0", false, 0, {2, 3}, 0);
    big = MakeTent("BigTent0", true, 0, {6, 8}, 2000);
    EXPECT_TRUE(SetField(b, "m_SmallTents", std::vector<bg::Ref<KT_Tents>>{bg::Ref<KT_Tents>(small)}));
    EXPECT_TRUE(SetField(b, "m_BigTents", std::vector<bg::Ref<KT_Tents>>{bg::Ref<KT_Tents>(big)}));
    return b;
  }

  // A survivor admitted the way the walk to the Block does it: a bed if one is free, then a stand.
  void Admit(KT_Survivor* s) {
    // No tent comes back when every open one is full. The survivor then keeps the tent index it
    // had, -1 for a fresh one, which means it sleeps without a bed.
    if (KT_Tents* tent = base->GetRandomTents()) {
      tent->AddSurvivor(s);
      s->SetIsInBig(tent->IsBig());
      s->SetTentIndex(tent->Index());
    }
    const auto [stand, index] = base->GetStand();
    // The index is written on the survivor before it is registered. It is how the registry knows
    // which stand to free when this survivor leaves, and -1 frees none.
    s->SetBlockStandIndex(index);
    base->AddBlockSurvivor(s);
    if (stand) s->transform()->SetPosition(stand->position());
  }

  std::vector<KT_Survivor*> People(int n, int day = 4) { return Generate(day, n); }

  // Sets the flag before raising the event, so whoever listens already sees a dead survivor. The
  // registry is not called directly: it has to react to the event by itself.
  static void Kill(KT_Survivor* s) {
    s->IsDeath = true;
    s->DeathEvent.Invoke(s);
  }

  GameManager* game = nullptr;
  BaseManager* base = nullptr;
  KT_Tents* small = nullptr;
  KT_Tents* big = nullptr;
};

TEST_F(Registry, AdmittingTakesAFreeStandEachKeepsTheOrderAndAnnouncesTheCounts) {
  base->Load();  // a new game: the free tent opens, the priced one stays shut
  CountLog log;
  const std::vector<KT_Survivor*> people = People(3);
  ASSERT_EQ(people.size(), 3u);
  // Made sick before anyone is admitted, so the counts told at the third admission already split
  // into 2 healthy and 1 sick.
  people[1]->SetIsSick(true);
  std::set<int> taken;
  for (KT_Survivor* s : people) {
    Admit(s);
    EXPECT_GE(s->BlockStandIndex(), 0);
    EXPECT_TRUE(base->IsStandTaken(s->BlockStandIndex()));
    taken.insert(s->BlockStandIndex());
  }
  EXPECT_EQ(taken.size(), 3u) << "every survivor has a stand of its own";
  EXPECT_EQ(base->BlockSurvivors(), people) << "the Block keeps the order of admission";

  // The third admission, told in the order the tablet expects: 2 healthy and 1 sick eat 3.5,
  // rounded up.
  const std::vector<std::string> lines = log.Take();
  // One admission tells six lines, so the last six belong to the third one alone. In "Block 3 2"
  // the 2 is the beds of the open tent; the locked tent's six are left out.
  const std::vector<std::string> last(lines.end() - 6, lines.end());
  EXPECT_EQ(last, (std::vector<std::string>{"Block 3 2", "Survivor 3", "Healthy 2", "Sick 1", "Provision 4", "Medkits 1"}));

  // Admitting someone twice changes nothing and tells nothing.
  base->AddBlockSurvivor(people[0]);
  EXPECT_TRUE(log.Take().empty());
  EXPECT_EQ(base->BlockSurvivorCount(), 3);

  // The free tent's two beds went to the first two; the third sleeps rough.
  EXPECT_EQ(small->CurrentSurvivor(), 2);
  EXPECT_EQ(big->CurrentSurvivor(), 0);
  EXPECT_EQ(people[2]->TentIndex(), -1);
  // The small tent is full and the big one is still locked, so there is nothing to draw from.
  EXPECT_EQ(base->GetRandomTents(), nullptr);
}

TEST_F(Registry, ProvisionsAndMedkitsFollowTheSick) {
  struct Case {
    int healthy, sick, provision, medkits;
  } cases[] = {{2, 1, 4, 1}, {0, 1, 2, 1}, {3, 0, 3, 0}, {0, 2, 3, 2}, {1, 3, 6, 3}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    // Empties the Block left by the previous case, since all cases share one registry.
    for (KT_Survivor* s : base->BlockSurvivors()) base->RemoveBlockSurvivor(s);
    const std::vector<KT_Survivor*> people = People(c.healthy + c.sick);
    for (int i = 0; i < c.sick; ++i) people[i]->SetIsSick(true);
    CountLog log;
    // Registered without a tent or a stand, because food and medkits depend only on who is in the
    // Block.
    for (KT_Survivor* s : people) base->AddBlockSurvivor(s);
    // Asks for the counts once more. Without it the {0, 0} case would admit nobody, the log would
    // stay empty and Last would return -1 instead of 0.
    base->CheckSurvivor();
    EXPECT_EQ(log.Last("Provision"), c.provision) << c.healthy << " healthy, " << c.sick << " sick";
    EXPECT_EQ(log.Last("Medkits"), c.medkits) << c.healthy << " healthy, " << c.sick << " sick";
    EXPECT_EQ(log.Last("Healthy"), c.healthy);
    EXPECT_EQ(log.Last("Sick"), c.sick);
  }
}

TEST_F(Registry, ADeadSurvivorLeavesTheBlockItsStandAndItsBed) {
  base->Load();
  const std::vector<KT_Survivor*> people = People(2);
  for (KT_Survivor* s : people) Admit(s);
  // Read before the death, so the later check asks about the stand that was really held.
  const int stand = people[0]->BlockStandIndex();
  ASSERT_TRUE(base->IsStandTaken(stand));
  ASSERT_EQ(small->CurrentSurvivor(), 2);

  CountLog log;
  Kill(people[0]);
  EXPECT_EQ(base->BlockSurvivors(), std::vector<KT_Survivor*>{people[1]});
  EXPECT_FALSE(base->IsStandTaken(stand));
  // The other survivor's stand must stay taken: a death frees one stand, not the whole row.
  EXPECT_TRUE(base->IsStandTaken(people[1]->BlockStandIndex()));
  EXPECT_EQ(small->CurrentSurvivor(), 1);
  // One of the two beds is free again, so the tent can be offered to the next newcomer.
  EXPECT_TRUE(small->CanLiveIn());
  EXPECT_EQ(log.Last("Survivor"), 1);

  // Removing someone not there changes nothing and tells nothing.
  log.Take();
  base->RemoveBlockSurvivor(people[0]);
  EXPECT_TRUE(log.Take().empty());
}

TEST_F(Registry, WithEveryStandTakenTheNewcomerSharesOneAndThePlayerIsTold) {
  // One person more than there are stands: the first six fill the row and the seventh is handled
  // by hand below.
  const std::vector<KT_Survivor*> people = People(kStands + 1);
  for (int i = 0; i < kStands; ++i) Admit(people[i]);
  for (int i = 0; i < kStands; ++i) EXPECT_TRUE(base->IsStandTaken(i));
  // Taking the last free stand is not yet a reason for the message; only asking for one more is.
  EXPECT_FALSE(messages->messageShown());

  const auto [stand, index] = base->GetStand();
  EXPECT_NE(stand, nullptr) << "the newcomer still has somewhere to go";
  EXPECT_EQ(index, -1) << "a shared stand is nobody's to free";
  EXPECT_TRUE(messages->messageShown());
  EXPECT_EQ(messages->messageText(), KT_GameHelper::GetLocalizedText("HUD_MESSAGE_BLOCK_STANDS_FULL"));
  EXPECT_NE(messages->messageText(), "HUD_MESSAGE_BLOCK_STANDS_FULL") << "the text is in the string table";

  // The sharer leaving frees nobody's stand; one with its own stand leaving frees exactly that one.
  people[kStands]->SetBlockStandIndex(index);
  base->AddBlockSurvivor(people[kStands]);
  base->RemoveBlockSurvivor(people[kStands]);
  for (int i = 0; i < kStands; ++i) EXPECT_TRUE(base->IsStandTaken(i));
  base->RemoveBlockSurvivor(people[2]);
  EXPECT_FALSE(base->IsStandTaken(people[2]->BlockStandIndex()));
  // Exactly one stand is free at this point, so the answer is certain however GetStand chooses
  // among free ones.
  EXPECT_EQ(base->GetStand().second, people[2]->BlockStandIndex());
}

TEST_F(Registry, TentsGiveBedsOnlyWhenUnlockedAndNotOverFull) {
  // Created before Load, because the counts announced by loading itself are checked below.
  CountLog log;
  base->Load();
  EXPECT_TRUE(small->IsUnlock());
  EXPECT_FALSE(big->IsUnlock()) << "a tent with a price waits to be bought";
  EXPECT_EQ(base->TentsBedCount(), 2);
  EXPECT_EQ(log.Last("Beds"), 2);
  // An empty Block is still announced after loading, so the panels start from 0 rather than from
  // nothing.
  EXPECT_EQ(log.Last("Block"), 0);

  // The draw is random, so one call would prove little. Twenty in a row show that the locked tent
  // is never offered.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(base->GetRandomTents(), small);
  // Once bought (the building panels' work), a random free tent is either of them.
  big->SetCurrentLevel(0);
  big->SetIsUnlock(true);
  EXPECT_EQ(base->TentsBedCount(), 8);
  std::set<KT_Tents*> drawn;
  // With two equally likely tents, the chance that 60 draws miss one of them is about 2 in 10 to
  // the 18th, so this does not fail by bad luck.
  for (int i = 0; i < 60; ++i) drawn.insert(base->GetRandomTents());
  EXPECT_EQ(drawn, (std::set<KT_Tents*>{small, big}));

  const std::vector<KT_Survivor*> people = People(2);
  for (KT_Survivor* s : people) small->AddSurvivor(s);
  // Adds a sleeper who already has a bed here. The count must stay at 2.
  small->AddSurvivor(people[0]);
  EXPECT_EQ(small->CurrentSurvivor(), 2) << "a sleeper is counted once";
  EXPECT_FALSE(small->CanLiveIn());
  // The small tent is unlocked but full, so each draw has to give the big one.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(base->GetRandomTents(), big);
}

TEST_F(Registry, TheQuarantineHoldsSurvivorsInTheOrderSent) {
  EXPECT_EQ(base->GetQuarantineFirstSurvivor(), nullptr);
  const std::vector<KT_Survivor*> people = People(3);
  CountLog log;
  for (KT_Survivor* s : people) base->AddQuarantineSurvivor(s);
  // Sending someone already held adds no second entry and tells nothing, which is why only three
  // lines are expected.
  base->AddQuarantineSurvivor(people[1]);
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"Quarantine 1", "Quarantine 2", "Quarantine 3"}));
  EXPECT_EQ(base->QuarantineSurvivors(), people);
  EXPECT_EQ(base->GetQuarantineFirstSurvivor(), people[0]);
  EXPECT_EQ(base->BlockSurvivorCount(), 0) << "the Quarantine is not the Block";

  // Called back to the check, the first leaves and the next is first; a death leaves too.
  base->RemoveQuarantineSurvivor(people[0]);
  EXPECT_EQ(base->GetQuarantineFirstSurvivor(), people[1]);
  Kill(people[1]);
  EXPECT_EQ(base->GetQuarantineFirstSurvivor(), people[2]);
  // This survivor already left above, so the call adds no line. The two expected lines come from
  // the first removal and from the death.
  base->RemoveQuarantineSurvivor(people[0]);
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"Quarantine 2", "Quarantine 1"}));

  // The purge removes the bodies still held, and only those.
  base->AddQuarantineSurvivor(people[0]);
  log.Take();
  // A Ref turns false once its object is destroyed, so it can be tested after the purge, when the
  // plain pointers could not be followed.
  const bg::Ref<KT_Survivor> first(people[0]), last(people[2]), dead(people[1]);
  base->ClearQuarantine();
  // Carries out the pending destruction, so the references are checked once the bodies are really
  // gone.
  bg::World::Get().FlushDestroyed();
  // The whole purge is told as one change to 0, not as one line for each body.
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"Quarantine 0"}));
  EXPECT_EQ(base->QuarantineSurvivorCount(), 0);
  EXPECT_EQ(base->GetQuarantineFirstSurvivor(), nullptr);
  EXPECT_FALSE(first);
  EXPECT_FALSE(last);
  EXPECT_TRUE(dead) << "a survivor no longer held is not the purge's";
}

// Day 2's guide points at the survivor sent to the Quarantine first, and at nobody else.
TEST_F(Registry, OnDayTwoTheFirstQuarantinedSurvivorIsPointedOut) {
  const std::vector<KT_Survivor*> people = People(3);
  // Sent in the order 1, 0, 2, with 1 taken out again. Those left are 0 and then 2, so the hint
  // belongs to 0: first means first among those still held when the day begins.
  base->AddQuarantineSurvivor(people[1]);
  base->AddQuarantineSurvivor(people[0]);
  base->RemoveQuarantineSurvivor(people[1]);  // called back to the check before the night
  base->AddQuarantineSurvivor(people[2]);
  // Sets the day before, so that NewDay starts the second day as the game would.
  days->SetDay(1);
  days->NewDay(2);
  Frames(30);  // the guide waits half a second
  EXPECT_TRUE(people[0]->TopHintShown());
  EXPECT_FALSE(people[1]->TopHintShown());
  EXPECT_FALSE(people[2]->TopHintShown());
}

TEST_F(Registry, TheEvacuationCountsTheCleanAndClearingTheBlockKillsEveryone) {
  base->Load();
  const std::vector<KT_Survivor*> people = People(4);
  // Generated people may be infectors, so the flag is cleared on all of them first and then set on
  // just one.
  for (KT_Survivor* s : people) s->Data().IsInfector = false;
  people[0]->SetSex(Sex::Female);
  people[1]->SetSex(Sex::Female);
  people[1]->Data().IsInfector = true;
  people[2]->SetSex(Sex::Male);
  people[3]->SetSex(Sex::Male);
  for (KT_Survivor* s : people) Admit(s);
  // The pair is the clean survivors and the women among them. Of two women and two men one woman
  // is infected, so 4 - 1 = 3 clean and 2 - 1 = 1 woman.
  EXPECT_EQ(base->GetSurvivorCount(), (std::pair<int, int>{3, 1})) << "three clean, one of them a woman";

  CountLog log;
  base->ClearBlock();
  for (KT_Survivor* s : people) EXPECT_TRUE(s->IsDeath);
  EXPECT_EQ(base->BlockSurvivorCount(), 0);
  // Two of the four slept in the small tent. Clearing the Block has to free beds and stands as
  // well as empty the list.
  EXPECT_EQ(small->CurrentSurvivor(), 0);
  for (int i = 0; i < kStands; ++i) EXPECT_FALSE(base->IsStandTaken(i));
  EXPECT_EQ(log.Last("Block"), 0);
}

// ---- saving and restoring ------------------------------------------------------------------------

class RegistrySave : public Registry {
 protected:
  // Leaves the game scene's registry for a new one, as continuing a save does.
  void NewScene() {
    // The survivors go first, then the registry and its tents, and the flush finishes all of it
    // before a new registry is built. The game manager stays, so its saved records carry over.
    // Pointers to the old survivors are dead after this call, and tests compare with the parsed
    // record instead.
    for (KT_Survivor* s : bg::World::Get().FindObjectsOfType<KT_Survivor>()) bg::Destroy(s->gameObject());
    bg::Destroy(base->gameObject());
    bg::Destroy(small->gameObject());
    bg::Destroy(big->gameObject());
    bg::World::Get().FlushDestroyed();
    base = MakeBase();
  }
  static BaseManager::BaseMgrData Parse(const std::string& text) {
    auto record = bg::FromJsonText<BaseManager::BaseMgrData>(text);
    EXPECT_TRUE(record.has_value()) << text;
    // A record that cannot be read has already failed the check above. An empty record is returned
    // so the test can go on without opening an empty optional.
    return record.value_or(BaseManager::BaseMgrData{});
  }
};

TEST_F(RegistrySave, TheBlockAndTheQuarantineComeBackAsSaved) {
  base->Load();
  const std::vector<KT_Survivor*> people = People(5, 5);
  ASSERT_EQ(people.size(), 5u);
  for (int i = 0; i < 3; ++i) Admit(people[i]);
  people[1]->SetIsSick(true);
  for (int i = 3; i < 5; ++i) base->AddQuarantineSurvivor(people[i]);
  // Set on the last person only, so a restore that dropped this value or mixed up the two people
  // held would be noticed.
  people[4]->SetStandQuarantineDay(2);
  base->Save();
  // Kept as text, because it serves twice: parsed, to compare each survivor, and whole, to compare
  // with the second save at the end.
  const std::string text = game->GetSaveData("BaseManager");
  const BaseManager::BaseMgrData saved = Parse(text);
  ASSERT_EQ(saved.BlockSurvivorData.size(), 3u);
  ASSERT_EQ(saved.QuarantineSurvivorData.size(), 2u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(saved.BlockSurvivorData[i].SurvivorData.Name, people[i]->GetName());
  // The tent is stored under its own key, so saving the base also saves its tents.
  EXPECT_EQ(game->GetSaveData("SmallTent0"), R"({"IsUnlock":true,"Level":0})");

  NewScene();
  EXPECT_EQ(base->BlockSurvivorCount(), 0);
  CountLog log;
  base->Load();
  ASSERT_EQ(base->BlockSurvivorCount(), 3);
  ASSERT_EQ(base->QuarantineSurvivorCount(), 2);
  // Each restored survivor is its saved record again, in the saved order, on its saved stand and
  // in its saved bed.
  const std::vector<KT_Survivor*> block = base->BlockSurvivors();
  for (int i = 0; i < 3; ++i) {
    // Comparing the JSON covers each member a survivor saves, without listing them one by one
    // here.
    EXPECT_EQ(bg::ToJsonText(block[i]->Save()), bg::ToJsonText(saved.BlockSurvivorData[i])) << i;
    EXPECT_TRUE(base->IsStandTaken(block[i]->BlockStandIndex()));
  }
  EXPECT_TRUE(block[1]->IsSick());
  // Two of the three had beds when saved. The third slept rough and must not be given a bed by the
  // restore.
  EXPECT_EQ(small->CurrentSurvivor(), 2);
  const std::vector<KT_Survivor*> held = base->QuarantineSurvivors();
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(bg::ToJsonText(held[i]->Save()), bg::ToJsonText(saved.QuarantineSurvivorData[i])) << i;
  EXPECT_EQ(held[1]->StandQuarantineDay(), 2);

  // Once every restored survivor has loaded, the Block is counted again.
  log.Take();
  Frames(10);
  EXPECT_EQ(log.Last("Survivor"), 3);
  EXPECT_EQ(log.Last("Sick"), 1);

  // Saving again at once writes the same record.
  base->Save();
  // The text must match to the last character, so saving and loading neither loses, reorders nor
  // adds anything.
  EXPECT_EQ(game->GetSaveData("BaseManager"), text);
}

TEST_F(RegistrySave, RestoringAQuarantineWhereOneTurnedKillsTheOthers) {
  const std::vector<KT_Survivor*> people = People(3, 5);
  for (KT_Survivor* s : people) base->AddQuarantineSurvivor(s);
  // Turned before the save, so the restore has to find this in the record rather than see it
  // happen.
  people[1]->SetFallInZombie(true);
  base->Save();
  NewScene();
  base->Load();
  ASSERT_EQ(base->QuarantineSurvivorCount(), 3);
  const std::vector<KT_Survivor*> held = base->QuarantineSurvivors();
  // The deaths come some frames after Load, not inside it. One frame is still too early, and ten
  // more are enough.
  Frames(1);
  EXPECT_FALSE(held[0]->IsDeath) << "nobody dies before every survivor has loaded";
  Frames(10);
  EXPECT_TRUE(held[0]->IsDeath);
  EXPECT_FALSE(held[1]->IsDeath) << "the turned one is left to the guards";
  EXPECT_TRUE(held[2]->IsDeath);
  // The bodies stay in the pen, and count for its upkeep, until the Quarantine is cleared.
  EXPECT_EQ(base->QuarantineSurvivors(), held);
  // Being on the registry's list and being counted as in quarantine differ for a body: it is still
  // listed, but its own state says it is out.
  EXPECT_FALSE(held[0]->InQuarantine());
  base->Save();
  const BaseManager::BaseMgrData again = Parse(game->GetSaveData("BaseManager"));
  ASSERT_EQ(again.QuarantineSurvivorData.size(), 1u) << "only the living are saved";
  EXPECT_TRUE(again.QuarantineSurvivorData[0].FallInZombie);
}

TEST_F(RegistrySave, SavedStandsAndBedsTheBaseNoLongerHasAreTradedForFreeOnes) {
  base->Load();
  const std::vector<KT_Survivor*> people = People(2, 5);
  for (KT_Survivor* s : people) Admit(s);
  base->Save();
  BaseManager::BaseMgrData record = Parse(game->GetSaveData("BaseManager"));
  // The base has stands 0 to 5, so 99 points at nothing and has to be replaced.
  record.BlockSurvivorData[0].BlockStandIndex = 99;  // a stand beyond the Block
  record.BlockSurvivorData[0].TentIndex = 7;         // a tent the base does not have
  // Stand 3 is claimed by the second record. The first is restored before it and needs a new
  // stand, so its replacement must not take 3 away from this one.
  record.BlockSurvivorData[1].BlockStandIndex = 3;
  // Copies the record with stand 3, so the saved stands now read 99, 3 and 3. Adding a vector's
  // own element to it is allowed even when the vector has to grow.
  record.BlockSurvivorData.push_back(record.BlockSurvivorData[1]);  // the same stand twice
  game->SetSaveData("BaseManager", bg::ToJsonText(record));
  NewScene();
  base->Load();
  const std::vector<KT_Survivor*> block = base->BlockSurvivors();
  ASSERT_EQ(block.size(), 3u);
  std::set<int> stands;
  for (KT_Survivor* s : block) {
    EXPECT_GE(s->BlockStandIndex(), 0);
    EXPECT_LT(s->BlockStandIndex(), kStands);
    stands.insert(s->BlockStandIndex());
  }
  EXPECT_EQ(stands.size(), 3u) << "nobody shares a stand while free ones are left";
  // The first record to name stand 3 keeps it, and the copy is moved to another.
  EXPECT_EQ(block[1]->BlockStandIndex(), 3);
  // The only small tent has index 0, so the saved 7 matches nothing and the survivor comes back
  // without a tent.
  EXPECT_EQ(block[0]->TentIndex(), -1);
}

TEST_F(RegistrySave, ARecordThatCannotBeReadIsReportedAndRestoresNobody) {
  // The key says which record gets the text, so damage to the base and to a tent goes through the
  // same loop. The small tent has levels 0 and 1, which makes level 5 unreadable even though its
  // JSON is well formed.
  struct Case {
    const char* what;
    const char* key;
    const char* text;
    bool readable;
  } cases[] = {
      {"absent", "BaseManager", "", true},
      {"empty lists", "BaseManager", R"({"BlockSurvivorData":[],"QuarantineSurvivorData":[]})", true},
      {"members missing", "BaseManager", R"({})", true},
      {"cut short", "BaseManager", R"({"BlockSurvivorData":[{"Sex":0)", false},
      {"a list that is a number", "BaseManager", R"({"BlockSurvivorData":5})", false},
      {"a survivor member of the wrong type", "BaseManager", R"({"QuarantineSurvivorData":[{"TentIndex":"two"}]})", false},
      {"not an object", "BaseManager", R"([1,2,3])", false},
      {"a tent's level of the wrong type", "SmallTent0", R"({"IsUnlock":true,"Level":"top"})", false},
      {"a tent's level it does not have", "SmallTent0", R"({"IsUnlock":true,"Level":5})", false},
  };
  for (const Case& c : cases) {
    // Resets both records before writing one, so a bad text from the previous case cannot be the
    // one reported.
    game->SetSaveData("BaseManager", "");
    game->SetSaveData("SmallTent0", "");
    game->SetSaveData(c.key, c.text);
    // The answer is the key of the unreadable record, or an empty string when all can be read. It
    // is asked before Load.
    EXPECT_EQ(base->UnreadableRecordKey(), c.readable ? std::string() : std::string(c.key)) << c.what;
    // Loading is tried only with damaged base records. Neither list may be filled from them, even
    // when just one of the two is damaged.
    if (c.readable || std::string(c.key) != "BaseManager") continue;
    base->Load();
    EXPECT_EQ(base->BlockSurvivorCount(), 0) << c.what;
    EXPECT_EQ(base->QuarantineSurvivorCount(), 0) << c.what;
  }
}

// ---- the real city ---------------------------------------------------------------------------------

void LoadGameAssets() {
  // A static initialised by a lambda runs once per process, however many suites ask for the
  // assets. The cache folder below is set again at each call.
  static const bool loaded = [] {
    bg::LoadClipsFromFolder(bg::SoundsFolder());
    KT_SpeakData::RegisterLines(bg::SceneManager::ContentRoot() + "/audio/voices.json");
    return true;
  }();
  (void)loaded;
  bg::Navigation::SetCacheFolder(std::string(BG_BINARY_DIR) + "/navcache");
}

class CityRegistry : public player_test::PlayerFixture {
 protected:
  // Runs once before the first test of the suite, so the sounds and voice lines are there when a
  // test loads the city.
  static void SetUpTestSuite() { LoadGameAssets(); }
  void SetUp() override {
    PlayerFixture::SetUp();
    bg::log::SetQuiet(true);
    bg::World::Get().SetRunning(true);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs in a city that
    // did not load.
    ASSERT_TRUE(bg::SceneManager::LoadSceneNow("city")) << bg::SceneManager::lastError();
    Frames(30);  // the new game loads the base and starts day 1 meanwhile
    base = BaseManager::Instance();
    ASSERT_NE(base, nullptr);
  }
  // Runs even when SetUp failed half way. The world stops before its navigation data is cleared,
  // and the log is let loud again last, so the fixture's own teardown stays quiet too.
  void TearDown() override {
    bg::World::Get().SetRunning(false);
    bg::Navigation::Clear();
    PlayerFixture::TearDown();
    bg::log::SetQuiet(false);
  }
  // Finds an object by its path below a root object. A missing one is reported with its full path
  // and returned as null; the test itself goes on.
  static bg::Transform* Must(std::string_view root, std::string_view path) {
    bg::GameObject* go = bg::World::Get().Find(root);
    bg::Transform* t = go ? go->transform()->Find(path) : nullptr;
    EXPECT_NE(t, nullptr) << root << "/" << path;
    return t;
  }
  static int TakenCells(KT_CheckTable* table) {
    int n = 0;
    for (int r = 0; r < KT_CheckTable::Rows; ++r)
      for (int c = 0; c < KT_CheckTable::Columns; ++c) n += table->Slot(r, c)->HasObject;
    return n;
  }

  BaseManager* base = nullptr;
};

TEST_F(CityRegistry, BothCheckTablesAreRealTablesWithTheirCellsAndTheBaseKnowsThem) {
  struct Case {
    const char* table;
    // A pointer to the base's getter, so both tables go through the same checks. It is called as
    // (base->*c.get)().
    KT_CheckTable* (BaseManager::*get)() const;
    const char* survivorBagPlace;
  } cases[] = {{"Entrance Check Table", &BaseManager::EntranceCheckTable, "Entrance Check/Place Bag"},
               {"Quarantine Check Table", &BaseManager::QuarantineCheckTable, "Quarantine Check/Place Bag"}};
  std::set<KT_CheckTable*> tables;
  for (const Case& c : cases) {
    bg::Transform* object = Must("Checkpoint", c.table);
    ASSERT_NE(object, nullptr);
    KT_CheckTable* table = object->gameObject()->GetComponent<KT_CheckTable>();
    ASSERT_NE(table, nullptr) << c.table;
    EXPECT_EQ((base->*c.get)(), table) << c.table;
    tables.insert(table);
    // Every cell of the 7 by 3 grid holds the slot named for it, and each slot sits in one cell.
    std::set<KT_PlaceObjectSlot*> slots;
    for (int r = 0; r < KT_CheckTable::Rows; ++r)
      for (int col = 0; col < KT_CheckTable::Columns; ++col) {
        KT_PlaceObjectSlot* slot = table->Slot(r, col);
        ASSERT_NE(slot, nullptr) << c.table << " " << r << "," << col;
        EXPECT_EQ(slot->SlotX(), r);
        EXPECT_EQ(slot->SlotY(), col);
        // The slot's place in the scene is compared too, so a grid filled from the wrong objects
        // fails even if their numbers fit.
        EXPECT_EQ(slot->transform(), object->Find("Slots/Slot " + std::to_string(r) + " " + std::to_string(col)));
        EXPECT_FALSE(slot->HasObject);
        slots.insert(slot);
      }
    EXPECT_EQ(slots.size(), 21u) << c.table;
    // The bag goes down on the counter within arm's reach of where its owner stops to set it down.
    bg::Transform* bagPlace = table->PlaceBag();
    ASSERT_NE(bagPlace, nullptr);
    EXPECT_NE(bagPlace, object) << c.table << ": the bag has a place of its own";
    const glm::vec3 owner = Must("Checkpoint", c.survivorBagPlace)->position();
    const glm::vec3 bag = bagPlace->position();
    // Only x and z are measured, because the bag lies on the counter while the owner stands on the
    // ground. The height has its own check below.
    EXPECT_LT(glm::distance(glm::vec2(owner.x, owner.z), glm::vec2(bag.x, bag.z)), 1.2f) << c.table;
    EXPECT_NEAR(bag.y, 0.95f, 0.05f) << c.table << ": on the counter's top";
  }
  // Two different tables were found, so the base does not give out one table under both names.
  EXPECT_EQ(tables.size(), 2u);
}

TEST_F(CityRegistry, TheBlockHasItsTentsInIndexOrderAndTheFreeOnesGiveBeds) {
  const std::vector<bg::Ref<KT_Tents>>& small = base->SmallTents();
  const std::vector<bg::Ref<KT_Tents>>& big = base->BigTents();
  EXPECT_EQ(small.size(), 5u);
  EXPECT_EQ(big.size(), 2u);
  std::set<std::string> keys;
  int beds = 0, open = 0;
  // Both lists go through one loop, and comparing the pointer with &big tells which list is being
  // read.
  for (const auto* tents : {&small, &big})
    for (size_t i = 0; i < tents->size(); ++i) {
      KT_Tents* t = (*tents)[i].get();
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->Index(), static_cast<int>(i)) << t->name() << ": saved survivors find their tent by it";
      EXPECT_EQ(t->IsBig(), tents == &big) << t->name();
      // The insert fails for a key already seen. The set spans small and big tents, since all of
      // them write to the same store.
      EXPECT_TRUE(keys.insert(t->SaveKey()).second) << t->name() << ": save keys are the tents' own";
      EXPECT_EQ(Must("Block", (tents == &big ? "Big Tents/Big Tent " : "Small Tents/Small Tent ") + std::to_string(i)),
                t->transform());
      // A locked tent shows only its plot.
      EXPECT_EQ(t->transform()->Find("Body")->gameObject()->activeSelf(), t->IsUnlock()) << t->name();
      if (t->IsUnlock()) {
        // Only open tents count, and the sum has to equal what the registry reports as its beds.
        beds += t->CurrentBed();
        ++open;
      }
    }
  EXPECT_GE(open, 1) << "a new game starts with somewhere to sleep";
  EXPECT_EQ(base->TentsBedCount(), beds);
  EXPECT_GE(static_cast<int>(base->SurvivorStands().size()), 24);
}

TEST_F(CityRegistry, ABagLaidOnEitherTableTakesACellPerObjectAndPicksThemUpAgain) {
  SurvivorManager* manager = SurvivorManager::Instance();
  ASSERT_NE(manager, nullptr);
  manager->PlanDay(6);
  KT_Survivor* s = manager->CreateSurvivorNow();
  ASSERT_NE(s, nullptr);
  KT_Bag* bag = s->Bag();
  ASSERT_NE(bag, nullptr);
  bag->gameObject()->SetActive(true);
  // A full bag of the city's own objects, belongings and contraband: two of three cells, three of
  // two and four of one: sorted largest first they all find runs of their own size.
  for (KT_Object* o : std::vector<KT_Object*>(bag->GetObjects())) bag->RemoveObject(o);
  // Object size to number wanted: 2 of size 3, 3 of size 2 and 4 of size 1. That is 9 objects on 6
  // + 6 + 4 = 16 cells, which fits the table's 21.
  std::map<int, int> wanted{{3, 2}, {2, 3}, {1, 4}};
  for (const auto* templates : {&manager->WeaponPre(), &manager->NormalPre()})
    for (const auto& t : *templates)
      if (t && wanted[t->OccupyGrid()] > 0) {
        --wanted[t->OccupyGrid()];
        bag->AddObject(KT_Object::CopyTemplate(*t, bag->transform()));
      }
  ASSERT_EQ(bag->GetObjects().size(), 9u) << "the city's templates have objects of every size";
  ASSERT_FALSE(bag->GetObjects(ObjectType::Weapon).empty());
  bag->SortObject();
  // Copied after sorting. This order is the reference for the comparison once the bag has been
  // packed again.
  const std::vector<KT_Object*> objects = bag->GetObjects();
  int cells = 0;
  for (KT_Object* o : objects) cells += o->OccupyGrid();

  // The same bag goes through both tables in turn, so the second round also shows that the first
  // left nothing behind.
  for (bool atEntrance : {true, false}) {
    SCOPED_TRACE(atEntrance ? "entrance table" : "quarantine table");
    KT_CheckTable* table = atEntrance ? base->EntranceCheckTable() : base->QuarantineCheckTable();
    KT_CheckTable* other = atEntrance ? base->QuarantineCheckTable() : base->EntranceCheckTable();
    s->InEntranceChek = atEntrance;
    s->InQuarantineChek = !atEntrance;
    bag->MoveToTable(table->PlaceBag());
    EXPECT_FALSE(bag->CanInteract()) << "not while it is still moving onto the table";
    // Waits until the bag has settled, but for 120 frames at most. If it never does, the next line
    // fails instead of the test hanging.
    for (int i = 0; i < 120 && !bag->CanInteract(); ++i) Frame();
    ASSERT_TRUE(bag->CanInteract());
    EXPECT_LT(glm::distance(bag->transform()->position(), table->PlaceBag()->position()), 0.01f);

    bag->Interact();
    ASSERT_TRUE(bag->IsOpen());
    // Gives the objects time to fly from the bag to their cells before positions and scale are
    // read.
    Frames(60);
    std::set<KT_PlaceObjectSlot*> used;
    for (KT_Object* o : objects) {
      ASSERT_EQ(static_cast<int>(o->OccupyGridList.size()), o->OccupyGrid()) << o->name();
      const int row = o->OccupyGridList[0]->SlotX();
      for (size_t k = 0; k < o->OccupyGridList.size(); ++k) {
        KT_PlaceObjectSlot* cell = o->OccupyGridList[k].get();
        EXPECT_EQ(cell->SlotX(), row) << o->name() << ": one row";
        // Cells are listed from left to right: an object of size 3 that starts in column 0 has to
        // hold columns 0, 1 and 2 of its row.
        EXPECT_EQ(cell->SlotY(), o->OccupyGridList[0]->SlotY() + static_cast<int>(k)) << o->name() << ": side by side";
        EXPECT_EQ(table->Slot(cell->SlotX(), cell->SlotY()), cell) << o->name() << ": a cell of this table";
        EXPECT_TRUE(cell->HasObject);
        EXPECT_TRUE(used.insert(cell).second) << o->name() << ": a cell holds one object";
      }
      EXPECT_EQ(o->transform()->parent(), o->OccupyGridList[0]->transform()) << o->name();
      EXPECT_NEAR(o->transform()->localScale().x, 1.0f, 1e-3f) << o->name() << ": out of the bag and visible";
      EXPECT_LT(glm::distance(o->transform()->position(), o->OccupyGridList[0]->transform()->position()), 0.6f)
          << o->name() << ": resting on its cell";
    }
    // All 16 cells are taken on this table and none on the other, so the bag unpacks where it
    // lies.
    EXPECT_EQ(TakenCells(table), cells);
    EXPECT_EQ(TakenCells(other), 0);

    Frames(40);  // past the open/close lock
    bag->Interact();
    EXPECT_FALSE(bag->IsOpen());
    Frames(60);
    EXPECT_EQ(TakenCells(table), 0);
    for (KT_Object* o : objects) {
      // An object may still remember its cells after packing, but then the cell itself has to be
      // free.
      EXPECT_TRUE(o->OccupyGridList.empty() || !o->OccupyGridList[0]->HasObject) << o->name();
      EXPECT_EQ(o->transform()->parent(), bag->transform()) << o->name() << ": back in the bag";
      // Objects in the bag are hidden by shrinking them to nothing, the opposite of the full scale
      // checked on the table.
      EXPECT_NEAR(o->transform()->localScale().x, 0.0f, 1e-3f) << o->name();
    }
    EXPECT_EQ(bag->GetObjects(), objects) << "nothing is lost on the way";
    // Back on its owner's back, as the walk away from the check takes it.
    Frames(40);
    bag->MoveToBody(s->transform());
    Frames(40);
  }
}

// A bag of many two-cell objects can find no free pair although cells are free: what is left lies
// on the single cells, so every object, contraband too, can be seen and taken.
TEST_F(CityRegistry, ObjectsWithoutAFreeRunOfTheirSizeStillLieOnTheTable) {
  KT_CheckTable* table = base->EntranceCheckTable();
  std::vector<KT_Object*> pistols;
  for (int i = 0; i < 10; ++i) {
    auto* o = bg::GameObject::Create("Pistol " + std::to_string(i))->AddComponent<KT_Object>();
    // The 2 is the number of cells each object needs.
    o->SetTemplate(0, ObjectType::Weapon, 2, glm::vec3(0), glm::vec3(0), false);
    pistols.push_back(o);
  }
  // Placed directly on the table without a bag, so the cells can be checked at once, with no
  // frames in between.
  table->PlaceObjects(pistols);
  std::set<KT_PlaceObjectSlot*> used;
  for (size_t i = 0; i < pistols.size(); ++i) {
    KT_Object* o = pistols[i];
    ASSERT_FALSE(o->OccupyGridList.empty()) << o->name();
    // A row of three cells holds one pair, so seven rows take seven pistols and leave seven single
    // cells. The last three pistols get one cell each, which makes 7 * 2 + 3 = 17 taken cells.
    EXPECT_EQ(o->OccupyGridList.size(), i < 7 ? 2u : 1u) << o->name();
    for (const auto& cell : o->OccupyGridList) EXPECT_TRUE(used.insert(cell.get()).second) << o->name();
    EXPECT_EQ(o->transform()->parent(), o->OccupyGridList[0]->transform());
  }
  EXPECT_EQ(TakenCells(table), 17);
  // And freeing them frees exactly their cells.
  for (KT_Object* o : pistols) o->FreeCells();
  EXPECT_EQ(TakenCells(table), 0);
}

// Admitted in the real city: each survivor on a stand of the Block and in one of its open tents,
// and the same Block back after the base is saved and the city entered again.
TEST_F(CityRegistry, TheCitysBlockTakesAdmittedSurvivorsAndGetsThemBackFromTheSave) {
  SurvivorManager* manager = SurvivorManager::Instance();
  ASSERT_NE(manager, nullptr);
  manager->PlanDay(5);
  CountLog log;
  std::vector<KT_Survivor*> admitted;
  // The city's own arrivals draw on the same day's papers, so more are planned when they run out.
  auto body = [&] {
    if (manager->TodayData().empty()) manager->PlanDay(5);
    return manager->CreateSurvivorNow();
  };
  for (int i = 0; i < 3; ++i) {
    KT_Survivor* s = body();
    ASSERT_NE(s, nullptr);
    // The same steps as the walk to the Block: bed, stand, registration, position. Here a missing
    // tent ends the test, because the restore is checked bed by bed.
    KT_Tents* tent = base->GetRandomTents();
    ASSERT_NE(tent, nullptr) << "the city starts with beds to spare";
    tent->AddSurvivor(s);
    s->SetIsInBig(tent->IsBig());
    s->SetTentIndex(tent->Index());
    const auto [stand, index] = base->GetStand();
    ASSERT_NE(stand, nullptr);
    EXPECT_EQ(stand->parent(), Must("Block", "Stands")) << "a stand of the Block";
    s->SetBlockStandIndex(index);
    base->AddBlockSurvivor(s);
    s->transform()->SetPositionAndRotation(stand->position(), stand->rotation());
    admitted.push_back(s);
  }
  EXPECT_EQ(log.Last("Survivor"), 3);
  EXPECT_EQ(log.Last("Block"), 3);
  KT_Survivor* held = body();
  ASSERT_NE(held, nullptr) << "a body for the Quarantine";
  base->AddQuarantineSurvivor(held);
  EXPECT_EQ(log.Last("Quarantine"), 1);
  base->Save();
  GameManager* game = GameManager::Instance();
  // Copied out as text, because the city is loaded again below and the game manager is looked up
  // anew afterwards.
  const std::string record = game->GetSaveData("BaseManager");

  ASSERT_TRUE(bg::SceneManager::LoadSceneNow("city")) << bg::SceneManager::lastError();
  Frames(30);
  base = BaseManager::Instance();
  ASSERT_EQ(base->BlockSurvivorCount(), 0) << "a new game's Block is empty";
  // Only the base's record is put back, not those of the tents. The saved beds are found because
  // the tents that were open in the first new game are open in this one too.
  GameManager::Instance()->SetSaveData("BaseManager", record);
  base->Load();
  ASSERT_EQ(base->BlockSurvivorCount(), 3);
  ASSERT_EQ(base->QuarantineSurvivorCount(), 1);
  const BaseManager::BaseMgrData saved = *bg::FromJsonText<BaseManager::BaseMgrData>(record);
  const std::vector<KT_Survivor*> block = base->BlockSurvivors();
  for (size_t i = 0; i < block.size(); ++i) {
    EXPECT_EQ(block[i]->GetFullName(), saved.BlockSurvivorData[i].SurvivorData.Name + " " +
                                           saved.BlockSurvivorData[i].SurvivorData.Surname);
    EXPECT_EQ(block[i]->BlockStandIndex(), saved.BlockSurvivorData[i].BlockStandIndex);
    EXPECT_TRUE(base->IsStandTaken(block[i]->BlockStandIndex()));
    // Small and big tents are both numbered from 0, so the index means something only together
    // with IsInBig, which picks the list.
    const auto& tents = block[i]->IsInBig() ? base->BigTents() : base->SmallTents();
    const auto& sleepers = tents[block[i]->TentIndex()]->SurvivorList;
    EXPECT_NE(std::find(sleepers.begin(), sleepers.end(), block[i]), sleepers.end()) << "back in its bed";
    // Restoring also moves the survivor to its stand, not just its number: the body has to be
    // within a centimetre of it, taking one unit as a metre.
    EXPECT_LT(glm::distance(block[i]->transform()->position(),
                            base->SurvivorStands()[block[i]->BlockStandIndex()]->position()), 0.01f);
  }
}

// The viewing stages the screenshots of the registry are taken from stay loadable and show what
// they are named for.
TEST_F(CityRegistry, TheRegistryStagesShowAnOpenBagAndAFilledBlock) {
  ASSERT_TRUE(bg::SceneManager::LoadSceneNow("base_stage_table")) << bg::SceneManager::lastError();
  // Time for the stage to put its bag on the table and open it.
  Frames(120);
  KT_CheckTable* table = BaseManager::Instance()->EntranceCheckTable();
  ASSERT_NE(table, nullptr);
  std::vector<KT_Bag*> bags = bg::World::Get().FindObjectsOfType<KT_Bag>();
  auto open = std::find_if(bags.begin(), bags.end(), [](KT_Bag* b) { return b->IsOpen(); });
  ASSERT_NE(open, bags.end());
  // The cells taken on the table must be those of the open bag's objects, no more and no fewer.
  // The check after it rules out a match of 0 with 0.
  EXPECT_EQ(TakenCells(table), (*open)->GetOccGrid());
  EXPECT_GT(TakenCells(table), 0);

  ASSERT_TRUE(bg::SceneManager::LoadSceneNow("base_stage_block")) << bg::SceneManager::lastError();
  Frames(10);
  BaseManager* block = BaseManager::Instance();
  ASSERT_GT(block->BlockSurvivorCount(), 0);
  std::set<int> stands;
  for (KT_Survivor* s : block->BlockSurvivors()) {
    // Stops the test at a survivor without a stand, because the index is used to look up the stand
    // two lines on.
    ASSERT_GE(s->BlockStandIndex(), 0);
    stands.insert(s->BlockStandIndex());
    EXPECT_LT(glm::distance(s->transform()->position(), block->SurvivorStands()[s->BlockStandIndex()]->position()), 0.01f);
  }
  // As many different stands as survivors, so nobody shares one in this stage.
  EXPECT_EQ(static_cast<int>(stands.size()), block->BlockSurvivorCount());
}

}  // namespace
