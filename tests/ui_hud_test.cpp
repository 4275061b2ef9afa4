/*
 * Checks four HUD widgets by what a player would see or tap: an icon that tracks a target, a
 * notice box, a ring that points at a control, and a speech bubble. The icon's placement is a
 * plain function tried against a table; the other tests build a harness and a canvas, add the
 * widget, change it and run frames before reading position, size or alpha. Whatever depends on
 * layout or time needs a Frame call between the change and the check. Positions assume a canvas
 * 1920 units wide.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/time/time.h"
#include "platform/ui/hud/pointer_ring.h"
#include "platform/ui/hud/speech_bubble.h"
#include "platform/ui/hud/target_icon.h"
#include "platform/ui/hud/toast.h"
#include "platform/ui/visibility_group.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/label.h"
#include "ui_harness.h"

namespace {

using uitest::Harness;

struct IconCase {
  const char* name;
  // x and y run from 0 to 1 across the view with 0.5 at the centre; a negative z puts the point
  // behind the camera.
  glm::vec3 viewport;
  // Measured from the centre. An off-screen point slides along its line to the centre until it
  // meets an edge: {1.5, 0.75} is 2 half-widths and 0.5 half-heights out, divided by the larger
  // that is 1 and 0.25, so {500, 75}. Behind the camera both signs flip first: {0.9, 0.8} becomes
  // -0.8 and -0.6, so {-500, -225}.
  glm::vec2 expect;  // in a 1000 x 600 area
  bool onScreen;
};

// Usable area 1000 x 600: on-screen points map straight, the rest stick to an edge.
const IconCase kIconCases[] = {
    {"centre ahead", {0.5f, 0.5f, 5}, {0, 0}, true},
    {"upper right ahead", {0.75f, 0.6f, 5}, {250, 60}, true},
    {"far right ahead", {1.5f, 0.5f, 5}, {500, 0}, false},
    {"far right and a bit up", {1.5f, 0.75f, 5}, {500, 0.25f * 300}, false},
    {"above the top", {0.6f, 2.5f, 5}, {0.1f / 2.0f * 500, 300}, false},
    {"beyond a corner, mostly sideways", {2.5f, 1.5f, 5}, {500, 0.5f * 300}, false},
    // Behind the camera the point comes mirrored; the icon goes to the side it really is on.
    {"behind, to the right", {0.3f, 0.5f, -5}, {500, 0}, false},
    {"behind, low and left", {0.9f, 0.8f, -5}, {-500, -0.75f * 300}, false},
};

class TargetIconPlacing : public ::testing::TestWithParam<IconCase> {};

TEST_P(TargetIconPlacing, OnScreenFollowsOffScreenSticksToTheEdge) {
  const IconCase& c = GetParam();
  const bg::TargetIconPlacement p = bg::PlaceTargetIcon(c.viewport, 1000, 600);
  EXPECT_EQ(p.onScreen, c.onScreen) << c.name;
  EXPECT_NEAR(p.position.x, c.expect.x, 0.5f) << c.name;
  EXPECT_NEAR(p.position.y, c.expect.y, 0.5f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, TargetIconPlacing, ::testing::ValuesIn(kIconCases));

TEST(TargetIcon, FollowsAWorldPointThroughTheCameraAndPointsItsArrowOut) {
  Harness h;
  bg::Canvas* canvas = h.MakeCanvas();
  bg::UiImage* icon = h.Box(canvas, "icon", {0.5f, 0.5f}, {50, 50});
  bg::UiImage* arrow = h.Box(icon, "arrow", {0.5f, 0.5f}, {10, 30});
  auto* t = icon->gameObject()->AddComponent<bg::TargetIcon>();
  t->arrow = bg::RectOf(arrow);
  // With no offset the projected point is exactly the target, which lies straight ahead at first
  // and so lands on the centre.
  t->targetOffset = glm::vec3(0);
  float yaw = 0;
  // yaw is captured by reference, so changing it below turns the camera without setting a new
  // function.
  t->viewProjection = [&] {
    const glm::vec3 fwd(std::sin(yaw), 0, std::cos(yaw));
    // View and projection are both left-handed: yaw 0 looks along +z and a growing yaw turns
    // towards +x. Mixing in a right-handed matrix would swap ahead and behind.
    return glm::perspectiveLH_NO(glm::radians(60.0f), 16.0f / 9.0f, 0.1f, 100.0f) *
           glm::lookAtLH(glm::vec3(0), fwd, glm::vec3(0, 1, 0));
  };
  t->SetTarget(glm::vec3(0, 0, 10));
  h.Frame();
  EXPECT_TRUE(t->placement().onScreen);
  EXPECT_NEAR(bg::RectOf(icon)->anchoredPosition().x, 0, 0.5f);
  EXPECT_FALSE(arrow->gameObject()->activeSelf());

  yaw = glm::radians(120.0f);  // turned right: the target is behind, to the left
  h.Frame();
  EXPECT_FALSE(t->placement().onScreen);
  // This is -907.5, so the icon stops 52.5 units short of the canvas edge at -960.
  EXPECT_NEAR(bg::RectOf(icon)->anchoredPosition().x, -(1920 - 105) * 0.5f, 0.5f);
  EXPECT_TRUE(arrow->gameObject()->activeSelf());
  EXPECT_NEAR(bg::RectOf(arrow)->rotation(), 90, 1.0f) << "the arrow points left";

  t->SetShowIcon(false);
  h.Frame();
  EXPECT_EQ(bg::RectOf(icon)->effectiveAlpha(), 0);
  EXPECT_EQ(bg::UI::Raycast({960, 540}), nullptr) << "an icon never takes touches";
}

TEST(Toast, NewNoticeReplacesTheOldAndRestartsTheCount) {
  Harness h;
  bg::Canvas* canvas = h.MakeCanvas();
  auto* toast = bg::GameObject::Create("toast", canvas->transform())->AddComponent<bg::Toast>();
  toast->fadeSeconds = 0.2f;
  toast->Show("NOT_ENOUGH_MONEY", 3);
  h.Frame(60);  // 1 s
  toast->Show("second", 3);
  EXPECT_EQ(toast->label()->text, "second");
  h.Frame(150);  // 3.5 s: the first would have gone by now, the second keeps the box up
  EXPECT_TRUE(toast->showing());
  EXPECT_EQ(bg::RectOf(toast)->effectiveAlpha(), 1);
  // The second notice came at 1 s, so its time ends at 4 s and its 0.2 s fade at 4.2 s.
  h.Frame(60);  // 4.5 s: 3 s after the second and past its fade
  EXPECT_FALSE(toast->showing());
  EXPECT_EQ(bg::RectOf(toast)->effectiveAlpha(), 0);
}



}  // namespace
namespace {

TEST(PointerRing, BlocksOtherTapsAndRunsItsActionOnce) {
  Harness h;
  bg::Canvas* canvas = h.MakeCanvas();
  int targetClicks = 0, otherClicks = 0, ringRuns = 0, clickSounds = 0;
  bg::Button::SetClickHook([&] { ++clickSounds; });
  bg::UiImage* target = h.Box(canvas, "next", {0.25f, 0.5f}, {160, 80});
  target->gameObject()->AddComponent<bg::Button>()->AddListener([&] { ++targetClicks; });
  bg::UiImage* other = h.Box(canvas, "other", {0.75f, 0.5f}, {160, 80});
  other->gameObject()->AddComponent<bg::Button>()->AddListener([&] { ++otherClicks; });
  auto* ring = bg::GameObject::Create("ring", canvas->transform())->AddComponent<bg::PointerRing>();
  h.Frame();
  ring->Show(bg::RectOf(target), 90, [&] { ++ringRuns; });
  h.Frame();
  // The target is anchored at a quarter of the width, 0.25 * 1920 = 480, and the ring must sit
  // over it.
  EXPECT_NEAR(ring->ringRect()->canvasCenter().x, 480, 0.5f);

  h.Tap({1440, 540});
  EXPECT_EQ(otherClicks, 0) << "the overlay swallows taps away from the ring";
  h.Tap({480, 540});
  EXPECT_EQ(ringRuns, 1);
  EXPECT_EQ(targetClicks, 0);
  // One in total: the tap on the ring sounds as a click though no button listener ran, and the
  // swallowed tap before it stayed silent.
  EXPECT_EQ(clickSounds, 1);
  EXPECT_FALSE(ring->showing());
  h.Tap({480, 540});
  EXPECT_EQ(ringRuns, 1) << "runs once";
  EXPECT_EQ(targetClicks, 1) << "once gone, taps reach the target again";
  h.Tap({1440, 540});
  EXPECT_EQ(otherClicks, 1);
  // The hook is static and its lambda refers to a local counter, so it has to be cleared before
  // this test returns.
  bg::Button::SetClickHook(nullptr);
}

TEST(SpeechBubble, GrowsToItsTextAndWrapsPastItsWidth) {
  Harness h;
  bg::Canvas* canvas = h.MakeCanvas();
  auto* b = bg::GameObject::Create("bubble", canvas->transform())->AddComponent<bg::SpeechBubble>();
  bg::RectOf(b)->Place({0.5f, 0.5f}, {10, 10});
  b->SetText("Hi");
  h.Frame();
  // Kept as a copy, because the same bubble is measured again after the longer text.
  const glm::vec2 small = bg::RectOf(b)->rect().size;
  b->SetText("A much longer line that the captain says, long enough to need a second and a third line here.");
  h.Frame();
  const glm::vec2 big = bg::RectOf(b)->rect().size;
  EXPECT_GT(big.x, small.x);
  EXPECT_LE(big.x, b->maxWidth + 2 * 24 + 3);
  EXPECT_GE(b->label()->layout().lineCount, 2);
  EXPECT_GT(big.y, small.y + 25) << "one more line of height";
  // Growing is not enough: the box must also be tall enough for every wrapped line.
  EXPECT_FALSE(b->label()->layout().clipped);
}

}  // namespace
