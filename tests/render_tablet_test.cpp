// The tablet drawn for real with a survivor generated in the city: every tab and every page of the
// symptom guide at 1280x720 and 1920x1080, saved as PNGs in the build folder to look at, and the
// three mark states drawn and compared with the colour taken out.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "gl_test_env.h"
#include "platform/render/image.h"
#include "platform/render/renderer.h"
#include "platform/render/window_sdl.h"
#include "platform/ui/render/draw_list.h"
#include "platform/ui/render/ui_gl.h"
#include "platform/ui/widgets/ui_image.h"
#include "play_driver.h"
#include "tablet_test_util.h"
#include "ui/tablet/KT_SymptomButton.h"
#include "ui/tablet/KT_UIButton.h"

namespace {

using namespace tablet_test;

// Grows the game's window to the picture's size (the city runs in a small one to stay cheap).
void Resize(int w, int h) {
  SDL_Window* window = bg::sdl::WindowOf(*bg::Window::Current());
  SDL_SetWindowSize(window, w, h);
  // The window system takes a moment to hand over the larger drawable.
  for (int tries = 0; tries < 200; ++tries) {
    SDL_PumpEvents();
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    if (dw == w && dh == h) break;
    SDL_Delay(10);
  }
  // The GL side takes the new size at a swap.
  SDL_GL_SwapWindow(window);
  SDL_GL_SwapWindow(window);
}

// Draws what the UI shows now at w x h into the window's back buffer and reads it back (rows
// from the top).
bg::Image DrawUi(int w, int h) {
  bg::Input::SetScreenSize({float(w), float(h)});
  Tablet()->FitToScreen();
  bg::UI::LayoutAll();
  bg::UI::LayoutAll();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, w, h);
  glDisable(GL_SCISSOR_TEST);
  // The world would be behind; a dark grey stands for it.
  glClearColor(0.20f, 0.22f, 0.24f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  bg::Image out(w, h);
  bg::UiGlRenderer ui;
  if (ui.Init()) ui.Draw(bg::UI::BuildDrawList(), w, h);
  std::vector<unsigned char> px(size_t(w) * h * 4);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  const size_t row = size_t(w) * 4;
  for (int y = 0; y < h; ++y) std::copy_n(&px[size_t(h - 1 - y) * row], row, &out.pixels[size_t(y) * row]);
  return out;
}

size_t Colours(const bg::Image& image) {
  std::set<uint32_t> seen;
  for (size_t i = 0; i < image.pixels.size(); i += 4 * 31)
    seen.insert(uint32_t(image.pixels[i]) | uint32_t(image.pixels[i + 1]) << 8 | uint32_t(image.pixels[i + 2]) << 16);
  return seen.size();
}

class RenderGLTablet : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!bg_test::HasDisplay()) BG_CANNOT_DRAW("no display (ctest runs these under xvfb-run)");
    play::PlayOptions o;
    o.windowed = true;
    o.screen = {320, 180};
    o.quality = "low";
    m_play = std::make_unique<play::PlayDriver>(o);
    ASSERT_TRUE(m_play->Start()) << m_play->error();
    if (!bg::Renderer::Current() || bg::Renderer::Current()->headless()) BG_CANNOT_DRAW("no OpenGL 3.3 context");
    const play::PlayResult r = m_play->WaitUntil([] { return ReadySurvivor() && ReadySurvivor()->GetHeadPhoto(); },
                                                 60 * 60, "the first survivor of the day to be made, photo and all");
    ASSERT_TRUE(r) << r.message;
  }
  std::unique_ptr<play::PlayDriver> m_play;
};

TEST_F(RenderGLTablet, EveryTabAndGuidePageWithAGeneratedSurvivor) {
  KT::KT_Survivor* s = ReadySurvivor();
  PutOnTablet(s);
  Tablet()->SetButtonInteractable(0, true);
  Tablet()->Open();
  m_play->Step(30);  // the opening slide is over
  ASSERT_NE(Guide(), nullptr);
  struct Shot {
    std::string name;
    int tab, page;
  };
  std::vector<Shot> shots{{"inspection", 0, -1}};
  for (int p = 0; p < int(Guide()->TopButtons().size()); ++p) shots.push_back({"guide_page" + std::to_string(p), 1, p});
  for (glm::ivec2 size : {glm::ivec2(1280, 720), glm::ivec2(1920, 1080)})
    for (const Shot& shot : shots) {
      Tablet()->SetCurrentBtn(Tablet()->TabButton(shot.tab));
      if (shot.page >= 0) Guide()->SetCurrentTopButton(Guide()->TopButtons()[shot.page].get());
      Resize(size.x, size.y);
      m_play->Step(10);  // the buttons settle into their looks on the page just shown
      const bg::Image image = DrawUi(size.x, size.y);
      const std::string path = std::string(BG_BINARY_DIR) + "/tablet_" + shot.name + "_" + std::to_string(size.x) +
                               "x" + std::to_string(size.y) + ".png";
      EXPECT_TRUE(image.SavePng(path)) << path;
      EXPECT_GT(Colours(image), 200u) << path << " should show the tablet, not a flat screen";
      // On the guide the picture is the survivor's camera drawing now, not the still photo.
      if (shot.tab == 1) {
        EXPECT_TRUE(Guide()->ShowsLivePicture()) << path;
      }
    }
}

// The three marked states (harmless, ambiguous, infection) and an unmarked card, drawn, then
// compared in grey: each must still differ from every other, by shape, not by hue alone.
TEST_F(RenderGLTablet, MarkStatesDifferWithTheColourTakenOut) {
  const KT::SymptomType types[3] = {KT::SymptomType::NotInfector, KT::SymptomType::PossibleInfector,
                                    KT::SymptomType::DefiniteInfector};
  bg::GameObject* root = bg::GameObject::Create("MarkStates");
  auto* canvas = root->AddComponent<bg::Canvas>();
  canvas->sortOrder = 100;
  bg::RectOf(canvas)->Stretch();
  auto* back = bg::GameObject::Create("Back", root->transform())->AddComponent<bg::UiImage>();
  back->color = {0.16f, 0.18f, 0.21f, 1};
  bg::RectOf(back)->Stretch();
  // The same sign (same picture and words) in each state, so only the state can differ.
  std::vector<KT::KT_SymptomButton*> cards;
  for (int i = 0; i < 4; ++i) {
    KT::KT_SymptomButton* b = KT::KT_SymptomButton::Create(root->transform(), i < 3 ? types[i] : types[0], 0, "Sign",
                                                           "The same words on every card.", nullptr);
    bg::RectOf(b)->Place({0, 1}, {460, 150}, {40 + (i % 2) * 500.0f, -40 - (i / 2) * 200.0f}, glm::vec2(0, 1));
    if (i < 3) b->Select();
    cards.push_back(b);
  }
  Resize(1920, 1080);
  const bg::Image image = DrawUi(1920, 1080);
  image.SavePng(std::string(BG_BINARY_DIR) + "/tablet_mark_states.png");
  // Each card in grey, pixel by pixel (the UI canvas matches 1920x1080 one to one).
  auto grey = [&](int i) {
    std::vector<float> g;
    const int x0 = 40 + (i % 2) * 500, y0 = 40 + (i / 2) * 200;
    for (int y = y0; y < y0 + 150; ++y)
      for (int x = x0; x < x0 + 460; ++x) {
        const uint8_t* p = image.at(x, y);
        g.push_back((0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]) / 255.0f);
      }
    return g;
  };
  std::vector<std::vector<float>> greys;
  for (int i = 0; i < 4; ++i) greys.push_back(grey(i));
  const char* names[4] = {"harmless marked", "ambiguous marked", "infection marked", "unmarked"};
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b) {
      // Pixels that differ clearly in grey: a shape, not a shade.
      int differing = 0;
      for (size_t k = 0; k < greys[a].size(); ++k) differing += std::abs(greys[a][k] - greys[b][k]) > 0.25f;
      EXPECT_GT(differing, 300) << names[a] << " and " << names[b] << " look alike without colour";
    }
  bg::Destroy(root);
}

}  // namespace
