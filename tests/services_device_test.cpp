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
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/texture.h"
#include "platform/scene/transform.h"
#include "services/AutoQualitySettingsManager.h"
#include "services/DeviceManager.h"
#include "services/ParticleSystemLOD.h"
#include "services/PointLightLOD.h"
#include "services/ShaderLOD.h"

namespace {

using KT::AutoQualitySettingsManager;
using KT::DeviceInfo;
using KT::DeviceManager;
using KT::DevicePlatform;
using KT::ParticleSystemLOD;
using KT::PointLightLOD;
using KT::ShaderLOD;

// The desktop families of content/prefabs/DeviceManager.json, in short.
KT::DesktopFamilies Desktop() {
  // The entries are pieces of names: "Intel(R) UHD Graphics" is found inside "Mesa Intel(R) UHD
  // Graphics 620 (KBL GT2)". "Radeon RX 7" also contains the mid-tier piece "Radeon RX", so a 7800
  // matches both lists and a high-end match has to keep the device out of the mid tier.
  KT::DesktopFamilies d;
  d.oldAndCheap = {"llvmpipe", "softpipe", "swrast", "Intel(R) UHD Graphics"};
  d.highEnd = {"GeForce RTX", "Radeon RX 7"};
  d.midEnd = {"GeForce GTX", "Radeon RX", "Iris Xe"};
  return d;
}

// The old-and-cheap flag and the high-end flag are found independently, so a device can carry
// both, as the iPhone 5 and the Adreno 740 without instancing do. Which one counts is settled
// later by LevelForTier.
TEST(DeviceTier, ModelAndGraphicsNamesSortTheDevice) {
  struct Case {
    const char* what;
    // Given as platform, model name, graphics name and whether instancing is supported. A name
    // left empty must match nothing.
    DeviceInfo device;
    bool oldAndCheap, high, mid;
  };
  // Names that differ by a digit are listed on purpose, since a piece of text that is too short
  // would catch its neighbours: Adreno 610 is old and cheap, 618 is in no tier and 640 is
  // high-end.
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
    // All three flags are compared for each case, so an extra tier fails as surely as a missing
    // one.
    const KT::DeviceTier t = DeviceManager::Classify(c.device, Desktop());
    EXPECT_EQ(t.isOldAndCheapDevice, c.oldAndCheap) << c.what;
    EXPECT_EQ(t.HighEndModels, c.high) << c.what;
    EXPECT_EQ(t.MidEndModels, c.mid) << c.what;
  }
}

// The arguments are high-end, old and cheap, mid-tier, and the first that is true decides: 2, 0 or
// 1. A device in no tier starts at 0, the same as an old and cheap one.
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
    // The folder's name holds only the process id, so the tests of one run share it. It is emptied
    // first so that no stored level is left from an earlier test.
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
    // The flag is set by hand in place of sorting a real device. Start is left to the tests, which
    // call it once the flag and the stored level are in place.
    device->HighEndModels = highEnd;
    AutoQualitySettingsManager* q = go->AddComponent<AutoQualitySettingsManager>();
    // The watch runs in whatever scene the test has.
    q->m_GameScene = bg::SceneManager::activeScene().name;
    return q;
  }
  // Seconds of frames at one rate.
  static void Frames(AutoQualitySettingsManager* q, double fps, double seconds) {
    // Frame times are handed over directly, so no real time passes: one second at 60 fps is about
    // sixty calls with 1/60.
    for (double t = 0; t < seconds; t += 1.0 / fps) q->NoteFrame(1.0 / fps);
  }
  std::filesystem::path m_dir;
};

TEST_F(QualityWatch, TheStoredLevelWinsOverTheTierAndIsStoredAgain) {
  // The high-end tier would give 2, so finding 0 after Start shows that the stored level was used.
  bg::Prefs::SetInt(AutoQualitySettingsManager::QualityLevelKey, 0);
  AutoQualitySettingsManager* q = Managers(true);
  q->Start();
  // The default of -1 tells a missing key from a stored level 0.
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
    // Each case needs an empty store and an empty world, so the fixture is taken down and set up
    // again by hand. The order keeps the calls paired with the ones the test framework makes
    // around the test.
    TearDown();
    SetUp();
    bg::Prefs::SetInt(AutoQualitySettingsManager::QualityLevelKey, c.start);
    // With no tier flag set the level would be 0; the level stored just above is what makes the
    // case begin at c.start.
    AutoQualitySettingsManager* q = Managers(false);
    q->Start();
    // The level is the one already in force. What changes is that it now counts as the player's
    // choice, which is why 20 fps leaves it at 2.
    if (c.chosen) q->ChooseQuality(c.start);
    // The warm-up alone never decides, however slow.
    Frames(q, c.fps, q->m_WarmupSeconds * 0.9);
    EXPECT_EQ(bg::Prefs::GetInt(AutoQualitySettingsManager::QualityLevelKey, -1), c.start) << c.what;
    // Together with the part already played this makes 1.9 warm-ups and one measuring time, so the
    // measurement is complete with 0.9 of a warm-up to spare.
    Frames(q, c.fps, q->m_WarmupSeconds + q->m_MeasureSeconds);
    EXPECT_EQ(bg::Prefs::GetInt(AutoQualitySettingsManager::QualityLevelKey, -1), c.after) << c.what;
    // The case at low expects false too: it is slow, but there is no lower level to step to.
    EXPECT_EQ(q->steppedDown(), c.after != c.start) << c.what;
    // Once: more slow play changes nothing again.
    Frames(q, 10, 3 * (q->m_WarmupSeconds + q->m_MeasureSeconds));
    // The 60 fps case tells the most here: it was measured as fast, and 10 fps afterwards still
    // leaves it at medium. The watch ends with its first verdict, whether or not that was a step
    // down.
    EXPECT_EQ(bg::Prefs::GetInt(AutoQualitySettingsManager::QualityLevelKey, -1), c.after) << c.what;
  }
}

// The three effect components on a small scene, with the level changed as the settings change it:
// each follows at once, and a rise gives back what the lowest level took.
TEST_F(QualityWatch, EffectsFollowTheLevelBothWays) {
  // The scene starts at the top level, so the components first see the full range, all the puffs
  // and the full shaders.
  bg::Prefs::SetInt(AutoQualitySettingsManager::QualityLevelKey, 2);
  AutoQualitySettingsManager* q = Managers(false);
  q->Start();

  bg::GameObject* lamp = bg::GameObject::Create("Lamp");
  auto* light = lamp->AddComponent<bg::Light>();
  light->range = 8;
  auto* lightLod = lamp->AddComponent<PointLightLOD>();
  lightLod->m_RangeScale = {0, 0.5f};  // past the list: the full range

  bg::GameObject* owner = bg::GameObject::Create("Smoke");
  bg::GameObject* plume = bg::GameObject::Create("Plume", owner->transform());
  for (int i = 0; i < 4; ++i) bg::GameObject::Create("Puff " + std::to_string(i), plume->transform());
  auto* smoke = owner->AddComponent<ParticleSystemLOD>();
  smoke->_particleSystem = plume;
  // Indexed by level like the range scales above: 0 hides the plume, 1 shows two puffs, and level
  // 2 lies past the list and shows all four. For the light the same rule gives off, 8 * 0.5 = 4,
  // and 8.
  smoke->m_Counts = {0, 2};

  // Of the four materials on one renderer only the plain wall may change to the simple shader. The
  // scar's detail map and the dissolve keyword hold the next two on Standard, and the sky is not
  // Standard to begin with.
  auto wall = std::make_shared<bg::Material>("Standard", "wall");
  // The keyword is off while the simple shader is in use, so it has to be remembered to come back
  // later.
  wall->EnableKeyword("_NORMALMAP");
  auto scarred = std::make_shared<bg::Material>("Standard", "skin with a scar");
  scarred->SetTexture("_DetailMap1", std::make_shared<bg::Texture>(4, 4));
  auto dissolving = std::make_shared<bg::Material>("Standard", "clothes");
  dissolving->EnableKeyword("_DISSOLVE");
  auto sky = std::make_shared<bg::Material>("Unlit", "sky");
  bg::GameObject* props = bg::GameObject::Create("Props");
  auto* r = props->AddComponent<bg::MeshRenderer>(nullptr, wall);
  r->materials = {wall, scarred, dissolving, sky};
  // An inactive renderer is taken in as well.
  bg::GameObject* hidden = bg::GameObject::Create("Hidden");
  auto wallToo = std::make_shared<bg::Material>("Standard", "hidden wall");
  hidden->AddComponent<bg::MeshRenderer>(nullptr, wallToo);
  hidden->SetActive(false);
  auto* shaders = bg::GameObject::Create("Quality")->AddComponent<ShaderLOD>();

  // Run by hand, after the range, children and materials are in place, because what is found now
  // is what a later rise must restore.
  lightLod->Start();
  smoke->Start();
  shaders->Apply(AutoQualitySettingsManager::QualityLevel());

  struct Step {
    int level;
    bool lightOn;
    float range;
    bool plumeShown;
    int puffs;
    const char* wallShader;
  };
  // The path 2, 0, 1, 0, 2 covers a fall to the lowest level, a rise by one, and a jump from
  // lowest to highest. The light must be scaled from its full range each time: scaling the current
  // value would turn 4 into 2 or never return to 8.
  const Step steps[] = {
      {2, true, 8, true, 4, "Standard"},   {0, false, 8, false, 0, "SimpleLit"}, {1, true, 4, true, 2, "Standard"},
      {0, false, 4, false, 0, "SimpleLit"}, {2, true, 8, true, 4, "Standard"},
  };
  for (const Step& s : steps) {
    const std::string at = "level " + std::to_string(s.level);
    // The first step checks what Start and Apply did. For the others no frame is run after
    // ChooseQuality, so the components must have followed before it returns.
    if (AutoQualitySettingsManager::QualityLevel() != s.level) q->ChooseQuality(s.level);
    EXPECT_EQ(light->enabled(), s.lightOn) << at;
    // A light that is off has no visible range, so the number in the level 0 rows is not checked.
    if (s.lightOn) {
      EXPECT_FLOAT_EQ(light->range, s.range) << at;
    }
    EXPECT_EQ(plume->activeSelf(), s.plumeShown) << at;
    int shown = 0;
    // activeSelf ignores the parent, so puffs under a hidden plume may still count as active; the
    // count is compared only while the plume is shown.
    for (bg::Transform* puff : plume->transform()->children()) shown += puff->gameObject()->activeSelf() ? 1 : 0;
    if (s.plumeShown) {
      EXPECT_EQ(shown, s.puffs) << at;
    }
    EXPECT_EQ(wall->shader, s.wallShader) << at;
    EXPECT_EQ(wallToo->shader, s.wallShader) << at;
    EXPECT_EQ(wall->IsKeywordEnabled("_NORMALMAP"), s.level > 0) << at << ": the normal map comes back with the shader";
    EXPECT_EQ(scarred->shader, "Standard") << at << ": a survivor's marks stay on the full shader";
    EXPECT_EQ(dissolving->shader, "Standard") << at;
    EXPECT_EQ(sky->shader, "Unlit") << at;
  }

  // Leaving the scene at the lowest level gives the shared materials back for the next one.
  q->ChooseQuality(0);
  ASSERT_EQ(wall->shader, "SimpleLit");
  // Clearing the world destroys the shader component, while the pointers held here keep the
  // materials alive. They would stay on the simple shader if the component did not put them back
  // as it goes.
  bg::World::Get().Clear();
  EXPECT_EQ(wall->shader, "Standard");
  EXPECT_TRUE(wall->IsKeywordEnabled("_NORMALMAP"));
}

}  // namespace
