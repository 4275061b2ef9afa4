// The device tiers from model and graphics names, the quality level a device starts at (the stored
// choice first), and the one step down when the first seconds of play run too slowly.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/scene/gameobject.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/storage/prefs.h"
#include "services/AutoQualitySettingsManager.h"
#include "services/DeviceManager.h"

namespace {

using KT::AutoQualitySettingsManager;
using KT::DeviceInfo;
using KT::DeviceManager;
using KT::DevicePlatform;

// The desktop families of content/prefabs/DeviceManager.json, in short.
KT::DesktopFamilies Desktop() {
  KT::DesktopFamilies d;
  d.oldAndCheap = {"llvmpipe", "softpipe", "swrast", "Intel(R) UHD Graphics"};
  d.highEnd = {"GeForce RTX", "Radeon RX 7"};
  d.midEnd = {"GeForce GTX", "Radeon RX", "Iris Xe"};
  return d;
}

TEST(DeviceTier, ModelAndGraphicsNamesSortTheDevice) {
  struct Case {
    const char* what;
    DeviceInfo device;
    bool oldAndCheap, high, mid;
  };
  const Case cases[] = {
      {"Mali G710: high-end only", {DevicePlatform::Android, "", "Mali-G710", true}, false, true, false},
      {"Mali G715 contains G71: mid-tier", {DevicePlatform::Android, "", "Mali-G715", true}, false, false, true},
      {"Mali T830: old and cheap", {DevicePlatform::Android, "", "Mali-T830", true}, true, false, false},
      {"Adreno 640: high-end", {DevicePlatform::Android, "", "Adreno (TM) 640", true}, false, true, false},
      {"Adreno 610: old and cheap", {DevicePlatform::Android, "", "Adreno (TM) 610", true}, true, false, false},
      {"Adreno 618: neither", {DevicePlatform::Android, "", "Adreno (TM) 618", true}, false, false, false},
      {"no instancing is old and cheap whatever the names",
       {DevicePlatform::Android, "", "Adreno (TM) 740", false}, true, true, false},
      {"PowerVR on Android", {DevicePlatform::Android, "", "PowerVR Rogue GE8320", true}, true, false, false},
      {"an iPhone is high-end", {DevicePlatform::IPhone, "iPhone9,1", "Apple A10 GPU", true}, false, true, false},
      {"an iPhone 5 is also old and cheap", {DevicePlatform::IPhone, "iPhone5,2", "PowerVR SGX 543", true}, true, true, false},
      {"a recent iPad model", {DevicePlatform::Android, "iPad13,4", "", true}, false, true, false},
      {"Xclipse", {DevicePlatform::Android, "", "Samsung Xclipse 920", true}, false, true, false},
      {"Mesa's CPU rasteriser", {DevicePlatform::Desktop, "", "llvmpipe (LLVM 15.0.6, 256 bits)", true}, true, false, false},
      {"softpipe", {DevicePlatform::Desktop, "", "softpipe", true}, true, false, false},
      {"an old laptop's integrated graphics",
       {DevicePlatform::Desktop, "", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", true}, true, false, false},
      {"a current NVIDIA card", {DevicePlatform::Desktop, "", "NVIDIA GeForce RTX 3070/PCIe/SSE2", true}, false, true, false},
      {"a current AMD card", {DevicePlatform::Desktop, "", "AMD Radeon RX 7800 XT (radeonsi, navi32)", true}, false, true, false},
      {"an older AMD card is mid-tier", {DevicePlatform::Desktop, "", "AMD Radeon RX 580 Series (polaris10)", true}, false, false, true},
      {"an unknown desktop GPU is in no tier", {DevicePlatform::Desktop, "", "Some Future GPU", true}, false, false, false},
      {"headless", {DevicePlatform::Desktop, "", "Null", true}, false, false, false},
  };
  for (const Case& c : cases) {
    const KT::DeviceTier t = DeviceManager::Classify(c.device, Desktop());
    EXPECT_EQ(t.isOldAndCheapDevice, c.oldAndCheap) << c.what;
    EXPECT_EQ(t.HighEndModels, c.high) << c.what;
    EXPECT_EQ(t.MidEndModels, c.mid) << c.what;
  }
}

TEST(DeviceTier, TheStartingLevelFollowsTheTier) {
  EXPECT_EQ(AutoQualitySettingsManager::LevelForTier(true, true, true), 2) << "high-end wins over old and cheap";
  EXPECT_EQ(AutoQualitySettingsManager::LevelForTier(false, true, true), 0);
  EXPECT_EQ(AutoQualitySettingsManager::LevelForTier(false, false, true), 1);
  EXPECT_EQ(AutoQualitySettingsManager::LevelForTier(false, false, false), 0);
}

class QualityWatch : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = std::filesystem::temp_directory_path() / ("bg_quality_" + std::to_string(::getpid()));
    std::filesystem::remove_all(m_dir);
    bg::Prefs::UseFolder(m_dir.string());
    bg::World::Get().Clear();
  }
  void TearDown() override {
    bg::World::Get().Clear();
    std::filesystem::remove_all(m_dir);
  }
  // A device manager marked high-end and the quality manager, as the start-up scene has them.
  AutoQualitySettingsManager* Managers(bool highEnd) {
    bg::GameObject* go = bg::GameObject::Create("Device Manager");
    DeviceManager* device = go->AddComponent<DeviceManager>();
    device->HighEndModels = highEnd;
    AutoQualitySettingsManager* q = go->AddComponent<AutoQualitySettingsManager>();
    // The watch runs in whatever scene the test has.
    q->m_GameScene = bg::SceneManager::activeScene().name;
    return q;
  }
  // Seconds of frames at one rate.
  static void Frames(AutoQualitySettingsManager* q, double fps, double seconds) {
    for (double t = 0; t < seconds; t += 1.0 / fps) q->NoteFrame(1.0 / fps);
  }
  std::filesystem::path m_dir;
};

TEST_F(QualityWatch, TheStoredLevelWinsOverTheTierAndIsStoredAgain) {
  bg::Prefs::SetInt(AutoQualitySettingsManager::QualityLevelKey, 0);
  AutoQualitySettingsManager* q = Managers(true);
  q->Start();
  EXPECT_EQ(bg::Prefs::GetInt(AutoQualitySettingsManager::QualityLevelKey, -1), 0);
  EXPECT_FALSE(q->playerChose()) << "a stored level that the game picked is still watched";
}

TEST_F(QualityWatch, WithNothingStoredTheTierDecidesAndIsStored) {
  AutoQualitySettingsManager* q = Managers(true);
  q->Start();
  EXPECT_EQ(bg::Prefs::GetInt(AutoQualitySettingsManager::QualityLevelKey, -1), 2);
}

TEST_F(QualityWatch, SlowFirstSecondsStepTheLevelDownOnceAndFastOnesKeepIt) {
  struct Case {
    const char* what;
    double fps;
    int start, after;
    bool chosen;
  };
  const Case cases[] = {
      {"30 fps at medium steps down to low", 30, 1, 0, false},
      {"60 fps keeps medium", 60, 1, 1, false},
      {"40 fps at low cannot go lower", 40, 0, 0, false},
      {"a level the player chose is kept however slow", 20, 2, 2, true},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    bg::Prefs::SetInt(AutoQualitySettingsManager::QualityLevelKey, c.start);
    AutoQualitySettingsManager* q = Managers(false);
    q->Start();
    if (c.chosen) q->ChooseQuality(c.start);
    // The warm-up alone never decides, however slow.
    Frames(q, c.fps, q->m_WarmupSeconds * 0.9);
    EXPECT_EQ(bg::Prefs::GetInt(AutoQualitySettingsManager::QualityLevelKey, -1), c.start) << c.what;
    Frames(q, c.fps, q->m_WarmupSeconds + q->m_MeasureSeconds);
    EXPECT_EQ(bg::Prefs::GetInt(AutoQualitySettingsManager::QualityLevelKey, -1), c.after) << c.what;
    EXPECT_EQ(q->steppedDown(), c.after != c.start) << c.what;
    // Once: more slow play changes nothing again.
    Frames(q, 10, 3 * (q->m_WarmupSeconds + q->m_MeasureSeconds));
    EXPECT_EQ(bg::Prefs::GetInt(AutoQualitySettingsManager::QualityLevelKey, -1), c.after) << c.what;
  }
}

}  // namespace
