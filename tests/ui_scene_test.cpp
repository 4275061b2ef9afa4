/*
 * Loads UI scenes from JSON through the scene manager and checks that the widgets in them carry
 * the right fields, take up the right space and react to touch. One test writes a small scene of
 * its own and points the content root at it; the other loads the gallery from the regular content
 * folder. Both create the harness before loading and run frames before they look at the widgets.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <fstream>

#include "platform/scene/scene_manager.h"
#include "platform/ui/controls/joystick.h"
#include "platform/ui/controls/touch_button.h"
#include "platform/ui/gallery/ui_gallery_page.h"
#include "platform/ui/visibility_group.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/label.h"
#include "ui_harness.h"

namespace {

class UiScenes : public ::testing::Test {
 protected:
  // The content root is static, so a test that changes it would redirect the next one's loads.
  // TearDown also runs when an ASSERT has left the test early.
  void TearDown() override { bg::SceneManager::SetContentRoot(BG_SOURCE_DIR "/content"); }
};

TEST_F(UiScenes, WidgetsLoadFromSceneFilesWithTheirFields) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path root = fs::temp_directory_path() / ("bg_ui_scene_test_" + std::to_string(::getpid()));
  fs::create_directories(root / "scenes");
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before the scene is loaded.
  std::ofstream(root / "scenes" / "hud.json") << R"({
    "objects": [
      { "name": "Canvas", "components": [ { "type": "Canvas", "matchWidthOrHeight": 1 } ],
        "children": [
          { "name": "Panel", "id": "panel",
            "components": [
              { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0.5, 1], "sizeDelta": [0, 0] },
              { "type": "VisibilityGroup", "alpha": 0, "blocksRaycasts": false },
              { "type": "UiImage", "color": "#12151AD2", "cornerRadius": 18, "imageType": "Filled", "fillMethod": "Radial360" }
            ],
            "children": [
              { "name": "Caption",
                "components": [
                  { "type": "Label", "text": "<color=red>-100$</color>", "fontSize": 40, "align": "MiddleRight",
                    "overflow": "Ellipsis" } ] } ] },
          { "name": "Jump",
            "components": [
              { "type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "sizeDelta": [120, 120] },
              { "type": "UiImage" },
              { "type": "TouchButton", "controlName": "Jump", "swipeIn": true } ] }
        ] }
    ]
  })";
  uitest::Harness h(1280, 720);
  bg::SceneManager::SetContentRoot(root.string());
  ASSERT_TRUE(bg::SceneManager::LoadSceneNow("hud")) << bg::SceneManager::lastError();
  h.Frame();
  auto* label = bg::FindObjectOfType<bg::Label>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->settings.align, bg::TextAlign::MiddleRight);
  EXPECT_EQ(label->settings.overflow, bg::TextOverflow::Ellipsis);
  auto* group = bg::FindObjectOfType<bg::VisibilityGroup>();
  ASSERT_NE(group, nullptr);
  EXPECT_FALSE(group->blocksRaycasts());
  // The panel fills the left half of a 1280x720 canvas matched by height (1920 x 1080 units).
  bg::RectTransform* panel = bg::RectOf(group);
  // 720 pixels stand for 1080 units, 1.5 units a pixel, so the canvas is 1280 * 1.5 = 1920 wide.
  // Anchors from 0 to 0.5 with no sizeDelta leave 960.
  EXPECT_NEAR(panel->rect().size.x, 960, 0.5f);
  auto* jump = bg::FindObjectOfType<bg::TouchButton>();
  ASSERT_NE(jump, nullptr);
  EXPECT_TRUE(jump->swipeIn);
  auto* img = panel->gameObject()->GetComponent<bg::UiImage>();
  EXPECT_EQ(img->type, bg::UiImage::Type::Filled);
  EXPECT_EQ(img->fillMethod, bg::UiImage::FillMethod::Radial360);
  // Touches are in pixels from the bottom left. Jump is anchored to the bottom right corner and
  // its 120 units are 80 pixels, so a point 20 pixels in from both edges lies on it.
  bg::Input::InjectTouchDown(0, {1280 - 20, 20});
  h.Frame();
  // The press is read under the controlName from the scene file, in the frame that delivers the
  // touch.
  EXPECT_TRUE(bg::Input::GetButtonDown("Jump"));
  fs::remove_all(root);
}

TEST_F(UiScenes, GalleryPageBuildsFromItsScene) {
  uitest::Harness h;
  ASSERT_TRUE(bg::SceneManager::LoadSceneNow("ui_gallery")) << bg::SceneManager::lastError();
  h.Frame(3);
  EXPECT_NE(bg::FindObjectOfType<bg::UiGalleryPage>(), nullptr);
  EXPECT_NE(bg::FindObjectOfType<bg::Joystick>(), nullptr);
  // A lower bound and not an exact count, so the gallery can gain widgets without breaking this.
  EXPECT_GT(bg::FindObjectsOfType<bg::Button>().size(), 10u);
  // Building the page drew glyphs: every label lays out without clipping its first line away.
  for (bg::Label* l : bg::FindObjectsOfType<bg::Label>())
    if (!l->text.empty()) {
      // Labels with empty text are skipped above because they have no glyphs to lay out.
      EXPECT_FALSE(l->layout().glyphs.empty()) << l->gameObject()->name;
    }
}

}  // namespace
