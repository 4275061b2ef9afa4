// Draws the UI gallery in a real GL 3.3 window and saves PNGs to look at:
//   BG_UI_SHOTS=/tmp/shots xvfb-run -a build/bg_tests --gtest_filter='Sizes/UiScreenshot*'
// It only runs when BG_UI_SHOTS names a folder: the GL drivers it loads leak on exit, which the
// sanitizer build would report against the suite.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/app/app.h"
#include "platform/input/input.h"
#include "platform/scene/world.h"
#include "platform/time/scheduler.h"
#include "platform/ui/gallery/ui_gallery_page.h"
#include "platform/ui/ui.h"

namespace {

struct Size {
  int w, h;
};

class UiScreenshot : public ::testing::TestWithParam<Size> {};

TEST_P(UiScreenshot, GalleryDrawsAndIsNotBlank) {
  const Size size = GetParam();
  if (!std::getenv("BG_UI_SHOTS")) GTEST_SKIP() << "set BG_UI_SHOTS to a folder to take the screenshots";
  if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no display: " << SDL_GetError();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_Window* win = SDL_CreateWindow("ui", 0, 0, size.w, size.h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext ctx = win ? SDL_GL_CreateContext(win) : nullptr;
  if (!ctx) {
    if (win) SDL_DestroyWindow(win);
    SDL_Quit();
    GTEST_SKIP() << "no GL 3.3 context: " << SDL_GetError();
  }
  std::vector<unsigned char> pixels(size_t(size.w) * size.h * 4);
  {
    bg::AppOptions o;
    o.windowWidth = size.w;
    o.windowHeight = size.h;
    o.dt = 1.0 / 60.0;
    o.page = "ui";
    bg::App app(o);
    app.AddSubsystem(std::make_unique<bg::Input>());
    app.AddSubsystem(std::make_unique<bg::Scheduler>());
    app.AddSubsystem(std::make_unique<bg::UI>());
    ASSERT_TRUE(app.Init());
    bg::Input::SetScreenSize({float(size.w), float(size.h)});
    // Hold the move stick and Jump so the kit shows its pressed state.
    bg::Input::InjectTouchDown(7, {0.12f * size.w, 0.16f * size.h});
    for (int i = 0; i < 40; ++i) {
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      if (i == 5) bg::Input::InjectTouchMove(7, {0.16f * size.w, 0.22f * size.h});
      app.Step();
      if (i < 39) SDL_GL_SwapWindow(win);
    }
    glReadPixels(0, 0, size.w, size.h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    bg::UI::ReleaseAllTouches();
  }
  bg::Input::Reset();
  SDL_GL_DeleteContext(ctx);
  SDL_DestroyWindow(win);
  SDL_Quit();

  // GL rows start at the bottom; PNG rows at the top.
  std::vector<unsigned char> flipped(pixels.size());
  const size_t row = size_t(size.w) * 4;
  for (int y = 0; y < size.h; ++y) std::copy_n(&pixels[size_t(size.h - 1 - y) * row], row, &flipped[size_t(y) * row]);
  const std::string folder = std::getenv("BG_UI_SHOTS");
  const std::string path = folder + "/ui_gallery_" + std::to_string(size.w) + "x" + std::to_string(size.h) + ".png";
  EXPECT_NE(stbi_write_png(path.c_str(), size.w, size.h, 4, flipped.data(), int(row)), 0) << path;

  std::set<uint32_t> colours;
  for (size_t i = 0; i < pixels.size(); i += 4 * 97)
    colours.insert(uint32_t(pixels[i]) | uint32_t(pixels[i + 1]) << 8 | uint32_t(pixels[i + 2]) << 16);
  EXPECT_GT(colours.size(), 50u) << "the gallery should show many colours, not a flat screen";
}

INSTANTIATE_TEST_SUITE_P(Sizes, UiScreenshot, ::testing::Values(Size{1280, 720}, Size{1920, 1080}));

}  // namespace
