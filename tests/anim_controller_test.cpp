/*
 * Checks how controllers are read from JSON and when the animation subsystem runs within a frame.
 * The loading tests capture the log around a call and look for the expected complaint, or for
 * none; FromText builds one controller, while LoadText and LoadFile work on the shared set that
 * Get reads. The main-loop test runs a headless app whose components note the animator's time in
 * Update and LateUpdate and the frame of each pose hand-over, and compares the notes afterwards.
 * The last test copies an object that has an animator.
 */
#include <memory>

#include "anim_test_util.h"
#include "platform/app/app.h"
#include "platform/scene/prefab.h"
#include "platform/anim/pose_receiver.h"
#include "platform/time/time.h"

namespace {

using animtest::CountLines;

// A document that loads without logging anything, which makes it the counterpart to the misspelled
// one in UnknownTuningKeyOnlyWarns.
constexpr const char* kMinimal = R"({
  "clips": { "Stand": { "kind": "Locomotion" } },
  "controllers": { "C": { "parameters": [ { "name": "Speed" } ], "states": [ { "name": "S", "clip": "Stand" } ] } }
})";

// Success alone is not enough: unknown keys only warn, so an empty log is what shows that the
// content has no misspelled tuning.
TEST(AnimControllers, GameContentLoadsCleanly) {
  bg::log::BeginCapture();
  const bool ok = bg::AnimatorControllers::LoadFile(bg::AnimatorControllers::DefaultFile());
  const auto lines = bg::log::EndCapture();
  EXPECT_TRUE(ok);
  EXPECT_TRUE(lines.empty()) << "first complaint: " << (lines.empty() ? "" : lines.front());
  for (const char* name : {"Survivor", "Zombie"}) EXPECT_TRUE(bg::AnimatorControllers::Get(name)) << name;
}

// A refusal has to return nothing and also name its cause, so each case pairs a document with a
// piece of the message it must produce.
TEST(AnimControllers, BrokenDocumentsAreRefusedWithAReason) {
  struct Case {
    const char* what;
    std::string text;
    const char* reason;  // a piece of the logged error
  };
  // Where numbers matter they break one rule each: a windup at 0.6 comes after its strike at 0.4,
  // and an event at 1.5 lies beyond the clip's end at 1.
  const Case cases[] = {
      {"not JSON", "{ \"clips\": ", "not a JSON object"},
      {"unknown clip", R"({"controllers": {"C": {"states": [{"name": "S", "clip": "Nope"}]}}})", "no clip \"Nope\""},
      {"clip reads an undeclared speed", R"({"clips": {"W": {"kind": "Locomotion", "speedParam": "Pace"}},
         "controllers": {"C": {"states": [{"name": "S", "clip": "W"}]}}})", "\"Pace\""},
      {"tuning of the wrong type", R"({"clips": {"W": {"kind": "Locomotion", "walk": {"strideDeg": "wide"}}},
         "controllers": {"C": {"parameters": [{"name": "Speed"}], "states": [{"name": "S", "clip": "W"}]}}})",
       "strideDeg must be a number"},
      {"condition on an undeclared parameter", R"({"clips": {"W": {"kind": "Locomotion"}},
         "controllers": {"C": {"parameters": [{"name": "Speed"}], "states": [{"name": "S", "clip": "W"}, {"name": "T", "clip": "W"}],
         "transitions": [{"from": "S", "to": "T", "when": [{"param": "Run", "is": true}]}]}}})", "no parameter \"Run\""},
      {"waiting for a trigger's absence", R"({"clips": {"W": {"kind": "Locomotion"}},
         "controllers": {"C": {"parameters": [{"name": "Speed"}, {"name": "Go", "type": "trigger"}],
         "states": [{"name": "S", "clip": "W"}, {"name": "T", "clip": "W"}],
         "transitions": [{"from": "S", "to": "T", "when": [{"param": "Go", "is": false}]}]}}})", "trigger"},
      {"blow keys out of order", R"({"clips": {"W": {"kind": "Locomotion"}, "B": {"kind": "Blow", "base": "W",
         "windup": {"at": 0.6}, "strike": {"at": 0.4}}},
         "controllers": {"C": {"parameters": [{"name": "Speed"}], "states": [{"name": "S", "clip": "B"}]}}})", "windup.at"},
      {"event outside the clip", R"({"clips": {"W": {"kind": "Locomotion"}},
         "controllers": {"C": {"parameters": [{"name": "Speed"}], "states": [{"name": "S", "clip": "W",
         "events": [{"name": "E", "time": 1.5}]}]}}})", "from 0 to 1"},
      {"parameter declared twice", R"({"clips": {"W": {"kind": "Locomotion"}},
         "controllers": {"C": {"parameters": [{"name": "Speed"}, {"name": "Speed", "type": "bool"}],
         "states": [{"name": "S", "clip": "W"}]}}})", "declared twice"},
      {"transition that can never fire or always fires", R"({"clips": {"W": {"kind": "Locomotion"}},
         "controllers": {"C": {"parameters": [{"name": "Speed"}], "states": [{"name": "S", "clip": "W"}, {"name": "T", "clip": "W"}],
         "transitions": [{"from": "S", "to": "T"}]}}})", "needs a condition or an exit time"},
  };
  bg::log::SetQuiet(true);
  for (const Case& c : cases) {
    bg::log::BeginCapture();
    EXPECT_FALSE(bg::AnimatorControllers::FromText(c.text, "C", c.what)) << c.what;
    const auto lines = bg::log::EndCapture();
    // Exactly one line may match: none would hide the cause, and more would repeat it.
    EXPECT_EQ(CountLines(lines, c.reason), 1) << c.what << ": " << (lines.empty() ? "nothing logged" : lines.front());
  }
  // Turned off again so that the tests that follow log as usual.
  bg::log::SetQuiet(false);
}

// The first text is valid JSON but an array, so it passes the parser and fails on its shape; the
// file fails before there is any text. Neither may empty the shared set.
TEST(AnimControllers, FailedReloadKeepsTheControllersThatWork) {
  bg::log::SetQuiet(true);
  ASSERT_TRUE(bg::AnimatorControllers::Get("Survivor"));
  EXPECT_FALSE(bg::AnimatorControllers::LoadText("[1, 2]", "broken"));
  EXPECT_FALSE(bg::AnimatorControllers::LoadFile("/nonexistent/controllers.json"));
  EXPECT_TRUE(bg::AnimatorControllers::Get("Survivor"));
  bg::log::SetQuiet(false);
}

TEST(AnimControllers, UnknownTuningKeyOnlyWarns) {
  // The key "stirdeDeg" is a misspelling of "strideDeg", a tuning value the loader knows.
  const std::string text = R"({
    "clips": { "Stand": { "kind": "Locomotion", "walk": { "stirdeDeg": 30 } } },
    "controllers": { "C": { "parameters": [ { "name": "Speed" } ], "states": [ { "name": "S", "clip": "Stand" } ] } }
  })";
  bg::log::SetQuiet(true);
  bg::log::BeginCapture();
  EXPECT_TRUE(bg::AnimatorControllers::FromText(text, "C"));
  // This second load must stay silent, so the total of one line belongs to the misspelled key.
  EXPECT_TRUE(bg::AnimatorControllers::FromText(kMinimal, "C"));
  const auto lines = bg::log::EndCapture();
  bg::log::SetQuiet(false);
  EXPECT_EQ(CountLines(lines, "\"stirdeDeg\""), 1);
  EXPECT_EQ(lines.size(), 1u);
}

// ---- in the main loop ------------------------------------------------------------------------------

// Sets Speed in Update and looks at the bones in LateUpdate, as the game's components do.
struct Walker : bg::Component {
  // Not owned; the test sets it right after adding the component, before the first Update reads
  // it.
  bg::Animator* animator = nullptr;
  // One entry a frame in each list, so the same index means the same frame in both.
  std::vector<double> timeInUpdate, timeInLate;
  glm::vec3 headInLate{0};
  void Update() override {
    animator->SetFloat("Speed", 1);
    timeInUpdate.push_back(animator->normalizedTime());
  }
  void LateUpdate() override {
    timeInLate.push_back(animator->normalizedTime());
    headInLate = animator->BoneWorldPosition(bg::HumanBone::Head);
  }
};

// Notes the frame number at the moment of each hand-over, which shows both skipped frames and late
// ones.
struct FrameCatcher : bg::Component, bg::IPoseReceiver {
  std::vector<int64_t> frames;
  void SetPose(const bg::Pose&) override { frames.push_back(bg::Time::frameCount); }
};

TEST(AnimSubsystem, EvaluatesAfterUpdateAndHandsThePoseOverAfterLateUpdate) {
  bg::AppOptions options;
  options.headless = true;
  options.frames = 30;
  bg::App app(options);
  // Added before Init, so the subsystem is in place when the app starts and its frames run.
  app.AddSubsystem(std::make_unique<bg::Animation>());
  Walker* walker = nullptr;
  FrameCatcher* mesh = nullptr;
  std::vector<int64_t> seenInLate;
  app.onStart = [&] {
    bg::GameObject* go = bg::GameObject::Create("survivor");
    go->transform()->SetPosition({0, 0, 5});
    auto* animator = go->AddComponent<bg::Animator>();
    animator->SetController("Survivor");
    walker = go->AddComponent<Walker>();
    walker->animator = animator;
    mesh = bg::GameObject::Create("body", go->transform())->AddComponent<FrameCatcher>();
  };
  ASSERT_TRUE(app.Init());
  std::vector<int64_t> catcherFrames;
  glm::vec3 head{0};
  while (app.Step()) {
    // Copied after each completed step, so the checks below work on values taken while the loop
    // was still running.
    catcherFrames = mesh->frames;
    head = walker->headInLate;
  }
  ASSERT_GE(walker->timeInLate.size(), 20u);
  // LateUpdate of frame n sees frame n's evaluation; Update of frame n+1 still sees frame n's.
  for (size_t i = 1; i < walker->timeInLate.size(); ++i) {
    // Strictly greater, because the evaluation lies between the two callbacks of a frame. The next
    // line compares exactly, because between LateUpdate and the following Update nothing may
    // advance the animator. The loop starts at 1 since frame 0 has no frame before it.
    EXPECT_GT(walker->timeInLate[i], walker->timeInUpdate[i]) << "frame " << i;
    EXPECT_EQ(walker->timeInUpdate[i], walker->timeInLate[i - 1]) << "frame " << i;
  }
  // The object stands at z = 5, so this shows that LateUpdate sees bones placed in the world and
  // not in model space.
  EXPECT_NEAR(head.z, 5.0f, 0.1f);
  EXPECT_NEAR(head.y, 1.52f, 0.05f);
  // One hand-over per frame while walking, in the frame the pose was made.
  ASSERT_GE(catcherFrames.size(), 20u);
  // Entry i must come from frame i: the first pose is handed over in frame 0 and no frame is left
  // out or served twice.
  for (size_t i = 0; i < catcherFrames.size(); ++i) EXPECT_EQ(catcherFrames[i], int64_t(i));
  app.Shutdown();
  EXPECT_EQ(bg::Animation::activeCount(), 0u);
}

}  // namespace

namespace {

// The copy takes over the settings, meaning the controller and the speed of 0.5, but starts with
// its parameters at their defaults. An attack under way on the original therefore does not carry
// over.
TEST(AnimSubsystem, CopiedObjectGetsAFreshAnimatorOnTheSameController) {
  bg::GameObject* original = bg::GameObject::Create("zombie");
  auto* a = original->AddComponent<bg::Animator>();
  a->SetController("Zombie");
  a->speed = 0.5f;
  a->SetBool("Attack", true);
  bg::GameObject* copy = bg::Instantiate(original);
  ASSERT_TRUE(copy);
  auto* b = copy->GetComponent<bg::Animator>();
  ASSERT_TRUE(b);
  ASSERT_TRUE(b->controller());
  EXPECT_EQ(b->controllerName(), "Zombie");
  EXPECT_EQ(b->speed, 0.5f);
  EXPECT_FALSE(b->GetBool("Attack")) << "parameters are run-time state, not copied";
  // Removes both objects, so their animators do not stay behind for later tests.
  bg::World::Get().Clear();
}

}  // namespace
