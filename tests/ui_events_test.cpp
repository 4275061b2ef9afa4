/*
 * Drives real widgets through injected touches and mouse input on a headless 1920 x 1080 app, then
 * checks who reacted and what would be drawn. Each test builds its elements through Harness,
 * directly or through a small fixture struct, and runs frames so that input and layout take
 * effect. Injected events only queue work, so results are read after a frame. Positions are pixels
 * from the bottom-left corner, which puts the centre, where most elements sit, at (960, 540).
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/render/ui_texture.h"
#include "platform/ui/visibility_group.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/scroll_list.h"
#include "platform/ui/widgets/slider.h"
#include "platform/ui/widgets/stack_layout.h"
#include "platform/ui/widgets/toggle.h"
#include "ui_harness.h"

namespace {

using uitest::Harness;

// A screen with a button on the "game view" and, above it, a panel with its own button covering
// the same spot. The panel carries a visibility group.
struct TwoLayers {
  // Declared first because the initializer of canvas calls it. It is also destroyed last.
  Harness h;
  bg::Canvas* canvas = h.MakeCanvas();
  bg::Button* below = nullptr;
  bg::Button* onPanel = nullptr;
  bg::VisibilityGroup* group = nullptr;
  std::vector<std::string> calls;

  // The panel is created after the first button under the same canvas and so lies above it. The
  // listeners and the hook capture this, so the struct must stay where it was built.
  TwoLayers() {
    bg::UiImage* b = h.Box(canvas, "below", {0.5f, 0.5f}, {300, 300});
    below = b->gameObject()->AddComponent<bg::Button>();
    below->AddListener([this] { calls.push_back("below"); });
    bg::UiImage* panel = h.Box(canvas, "panel", {0.5f, 0.5f}, {800, 600});
    group = panel->gameObject()->AddComponent<bg::VisibilityGroup>();
    bg::UiImage* pb = h.Box(panel, "panelButton", {0.5f, 0.5f}, {200, 200});
    onPanel = pb->gameObject()->AddComponent<bg::Button>();
    onPanel->AddListener([this] { calls.push_back("panel"); });
    // The hook belongs to the Button class, not to one button, so it records clicks on both.
    bg::Button::SetClickHook([this] { calls.push_back("ButtonClick"); });
    h.Frame();
  }
  // The hook would outlive this object and call into it, so it is cleared before the members go.
  ~TwoLayers() { bg::Button::SetClickHook(nullptr); }
};

TEST(VisibilityHitTest, ShownPanelTakesTheTapHiddenPanelPassesItThrough) {
  TwoLayers s;
  s.h.Tap({960, 540});
  // The shared hook runs before the button's own listener.
  EXPECT_EQ(s.calls, (std::vector<std::string>{"ButtonClick", "panel"}));

  s.calls.clear();
  s.group->Hide();
  s.h.Tap({960, 540});
  EXPECT_EQ(s.calls, (std::vector<std::string>{"ButtonClick", "below"}));

  // Hidden on a spot with nothing below: the tap reaches the game view.
  bg::Input::InjectTouchDown(3, {100, 100});
  s.h.Frame();
  // Fatal on failure, because the next check dereferences the touch.
  ASSERT_NE(bg::Input::GetTouch(3), nullptr);
  EXPECT_FALSE(bg::Input::GetTouch(3)->overUI);
  // Ends the extra finger so that it is not still down during the next tap.
  bg::Input::InjectTouchUp(3, {100, 100});
  s.h.Frame();

  s.calls.clear();
  s.group->Show();
  s.h.Tap({960, 540});
  EXPECT_EQ(s.calls, (std::vector<std::string>{"ButtonClick", "panel"}));
}

TEST(VisibilityHitTest, NestedGroupsMultiplyAndAnyHiddenAncestorLetsTouchesThrough) {
  TwoLayers s;
  bg::GameObject* inner = s.onPanel->gameObject();
  auto* innerGroup = inner->AddComponent<bg::VisibilityGroup>();
  innerGroup->SetAlpha(0.5f);
  s.group->SetAlpha(0.5f);
  s.h.Frame();
  // The two alphas multiply: 0.5 * 0.5 = 0.25.
  EXPECT_NEAR(bg::RectOf(s.onPanel)->effectiveAlpha(), 0.25f, 1e-5f);
  // Parent not interactable: the panel still blocks (its button does not act), nothing below runs.
  s.group->SetInteractable(false);
  s.h.Tap({960, 540});
  // Not even the click hook ran, so the tap was swallowed before it counted as a click.
  EXPECT_TRUE(s.calls.empty());
}

TEST(VisibilityHitTest, HiddenPanelKeepsRunningAndKeepsItsState) {
  TwoLayers s;
  auto* toggle = s.onPanel->gameObject()->AddComponent<bg::Toggle>();
  toggle->SetIsOn(true);
  s.group->Hide();
  s.h.Frame(3);
  EXPECT_TRUE(toggle->isOn());
  // Hiding through a group leaves the objects active, unlike SetActive(false).
  EXPECT_TRUE(s.onPanel->isActiveAndEnabled());
}

TEST(VisibilityHitTest, PanelHiddenDuringADragReleasesIt) {
  Harness h;
  bg::Canvas* canvas = h.MakeCanvas();
  bg::UiImage* panel = h.Box(canvas, "panel", {0.5f, 0.5f}, {1000, 400});
  auto* group = panel->gameObject()->AddComponent<bg::VisibilityGroup>();
  // 800 wide and centred on x = 960, so it runs from 560 to 1360 and 200 px are a quarter of the
  // value.
  bg::UiImage* track = h.Box(panel, "track", {0.5f, 0.5f}, {800, 40});
  auto* slider = track->gameObject()->AddComponent<bg::Slider>();
  bg::UiImage* fill = h.Box(track, "fill", {0, 0}, {0, 0});
  bg::RectOf(fill)->Stretch();
  slider->fillRect = bg::RectOf(fill);
  h.Frame();

  h.Down(0, {560, 540});  // the track's left end
  h.Frame();
  h.Move(0, {760, 540});
  h.Frame();
  // (760 - 560) / 800 = 0.25.
  EXPECT_NEAR(slider->value(), 0.25f, 0.01f);
  EXPECT_TRUE(slider->pressed());

  group->Hide();
  h.Frame();
  EXPECT_FALSE(slider->pressed());
  // This position would mean 0.75 if the slider still followed the finger.
  h.Move(0, {1160, 540});  // the finger keeps going: the hidden slider must not follow
  h.Frame();
  EXPECT_NEAR(slider->value(), 0.25f, 0.01f);
  group->Show();
  // The same finger is still down, now over a visible slider again. Only a new press may take hold
  // of it, otherwise the value would jump to 0.875.
  h.Move(0, {1260, 540});
  h.Frame();
  EXPECT_NEAR(slider->value(), 0.25f, 0.01f) << "a released finger does not come back";
  h.Up(0, {1260, 540});
  h.Frame();
}

TEST(ButtonTaps, ReleaseOutsideOrDisabledDoesNotClick) {
  TwoLayers s;
  s.h.Down(0, {960, 540});
  s.h.Frame();
  // The button ends at x = 1060 and the panel at 1360, so the release lands on the panel.
  s.h.Up(0, {1300, 540});  // slid off onto the panel background
  s.h.Frame();
  EXPECT_TRUE(s.calls.empty());

  s.onPanel->SetInteractable(false);
  s.h.Tap({960, 540});
  EXPECT_TRUE(s.calls.empty()) << "a disabled button neither clicks nor lets the tap fall through";
}

TEST(ButtonTaps, QuickTapWithinOneFrameStillClicks) {
  TwoLayers s;
  // Both events wait for the same frame. The press must not be lost because the finger is already
  // up when the frame looks.
  s.h.Down(0, {960, 540});
  s.h.Up(0, {960, 540});
  s.h.Frame();
  EXPECT_EQ(s.calls, (std::vector<std::string>{"ButtonClick", "panel"}));
}

struct ListFixture {
  Harness h;
  bg::ScrollList* list = nullptr;
  bg::RectTransform* content = nullptr;
  int clicks = 0;

  ListFixture() {
    bg::Canvas* canvas = h.MakeCanvas();
    bg::UiImage* view = h.Box(canvas, "view", {0.5f, 0.5f}, {400, 400});
    list = view->gameObject()->AddComponent<bg::ScrollList>();
    bg::GameObject* c = bg::GameObject::Create("content", view->transform());
    content = c->AddComponent<bg::RectTransform>();
    // Anchored along the view's top edge with the pivot at its own top. The width follows the
    // view, and a positive y moves the content up, which is further down the list.
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    // Only a starting height; the layout sets the real one from the rows.
    content->SetSizeDelta({0, 100});
    c->AddComponent<bg::StackLayout>()->spacing = 0;
    for (int i = 0; i < 10; ++i) {
      bg::UiImage* row = h.Box(content, "row" + std::to_string(i), {0.5f, 1}, {100, 100});
      row->gameObject()->AddComponent<bg::Button>()->AddListener([this] { ++clicks; });
    }
    list->content = content;
    // Lets the layout settle before a test reads sizes or touches rows.
    h.Frame(2);
  }
};

TEST(ScrollLists, DragScrollsInsteadOfClickingAndFlickKeepsGoing) {
  ListFixture f;
  // Ten rows of 100 without spacing, plus 32 that the layout adds around them.
  EXPECT_NEAR(f.content->rect().size.y, 10 * 100 + 32, 0.5f);
  f.h.Down(0, {960, 500});
  f.h.Frame();
  // Five moves of 30 px each carry the content 150 px with the finger.
  for (int i = 1; i <= 5; ++i) {
    f.h.Move(0, {960, 500 + i * 30.0f});
    f.h.Frame();
  }
  EXPECT_NEAR(f.content->anchoredPosition().y, 150, 1.0f);
  f.h.Up(0, {960, 650});
  f.h.Frame();
  // The press began on a row's button, but the drag took the touch over.
  EXPECT_EQ(f.clicks, 0);
  const float released = f.content->anchoredPosition().y;
  f.h.Frame(10);
  EXPECT_GT(f.content->anchoredPosition().y, released + 20) << "inertia carries the list on";
  f.h.Frame(600);
  // The furthest scroll is the content height less the view's: 1032 - 400 = 632.
  EXPECT_LE(f.content->anchoredPosition().y, 632 + 0.5f) << "it settles inside its end";
}

TEST(ScrollLists, MouseWheelScrollsTheListUnderThePointerAndStopsAtTheEnds) {
  ListFixture f;
  bg::Input::InjectMouseMotion({960, 540}, {0, 0});
  bg::Input::InjectMouseWheel({0, -2});  // wheel down: further down the list
  f.h.Frame();
  EXPECT_NEAR(f.content->anchoredPosition().y, 2 * f.list->wheelStep, 0.01f);
  // More steps up than were taken down, so the list has to stop at 0 instead of going negative.
  bg::Input::InjectMouseWheel({0, 5});
  f.h.Frame();
  EXPECT_EQ(f.content->anchoredPosition().y, 0) << "never past the top";
  bg::Input::InjectMouseMotion({100, 100}, {0, 0});  // off the list: nothing scrolls
  // Wheel down, because the list stands at its top and only this direction could move it.
  bg::Input::InjectMouseWheel({0, -1});
  f.h.Frame();
  EXPECT_EQ(f.content->anchoredPosition().y, 0);
}

TEST(ScrollLists, RowsOutsideTheViewportAreClippedForTouches) {
  ListFixture f;
  // Row 5 lies below the 400-unit viewport: tapping where it would be reaches nothing.
  EXPECT_EQ(bg::UI::Raycast({960, 540 - 200 - 16 - 350}), nullptr);
  // The view's top is at 740. Less 16 of padding and half a row, that gives 674, the middle of row
  // 0.
  f.h.Tap({960, 540 + 200 - 16 - 50});
  EXPECT_EQ(f.clicks, 1);
}

}  // namespace

namespace {

// What the GL pass would get: hidden panels draw nothing, fills cut their quad, lists clip.
TEST(DrawList, HiddenPanelsDrawNothingFillsCutAndListsClip) {
  Harness h;
  bg::Canvas* canvas = h.MakeCanvas();
  bg::UiImage* panel = h.Box(canvas, "panel", {0.5f, 0.5f}, {400, 400});
  auto* group = panel->gameObject()->AddComponent<bg::VisibilityGroup>();
  bg::UiImage* bar = h.Box(panel, "bar", {0.5f, 0.5f}, {200, 20});
  bar->type = bg::UiImage::Type::Filled;
  bar->SetFillAmount(0.25f);
  h.Frame();
  const bg::UiDrawList& shown = bg::UI::BuildDrawList();
  // Six vertices a quad: 0 to 5 are the panel, 6 to 11 the bar.
  ASSERT_EQ(shown.vertices().size(), 12u);  // two quads
  float maxX = -1e9f, minX = 1e9f;
  for (size_t i = 6; i < 12; ++i) {
    maxX = std::max(maxX, shown.vertices()[i].pos.x);
    minX = std::min(minX, shown.vertices()[i].pos.x);
  }
  // 200 px wide at a fill of 0.25 leaves 50 px.
  EXPECT_NEAR(maxX - minX, 50, 0.01f) << "a quarter of the bar";
  EXPECT_FALSE(shown.batches().front().scissor.has_value());

  group->Hide();
  h.Frame();
  EXPECT_TRUE(bg::UI::BuildDrawList().vertices().empty());

  group->Show();
  // A scroll list clips its children to its own rect, so the bar needs a batch of its own with a
  // scissor.
  panel->gameObject()->AddComponent<bg::ScrollList>();
  h.Frame();
  const bg::UiDrawList& clipped = bg::UI::BuildDrawList();
  ASSERT_EQ(clipped.batches().size(), 2u);
  ASSERT_TRUE(clipped.batches()[1].scissor.has_value());
  // Left, bottom, width, height: 400 px centred on (960, 540) starts at (760, 340).
  EXPECT_EQ(*clipped.batches()[1].scissor, glm::ivec4(760, 340, 400, 400));

  // A nine-sliced texture: corners keep their size, the middle stretches.
  const std::vector<uint8_t> px(16 * 16 * 4, 255);
  bar->texture = bg::UiTexture::FromPixels(16, 16, px.data());
  bar->type = bg::UiImage::Type::Sliced;
  bar->border = glm::vec4(4);
  bar->borderScale = 2;
  h.Frame();
  const bg::UiDrawList& sliced = bg::UI::BuildDrawList();
  // The panel's single quad, then a three by three grid of quads for the bar.
  ASSERT_EQ(sliced.vertices().size(), 6u + 9 * 6);
  const bg::UiVertex& corner = sliced.vertices()[6 + 2];  // first quad's top-right corner
  // A border of 4 texels at scale 2 is 8 units wide on screen.
  EXPECT_NEAR(corner.pos.x - sliced.vertices()[6].pos.x, 8, 0.01f);
  // The texture coordinate ignores that scale: 4 of 16 texels is 0.25.
  EXPECT_NEAR(corner.uv.x, 0.25f, 1e-5f);
}

}  // namespace
