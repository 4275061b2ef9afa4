// What the player sees at the day's end, in a real window: the daily report over the city at
// 1280x720 and at 1920x1080, and the Block seen from its stands before the game is closed and
// after a new process has continued it. The pictures go to the build folder to be looked at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dayend_flow.h"
#include "gl_test_env.h"
#include "platform/render/camera.h"
#include "platform/render/image.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/anim/animator.h"
#include "platform/scene/gameobject.h"
#include "platform/text/json.h"
#include "world/KT_Viewpoint.h"

// Minutes of play drawn in a window are too slow under the sanitizers; the headless day-end
// scenarios run the same code there.
#if !defined(__SANITIZE_ADDRESS__)
namespace {

using namespace dayend_test;
using play::PlayDriver;
using play::PlayResult;

std::string Out(const std::string& name) { return std::string(BG_BINARY_DIR) + "/" + name; }

bool CanDraw(std::string& why) {
  if (!bg_test::HasDisplay()) {
    why = "no display (ctest runs these under xvfb-run)";
    return false;
  }
  return true;
}

// Share of sampled pixels that differ from the first: not one flat colour means something was drawn.
double Busy(const bg::Image& img) {
  int differing = 0, n = 0;
  const uint8_t* first = img.at(0, 0);
  for (int y = 0; y < img.height; y += 8)
    for (int x = 0; x < img.width; x += 8, ++n) {
      const uint8_t* p = img.at(x, y);
      if (std::abs(p[0] - first[0]) + std::abs(p[1] - first[1]) + std::abs(p[2] - first[2]) > 30) ++differing;
    }
  return n ? double(differing) / n : 0;
}

// Mean absolute difference per channel (0..255) and the share of pixels differing by more than 48.
void Compare(const bg::Image& a, const bg::Image& b, double& mean, double& changed) {
  mean = changed = 0;
  if (a.width != b.width || a.height != b.height || a.empty()) {
    mean = changed = 1e9;
    return;
  }
  long long sum = 0, big = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const uint8_t *p = a.at(x, y), *q = b.at(x, y);
      const int d = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
      sum += d;
      big += d > 48;
    }
  const double pixels = double(a.width) * a.height;
  mean = sum / (3 * pixels);
  changed = big / pixels;
}

// The picture's pixels beside its PNG, for the other process to compare.
bool SaveRaw(const bg::Image& img, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&img.width), sizeof img.width);
  out.write(reinterpret_cast<const char*>(&img.height), sizeof img.height);
  out.write(reinterpret_cast<const char*>(img.pixels.data()), static_cast<std::streamsize>(img.pixels.size()));
  return bool(out);
}

bg::Image LoadRaw(const std::string& path) {
  bg::Image img;
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(&img.width), sizeof img.width);
  in.read(reinterpret_cast<char*>(&img.height), sizeof img.height);
  if (!in || img.width <= 0 || img.height <= 0) return {};
  img.pixels.resize(static_cast<size_t>(img.width) * img.height * 4);
  in.read(reinterpret_cast<char*>(img.pixels.data()), static_cast<std::streamsize>(img.pixels.size()));
  return in ? img : bg::Image{};
}

bg::Image BlockView() {
  KT::KT_Viewpoint* viewpoint = KT::KT_Viewpoint::Find("BlockStands");
  if (!viewpoint) return {};
  viewpoint->Activate();
  bg::Camera* camera = viewpoint->gameObject()->GetComponent<bg::Camera>();
  return camera ? bg::Renderer::Current()->RenderCameraToImage(*camera, 1280, 720) : bg::Image{};
}

// Every Block and Quarantine survivor drawn alone into a 512x512 target from 2 m in front of it,
// held still in its rest pose with its face at rest, so that two processes draw the same body the
// same way; the pictures and the records go to `folder` under `prefix`.
int BodyShots(const std::string& folder, const std::string& prefix) {
  KT::BaseManager* base = KT::BaseManager::Instance();
  std::vector<KT::KT_Survivor*> all = base->BlockSurvivors();
  for (KT::KT_Survivor* s : base->QuarantineSurvivors()) all.push_back(s);
  bg::GameObject* eye = bg::GameObject::Create("BodyShotCamera");
  auto* camera = eye->AddComponent<bg::Camera>();
  camera->fieldOfView = 40;
  camera->SetEnabled(false);  // drawn on demand only
  int n = 0;
  for (KT::KT_Survivor* s : all) {
    for (KT::KT_Survivor* other : all) other->gameObject()->SetActive(other == s);
    s->IsIniting = true;  // no blinking or roaming eyes while it sits for the picture
    s->NormalEmote();
    if (auto* animator = s->gameObject()->GetComponentInChildren<bg::Animator>()) {
      animator->speed = 0;
      animator->WritePose(animator->skeleton().rest);
      animator->PushPose();
    }
    const glm::vec3 at = s->transform()->position();
    const glm::vec3 front = s->transform()->rotation() * glm::vec3(0, 0, 1);
    eye->transform()->SetPosition(at + front * 2.2f + glm::vec3(0, 1.1f, 0));
    eye->transform()->LookAt(at + glm::vec3(0, 1.0f, 0));
    const bg::Image shot = bg::Renderer::Current()->RenderCameraToImage(*camera, 512, 512);
    const std::string name = prefix + "_" + std::to_string(n);
    EXPECT_TRUE(shot.SavePng(Out("dayend_body_" + name + ".png")));
    EXPECT_TRUE(SaveRaw(shot, folder + "/" + name + ".raw"));
    KT::SurvivorSaveData record = s->Save();
    std::ofstream(folder + "/" + name + ".json") << bg::ToJsonText(record);
    ++n;
  }
  for (KT::KT_Survivor* s : all) s->gameObject()->SetActive(true);
  return n;
}

// Day 1 played headless (fast) to the bed and Continue: day 2 is saved in `folder`.
void SaveDayTwo(const std::string& folder, const std::vector<Call>& plan) {
  play::PlayOptions o;
  o.folder = folder;
  PlayDriver play(o);
  ASSERT_TRUE(play.Start()) << play.error();
  ASSERT_NO_FATAL_FAILURE(TakeThePost(play));
  ASSERT_NO_FATAL_FAILURE(PlayTheDay(play, plan));
  ASSERT_NO_FATAL_FAILURE(WaitForTheWalks(play));
  ASSERT_NO_FATAL_FAILURE(GoToBed(play));
  play.Step(kSeconds / 2);
  PlayResult r = play.TapControl("ReportContinue");
  ASSERT_TRUE(r) << r.message;
  r = play.WaitUntil([] { return Days()->Day() == 2; }, 5 * kSeconds, "day 2");
  ASSERT_TRUE(r) << r.message;
}

// A windowed game continuing the save in `folder`, with its Block loaded.
void ContinueInAWindow(PlayDriver& play) {
  ASSERT_TRUE(play.Start()) << play.error();
  ASSERT_TRUE(bg::Renderer::Current() && !bg::Renderer::Current()->headless() && bg::Window::Current())
      << "no OpenGL 3.3 context";
  KT::BaseManager* base = KT::BaseManager::Instance();
  PlayResult r = play.WaitUntil([&] {
    if (!Days() || Days()->Day() < 2 || base->BlockSurvivorCount() == 0) return false;
    for (KT::KT_Survivor* s : base->BlockSurvivors())
      if (!s->LoadFinish) return false;
    return true;
  }, 10 * kSeconds, "the continued day with its Block");
  ASSERT_TRUE(r) << r.message;
}

// A windowed game continuing the save in `folder`.
play::PlayOptions Windowed(glm::ivec2 size, const std::string& folder) {
  play::PlayOptions o;
  o.start = "continue";
  o.windowed = true;
  o.screen = size;
  o.quality = "low";
  o.folder = folder;
  o.start = "continue";
  return o;
}

// The report of a continued day 2 at the window's size. A continued day starts with an empty
// ledger, so the day's income is booked as the day's work would (drawing minutes of play in a
// full-size window would take far too long); the upkeep comes from the day's end itself.
void ReportPicture(const std::string& folder, glm::ivec2 size, const std::string& file) {
  PlayDriver play(Windowed(size, folder));
  ASSERT_NO_FATAL_FAILURE(ContinueInAWindow(play));
  KT::GameManager* game = KT::GameManager::Instance();
  game->GiveMoney(KT::SettlementType::MoveToBlock, 350, 1);
  game->GiveMoney(KT::SettlementType::MoveToBlock, 350, 1);
  game->GiveMoney(KT::SettlementType::LiquidationReward, 900, 1);
  game->GiveMoney(KT::SettlementType::ContrabandReward, 100, 1);
  game->GiveMoney(KT::SettlementType::WrongItem, -100, 1);
  game->EndDay();
  ASSERT_TRUE(KT::KT_DailyReportPanel::Instance()->isShown());
  play.Step(kSeconds / 2);  // the report has faded in
  ASSERT_TRUE(bg::Window::Current()->SaveScreenshot(Out(file))) << file;
  EXPECT_GT(std::filesystem::file_size(Out(file)), 20000u) << file << " is all but blank";
}

TEST(RenderGLScenarioDayEnd, TheDailyReportAt1280x720AndAt1920x1080) {
  std::string why;
  if (!CanDraw(why)) BG_CANNOT_DRAW(why);
  const std::string folder = MakeFolder("bg_dayend_report");
  ASSERT_EQ(InChild([&] { SaveDayTwo(folder, {Call::Quarantine, Call::Block, Call::Liquidation, Call::Block}); }), 0)
      << "day 1 played and day 2 saved";
  // Each size in a process of its own, one window each, both continuing the same save.
  EXPECT_EQ(InChild([&] { ReportPicture(folder, {1280, 720}, "dayend_report_1280x720.png"); }), 0);
  EXPECT_EQ(InChild([&] { ReportPicture(folder, {1920, 1080}, "dayend_report_1920x1080.png"); }), 0);
  std::filesystem::remove_all(folder);
}

TEST(RenderGLScenarioDayEnd, TheBlockAfterAContinueLooksAsItDidBeforeTheRestart) {
  std::string why;
  if (!CanDraw(why)) BG_CANNOT_DRAW(why);
  const std::string folder = MakeFolder("bg_dayend_block");
  ASSERT_EQ(InChild([&] { SaveDayTwo(folder, {Call::Block, Call::Quarantine, Call::Block}); }), 0)
      << "day 1 played and day 2 saved";
  // Day 2 ends in a windowed game and day 3 begins (saved); the Block is looked at, and the game
  // process ends.
  const int first = InChild([&] {
    PlayDriver play(Windowed({320, 180}, folder));
    ASSERT_NO_FATAL_FAILURE(ContinueInAWindow(play));
    KT::GameManager::Instance()->EndDay();
    play.Step(kSeconds / 2);
    PlayResult r = play.TapControl("ReportContinue");
    ASSERT_TRUE(r) << r.message;
    r = play.WaitUntil([] { return Days()->Day() == 3; }, 5 * kSeconds, "day 3");
    ASSERT_TRUE(r) << r.message;
    play.Step(kSeconds);
    const bg::Image view = BlockView();
    ASSERT_FALSE(view.empty());
    ASSERT_TRUE(view.SavePng(Out("dayend_block_before_restart.png")));
    ASSERT_TRUE(SaveRaw(view, folder + "/before.raw"));
    std::ofstream(folder + "/bodies.txt") << BodyShots(folder, "before");
  });
  ASSERT_EQ(first, 0) << "the first game process";
  // A new process continues day 3 and looks at the Block from the same place.
  const int second = InChild([&] {
    PlayDriver play(Windowed({320, 180}, folder));
    ASSERT_NO_FATAL_FAILURE(ContinueInAWindow(play));
    ASSERT_EQ(Days()->Day(), 3);
    play.Step(kSeconds);
    const bg::Image view = BlockView();
    ASSERT_FALSE(view.empty());
    ASSERT_TRUE(view.SavePng(Out("dayend_block_after_continue.png")));
    ASSERT_TRUE(SaveRaw(view, folder + "/after.raw"));
    BodyShots(folder, "after");
  });
  ASSERT_EQ(second, 0) << "the continuing game process";
  const bg::Image before = LoadRaw(folder + "/before.raw"), after = LoadRaw(folder + "/after.raw");
  ASSERT_FALSE(before.empty() || after.empty());
  EXPECT_GT(Busy(before), 0.1);
  double mean = 0, changed = 0;
  Compare(before, after, mean, changed);
  std::printf("Block before/after continue: mean difference %.2f per channel, %.2f%% of pixels changed\n", mean,
              100 * changed);
  // The same survivors on the same stands under the same light; only idle motion (blinks, breath,
  // the turn of a head) differs between the two frames.
  EXPECT_LT(mean, 4.0) << "mean difference per channel";
  EXPECT_LT(changed, 0.03) << "share of pixels that changed visibly";

  // Each rebuilt survivor: its record equal to the saved one (its place within a hair's breadth,
  // as the agent settles it on the mesh), and its body drawn the same.
  int bodies = 0;
  std::ifstream(folder + "/bodies.txt") >> bodies;
  EXPECT_GE(bodies, 2) << "Block and Quarantine survivors were drawn";
  for (int i = 0; i < bodies; ++i) {
    const std::string b = folder + "/before_" + std::to_string(i), a = folder + "/after_" + std::to_string(i);
    auto read = [](const std::string& path) {
      std::ifstream in(path);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    auto before = bg::FromJsonText<KT::SurvivorSaveData>(read(b + ".json"));
    auto after = bg::FromJsonText<KT::SurvivorSaveData>(read(a + ".json"));
    ASSERT_TRUE(before && after) << i;
    EXPECT_LT(glm::distance(glm::vec3(before->Pos), glm::vec3(after->Pos)), 0.05f) << i;
    before->Pos = after->Pos = KT::SaveVector3();
    before->Rot = after->Rot = KT::SaveQuaternion();
    EXPECT_EQ(bg::ToJsonText(*after), bg::ToJsonText(*before)) << "survivor " << i;
    double bodyMean = 0, bodyChanged = 0;
    Compare(LoadRaw(b + ".raw"), LoadRaw(a + ".raw"), bodyMean, bodyChanged);
    std::printf("body %d: mean difference %.3f per channel, %.3f%% of pixels changed\n", i, bodyMean, 100 * bodyChanged);
    EXPECT_LT(bodyMean, 1.0) << "survivor " << i;
    EXPECT_LT(bodyChanged, 0.005) << "survivor " << i;
  }
  std::filesystem::remove_all(folder);
}
}  // namespace
#endif
