// Faults the soak and the kill test found in continuing a save, each on the save that showed it
// (tests/data/hostile_saves), played in the real city the way a new process continues it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/BaseManager.h"
#include "base/KT_Base.h"
#include "base/KT_BaseArea.h"
#include "core/DayManager.h"
#include "core/GameManager.h"
#include "player/KT_CharacterInteract.h"
#include "player/KT_CharacterMovement.h"
#include "player/KT_WeaponPickUp.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/transform.h"
#include "platform/storage/prefs.h"
#include "platform/text/json.h"
#include "play_driver.h"
#include "ui/KT_ControllerPanel.h"

namespace {

namespace fs = std::filesystem;
using play::PlayDriver;
using play::PlayResult;
constexpr int kSeconds = 60;

// A folder as an earlier run leaves it: the save in data/, the flag that one exists in prefs/.
fs::path FolderWithSave(const std::string& name, const std::string& fixture) {
  const fs::path dir = fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  fs::create_directories(dir / "prefs");
  fs::copy_file(fs::path(BG_SOURCE_DIR) / "tests/data/hostile_saves" / fixture, dir / "data" / KT::GameManager::SaveFileName);
  bg::Prefs::UseFolder((dir / "prefs").string());
  bg::Prefs::SetInt("GameSave", 1);
  return dir;
}

int SavedCount(const std::string& fixture, const std::string& key) {
  std::ifstream in(fs::path(BG_SOURCE_DIR) / "tests/data/hostile_saves" / fixture, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  const auto store = KT::GameManager::SaveDataFromJson(text);
  if (!store || !store->m_SaveDic.contains(key)) return -1;
  const auto record = bg::FromJsonText<KT::KT_BaseArea::BaseAreaData>(store->m_SaveDic.at(key));
  return record ? record->SupplyItemCount : -1;
}

// A day-4 save of the soak with six medkits in the clinic's drop area came back with five: the
// saved goods were dropped at random places in the area, and one knocked another out of it.
TEST(SaveFaultsFound, EveryItemSavedInADropAreaIsStillThereOnceTheGameContinues) {
  const std::string fixture = "soak_day4_medkits_in_the_clinic.json";
  const fs::path dir = FolderWithSave("bg_faults_drop_areas", fixture);
  {
    play::PlayOptions o;
    o.folder = dir;
    o.start = "continue";
    PlayDriver play(o);
    ASSERT_TRUE(play.Start()) << play.error();
    PlayResult r = play.WaitUntil([] { return KT::DayManager::Instance() && KT::DayManager::Instance()->Day() == 4; },
                                  20 * kSeconds, "the saved day 4 to be continued");
    ASSERT_TRUE(r) << r.message;
    play.Step(6 * kSeconds);  // one item every 0.2 s, then time to settle
    // The buildings as the city places them.
    auto areaOf = [](const char* place) -> const KT::KT_BaseArea* {
      bg::Transform* t = PlayDriver::Place(place);
      const KT::KT_Base* building = t ? t->gameObject()->GetComponent<KT::KT_Base>() : nullptr;
      return building ? building->SupplyArea() : nullptr;
    };
    struct Area {
      const char* key;
      const KT::KT_BaseArea* area;
    };
    const Area areas[] = {{"ClinicArea", areaOf("Services/Clinic")},
                          {"DiningRoomArea", areaOf("Services/Dining Room")},
                          {"GeneratorArea", areaOf("Services/Generator")}};
    for (const Area& a : areas) {
      ASSERT_NE(a.area, nullptr) << a.key;
      EXPECT_EQ(a.area->Count(), SavedCount(fixture, a.key)) << a.key;
    }
    EXPECT_EQ(SavedCount(fixture, "ClinicArea"), 6) << "the fixture is the save that showed the fault";
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// The game continuing a save in a process of its own, as the soak runs it: the autoplay bot plays
// one day headless. The exit code (-1 when the process died of a signal) and stdout.
struct GameRun {
  int code = -1;
  std::string out;
};
GameRun AutoplayOneDay(const std::string& name, const std::string& fixture, int seed) {
  const fs::path home = fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
  fs::remove_all(home);
  fs::create_directories(home / "data/bastion-gate");
  fs::create_directories(home / "config/bastion-gate");
  fs::copy_file(fs::path(BG_SOURCE_DIR) / "tests/data/hostile_saves" / fixture,
                home / "data/bastion-gate" / KT::GameManager::SaveFileName);
  std::ofstream(home / "config/bastion-gate/prefs.json") << "{\"GameSave\": 1}\n";
  const std::string cmd = "XDG_DATA_HOME='" + (home / "data").string() + "' XDG_CONFIG_HOME='" +
                          (home / "config").string() + "' ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy '" BG_BINARY_DIR
                          "/bastion-gate' --headless --autoplay --days 1 --policy careful --seed " +
                          std::to_string(seed) + " 2>'" + (home / "stderr.txt").string() + "'";
  GameRun run;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) run.out.append(buf, n);
    const int status = pclose(p);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  if (run.code != 0) {
    std::ifstream err(home / "stderr.txt");
    const std::string text((std::istreambuf_iterator<char>(err)), {});
    run.out += "\n--- stderr (end) ---\n" + text.substr(text.size() > 3000 ? text.size() - 3000 : 0);
  }
  std::error_code ec;
  fs::remove_all(home, ec);
  return run;
}

// Day 21 of the soak's seed 3 died with a use-after-free: the bot went through the pen's survivors
// from a list taken before its walks and checks, and the survivor it sent to liquidation on the
// way was gone when the list came to it.
TEST(SaveFaultsFound, TheBotsRoundOfTheQuarantineOutlivesASurvivorDestroyedOnTheWay) {
  const GameRun run = AutoplayOneDay("bg_faults_recall", "soak_seed3_day21_quarantine_recall.json", 3);
  EXPECT_EQ(run.code, 0) << run.out;
  EXPECT_NE(run.out.find("{\"day\":21,"), std::string::npos) << run.out;
}

// The windowed autoplay run, continuing a day-2 save with nobody in the Quarantine, stood at the
// checkpoint for the whole day: the guide asked for the one held in the cell to be called out, and
// on day 2 the queue waits for that call, so nobody could be called. Such a save is one from before
// the base kept its Quarantine, or of a first day that sent nobody there.
TEST(SaveFaultsFound, ADayTwoWithNobodyInTheQuarantineGoesOnToTheToolsAndTheQueue) {
  const fs::path dir = FolderWithSave("bg_faults_day2_empty_quarantine", "day2_quarantine_empty.json");
  {
    play::PlayOptions o;
    o.folder = dir;
    o.start = "continue";
    PlayDriver play(o);
    ASSERT_TRUE(play.Start()) << play.error();
    KT::DayManager* days = nullptr;
    PlayResult r = play.WaitUntil([&days] { return (days = KT::DayManager::Instance()) && days->Day() == 2; },
                                  20 * kSeconds, "the saved day 2 to be continued");
    ASSERT_TRUE(r) << r.message;
    ASSERT_EQ(KT::BaseManager::Instance()->QuarantineSurvivorCount(), 0);
    r = play.WaitUntil([days] { return days->DayStep() == 3; }, 30 * kSeconds, "the guide to point at the tools");
    ASSERT_TRUE(r) << r.message << " (the guide is on step " << days->DayStep() << ")";
    KT::KT_ControllerPanel* hud = KT::KT_ControllerPanel::Instance();
    EXPECT_FALSE(hud->NextOneInteractable()) << "the queue opens with the tools";

    // The scanner taken from the booth's shelf, as the player does: walk up, aim, Interact.
    bg::Transform* scanner = PlayDriver::Place("PickUps/Scanner");
    ASSERT_NE(scanner, nullptr);
    ASSERT_NE(scanner->gameObject()->GetComponent<KT::KT_WeaponPickUp>(), nullptr);
    r = play.WalkToPoint(scanner->position() + glm::vec3(0, 0, 1.0f), "in front of the scanner", 0.35f);
    // The shelf's corner may stop the walk short; the hand reaches as far as the aim (3 m) does.
    if (!r) {
      ASSERT_LT(glm::distance(play.Player()->transform()->position() + glm::vec3(0, 1.5f, 0), scanner->position()), 2.6f)
          << r.message;
    }
    r = play.LookAt(scanner->position());
    ASSERT_TRUE(r) << r.message;
    KT::KT_CharacterInteract* aim = KT::KT_CharacterInteract::Instance();
    r = play.WaitUntil([&] { return aim->AimedUsable(); }, kSeconds, "the aim on the scanner, the Interact button shown");
    ASSERT_TRUE(r) << r.message;
    play.Press("Interact");
    r = play.WaitUntil([&] { return !scanner->gameObject()->activeInHierarchy(); }, kSeconds, "the scanner to be taken");
    ASSERT_TRUE(r) << r.message;
    r = play.WaitUntil([&] { return hud->NextOneInteractable(); }, 90 * kSeconds, "the Next button to be usable");
    ASSERT_TRUE(r) << r.message << " (the guide is on step " << days->DayStep() << ")";
    EXPECT_EQ(days->DayStep(), 4);
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
