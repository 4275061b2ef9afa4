// Pixel tests with a real window and GL context. They need a display: scripts/test runs ctest
// under xvfb-run; without one they skip (or fail when CI is set, see gl_test_env.h).
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>

#include <stb/stb_image.h>

#include "gl_test_env.h"
#include "platform/app/app.h"
#include "platform/render/camera.h"
#include "platform/render/color_adjustments.h"
#include "platform/render/dissolve_controller.h"
#include "platform/render/gl_device.h"
#include "platform/render/gl_program.h"
#include "platform/render/light.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/render/window_sdl.h"
#include "platform/scene/world.h"
#include "platform/time/time.h"

namespace {

using namespace bg;

class RenderGL : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!bg_test::HasDisplay()) BG_CANNOT_DRAW("no display (scripts/test runs these under xvfb-run)");
    AppOptions o;
    o.windowWidth = 320;
    o.windowHeight = 240;
    o.quality = m_quality;
    o.frames = m_frames;
    o.screenshot = m_screenshot;
    m_app = std::make_unique<App>(o);
    m_app->AddSubsystem(std::make_unique<Window>());
    m_app->AddSubsystem(std::make_unique<Renderer>());
    if (!m_app->Init() || !Window::Current() || Renderer::Current()->headless()) {
      m_app.reset();
      BG_CANNOT_DRAW("no OpenGL 3.3 context on this display");
    }
  }
  void TearDown() override {
    if (m_app) m_app->Shutdown();
    m_app.reset();
    World::Get().Clear();
  }

  // A camera at `pos` looking at `target`, clearing to black.
  Camera* MakeCamera(const glm::vec3& pos, const glm::vec3& target, CameraClear clear = CameraClear::SolidColor) {
    GameObject* go = GameObject::Create("Camera");
    go->transform()->SetPosition(pos);
    go->transform()->LookAt(target);
    Camera* c = go->AddComponent<Camera>();
    c->clearFlags = clear;
    c->backgroundColor = {0, 0, 0, 1};
    return c;
  }
  static MaterialPtr Flat(const char* shader, glm::vec4 colour) {
    auto m = std::make_shared<Material>(shader);
    m->SetColor("_BaseColor", colour);
    m->SetFloat("_Smoothness", 0.0f);
    return m;
  }
  static MeshRenderer* Put(MeshPtr mesh, MaterialPtr mat, const glm::vec3& pos, const glm::vec3& scale = glm::vec3(1)) {
    GameObject* go = GameObject::Create("Thing");
    go->transform()->SetPosition(pos);
    go->transform()->SetLocalScale(scale);
    return go->AddComponent<MeshRenderer>(std::move(mesh), std::move(mat));
  }
  static void NoFog() { GameObject::Create("Settings")->AddComponent<RenderSettings>()->fog = FogMode::Off; }
  static int Luma(const uint8_t* p) { return (p[0] * 2 + p[1] * 5 + p[2]) / 8; }

  std::unique_ptr<App> m_app;
  std::string m_quality = "medium";
  int64_t m_frames = -1;
  std::string m_screenshot;
};

TEST_F(RenderGL, SunLitSideOfABoxIsBrighterThanItsShadowedSide) {
  NoFog();
  // The sun comes from above and behind the box: its top is lit, the face towards us is not.
  GameObject* sun = GameObject::Create("Sun");
  sun->transform()->SetForward(glm::normalize(glm::vec3(0, -1, -1)));
  auto* l = sun->AddComponent<Light>();
  l->type = LightType::Directional;
  l->intensity = 2.0f;
  l->shadows = true;
  Put(MeshBuilder::Box(), Flat("Standard", glm::vec4(0.8f, 0.8f, 0.8f, 1)), {0, 0, 0});
  Camera* cam = MakeCamera({0, 2.5f, -3.5f}, {0, 0, 0});
  const Image img = cam->RenderToImage(256, 256);
  // Face centres projected with the camera's own matrices, at the image's aspect.
  const glm::mat4 vp = cam->ProjectionMatrix(1.0f) * cam->ViewMatrix();
  auto pixel = [&](const glm::vec3& world) {
    const glm::vec4 c = vp * glm::vec4(world, 1);
    const glm::vec2 ndc = glm::vec2(c) / c.w;
    return img.at(int((ndc.x * 0.5f + 0.5f) * 255), int((0.5f - ndc.y * 0.5f) * 255));
  };
  const int top = Luma(pixel({0, 0.5f, 0.1f})), front = Luma(pixel({0, -0.1f, -0.5f}));
  EXPECT_GT(top, front + 40) << "top " << top << " front " << front;
  EXPECT_GT(front, 0) << "the shadowed side still gets the ambient light";
  EXPECT_EQ(Luma(img.at(2, 2)), 0) << "the background is the clear colour";
}

TEST_F(RenderGL, SaturationMinus100MakesEveryPixelGrey) {
  NoFog();
  GameObject* sun = GameObject::Create("Sun");
  sun->transform()->SetForward(glm::normalize(glm::vec3(0.3f, -1, 0.5f)));
  sun->AddComponent<Light>()->type = LightType::Directional;
  Put(MeshBuilder::Sphere(0.8f), Flat("Standard", {1, 0.1f, 0.1f, 1}), {-0.9f, 0, 0});
  Put(MeshBuilder::Box(), Flat("Unlit", {0.1f, 0.9f, 0.2f, 1}), {0.9f, 0, 0});
  Camera* cam = MakeCamera({0, 0.5f, -4}, {0, 0, 0}, CameraClear::Sky);
  auto maxSpread = [](const Image& img) {
    int spread = 0;
    for (size_t i = 0; i < img.pixels.size(); i += 4) {
      const int r = img.pixels[i], g = img.pixels[i + 1], b = img.pixels[i + 2];
      spread = std::max(spread, std::max({r, g, b}) - std::min({r, g, b}));
    }
    return spread;
  };
  EXPECT_GT(maxSpread(cam->RenderToImage(128, 96)), 100) << "the scene is colourful to begin with";
  auto* adj = cam->gameObject()->AddComponent<ColorAdjustments>();
  adj->saturation = -100;
  EXPECT_LE(maxSpread(cam->RenderToImage(128, 96)), 2);
  adj->saturation = -12.5f;
  EXPECT_GT(maxSpread(cam->RenderToImage(128, 96)), 80) << "the normal view keeps most of its colour";
}

TEST_F(RenderGL, A512TargetReadsBackTheColourInItsCentreTopRowFirst) {
  // An unlit quad covering the upper half of the view, the clear colour below it.
  auto quad = MeshBuilder::Plane({4, 2});
  GameObject* go = GameObject::Create("Quad");
  go->transform()->SetPosition({0, 1, 2});
  go->transform()->SetEulerAngles({-90, 0, 0});  // +Y normal turned to face the camera
  go->AddComponent<MeshRenderer>(quad, Flat("Unlit", {0.2f, 0.6f, 0.9f, 1}));
  NoFog();
  Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 1});
  cam->backgroundColor = {0.9f, 0.1f, 0.1f, 1};
  cam->fieldOfView = 90;
  const Image img = cam->RenderToImage(512, 512);
  ASSERT_EQ(img.width, 512);
  ASSERT_EQ(img.height, 512);
  const uint8_t* c = img.at(256, 128);  // in the upper half
  EXPECT_NEAR(c[0], 51, 3);
  EXPECT_NEAR(c[1], 153, 3);
  EXPECT_NEAR(c[2], 230, 3);
  EXPECT_EQ(c[3], 255);
  const uint8_t* below = img.at(256, 400);
  EXPECT_NEAR(below[0], 230, 3) << "the bottom of the image shows the clear colour";
  EXPECT_NEAR(below[1], 26, 3);

  // The same through a render target the frame draws into.
  cam->targetTexture = std::make_shared<RenderTexture>(512, 512);
  m_app->Step();
  const Image again = cam->RenderToImage(512, 512);
  EXPECT_NEAR(again.at(256, 256)[2], img.at(256, 256)[2], 3);
}

// A texture that can make its pixels again holds them only until the upload, and a new GL context
// (a window made again) gets them back from the maker; one that cannot keeps them.
TEST_F(RenderGL, ATextureThatCanBeMadeAgainLetsItsPixelsGoOnceUploadedAndComesBackForANewContext) {
  auto fill = [](Texture& t, uint8_t r, uint8_t g, uint8_t b) {
    t.pixels.resize(size_t(t.width) * t.height * 4);
    for (size_t i = 0; i < t.pixels.size(); i += 4) t.pixels[i] = r, t.pixels[i + 1] = g, t.pixels[i + 2] = b, t.pixels[i + 3] = 255;
  };
  int refills = 0;
  auto made = std::make_shared<Texture>(16, 16);
  fill(*made, 200, 40, 40);
  made->refill = [&](Texture& t) {
    ++refills;
    fill(t, 200, 40, 40);
  };
  auto kept = std::make_shared<Texture>(16, 16);
  fill(*kept, 40, 40, 200);

  // Two unlit quads side by side, the made texture on the left, the kept one on the right.
  auto scene = [&] {
    NoFog();
    for (const auto& [tex, x] : {std::pair{made, -1.05f}, std::pair{kept, 1.05f}}) {
      auto m = Flat("Unlit", {1, 1, 1, 1});
      m->SetTexture("_BaseMap", tex);
      GameObject* go = GameObject::Create("Quad");
      go->transform()->SetPosition({x, 0, 2});
      go->transform()->SetEulerAngles({-90, 0, 0});
      go->AddComponent<MeshRenderer>(MeshBuilder::Plane({2, 2}), m);
    }
    Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 1});
    cam->fieldOfView = 90;
    return cam->RenderToImage(128, 128);
  };
  auto expectColours = [](const Image& img) {
    EXPECT_GT(img.at(32, 64)[0], 150) << "the made texture's red";
    EXPECT_LT(img.at(32, 64)[2], 80);
    EXPECT_GT(img.at(96, 64)[2], 150) << "the kept texture's blue";
    EXPECT_LT(img.at(96, 64)[0], 80);
  };

  expectColours(scene());
  EXPECT_FALSE(made->holdsPixels()) << "on the GPU, the CPU copy went";
  EXPECT_EQ(refills, 0) << "the first upload used the pixels it was made with";
  EXPECT_TRUE(kept->holdsPixels()) << "a texture that cannot be made again keeps its pixels";

  // A new window and context: the old GPU copies are stale and the made texture is made again.
  TearDown();
  SetUp();
  expectColours(scene());
  EXPECT_EQ(refills, 1);
  EXPECT_FALSE(made->holdsPixels());

  made->EnsurePixels();
  EXPECT_EQ(refills, 2);
  ASSERT_EQ(made->pixels.size(), 16u * 16u * 4u) << "code that reads it on the CPU gets it back";
  EXPECT_EQ(made->pixels[0], 200);
}

// High draws into multisampled buffers with their own depth and only resolves the colour: the
// nearer of two overlapping boxes still hides the farther, whatever order they are drawn in.
class RenderGLHigh : public RenderGL {
 protected:
  void SetUp() override {
    m_quality = "high";
    RenderGL::SetUp();
  }
};

TEST_F(RenderGLHigh, TheNearerBoxHidesTheFartherWithMultisampling) {
  ASSERT_GT(Renderer::Current()->preset().msaa, 1) << "high multisamples";
  NoFog();
  // The near (green) one is made first, so it is drawn first: only depth keeps the red one behind it.
  Put(MeshBuilder::Box(), Flat("Unlit", {0.1f, 0.9f, 0.2f, 1}), {0, 0, 2});
  Put(MeshBuilder::Box(), Flat("Unlit", {0.9f, 0.1f, 0.1f, 1}), {0, 0, 4}, glm::vec3(3));
  Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 1});
  const Image img = cam->RenderToImage(128, 128);
  const uint8_t* centre = img.at(64, 64);
  EXPECT_GT(centre[1], 200) << "the near box in front";
  EXPECT_LT(centre[0], 60);
  const uint8_t* side = img.at(64, 12);
  EXPECT_GT(side[0], 200) << "the far, larger box around it";
}

TEST_F(RenderGL, ManyCopiesOfOneMeshDrawInFewCallsAndHiddenOnesNotAtAll) {
  NoFog();
  Camera* cam = MakeCamera({0, 8, -12}, {0, 0, 0});
  m_app->Step();
  const int empty = Renderer::Current()->drawCalls();
  auto mesh = MeshBuilder::Box({0.5f, 0.5f, 0.5f});
  auto mat = Flat("Standard", {0.6f, 0.5f, 0.3f, 1});
  for (int i = 0; i < 60; ++i) Put(mesh, mat, {float(i % 10) - 5, 0, float(i / 10) - 3});
  m_app->Step();
  const int crowd = Renderer::Current()->drawCalls();
  EXPECT_GT(crowd, empty);
  EXPECT_LE(crowd - empty, 4) << "60 zombies of one kind should not be 60 draw calls";
  // Turned away from them: culled.
  cam->transform()->LookAt({0, 8, -30});
  m_app->Step();
  EXPECT_EQ(Renderer::Current()->drawCalls(), empty);
}

// Each preset leaves out what would be smaller on screen than its smallest size (from
// content/render/quality.json), and draws the same thing again once it comes near.
TEST_F(RenderGL, ASpeckFarAwayIsLeftOutAndDrawnAgainWhenNear) {
  NoFog();
  MakeCamera({0, 0, -1}, {0, 0, 10});
  const QualityPreset before = Renderer::Preset(QualityLevel::Medium);
  Renderer::SetCulling(QualityLevel::Medium, 3.0f, 0.0f);
  m_app->Step();
  const int empty = Renderer::Current()->drawCalls();
  MeshRenderer* speck = Put(MeshBuilder::Box({0.02f, 0.02f, 0.02f}), Flat("Unlit", {1, 1, 1, 1}), {0, 0, 60});
  m_app->Step();
  EXPECT_EQ(Renderer::Current()->drawCalls(), empty) << "2 cm at 60 m is under a pixel";
  speck->transform()->SetPosition({0, 0, 1});
  m_app->Step();
  EXPECT_EQ(Renderer::Current()->drawCalls(), empty + 1) << "near, it spans many pixels";
  Renderer::SetCulling(QualityLevel::Medium, 0.0f, 0.0f);
  speck->transform()->SetPosition({0, 0, 60});
  m_app->Step();
  EXPECT_EQ(Renderer::Current()->drawCalls(), empty + 1) << "0 draws everything";
  const QualityPreset& content = Renderer::Preset(QualityLevel::Low);
  EXPECT_GT(content.smallestPixels, 0.0f) << "the low preset's size came from content";
  Renderer::SetCulling(QualityLevel::Medium, before.smallestPixels, before.smallestCasterTexels);
}

TEST_F(RenderGL, DissolvedClothingShowsWhatIsUnderIt) {
  NoFog();
  Camera* cam = MakeCamera({0, 0, -3}, {0, 0, 0});
  Put(MeshBuilder::Box(), Flat("Unlit", {1, 0, 0, 1}), {0, 0, 0.5f}, glm::vec3(2));  // the skin
  auto cloth = Flat("Unlit", {0, 0, 1, 1});
  MeshRenderer* coat = Put(MeshBuilder::Box({1.4f, 1.4f, 0.05f}), cloth, {0, 0, -0.6f});
  auto* d = GameObject::Create("Scanner")->AddComponent<DissolveController>();
  d->AddMaterial(coat->gameObject());
  const Image wholeImage = cam->RenderToImage(64, 64);
  const uint8_t* whole = wholeImage.at(32, 32);
  EXPECT_GT(whole[2], 200);
  EXPECT_LT(whole[0], 30);
  d->SetAmount(1.0f);
  const Image gone = cam->RenderToImage(64, 64);
  EXPECT_GT(gone.at(32, 32)[0], 200) << "fully dissolved: the skin shows";
  EXPECT_LT(gone.at(32, 32)[2], 30);
  d->SetAmount(0.5f);
  const Image half = cam->RenderToImage(64, 64);
  int red = 0, blue = 0;
  for (int y = 20; y < 44; ++y)
    for (int x = 20; x < 44; ++x) (half.at(x, y)[0] > 128 ? red : blue) += 1;
  EXPECT_GT(red, 50) << "half dissolved: holes";
  EXPECT_GT(blue, 50) << "half dissolved: cloth left";
}

TEST_F(RenderGL, RevealMarkShowsOnlyInsideTheLightRadius) {
  NoFog();
  Camera* cam = MakeCamera({0, 0, -3}, {0, 0, 0});
  auto mark = std::make_shared<Material>("Reveal");
  mark->SetColor("_LightColor", {1, 0, 1, 1});
  mark->SetVector("_LightPosition", {-1, 0, 0, 0});
  mark->SetFloat("_LightRadius", 0.8f);
  mark->SetFloat("_LightFalloff", 1.0f);
  GameObject* go = GameObject::Create("Mark");
  go->transform()->SetEulerAngles({-90, 0, 0});
  go->transform()->SetLocalScale({3, 1, 1.5f});
  go->AddComponent<MeshRenderer>(MeshBuilder::Plane({1, 1}), mark);
  const Image img = cam->RenderToImage(128, 64);
  const glm::mat4 vp = cam->ProjectionMatrix(2.0f) * cam->ViewMatrix();
  auto pixel = [&](const glm::vec3& w) {
    const glm::vec4 c = vp * glm::vec4(w, 1);
    return img.at(int((c.x / c.w * 0.5f + 0.5f) * 127), int((0.5f - c.y / c.w * 0.5f) * 63));
  };
  const uint8_t* lit = pixel({-1, 0, 0});
  EXPECT_GT(lit[0], 100);
  EXPECT_GT(lit[2], 100);
  EXPECT_LT(lit[1], 40) << "violet";
  const uint8_t* dark = pixel({1.2f, 0, 0});
  EXPECT_LT(dark[0] + dark[1] + dark[2], 10) << "outside the radius the mark is invisible";
}

// The flashlight's shadow: a box under a spot shades the floor below it, while a lamp further off
// (sorted ahead of the spot) keeps lighting its own patch without the spot's shadow.
TEST_F(RenderGL, ASpotShadowFallsUnderTheBoxNextToAnotherLamp) {
  NoFog();
  Camera* cam = MakeCamera({0, 7, -5}, {0, 0, 0});
  GameObject* floor = GameObject::Create("Floor");
  floor->AddComponent<MeshRenderer>(MeshBuilder::Plane({10, 10}), Flat("Standard", {0.7f, 0.7f, 0.7f, 1}));
  MeshRenderer* box = Put(MeshBuilder::Box(), Flat("Standard", {0.2f, 0.2f, 0.8f, 1}), {0, 1.5f, 0}, glm::vec3(0.5f));
  GameObject* spotGo = GameObject::Create("Spot");
  spotGo->transform()->SetPosition({0, 3, 0});
  spotGo->transform()->SetForward({0, -1, 0.001f});
  auto* spot = spotGo->AddComponent<Light>();
  spot->type = LightType::Spot;
  spot->range = 6;
  spot->spotAngle = 70;
  spot->innerSpotAngle = 50;
  spot->intensity = 6;
  spot->shadows = true;
  spot->shadowStrength = 1;
  GameObject* lampGo = GameObject::Create("Lamp");
  lampGo->transform()->SetPosition({-3, 1, 0});
  auto* lamp = lampGo->AddComponent<Light>();
  lamp->type = LightType::Point;
  lamp->range = 14;
  lamp->intensity = 3;
  const glm::mat4 vp = cam->ProjectionMatrix(1.0f) * cam->ViewMatrix();
  auto luma = [&](const Image& img, const glm::vec3& world) {
    const glm::vec4 c = vp * glm::vec4(world, 1);
    return Luma(img.at(int((c.x / c.w * 0.5f + 0.5f) * 255), int((0.5f - c.y / c.w * 0.5f) * 255)));
  };
  box->castShadows = true;
  const Image img = cam->RenderToImage(256, 256);
  const int under = luma(img, {0, 0, 0}), beside = luma(img, {1.0f, 0, 0}), byLamp = luma(img, {-3, 0, -1.5f});
  EXPECT_GT(beside, under + 30) << "under the box " << under << ", beside it " << beside;
  EXPECT_GT(byLamp, 40) << "the lamp lights its patch";
  // Without the box in the light the same spot of floor is as bright as its neighbour.
  box->gameObject()->SetActive(false);
  const Image open = cam->RenderToImage(256, 256);
  EXPECT_GT(luma(open, {0, 0, 0}), under + 30);
}

// The screen's sun shadow keeps still casters in a cached map and draws moving ones over it each
// frame: a caster that settles, then moves, and then keeps moving must leave no shadow behind.
TEST_F(RenderGL, AShadowFollowsACasterThatSettlesThenMovesWithNoneLeftBehind) {
  NoFog();
  // The sun falls towards +z, so a box's shadow lies on the floor beyond it, where the camera
  // straight above sees it.
  GameObject* sun = GameObject::Create("Sun");
  sun->transform()->SetForward(glm::normalize(glm::vec3(0, -1, 1)));
  auto* l = sun->AddComponent<Light>();
  l->type = LightType::Directional;
  l->intensity = 2.0f;
  l->shadows = true;
  l->shadowStrength = 1.0f;
  GameObject* floor = GameObject::Create("Floor");
  floor->AddComponent<MeshRenderer>(MeshBuilder::Plane({10, 10}), Flat("Standard", {0.7f, 0.7f, 0.7f, 1}));
  MeshRenderer* box = Put(MeshBuilder::Box(), Flat("Standard", {0.2f, 0.2f, 0.8f, 1}), {-2, 1, 0}, glm::vec3(0.8f));
  Camera* cam = MakeCamera({0, 8, -0.01f}, {0, 0, 0});
  const int w = Window::Current()->drawableWidth(), h = Window::Current()->drawableHeight();
  const glm::mat4 vp = cam->ProjectionMatrix(float(w) / float(h)) * cam->ViewMatrix();
  std::vector<uint8_t> px(size_t(w) * h * 4);
  auto frame = [&] {
    Renderer::Current()->Render();
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  };
  // The floor 1 m beyond a box standing at x: inside its shadow, outside its own outline.
  auto beyond = [&](float x) {
    const glm::vec4 c = vp * glm::vec4(x, 0, 1.0f, 1);
    const int sx = int((c.x / c.w * 0.5f + 0.5f) * float(w)), sy = int((c.y / c.w * 0.5f + 0.5f) * float(h));
    return Luma(&px[(size_t(sy) * w + sx) * 4]);
  };
  for (int i = 0; i < 40; ++i) frame();
  const int lit = beyond(3.5f);
  EXPECT_LT(beyond(-2) + 30, lit) << "the settled box's shadow, from the cached map";
  box->transform()->SetPosition({0, 1, 0});
  frame();
  EXPECT_GT(beyond(-2) + 10, lit) << "no shadow left where the box stood";
  EXPECT_LT(beyond(0) + 30, lit) << "the shadow moved with the box";
  // Moving every frame it is drawn over the cached map, which must come back behind it.
  for (float x : {0.5f, 1.0f, 1.5f, 2.0f}) {
    box->transform()->SetPosition({x, 1, 0});
    frame();
  }
  EXPECT_GT(beyond(0) + 10, lit) << "no shadow left on the way";
  EXPECT_LT(beyond(2) + 30, lit) << "the moving box's shadow";
}

TEST_F(RenderGL, EveryShaderVariantBuildsForDesktopAndForPhones) {
  std::string error;
  EXPECT_TRUE(CheckAllShaders(false, error)) << error;
  // GLSL ES 3.00 needs a driver with ES 3 compatibility (Mesa has it); the phone dialect is
  // checked wherever that is so.
  if (!bg::gl::CanBuildEs300()) GTEST_SKIP() << "no GL_ARB_ES3_compatibility to check GLSL ES 3.00 with";
  EXPECT_TRUE(CheckAllShaders(true, error)) << error;
}

TEST_F(RenderGL, EventsReachListenersAndClosingTheWindowQuits) {
  std::vector<Uint32> seen;
  bg::sdl::AddEventListener(*Window::Current(), [&](const SDL_Event& e) { seen.push_back(e.type); });
  SDL_Event e{};
  e.type = SDL_USEREVENT;
  SDL_PushEvent(&e);
  EXPECT_TRUE(m_app->Step());
  EXPECT_NE(std::find(seen.begin(), seen.end(), Uint32(SDL_USEREVENT)), seen.end());
  e = {};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  e.window.windowID = SDL_GetWindowID(bg::sdl::WindowOf(*Window::Current()));
  SDL_PushEvent(&e);
  EXPECT_FALSE(m_app->Step()) << "the close button ends the run";
  EXPECT_EQ(m_app->exitCode(), 0);
}

class RenderGLScreenshot : public RenderGL {
 protected:
  void SetUp() override {
    m_path = (std::filesystem::temp_directory_path() / ("bg_render_screenshot_" + std::to_string(::getpid()) + ".png")).string();
    std::filesystem::remove(m_path);
    m_frames = 3;
    m_screenshot = m_path;
    RenderGL::SetUp();
  }
  std::string m_path;
};

TEST_F(RenderGLScreenshot, LastFrameIsSavedAndGLStateIsLeftClean) {
  MakeCamera({0, 1, -3}, {0, 0, 0}, CameraClear::Sky);
  Put(MeshBuilder::Sphere(0.5f), Flat("Standard", {1, 1, 1, 1}), {0, 0, 0});
  int steps = 0;
  while (m_app->Step()) {
    ++steps;
    GLint fbo = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    EXPECT_EQ(fbo, 0);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[2], Window::Current()->drawableWidth());
    EXPECT_EQ(vp[3], Window::Current()->drawableHeight());
  }
  EXPECT_EQ(steps, 2) << "the third frame ends the run";
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(m_path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(data, nullptr) << "the screenshot was written";
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
  // The sky is not black.
  EXPECT_GT(data[0] + data[1] + data[2], 60);
  stbi_image_free(data);
  std::filesystem::remove(m_path);
}

}  // namespace
