#pragma once
// A small game scene built in code: the spine's managers with the panels and managers they call,
// a temporary data folder and preferences, and frames driven by the scheduler.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <typeinfo>
#include <memory>
#include <string>
#include <vector>

#include "base/BaseManager.h"
#include "core/DayManager.h"
#include "core/GameManager.h"
#include "core/KT_GameHelper.h"
#include "core/KT_SpeakData.h"
#include "platform/audio/audio_clip.h"
#include "platform/scene/assets.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/prefs.h"
#include "platform/time/scheduler.h"
#include "platform/time/time.h"
#include "player/KT_CharacterMovement.h"
#include "player/KT_CharacterWeapon.h"
#include "services/AudioManager.h"
#include "survivors/KT_Survivor.h"
#include "survivors/SurvivorManager.h"
#include "ui/KT_ControllerPanel.h"
#include "ui/KT_DailyReportPanel.h"
#include "ui/KT_InfoPanel.h"
#include "ui/KT_MessagePanel.h"
#include "ui/KT_TabletPanel.h"
#include "ui/KT_TargetIcon.h"
#include "ui/KT_TargetIconPanel.h"
#include "core/KT_UpgradeItem.h"

namespace core_test {

// A captain's line whose male voice lasts the given seconds.
inline std::shared_ptr<KT::KT_SpeakData> Line(const std::string& key, float seconds) {
  auto line = std::make_shared<KT::KT_SpeakData>();
  line->IsTu = true;
  line->SpeakStr = key;
  const int rate = 8000;
  line->SpeakClip_Male =
      bg::AudioClip::FromSamples(key, std::vector<int16_t>(static_cast<size_t>(seconds * rate)), 1, rate);
  line->SpeakClip_Female = line->SpeakClip_Male;
  return line;
}

// How long each test line speaks: short, so the guided timers are easy to reason about.
inline constexpr float kLineSeconds = 2.0f;
// Steps each guided day can reach.
inline constexpr int kStepsOfDay[7] = {0, 9, 5, 11, 1, 4, 1};

class CoreScene : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_dir = std::filesystem::temp_directory_path() /
            ("bg_core_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir / "data");
    std::filesystem::create_directories(m_dir / "prefs");
    bg::DataFolder::UseFolder((m_dir / "data").string());
    bg::Prefs::UseFolder((m_dir / "prefs").string());
    bg::Time::Reset();
    bg::Scheduler::Clear();
    KT::KT_GameHelper::ReloadSettings();
    // The captain's lines the scene names, each speaking for a known time.
    for (int d = 1; d <= 6; ++d)
      for (int s = 0; s < kStepsOfDay[d]; ++s) {
        const std::string key = "CAPTAIN_DAY" + std::to_string(d) + "_" + std::to_string(s);
        bg::Assets::Register<KT::KT_SpeakData>(key, Line(key, kLineSeconds));
      }
    bg::SceneManager::SetContentRoot(std::string(BG_SOURCE_DIR) + "/tests/data/core");
    bg::World::Get().SetRunning(true);
    BuildScene();
  }

  void TearDown() override {
    bg::Scheduler::Clear();
    bg::World::Get().Clear();
    bg::World::Get().SetRunning(false);
    KT::KT_GameHelper::ReloadSettings();
    bg::SceneManager::SetContentRoot(std::string(BG_SOURCE_DIR) + "/content");
    bg::Assets::Clear<KT::KT_SpeakData>();
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }

  template <class T>
  T* Add(const char* name) {
    return bg::GameObject::Create(name)->AddComponent<T>();
  }

  // Loads the scene a fresh entry into the game scene would have. Called again by tests that
  // "restart the game" after leaving the scene.
  void BuildScene() {
    ASSERT_TRUE(bg::SceneManager::LoadSceneNow("spine")) << bg::SceneManager::lastError();
    game = Find<KT::GameManager>();
    upgrade = Find<KT::KT_UpgradeItem>();
    day = Find<KT::DayManager>();
    base = Find<KT::BaseManager>();
    survivors = Find<KT::SurvivorManager>();
    tablet = Find<KT::KT_TabletPanel>();
    info = Find<KT::KT_InfoPanel>();
    controls = Find<KT::KT_ControllerPanel>();
    messages = Find<KT::KT_MessagePanel>();
    icons = Find<KT::KT_TargetIconPanel>();
    report = Find<KT::KT_DailyReportPanel>();
    movement = Find<KT::KT_CharacterMovement>();
    weapon = Find<KT::KT_CharacterWeapon>();
    audio = Find<KT::AudioManager>();
    auto& world = bg::World::Get();
    bed = world.Find("Bed")->transform();
    checkpoint = world.Find("MoveToCheck")->transform();
    cart = world.Find("GoodsCart")->transform();
    generator = world.Find("Generator")->transform();
    diningRoom = world.Find("DiningRoom")->transform();
    objects.clear();
    for (const char* field : {"m_FlashlightObj", "m_ScannerObj", "m_StethoscopeObj", "m_ThermometerPulseObj",
                              "m_HandgunObj", "m_RegistryAnalyzerObj", "m_Day3AirWall"})
      objects[field] = Named(field);
  }
  // Any object by name, inactive ones too.
  static bg::GameObject* Named(const std::string& name) {
    for (auto& go : bg::World::Get().objects())
      if (go->name == name && !go->destroyRequested()) return go.get();
    ADD_FAILURE() << "no object " << name;
    return nullptr;
  }
  template <class T>
  T* Find() {
    T* t = bg::World::Get().FindObjectOfType<T>(true);
    EXPECT_NE(t, nullptr) << typeid(T).name();
    return t;
  }

  // Ends the run of the game scene: everything goes, as when the player leaves to the menu.
  void LeaveScene() {
    bg::Scheduler::Clear();
    bg::World::Get().Clear();
    bg::Time::Reset();
  }

  void Frames(int count, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < count; ++i) bg::Scheduler::Advance(dt);
  }
  void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }

  // Enters the scene and lets GameManager start: a new game or the saved one.
  void EnterGame() { Seconds(0.5f); }

  std::string DataPath(const std::string& name) const { return (m_dir / "data" / name).string(); }
  std::vector<std::string> DataFiles() const {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(m_dir / "data")) out.push_back(e.path().filename().string());
    return out;
  }

  std::filesystem::path m_dir;
  KT::GameManager* game = nullptr;
  KT::KT_UpgradeItem* upgrade = nullptr;
  KT::DayManager* day = nullptr;
  KT::BaseManager* base = nullptr;
  KT::SurvivorManager* survivors = nullptr;
  KT::KT_TabletPanel* tablet = nullptr;
  KT::KT_InfoPanel* info = nullptr;
  KT::KT_ControllerPanel* controls = nullptr;
  KT::KT_MessagePanel* messages = nullptr;
  KT::KT_TargetIconPanel* icons = nullptr;
  KT::KT_DailyReportPanel* report = nullptr;
  KT::KT_CharacterMovement* movement = nullptr;
  KT::KT_CharacterWeapon* weapon = nullptr;
  KT::AudioManager* audio = nullptr;
  bg::Transform *bed = nullptr, *checkpoint = nullptr, *cart = nullptr, *generator = nullptr, *diningRoom = nullptr;
  std::map<std::string, bg::GameObject*> objects;
};

// The same scene with GameManager's start-up held back, for tests that drive the managers by hand.
class CoreUnitScene : public CoreScene {
 protected:
  void SetUp() override {
    CoreScene::SetUp();
    game->gameObject()->SetActive(false);
  }
};

}  // namespace core_test
