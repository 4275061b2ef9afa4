// Faults the soak and the kill test found in continuing a save, each on the save that showed it
// (tests/data/hostile_saves), played in the real city the way a new process continues it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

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
