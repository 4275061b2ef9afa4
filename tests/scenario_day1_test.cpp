// Day 1 of a new game in the real city, played only through the player's controls: the captain's
// opening, the walk from the quarters' door into the check area, the Next button, and the first
// survivor's walk to the entrance check, up to the step where the captain hands over the tablet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/DayManager.h"
#include "gl_test_env.h"
#include "platform/nav/navigation.h"
#include "platform/render/image.h"
#include "platform/render/renderer.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/transform.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets/ui_image.h"
#include "play_driver.h"
#include "player/KT_CharacterMovement.h"
#include "survivors/KT_Survivor.h"
#include "survivors/SurvivorManager.h"
#include "ui/KT_ControllerPanel.h"
#include "ui/KT_TutorialPanel.h"

namespace {

using play::PlayDriver;
using play::PlayResult;

constexpr int kSeconds = 60;  // frames

KT::DayManager* Days() { return KT::DayManager::Instance(); }
int Step() { return Days() ? Days()->DayStep() : -1; }

// Every guided step the day passes through, in order, as the game enters them.
class StepLog {
 public:
  explicit StepLog(PlayDriver& play) {
    play.EachFrame([this] {
      if (!Days() || Days()->Day() != 1) return;
      if (m_steps.empty() || m_steps.back() != Step()) m_steps.push_back(Step());
    });
  }
  const std::vector<int>& steps() const { return m_steps; }

 private:
  std::vector<int> m_steps;
};

class ScenarioDay1 : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(play.Start()) << play.error(); }

  // The opening line ends with the player still at the start: the guide sends them to the check.
  void OpeningSendsThePlayerToTheCheck() {
    PlayResult r = play.WaitUntil([] { return Days() && Days()->Day() == 1 && Step() == 1; }, 40 * kSeconds,
                                  "day 1's opening line to end and the guide to point at the check (step 1)");
    ASSERT_TRUE(r) << r.message;
    ASSERT_NE(Days()->PointedAt(), nullptr) << "step 1 points at the check area";
    EXPECT_EQ(Days()->PointedAt(), PlayDriver::Place("Checkpoint/Check Point"));
    ASSERT_FALSE(play.Player()->InCheckPoint) << "the player starts outside the check area";
  }

  void WalkIntoTheCheckArea() {
    PlayResult r = play.WalkTo("Checkpoint/Check Point", 0.4f);
    ASSERT_TRUE(r) << r.message;
    r = play.WaitUntil([] { return Step() == 2; }, 30, "the step to move on once the player stands at the check");
    ASSERT_TRUE(r) << r.message;
    EXPECT_TRUE(play.Player()->InCheckPoint);
    EXPECT_EQ(Days()->PointedAt(), nullptr) << "the pointer over the check goes once the player is there";
  }

  PlayDriver play;
};

TEST_F(ScenarioDay1, ThePlayerWalksToTheCheckAndCallsTheFirstSurvivorUpToTheTablet) {
  StepLog log(play);
  ASSERT_NO_FATAL_FAILURE(OpeningSendsThePlayerToTheCheck());
  // Next does nothing before the guide has the player at the post.
  ASSERT_TRUE(play.TapControl("NextOne"));
  ASSERT_NE(KT::SurvivorManager::Instance(), nullptr);
  EXPECT_EQ(KT::SurvivorManager::Instance()->CurrentSurvivor(), nullptr);
  EXPECT_EQ(Step(), 1);
  ASSERT_NO_FATAL_FAILURE(WalkIntoTheCheckArea());

  // The first survivor waits at the head of the queue until the captain has finished step 2's
  // line; only then may the Next button call it.
  KT::KT_ControllerPanel* hud = KT::KT_ControllerPanel::Instance();
  ASSERT_NE(hud, nullptr);
  PlayResult r = play.WaitUntil([hud] { return hud->NextOneInteractable(); }, 60 * kSeconds,
                                "the Next button to become usable (the first survivor in the queue, the captain silent)");
  ASSERT_TRUE(r) << r.message;
  EXPECT_EQ(Step(), 2) << "calling the survivor is the player's move";

  // The guide rings the Next button: the ring takes the touch, and tapping it calls the survivor.
  KT::KT_TutorialPanel* guide = KT::KT_TutorialPanel::Instance();
  ASSERT_NE(guide, nullptr);
  EXPECT_TRUE(guide->IsShowing()) << "on day 1 at step 2 the guide rings the Next button";
  r = play.TapControl("Jump");
  EXPECT_FALSE(r) << "the overlay takes every tap but the ring's";
  EXPECT_NE(r.message.find("\"TutorialOverlay\" takes the touch"), std::string::npos) << r.message;
  r = play.TapControl("NextOne");  // the finger on the Next button lands on its ring
  ASSERT_TRUE(r) << r.message;
  EXPECT_FALSE(guide->IsShowing()) << "the ring steps aside once tapped";
  r = play.WaitUntil([] { return Step() == 3; }, 10, "the first survivor to set off to the check (step 3)");
  ASSERT_TRUE(r) << r.message;
  KT::SurvivorManager* survivors = KT::SurvivorManager::Instance();
  ASSERT_NE(survivors, nullptr);
  KT::KT_Survivor* first = survivors->CurrentSurvivor();
  ASSERT_NE(first, nullptr) << "the Next button made a survivor the one at the check";
  EXPECT_FALSE(hud->NextOneInteractable()) << "one survivor at a time";

  // It walks to the check; the captain finishes, and then hands the player the tablet.
  r = play.WaitUntil([] { return Step() == 4; }, 90 * kSeconds,
                     "the first survivor to reach the entrance check with the captain silent (step 4)");
  ASSERT_TRUE(r) << r.message;
  bg::Transform* check = PlayDriver::Place("Checkpoint/Entrance Check/Check");
  ASSERT_NE(check, nullptr);
  const glm::vec3 at = first->transform()->position();
  EXPECT_LT(glm::distance(glm::vec2(at.x, at.z), glm::vec2(check->position().x, check->position().z)), 0.6f)
      << "the survivor stands at the check";

  // Nothing the player can do without the tablet moves day 1 on from here.
  play.Step(10 * kSeconds);
  EXPECT_EQ(Step(), 4);
  EXPECT_EQ(log.steps(), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(ScenarioDay1, AButtonThatIsNotOnScreenCannotBeTapped) {
  const PlayResult r = play.TapControl("NoSuchButton");
  EXPECT_FALSE(r);
  EXPECT_NE(r.message.find("NoSuchButton"), std::string::npos) << r.message;
}

// A long walk with turns and doors: from the post through the staff door to the bed in the
// quarters and back, as the evening's walk goes.
TEST_F(ScenarioDay1, ThePlayerWalksAroundCornersAndThroughDoors) {
  // The feet stay where the mesh says one can walk: never through a wall or over a table.
  int offMesh = 0;
  glm::vec3 worst(0);
  play.EachFrame([&] {
    glm::vec3 onMesh;
    const glm::vec3 feet = play.PlayerPosition();
    if (!bg::Navigation::SamplePosition(feet, 0.6f, onMesh)) {
      ++offMesh;
      worst = feet;
    }
  });
  for (const char* place : {"Quarters/Bed", "Checkpoint/Check Point", "Supply Room/Provision Shelves"}) {
    const PlayResult r = play.WalkTo(place, 2.5f);
    EXPECT_TRUE(r) << r.message;
  }
  EXPECT_EQ(offMesh, 0) << "off the walkable mesh at " << worst.x << ", " << worst.z;
}

// A control under something else gets no tap: the finger lands on what covers it.
TEST_F(ScenarioDay1, AControlUnderAnotherCannotBeTapped) {
  glm::vec2 centre;
  ASSERT_TRUE(play.ControlCentre("Jump", centre));
  ASSERT_TRUE(play.TapControl("Jump")) << "the Jump button is on screen and free";
  bg::Transform* hud = PlayDriver::Place("HUD");
  ASSERT_NE(hud, nullptr);
  auto* cover = bg::GameObject::Create("Cover", hud)->AddComponent<bg::UiImage>();
  bg::RectOf(cover)->Stretch();
  play.Step();
  const PlayResult r = play.TapControl("Jump");
  EXPECT_FALSE(r);
  EXPECT_NE(r.message.find("\"Cover\" takes the touch"), std::string::npos) << r.message;
}

TEST_F(ScenarioDay1, AWalkToAPlaceOffTheMeshFailsAndSaysWhere) {
  const PlayResult r = play.WalkToPoint({400, 0, 400}, "the far plain", 0.5f, 600);
  EXPECT_FALSE(r);
  EXPECT_NE(r.message.find("the far plain"), std::string::npos) << r.message;
}

TEST_F(ScenarioDay1, WaitingForWhatNeverComesNamesIt) {
  const PlayResult r = play.WaitUntil([] { return false; }, 5, "the sky to fall");
  EXPECT_FALSE(r);
  EXPECT_NE(r.message.find("the sky to fall"), std::string::npos) << r.message;
}

// What the player sees from the check once there: the booth's window, the road and the queue.
// Drawn for real under a display (ctest runs the RenderGL* tests under xvfb-run).
TEST(RenderGLScenarioDay1, FromTheCheckThePlayerSeesTheQueue) {
  if (!bg_test::HasDisplay()) BG_CANNOT_DRAW("no display (ctest runs these under xvfb-run)");
  play::PlayOptions options;
  options.windowed = true;
  options.screen = {320, 180};  // the window's own frames are not looked at: keep them cheap
  PlayDriver play(options);
  ASSERT_TRUE(play.Start()) << play.error();
  if (!bg::Renderer::Current() || bg::Renderer::Current()->headless()) BG_CANNOT_DRAW("no OpenGL 3.3 context");
  PlayResult r = play.WaitUntil([] { return Step() == 1; }, 40 * kSeconds, "the guide to send the player to the check");
  ASSERT_TRUE(r) << r.message;
  r = play.WalkTo("Checkpoint/Check Point", 0.4f);
  ASSERT_TRUE(r) << r.message;
  bg::Transform* head = PlayDriver::Place("Survivor Route/Queue Head");
  ASSERT_NE(head, nullptr);
  r = play.LookAt(head->position() + glm::vec3(0, 1.2f, 0));
  ASSERT_TRUE(r) << r.message;
  play.Step(2);

  bg::Image view;
  r = play.View(view);
  ASSERT_TRUE(r) << r.message;
  view.SavePng(std::string(BG_BINARY_DIR) + "/scenario_day1_check.png");
  // Not one flat colour: the scene was drawn.
  int differing = 0;
  const uint8_t* first = view.at(0, 0);
  for (int y = 0; y < view.height; y += 8)
    for (int x = 0; x < view.width; x += 8) {
      const uint8_t* p = view.at(x, y);
      if (std::abs(p[0] - first[0]) + std::abs(p[1] - first[1]) + std::abs(p[2] - first[2]) > 30) ++differing;
    }
  EXPECT_GT(differing, view.width * view.height / 64 / 10);
}

}  // namespace
