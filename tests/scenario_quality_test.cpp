// The quality level in the real city, changed the two ways play changes it (the frame-time watch
// stepping down, and the settings' quality buttons), with the lamps' lights, the smoke over the
// wreck and the scene's lit materials following at once; and the settings panel stopping the game
// while it is open over play, a walking survivor included.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/DayManager.h"
#include "core/GameManager.h"
#include "core/KT_GameHelper.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/transform.h"
#include "platform/scene/world.h"
#include "platform/storage/prefs.h"
#include "platform/time/time.h"
#include "play_driver.h"
#include "saved_day_two.h"
#include "services/AutoQualitySettingsManager.h"
#include "services/ShaderLOD.h"
#include "survivors/KT_Survivor.h"
#include "survivors/SurvivorManager.h"
#include "ui/KT_ControllerPanel.h"
#include "ui/KT_SettingPanel.h"

namespace {

namespace fs = std::filesystem;
using KT::AutoQualitySettingsManager;
using play::PlayDriver;
using play::PlayResult;

constexpr int kSeconds = 60;  // frames

// What the quality level governs in the city, read as the renderer would read it.
struct Governed {
  bool lampLit = false;
  float lampRange = 0;
  bool smoke = false;
  int puffs = 0;
  std::string wallShader;
  bool wallNormalMap = false;
};

Governed Read() {
  Governed g;
  if (bg::Transform* lamp = PlayDriver::Place("Ceiling Lamp W"))
    if (auto* light = lamp->gameObject()->GetComponent<bg::Light>()) {
      g.lampLit = light->isActiveAndEnabled();
      g.lampRange = light->range;
    }
  // The plume is looked up under its effect, which stays active while the plume is put away.
  if (bg::Transform* effect = PlayDriver::Place("Wreck A Smoke"))
    if (bg::Transform* plume = effect->Find("Plume")) {
      g.smoke = plume->gameObject()->activeInHierarchy();
      for (bg::Transform* puff : plume->children()) g.puffs += puff->gameObject()->activeSelf() ? 1 : 0;
    }
  if (bg::Transform* wall = PlayDriver::Place("North Wall W0"))
    for (auto* r : wall->gameObject()->GetComponentsInChildren<bg::MeshRenderer>(true))
      if (bg::MaterialPtr m = r->sharedMaterial(0)) {
        g.wallShader = m->shader;
        g.wallNormalMap = m->IsKeywordEnabled("_NORMALMAP");
        break;
      }
  return g;
}

class QualityInPlay : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove_all(m_dir); }
  play::PlayOptions Options(const std::string& name) {
    m_dir = bg_test::SavedDayTwo("bg_quality_play_", name);
    play::PlayOptions o;
    o.start = "continue";
    o.folder = m_dir;
    return o;
  }
  fs::path m_dir;
};

TEST_F(QualityInPlay, TheStepDownAndTheSettingsSwitchLampsSmokeAndShadersAtOnce) {
  PlayDriver play(Options("levels"));
  ASSERT_TRUE(play.Start()) << play.error();
  // The shader pass waits a second after the city wakes.
  play.Step(2 * kSeconds);
  AutoQualitySettingsManager* quality = AutoQualitySettingsManager::Instance;
  ASSERT_NE(quality, nullptr);
  ASSERT_EQ(AutoQualitySettingsManager::QualityLevel(), 1) << "a device of no known family starts at medium";
  const Governed medium = Read();
  ASSERT_TRUE(medium.lampLit);
  EXPECT_FLOAT_EQ(medium.lampRange, 9.0f);
  EXPECT_TRUE(medium.smoke);
  EXPECT_EQ(medium.puffs, 4);
  ASSERT_EQ(medium.wallShader, "Standard");
  ASSERT_TRUE(medium.wallNormalMap) << "the wall's material has a normal map to lose";

  // The first seconds of play at 30 fps: the watch steps down once, and everything follows.
  const double watched = quality->m_WarmupSeconds + quality->m_MeasureSeconds + 0.5;
  for (double t = 0; t < watched; t += 1.0 / 30) quality->NoteFrame(1.0 / 30);
  ASSERT_TRUE(quality->steppedDown());
  ASSERT_EQ(AutoQualitySettingsManager::QualityLevel(), 0);
  const Governed low = Read();
  EXPECT_FALSE(low.lampLit) << "the lamp keeps glowing but throws no light";
  EXPECT_FALSE(low.smoke);
  EXPECT_EQ(low.wallShader, "SimpleLit");
  EXPECT_FALSE(low.wallNormalMap);
  auto* shaders = bg::FindObjectOfType<KT::ShaderLOD>();
  ASSERT_NE(shaders, nullptr);
  EXPECT_GT(shaders->materials.size(), 10u) << "the city's lit materials";

  // The settings' buttons, each level in turn; the tap itself switches, no frame passes.
  play.Press("Settings");
  ASSERT_TRUE(KT::KT_SettingPanel::Instance()->isShown());
  struct Case {
    const char* button;
    int level;
    bool lit;
    bool smoke;
    int puffs;
    const char* shader;
  };
  const Case cases[] = {
      {"Quality High", 2, true, true, 7, "Standard"},
      {"Quality Low", 0, false, false, 0, "SimpleLit"},
      {"Quality Medium", 1, true, true, 4, "Standard"},
  };
  for (const Case& c : cases) {
    const PlayResult r = play.TapControl(c.button);
    ASSERT_TRUE(r) << r.message;
    ASSERT_EQ(AutoQualitySettingsManager::QualityLevel(), c.level) << c.button;
    const Governed g = Read();
    EXPECT_EQ(g.lampLit, c.lit) << c.button;
    if (c.lit) {
      EXPECT_FLOAT_EQ(g.lampRange, 9.0f) << c.button;
    }
    EXPECT_EQ(g.smoke, c.smoke) << c.button;
    if (c.smoke) {
      EXPECT_EQ(g.puffs, c.puffs) << c.button;
    }
    EXPECT_EQ(g.wallShader, c.shader) << c.button;
    EXPECT_EQ(g.wallNormalMap, c.level > 0) << c.button;
  }
  EXPECT_TRUE(quality->playerChose());
  ASSERT_TRUE(play.TapControl("Settings Close"));
}

TEST_F(QualityInPlay, TheSettingsStopPlayWhileOpenAndAWalkingSurvivorWaits) {
  // Day 1 of a new game: the guide sends the player to the check, then the first survivor comes.
  PlayDriver play;
  ASSERT_TRUE(play.Start()) << play.error();
  PlayResult r = play.WaitUntil([] { return KT::DayManager::Instance() && KT::DayManager::Instance()->DayStep() == 1; },
                                40 * kSeconds, "the guide to point at the check");
  ASSERT_TRUE(r) << r.message;
  r = play.WalkTo("Checkpoint/Check Point", 0.4f);
  ASSERT_TRUE(r) << r.message;
  KT::KT_ControllerPanel* hud = KT::KT_ControllerPanel::Instance();
  r = play.WaitUntil([hud] { return hud->NextOneInteractable(); }, 60 * kSeconds, "the Next button to become usable");
  ASSERT_TRUE(r) << r.message;
  r = play.TapControl("NextOne");
  ASSERT_TRUE(r) << r.message;
  KT::KT_Survivor* survivor = nullptr;
  r = play.WaitUntil([&] { return (survivor = KT::SurvivorManager::Instance()->CurrentSurvivor()) != nullptr; }, 60,
                     "a survivor called to the check");
  ASSERT_TRUE(r) << r.message;
  play.Step(kSeconds / 2);
  glm::vec3 from = survivor->transform()->position();
  play.Step(kSeconds / 2);
  ASSERT_GT(glm::distance(survivor->transform()->position(), from), 0.2f) << "the survivor is on the way";

  play.Press("Settings");
  ASSERT_TRUE(KT::KT_SettingPanel::Instance()->pausesPlay());
  const glm::vec3 held = survivor->transform()->position();
  const double clock = bg::Time::time;
  play.Step(3 * kSeconds);
  EXPECT_LT(glm::distance(survivor->transform()->position(), held), 1e-3f)
      << "the survivor waits while the settings are open";
  EXPECT_DOUBLE_EQ(bg::Time::time, clock) << "game time stands still";

  r = play.TapControl("Settings Resume");
  ASSERT_TRUE(r) << r.message;
  EXPECT_FALSE(KT::KT_SettingPanel::Instance()->pausesPlay());
  play.Step(kSeconds / 2);
  EXPECT_GT(glm::distance(survivor->transform()->position(), held), 0.2f) << "and walks on after Resume";
  EXPECT_GT(bg::Time::time, clock);
}

}  // namespace
