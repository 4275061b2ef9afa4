/*
 * Places boxes on a canvas, runs a layout pass and compares the resulting bounds, scale and hits
 * with numbers worked out by hand. The tests set anchors, sizes or active state first, then call
 * LayoutAll, and only then read a rect or cast a ray. A table of placements runs at two screen
 * sizes; separate tests take on canvas scaling, nested transforms and inactive objects.
 */
#include <gtest/gtest.h>

#include "ui_harness.h"

namespace {

using uitest::Harness;

// Size is the anchor span times the canvas size plus sizeDelta, and the pivot lands at its anchor
// point plus anchoredPosition. For the left column at 1080p the height is 1080 - 100 = 980 and the
// top pivot sits at 1080 - 50 = 1030, so min y is 50.
struct LayoutCase {
  const char* name;
  glm::vec2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
  // Expected canvas-unit bounds at 1920x1080 and at 2560x1080 (an ultrawide screen).
  glm::vec4 expect1080p, expectWide;  // min x, min y, width, height
};

// At 2560x1080 with width/height matched half-half the canvas is 2217.0 x 935.3 units.
const LayoutCase kCases[] = {
    {"centred box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0},
     {860, 490, 200, 100}, {1008.5f, 417.6f, 200, 100}},
    {"top-right corner with offset", {1, 1}, {1, 1}, {1, 1}, {300, 80}, {-20, -30},
     {1600, 970, 300, 80}, {1897.0f, 825.3f, 300, 80}},
    {"stretched with inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -40}, {0, 0},
     {20, 20, 1880, 1040}, {20, 20, 2177.0f, 895.3f}},
    {"bottom bar stretched across", {0, 0}, {1, 0}, {0.5f, 0}, {0, 120}, {0, 10},
     {0, 10, 1920, 120}, {0, 10, 2217.0f, 120}},
    {"left column, pivot at its top", {0, 0}, {0, 1}, {0, 1}, {250, -100}, {30, -50},
     {30, 50, 250, 980}, {30, 50, 250, 835.3f}},
};

class RectLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(RectLayout, BoundsFollowAnchorsAtTwoScreenSizes) {
  const LayoutCase& c = GetParam();
  for (int wide = 0; wide < 2; ++wide) {
    Harness h(wide ? 2560 : 1920, 1080);
    bg::Canvas* canvas = h.MakeCanvas();
    // The anchor and size given here are placeholders; the setters below replace them before
    // layout runs.
    bg::UiImage* img = h.Box(canvas, "box", {0.5f, 0.5f}, {1, 1});
    bg::RectTransform* rt = bg::RectOf(img);
    rt->SetAnchors(c.anchorMin, c.anchorMax);
    rt->SetPivot(c.pivot);
    rt->SetSizeDelta(c.sizeDelta);
    rt->SetAnchoredPosition(c.anchoredPosition);
    bg::UI::LayoutAll();
    const glm::vec4 e = wide ? c.expectWide : c.expect1080p;
    const bg::UiRect b = rt->canvasBounds();
    // The wide expectations are rounded to a tenth of a unit, hence the loose tolerance.
    EXPECT_NEAR(b.min.x, e.x, 0.2f) << c.name << (wide ? " wide" : "");
    EXPECT_NEAR(b.min.y, e.y, 0.2f) << c.name << (wide ? " wide" : "");
    EXPECT_NEAR(b.size.x, e.z, 0.2f) << c.name << (wide ? " wide" : "");
    EXPECT_NEAR(b.size.y, e.w, 0.2f) << c.name << (wide ? " wide" : "");
  }
}

INSTANTIATE_TEST_SUITE_P(Anchors, RectLayout, ::testing::ValuesIn(kCases));

TEST(CanvasScale, MatchesReferenceResolutionByBlend) {
  Harness h(1280, 720);
  bg::Canvas* c = h.MakeCanvas();
  bg::UI::LayoutAll();
  // 1280/1920 and 720/1080 are both 2/3, so the result is the same whatever the blend.
  EXPECT_NEAR(c->scaleFactor(), 2.0f / 3.0f, 1e-4f);
  EXPECT_NEAR(c->size().x, 1920, 0.01f);
  EXPECT_NEAR(c->size().y, 1080, 0.01f);
  c->matchWidthOrHeight = 1;  // match height only: a wide screen gets a wider canvas
  EXPECT_NEAR(c->ScaleFor({2560, 1080}), 1.0f, 1e-4f);
  c->matchWidthOrHeight = 0;
  EXPECT_NEAR(c->ScaleFor({2560, 1080}), 2560.0f / 1920.0f, 1e-4f);
}

TEST(RectLayoutNesting, ChildFollowsParentRotationAndScale) {
  Harness h(1920, 1080);
  bg::Canvas* canvas = h.MakeCanvas();
  bg::UiImage* parent = h.Box(canvas, "parent", {0.5f, 0.5f}, {400, 200});
  bg::RectOf(parent)->SetRotation(90);
  bg::RectOf(parent)->SetScale({2, 2});
  // A child in the parent's right half: after a quarter turn it sits above the centre.
  bg::UiImage* child = h.Box(parent, "child", {1, 0.5f}, {100, 100}, {-50, 0});
  bg::UI::LayoutAll();
  // The child's centre is 200 - 50 = 150 units right of the parent's; scale 2 makes that 300 and
  // the turn points it up.
  const glm::vec2 c = bg::RectOf(child)->canvasCenter();
  EXPECT_NEAR(c.x, 960, 0.01f);
  EXPECT_NEAR(c.y, 540 + 150 * 2, 0.01f);
  const bg::UiRect b = bg::RectOf(child)->canvasBounds();
  EXPECT_NEAR(b.size.x, 200, 0.01f);
  // The screen point over the child hits it, a point beside it hits the parent.
  EXPECT_EQ(bg::UI::Raycast(glm::vec2(960, 540 + 300) * 1.0f), child);
  // The parent spans y 140 to 940 and the child 740 to 940, so y = 390 meets the parent alone.
  EXPECT_EQ(bg::UI::Raycast(glm::vec2(960, 540 - 150)), parent);
}

TEST(RectLayoutNesting, InactiveObjectsAreNotLaidOutOrHit) {
  Harness h;
  bg::Canvas* canvas = h.MakeCanvas();
  bg::UiImage* img = h.Box(canvas, "box", {0.5f, 0.5f}, {200, 200});
  bg::UI::LayoutAll();
  EXPECT_TRUE(bg::RectOf(img)->laidOut());
  img->gameObject()->SetActive(false);
  // The second pass is what drops the laid-out state of the box that is now inactive.
  bg::UI::LayoutAll();
  EXPECT_FALSE(bg::RectOf(img)->laidOut());
  EXPECT_EQ(bg::UI::Raycast({960, 540}), nullptr);
}

}  // namespace
