// The UI's 2D pass in a real GL 3.3 window: its shaders in both dialects, and the gallery drawn and
// saved as PNGs to look at (into BG_UI_SHOTS when set, else the temp folder):
//   BG_UI_SHOTS=/tmp/shots xvfb-run -a build/bg_tests --gtest_filter='*RenderGLUi*'
// They run only with a display (the virtual display the GL tests get; under CI they fail without
// one); the GL driver they load keeps allocations past exit, which tests/lsan.supp leaves out.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "gl_test_env.h"
#include "platform/app/app.h"
#include "platform/input/input.h"
#include "platform/render/gl_program.h"
#include "platform/render/window.h"
#include "platform/scene/world.h"
#include "platform/time/scheduler.h"
#include "platform/ui/gallery/ui_gallery_page.h"
#include "platform/ui/render/ui_gl.h"
#include "platform/ui/ui.h"

namespace {

struct Size {
  int w, h;
};

// A hidden window with a GL 3.3 core context, or a reason to skip.
struct GlWindow {
  SDL_Window* win = nullptr;
  SDL_GLContext ctx = nullptr;
  std::string why;
  GlWindow(int w, int h) {
    if (!bg_test::HasDisplay()) {
      why = "no display";
      return;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      why = SDL_GetError();
      return;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    win = SDL_CreateWindow("ui", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ctx = win ? SDL_GL_CreateContext(win) : nullptr;
    if (!ctx) why = SDL_GetError();
  }
  ~GlWindow() {
    if (ctx) SDL_GL_DeleteContext(ctx);
    if (win) SDL_DestroyWindow(win);
    SDL_Quit();
  }
};

// Both stages compile and link into one program with the engine's shared builder.
bool Builds(bg::gl::Dialect dialect, std::string& log) {
  const unsigned program = bg::gl::BuildProgram(bg::UiGlRenderer::VertexSource(dialect),
                                                bg::UiGlRenderer::FragmentSource(dialect), log);
  bg::gl::DeleteProgram(program);
  return program != 0;
}

TEST(RenderGLUi, ShadersBuildForDesktopAndPhones) {
  GlWindow gl(64, 64);
  if (!gl.ctx) BG_CANNOT_DRAW(gl.why);
  std::string log;
  EXPECT_TRUE(Builds(bg::gl::Dialect::Desktop330, log)) << log;
  // Desktop drivers with ES 3 compatibility build the phone dialect too.
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!bg::gl::CanBuildEs300()) GTEST_SKIP() << "this driver cannot check GLSL ES 3.00 (" << (version ? version : "?") << ")";
  EXPECT_TRUE(Builds(bg::gl::Dialect::Es300, log)) << log;
}

// A broken source comes back as no program and the stage's message, not a crash or a half program.
TEST(RenderGLUi, ABrokenShaderReportsItsStage) {
  GlWindow gl(64, 64);
  if (!gl.ctx) BG_CANNOT_DRAW(gl.why);
  const std::string good = bg::UiGlRenderer::FragmentSource(bg::gl::Dialect::Desktop330);
  const std::string prelude = bg::gl::Prelude(bg::gl::Dialect::Desktop330);
  struct Case {
    std::string vertex, fragment;
    const char* stage;
  };
  const Case cases[] = {
      {prelude + "void main() { gl_Position = nope; }", good, "vertex: "},
      {bg::UiGlRenderer::VertexSource(bg::gl::Dialect::Desktop330), prelude + "out vec4 c; void main() { c = 1; }",
       "fragment: "},
      // Each stage compiles, but a vertex stage without main cannot link.
      {prelude + "void helper() {}", good, "link: "},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(bg::gl::BuildProgram(c.vertex, c.fragment, error), 0u) << c.stage;
    EXPECT_EQ(error.rfind(c.stage, 0), 0u) << error;
    EXPECT_GT(error.size(), std::string(c.stage).size()) << "the driver's message follows the stage";
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(RenderGLUi, SdlEventsReachInputAsTouchesAndKeys) {
  GlWindow gl(640, 360);
  if (!gl.ctx) BG_CANNOT_DRAW(gl.why);
  bg::AppOptions o;
  o.dt = 1.0 / 60.0;
  bg::App app(o);
  app.AddSubsystem(std::make_unique<bg::Input>());
  ASSERT_TRUE(app.Init());
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  e.tfinger.fingerId = 42;
  e.tfinger.x = 0.25f;
  e.tfinger.y = 0.25f;  // SDL measures from the top
  SDL_PushEvent(&e);
  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.keysym.scancode = SDL_SCANCODE_SPACE;
  SDL_PushEvent(&k);
  SDL_PumpEvents();
  app.Step();
  ASSERT_EQ(bg::Input::touches().size(), 1u);
  EXPECT_NEAR(bg::Input::touches()[0].position.x, 160, 0.5f);
  EXPECT_NEAR(bg::Input::touches()[0].position.y, 270, 0.5f) << "screen y grows upwards";
  EXPECT_TRUE(bg::Input::GetButtonDown("Jump"));
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST(RenderGLUi, TheGameWindowHandsItsEventsToInput) {
  if (!bg_test::HasDisplay()) BG_CANNOT_DRAW("no display");
  bg::AppOptions o;
  o.dt = 1.0 / 60.0;
  o.windowWidth = 800;
  o.windowHeight = 600;
  bg::App app(o);
  app.AddSubsystem(std::make_unique<bg::Window>());
  app.AddSubsystem(std::make_unique<bg::Input>());
  if (!app.Init()) BG_CANNOT_DRAW("the window could not open here");
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  e.tfinger.fingerId = 7;
  e.tfinger.x = 0.5f;
  e.tfinger.y = 0.5f;
  SDL_PushEvent(&e);
  app.Step();
  ASSERT_EQ(bg::Input::touches().size(), 1u) << "one finger, delivered once";
  const glm::vec2 screen = bg::Input::screenSize();
  EXPECT_NEAR(bg::Input::touches()[0].position.x, screen.x * 0.5f, 0.5f);
  app.Shutdown();
  bg::Input::Reset();
}

class RenderGLUiGallery : public ::testing::TestWithParam<Size> {};

TEST_P(RenderGLUiGallery, DrawsAndIsNotBlank) {
  const Size size = GetParam();
  GlWindow gl(size.w, size.h);
  if (!gl.ctx) BG_CANNOT_DRAW(gl.why);
  SDL_Window* win = gl.win;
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

  // GL rows start at the bottom; PNG rows at the top.
  std::vector<unsigned char> flipped(pixels.size());
  const size_t row = size_t(size.w) * 4;
  for (int y = 0; y < size.h; ++y) std::copy_n(&pixels[size_t(size.h - 1 - y) * row], row, &flipped[size_t(y) * row]);
  const char* shots = std::getenv("BG_UI_SHOTS");
  const std::string folder = shots ? shots : std::filesystem::temp_directory_path().string();
  const std::string path = folder + "/ui_gallery_" + std::to_string(size.w) + "x" + std::to_string(size.h) + ".png";
  EXPECT_NE(stbi_write_png(path.c_str(), size.w, size.h, 4, flipped.data(), int(row)), 0) << path;

  std::set<uint32_t> colours;
  for (size_t i = 0; i < pixels.size(); i += 4 * 97)
    colours.insert(uint32_t(pixels[i]) | uint32_t(pixels[i + 1]) << 8 | uint32_t(pixels[i + 2]) << 16);
  EXPECT_GT(colours.size(), 50u) << "the gallery should show many colours, not a flat screen";
}

INSTANTIATE_TEST_SUITE_P(Sizes, RenderGLUiGallery, ::testing::Values(Size{1280, 720}, Size{1920, 1080}));

}  // namespace
