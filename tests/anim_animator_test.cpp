/*
 * Runs animators on small scripted scenarios and checks what they do to state, time, events and
 * bones. Each test makes an animator through the shared fixture, sets parameters, then steps it
 * alone with Run or Evaluate, or steps every active one with EvaluateAll, after which PushAll
 * hands the poses out. Results are read back as state names, normalized time counted in passes of
 * the clip, recorded events, or bone positions in model space, where +z is forward. The aliases of
 * one fixture only give each group of tests its own suite name.
 */
#include <cmath>
#include <limits>

#include "anim_test_util.h"
#include "platform/anim/animation_event_receiver.h"
#include "platform/anim/pose_receiver.h"

namespace {

using animtest::AnimatorFixture;
using animtest::CountLines;
using bg::Animator;
using bg::HumanBone;

// ---- parameters --------------------------------------------------------------------------------

using AnimatorParameters = AnimatorFixture;

// Nothing is evaluated between the survivor's sets and reads, so this checks the stored values
// themselves and not their effect on the pose.
TEST_F(AnimatorParameters, DeclaredParametersStartAtTheirDefaultsAndKeepWhatIsSet) {
  Animator* a = Make("Survivor");
  EXPECT_EQ(a->GetFloat("Speed"), 0.0f);
  EXPECT_FALSE(a->GetBool("Zombie"));
  a->SetFloat("Speed", 0.75f);
  a->SetFloat("LookHor", -0.5f);
  a->SetBool("Zombie", true);
  a->SetBool("Speak", true);
  EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 0.75f);
  EXPECT_FLOAT_EQ(a->GetFloat("LookHor"), -0.5f);
  EXPECT_TRUE(a->GetBool("Zombie"));
  EXPECT_TRUE(a->GetBool("Speak"));
  a->SetBool("Zombie", false);
  EXPECT_FALSE(a->GetBool("Zombie"));

  // The zombie's "Attack" is a flag that stays set; the survivor's is a trigger.
  Animator* z = Make("Zombie", "zombie");
  // A bool is a lasting state: a second of evaluations that act on it must leave it set, where a
  // trigger would have been used up.
  z->SetBool("Attack", true);
  Run(z, 1.0f);
  EXPECT_TRUE(z->GetBool("Attack"));
  // No evaluation runs between these calls, so the trigger is still pending, GetBool can see it,
  // and ResetTrigger can withdraw it before a transition takes it.
  a->SetTrigger("Attack");
  EXPECT_TRUE(a->GetBool("Attack")) << "pending until an evaluation";
  a->ResetTrigger("Attack");
  EXPECT_FALSE(a->GetBool("Attack"));
}

// Asks the controller for each name directly, because an animator only logs an undeclared name and
// carries on, so a renamed parameter would otherwise just stop working. The table is kept by hand:
// a name the game starts to use has to be added here.
TEST_F(AnimatorParameters, EveryNameTheGameUsesIsDeclared) {
  struct Use {
    const char* controller;
    const char* name;
  };
  const Use uses[] = {{"Survivor", "Speed"},   {"Survivor", "Zombie"},  {"Survivor", "Attack"},  {"Survivor", "Speak"},
                      {"Survivor", "CloseEye"}, {"Survivor", "LookHor"}, {"Survivor", "LookVer"}, {"Survivor", "BrowHor"},
                      {"Survivor", "BrowVer"},  {"Survivor", "Sad"},     {"Survivor", "Smile"},   {"Survivor", "SadSmile"},
                      {"Zombie", "Speed"},      {"Zombie", "Attack"}};
  for (const Use& u : uses) {
    auto c = bg::AnimatorControllers::Get(u.controller);
    ASSERT_TRUE(c) << u.controller;
    EXPECT_GE(c->ParameterIndex(u.name), 0) << u.controller << " lacks " << u.name;
  }
}

// Two animators each misuse two names for 50 frames, which must give 2 x 2 = 4 lines in total. The
// float set, the float read and the bool set of "Sped" share one line, so the limit is by name and
// not by kind of access.
TEST_F(AnimatorParameters, UnknownNameIsIgnoredAndLoggedOncePerAnimatorAndName) {
  Animator* a = Make("Survivor", "first");
  Animator* b = Make("Survivor", "second");
  const bg::Pose before = a->pose();
  bg::log::SetQuiet(true);
  bg::log::BeginCapture();
  for (int frame = 0; frame < 50; ++frame) {
    for (Animator* x : {a, b}) {
      x->SetFloat("Sped", 1);
      EXPECT_EQ(x->GetFloat("Sped"), 0.0f);
      x->SetBool("Sped", true);
      x->SetTrigger("Jump");
    }
    // A declared name never logs, however often it is set.
    a->SetFloat("LookHor", 0.1f);
    a->SetBool("SadSmile", false);
    // With a step of zero no time passes, so the pose at the end can be compared for equality with
    // the one taken before the loop, even though LookHor was changed.
    bg::Animation::EvaluateAll(0.0f);
  }
  const auto lines = bg::log::EndCapture();
  EXPECT_EQ(CountLines(lines, "\"Sped\""), 2) << "one line for each animator";
  EXPECT_EQ(CountLines(lines, "\"Jump\""), 2);
  // One line for "Sped" and one for "Jump", each naming the object it came from.
  EXPECT_EQ(CountLines(lines, "'first'"), 2);
  EXPECT_EQ(lines.size(), 4u);
  EXPECT_TRUE(SamePose(before, a->pose()));
}

// Both bad values must leave the earlier 1 in place. The run afterwards checks that nothing not
// finite got into the eased state behind the parameter, from where it would spread to the bones.
TEST_F(AnimatorParameters, ValueThatIsNotANumberIsRefused) {
  Animator* a = Make("Survivor");
  a->SetFloat("Speed", 1);
  bg::log::SetQuiet(true);
  a->SetFloat("Speed", std::numeric_limits<float>::quiet_NaN());
  a->SetFloat("Speed", std::numeric_limits<float>::infinity());
  EXPECT_EQ(a->GetFloat("Speed"), 1.0f);
  Run(a, 1.0f);
  for (const bg::BoneTransform& t : a->pose()) {
    // Adding the components is enough: one NaN or infinity makes the whole sum not finite, and
    // opposite infinities add up to NaN.
    EXPECT_TRUE(std::isfinite(t.position.x + t.position.y + t.position.z));
    EXPECT_TRUE(std::isfinite(t.rotation.x + t.rotation.y + t.rotation.z + t.rotation.w));
  }
}

// ---- speed 0 -----------------------------------------------------------------------------------

using AnimatorSpeed = AnimatorFixture;

TEST_F(AnimatorSpeed, ZeroFreezesTimePoseAndEventsUntilResumed) {
  Animator* z = Make("Zombie");
  int blows = 0;
  // The comparison adds 0 or 1, so events with other names are not counted.
  z->onEvent = [&](const std::string& name) { blows += name == "Attack"; };
  z->SetFloat("Speed", 1);
  z->SetBool("Attack", true);
  Run(z, 0.3f);
  const bg::Pose frozen = z->pose();
  const double time = z->normalizedTime();
  const int blowsBefore = blows;

  // The flag is cleared and Speed dropped while frozen, either of which would show in the state or
  // the pose if the animator still ran. The five seconds would hold four full blows of 1.15 s.
  // Time is compared exactly, since not even a rounding error may build up.
  z->speed = 0;
  z->SetBool("Attack", false);
  z->SetFloat("Speed", 0);
  Run(z, 5.0f);
  EXPECT_TRUE(SamePose(frozen, z->pose()));
  EXPECT_EQ(z->normalizedTime(), time);
  EXPECT_EQ(blows, blowsBefore) << "a blow lands every 1.15 s while running";
  EXPECT_EQ(z->currentStateName(), "Attack") << "transitions wait too";

  // The flag goes back on before the next evaluation, so the transition out of Attack never starts
  // and time goes on from where it stood. Two seconds at 1.15 s a pass are about 1.74 passes,
  // above the 1.5 asked for.
  z->speed = 1;
  z->SetBool("Attack", true);
  Run(z, 2.0f);
  EXPECT_GT(z->normalizedTime(), time + 1.5);
  EXPECT_GT(blows, blowsBefore);
}

// Both play the same looping state for the same two seconds, so the ratio of their normalized
// times is the ratio of their speeds.
TEST_F(AnimatorSpeed, HalfSpeedPlaysAtHalfTheRate) {
  Animator* fast = Make("Zombie", "fast");
  Animator* slow = Make("Zombie", "slow");
  slow->speed = 0.5f;
  for (Animator* z : {fast, slow}) z->SetBool("Attack", true);
  Run(fast, 2.0f);
  Run(slow, 2.0f);
  EXPECT_NEAR(slow->normalizedTime(), fast->normalizedTime() / 2, 1e-4);
}

// ---- triggers and states -------------------------------------------------------------------------

using AnimatorTriggers = AnimatorFixture;

TEST_F(AnimatorTriggers, TriggerPlaysItsStateOnceAndIsConsumed) {
  Animator* s = Make("Survivor");
  s->SetBool("Zombie", true);
  // Long enough for the fade into the zombie gait to finish; the test needs ZombieWalk as its
  // starting state, hence the ASSERT that follows.
  Run(s, 1.5f);
  ASSERT_EQ(s->currentStateName(), "ZombieWalk");
  int events = 0, entries = 0;
  s->onEvent = [&](const std::string& name) { events += name == "Attack"; };
  s->SetTrigger("Attack");
  bool wasAttacking = false;
  for (int frame = 0; frame < 300; ++frame) {
    s->Evaluate(1.0f / 60.0f);
    const bool attacking = s->IsInState("ZombieAttack");
    // Counts only the change from not attacking to attacking, so the many frames spent inside one
    // blow give one entry. The 300 frames cover 5 s, which leaves room for an unwanted second blow
    // to show up.
    entries += attacking && !wasAttacking;
    wasAttacking = attacking;
    if (frame == 0) {
      EXPECT_FALSE(s->GetBool("Attack")) << "taken by the transition";
    }
  }
  EXPECT_EQ(entries, 1);
  EXPECT_EQ(events, 1);
  EXPECT_EQ(s->currentStateName(), "ZombieWalk") << "the blow plays once and returns";
}

// The first evaluation must clear the trigger although no transition took it. Zombie is switched
// on only after that, so an attack in the following 4 s could come from nothing but a trigger that
// was kept.
TEST_F(AnimatorTriggers, TriggerNoStateCanTakeIsDroppedNotKeptForLater) {
  Animator* s = Make("Survivor");
  s->SetTrigger("Attack");  // a healthy survivor cannot attack
  s->Evaluate(1.0f / 60.0f);
  EXPECT_FALSE(s->GetBool("Attack"));
  s->SetBool("Zombie", true);
  bool attacked = false;
  for (int frame = 0; frame < 240; ++frame) {
    s->Evaluate(1.0f / 60.0f);
    attacked |= s->IsInState("ZombieAttack");
  }
  EXPECT_FALSE(attacked) << "a stale trigger must not fire once the survivor has turned";
}

TEST_F(AnimatorTriggers, BoolSelectsZombieLocomotionAndBack) {
  Animator* s = Make("Survivor");
  s->SetFloat("Speed", 1);
  Run(s, 0.5f);
  EXPECT_EQ(s->currentStateName(), "Walk");
  // The baseline for the hunch: how far ahead of the model's origin the head is in a normal walk.
  const float headUpright = ModelPos(s, HumanBone::Head).z;
  s->SetBool("Zombie", true);
  // A single evaluation is enough to start the fade but not to finish it; the second that follows
  // completes it.
  s->Evaluate(1.0f / 60.0f);
  EXPECT_TRUE(s->IsInTransition());
  Run(s, 1.0f);
  EXPECT_EQ(s->currentStateName(), "ZombieWalk");
  EXPECT_FALSE(s->IsInTransition());
  // Hunched: head well ahead of the hips, arms reaching forward.
  EXPECT_GT(ModelPos(s, HumanBone::Head).z, headUpright + 0.15f);
  EXPECT_GT(ModelPos(s, HumanBone::LeftHand).z, 0.3f);
  EXPECT_GT(ModelPos(s, HumanBone::RightHand).z, 0.3f);
  s->SetBool("Zombie", false);
  Run(s, 1.0f);
  EXPECT_EQ(s->currentStateName(), "Walk");
}

// Play cuts straight to the state: it is current before any evaluation and no fade is running. A
// name the controller lacks returns false and leaves the current state alone.
TEST_F(AnimatorTriggers, PlayJumpsAndUnknownStateIsRefused) {
  Animator* s = Make("Survivor");
  EXPECT_TRUE(s->Play("ZombieWalk"));
  EXPECT_EQ(s->currentStateName(), "ZombieWalk");
  EXPECT_FALSE(s->IsInTransition());
  bg::log::SetQuiet(true);
  EXPECT_FALSE(s->Play("Dance"));
  EXPECT_EQ(s->currentStateName(), "ZombieWalk");
}

// ---- locomotion ------------------------------------------------------------------------------------

using AnimatorWalk = AnimatorFixture;

// The result of two seconds of walking on the spot, filled in by MeasureStride.
struct Stride {
  float footTravel = 0;  // range of the left foot's forward position
  double cycles = 0;     // gait cycles walked
};

// Sets the speed, waits for it to settle, then samples 240 frames of 1/120 s, which is 2 s, and
// keeps the extremes of the foot. The animator is left at the given speed, so calls in a row on
// one animator also cover the change from one speed to the next.
Stride MeasureStride(Animator* a, float speedParam) {
  a->SetFloat("Speed", speedParam);
  AnimatorFixture::Run(a, 1.5f, 1.0f / 120.0f);  // let the eased speed settle
  Stride s;
  // The limits start far on the wrong side, so the first sample replaces both.
  float lo = 1e9f, hi = -1e9f;
  const double start = a->normalizedTime();
  for (int frame = 0; frame < 240; ++frame) {
    a->Evaluate(1.0f / 120.0f);
    // Column 3 of the bone's matrix holds its translation in model space.
    const float z = glm::vec3(a->BoneModelMatrix(HumanBone::LeftFoot)[3]).z;
    lo = std::min(lo, z);
    hi = std::max(hi, z);
  }
  s.footTravel = hi - lo;
  s.cycles = a->normalizedTime() - start;
  return s;
}

TEST_F(AnimatorWalk, StrideAndStepRateGrowWithSpeedAndStopAtZero) {
  Animator* a = Make("Survivor");
  const Stride still = MeasureStride(a, 0);
  EXPECT_LT(still.footTravel, 0.002f);
  // Compared exactly: at Speed 0 the gait must stand still, not creep.
  EXPECT_EQ(still.cycles, 0.0);

  // Each speed has to beat the one before it, beginning with standing still, so a gait that stops
  // growing between two speeds fails even if its stride is long.
  Stride previous = still;
  for (float speed : {0.5f, 1.0f, 2.0f}) {
    const Stride s = MeasureStride(a, speed);
    EXPECT_GT(s.footTravel, previous.footTravel + 0.05f) << "speed " << speed;
    EXPECT_GT(s.cycles, previous.cycles) << "speed " << speed;
    previous = s;
  }
  EXPECT_GT(previous.footTravel, 0.6f) << "a run reaches far";
  EXPECT_LT(MeasureStride(a, 0).footTravel, 0.002f) << "still again after walking";
}

// The object itself stays in place, so a planted foot appears to slide backwards at walking speed.
// For a survivor at 1.4 m/s that is about 5.8 mm in each frame of 1/240 s. The third case enlarges
// the body, which must not change its speed over the ground.
TEST_F(AnimatorWalk, PlantedFootKeepsPaceWithTheGround) {
  // Survivors walk at 1.4 m/s at Speed 1, zombies at 0.9 m/s: a planted foot moves back through the
  // body at that speed, or it slides. The median over the grounded frames ignores the moment the
  // heel comes down.
  struct Case {
    const char* controller;
    float groundSpeed;
    float scale;
  };
  for (const Case c : {Case{"Survivor", 1.4f, 1.0f}, Case{"Zombie", 0.9f, 1.0f}, Case{"Zombie", 0.9f, 1.4f}}) {
    Animator* a = Make(c.controller);
    a->transform()->SetLocalScale(glm::vec3(c.scale));
    a->SetFloat("Speed", 1);
    const float dt = 1.0f / 240.0f;
    Run(a, 2.0f, dt);
    float groundY = 1e9f;
    // Two seconds of frames find the lowest point the foot reaches; the next loop takes that
    // height as the ground.
    for (int frame = 0; frame < 480; ++frame) {
      a->Evaluate(dt);
      groundY = std::min(groundY, ModelPos(a, HumanBone::LeftFoot).y);
    }
    std::vector<float> speeds;
    for (int frame = 0; frame < 960; ++frame) {
      const glm::vec3 before = ModelPos(a, HumanBone::LeftFoot);
      a->Evaluate(dt);
      const glm::vec3 after = ModelPos(a, HumanBone::LeftFoot);
      // The foot counts as planted when it is within 1 mm of the ground at both ends of the frame,
      // which leaves out lifting and landing. Moving back lowers z, so before minus after is
      // positive. Bone positions are in model units, and the scale turns the result into world
      // speed.
      if (before.y < groundY + 0.001f && after.y < groundY + 0.001f) speeds.push_back((before.z - after.z) / dt * c.scale);
    }
    // An ASSERT, because the median below reads an element that an empty list would not have.
    ASSERT_GT(speeds.size(), 200u) << c.controller << ": the foot is planted for a good part of each step";
    // Puts the median at its place without sorting the rest.
    std::nth_element(speeds.begin(), speeds.begin() + speeds.size() / 2, speeds.end());
    // Fifteen per cent either way: 1.19 to 1.61 m/s for the survivor and 0.765 to 1.035 m/s for
    // the zombie.
    EXPECT_NEAR(speeds[speeds.size() / 2], c.groundSpeed, 0.15 * c.groundSpeed) << c.controller << " at scale " << c.scale;
  }
}

// A body 1.5 times as big covers 1.5 times the ground in one gait cycle, so at the same speed it
// needs 1 / 1.5, about 0.67, of the cycles. The size changes on a running animator, so the scale
// has to be taken into account while it plays.
TEST_F(AnimatorWalk, BiggerBodyTakesSlowerSteps) {
  Animator* a = Make("Zombie");
  a->SetFloat("Speed", 1);
  Run(a, 1.0f);
  double t0 = a->normalizedTime();
  Run(a, 2.0f);
  const double normal = a->normalizedTime() - t0;
  a->transform()->SetLocalScale(glm::vec3(1.5f));
  t0 = a->normalizedTime();
  Run(a, 2.0f);
  EXPECT_NEAR((a->normalizedTime() - t0) / normal, 1 / 1.5, 0.02);
}

// ---- events ------------------------------------------------------------------------------------------

using AnimatorEvents = AnimatorFixture;

// A one-second blow with its event half-way, so frame steps can land exactly on it.
constexpr const char* kBlowText = R"({
  "clips": {
    "Stand": { "kind": "Locomotion", "speedParam": "Speed" },
    "Hit": { "kind": "Blow", "base": "Stand", "length": 1.0,
             "windup": { "at": 0.3, "armsDeg": -90 }, "strike": { "at": 0.5, "armsDeg": 30 } }
  },
  "controllers": {
    "Hitter": {
      "parameters": [ { "name": "Speed" }, { "name": "Go", "type": "bool" } ],
      "states": [
        { "name": "Idle", "clip": "Stand", "events": [ { "name": "Enter", "time": 0 } ] },
        { "name": "Hit", "clip": "Hit", "events": [ { "name": "Strike", "time": 0.5 }, { "name": "Wrap", "time": 0 } ] }
      ],
      "transitions": [ { "from": "Idle", "to": "Hit", "blend": 0.1, "when": [ { "param": "Go", "is": true } ] } ]
    }
  }
})";

// A pass of Hit lasts one second, so elapsed seconds and passes are the same number, and the
// expected counts follow from the time played. A step of 2.5 s spans several passes in one call
// and still has to deliver the events of each.
TEST_F(AnimatorEvents, EachPassFiresOnceWhateverTheFrameStep) {
  auto controller = bg::AnimatorControllers::FromText(kBlowText, "Hitter");
  ASSERT_TRUE(controller);
  // Steps that jump whole passes, land exactly on the event, or creep past it.
  for (float dt : {1.0f / 60.0f, 0.25f, 0.5f, 1.0f, 1.0f / 7.0f, 2.5f, 3.75f}) {
    Animator* a = Make("Zombie", "hitter");
    a->SetController(controller);
    // Kept in order of arrival. Wrap at 0 and Strike at 0.5 have to alternate, so two equal
    // neighbours mean that an event was lost, repeated or delivered out of order.
    std::vector<std::string> fired;
    a->onEvent = [&](const std::string& n) { fired.push_back(n); };
    // Set before the first evaluation, so Idle is left before its own event at time 0 can fire.
    a->SetBool("Go", true);
    double elapsed = 0;
    while (elapsed < 10.2) {
      a->Evaluate(dt);
      elapsed += dt;
    }
    // Passes 0..10 were started, strikes at 0.5 .. 10.5 that lie within the time played.
    const int strikes = int(std::floor(elapsed - 0.5)) + 1;
    // Steps of 0.25 s end at 10.25 s: floor(9.75) + 1 = 10 strikes and floor(10.25) + 1 = 11
    // wraps. Steps of 2.5 s end at 12.5 s, exactly on a strike, which counts: 13 of each.
    const int wraps = int(std::floor(elapsed)) + 1;  // the first at entry, then one per loop
    EXPECT_EQ(CountLines(fired, "Strike"), strikes) << "dt " << dt;
    EXPECT_EQ(CountLines(fired, "Wrap"), wraps) << "dt " << dt;
    EXPECT_EQ(CountLines(fired, "Enter"), 0) << "Idle never played a step";
    // In the order they happened.
    for (size_t i = 1; i < fired.size(); ++i) EXPECT_NE(fired[i], fired[i - 1]) << "dt " << dt << " at " << i;
  }
}

// Records event names in order. It stores its own strings, since the view it is handed need not
// outlive the call.
struct BlowReceiver : bg::Component, bg::IAnimationEventReceiver {
  std::vector<std::string> got;
  void OnAnimationEvent(std::string_view name) override { got.emplace_back(name); }
};

TEST_F(AnimatorEvents, ZombieBlowReachesReceiversOnItsObjectOnly) {
  Animator* z = Make("Zombie");
  auto* own = z->gameObject()->AddComponent<BlowReceiver>();
  auto* off = z->gameObject()->AddComponent<BlowReceiver>();
  // A disabled receiver on the same object and an enabled one on a child are the two that must
  // hear nothing.
  off->SetEnabled(false);
  bg::GameObject* child = bg::GameObject::Create("arm", z->transform());
  auto* childReceiver = child->AddComponent<BlowReceiver>();
  int callbacks = 0;
  z->onEvent = [&](const std::string&) { ++callbacks; };
  z->SetBool("Attack", true);
  // Three passes of 1.15 s are 3.45 s, with strikes at 0.575, 1.725 and 2.875 s. The run ends as
  // the third pass does, so clearing the flag afterwards leaves a fourth blow no time to land.
  Run(z, 1.15f * 3);  // three blows, each striking half-way
  EXPECT_EQ(own->got, (std::vector<std::string>{"Attack", "Attack", "Attack"}));
  EXPECT_EQ(callbacks, 3);
  EXPECT_TRUE(off->got.empty());
  EXPECT_TRUE(childReceiver->got.empty());
  z->SetBool("Attack", false);
  Run(z, 3.0f);
  EXPECT_EQ(own->got.size(), 3u) << "no blows once the flag is off";
}

// The callback destroys the animator's own object in the middle of its evaluation. The receiver
// must then get nothing, which also requires the callback to run before the receivers.
TEST_F(AnimatorEvents, HandlerMayStopTheAnimatorMidFrame) {
  Animator* z = Make("Zombie");
  auto* receiver = z->gameObject()->AddComponent<BlowReceiver>();
  z->onEvent = [&](const std::string&) { bg::Destroy(z->gameObject()); };
  z->SetBool("Attack", true);
  // About 3.3 s, well past the first strike at 0.575 s, so many frames run with the object
  // destroyed but not yet flushed.
  for (int i = 0; i < 200; ++i) bg::Animation::EvaluateAll(1.0f / 60.0f);
  EXPECT_TRUE(receiver->got.empty()) << "the object was destroyed by the first event";
  // Flushed only after the receiver has been read, because the receiver goes with its object. The
  // last EvaluateAll then has to cope with no animators left.
  bg::World::Get().FlushDestroyed();
  EXPECT_EQ(bg::Animation::activeCount(), 0u);
  bg::Animation::EvaluateAll(1.0f / 60.0f);
}

// ---- cross-fades -----------------------------------------------------------------------------------

using AnimatorBlend = AnimatorFixture;

TEST_F(AnimatorBlend, SwitchingStatesNeverMakesThePoseJump) {
  // At a thousand frames a second no bone moves 2 cm in a frame, not even a fist in a blow; a
  // cut between a walk and the zombie hunch would move the hands by half a metre.
  const float dt = 1.0f / 1000.0f, bound = 0.02f;
  Animator* s = Make("Survivor");
  s->SetFloat("Speed", 1);
  Run(s, 1.0f, dt);
  auto previous = AllModelPos(s);
  float worst = 0;
  // Keeps the largest distance a bone moves in one frame. The previous pose carries over from call
  // to call, so a jump caused by a parameter changed between two calls is caught by the first
  // frame of the next.
  auto frames = [&](float seconds) {
    for (float t = 0; t < seconds; t += dt) {
      s->Evaluate(dt);
      const auto now = AllModelPos(s);
      worst = std::max(worst, MaxJump(previous, now));
      previous = now;
    }
  };
  frames(1.0f);
  // Taken before any state change. The bound of 2 cm in a millisecond is 20 m/s, and if plain
  // walking already came near it, the final check would say nothing about the fades.
  const float steady = worst;
  s->SetBool("Zombie", true);
  frames(0.3f);  // half-way through the fade...
  s->SetBool("Zombie", false);  // ...turn back: the fade is interrupted
  frames(0.2f);
  s->SetBool("Zombie", true);
  frames(1.5f);
  s->SetFloat("Speed", 0);
  // The blow starts from a zombie told to stand, and is cut short 0.2 s later by turning the
  // survivor back.
  s->SetTrigger("Attack");
  frames(0.2f);
  s->SetBool("Zombie", false);  // the blow is broken off
  frames(0.3f);
  s->SetFloat("Speed", 2);  // the sudden jumps of "Speed" are eased
  frames(1.0f);
  s->SetFloat("Speed", 0);
  frames(1.0f);
  EXPECT_LT(steady, bound) << "the bound is above plain walking";
  EXPECT_LT(worst, bound);
}

// ---- limp ---------------------------------------------------------------------------------------------

using AnimatorLimp = AnimatorFixture;

TEST_F(AnimatorLimp, LimpBodyStopsBeingDrivenAndKeepsWhatPhysicsWrites) {
  Animator* s = Make("Survivor");
  int events = 0;
  s->onEvent = [&](const std::string&) { ++events; };
  s->SetFloat("Speed", 1);
  Run(s, 1.0f);
  s->SetLimp(true);
  // The y part of the face's direction: it falls as the head tips down, so a drop of 0.3 shows the
  // neck going slack.
  const float faceBefore = ModelForward(s, HumanBone::Head).y;
  EXPECT_TRUE(s->isLimp());

  // Physics writes the thigh; the rest goes slack over a moment and then holds still.
  bg::BoneTransform thigh = s->pose()[int(HumanBone::LeftUpperLeg)];
  thigh.rotation = bg::EulerDegrees({-70, 0, 0});
  // Written after SetLimp, as physics would do it. The exact comparison of this rotation further
  // down shows that the slackening of the other bones leaves a written bone alone.
  s->WriteBone(HumanBone::LeftUpperLeg, thigh);
  Run(s, 2.0f);
  const bg::Pose settled = s->pose();
  EXPECT_LT(ModelForward(s, HumanBone::Head).y, faceBefore - 0.3f) << "the head drops";

  // Each of these would move a driven body: gait, state, blow and jaw. The limp one must keep the
  // very same pose and fire no event.
  s->SetFloat("Speed", 2);
  s->SetBool("Zombie", true);
  s->SetTrigger("Attack");
  s->SetBool("Speak", true);
  Run(s, 3.0f);
  EXPECT_TRUE(SamePose(settled, s->pose())) << "parameters no longer move a limp body";
  EXPECT_EQ(s->pose()[int(HumanBone::LeftUpperLeg)].rotation, thigh.rotation);
  EXPECT_EQ(events, 0);

  // Back to life: a smooth return into the current state.
  auto previous = AllModelPos(s);
  // The limp pose was recorded just before this call, so a snap in the first driven frame counts
  // as a jump. The limit of 5 cm in 1/120 s is 6 m/s.
  s->SetLimp(false);
  float worst = 0;
  for (int frame = 0; frame < 120; ++frame) {
    s->Evaluate(1.0f / 120.0f);
    const auto now = AllModelPos(s);
    worst = std::max(worst, MaxJump(previous, now));
    previous = now;
  }
  EXPECT_LT(worst, 0.05f);
  EXPECT_FALSE(SamePose(settled, s->pose()));
}

// ---- face ------------------------------------------------------------------------------------------------

using AnimatorFace = AnimatorFixture;

// Each case names a parameter and a number that grows when its expression shows. Movements that go
// down, such as the jaw and the hanging head, are negated so that one comparison serves them all.
TEST_F(AnimatorFace, FaceParametersMoveTheirBones) {
  struct Case {
    const char* what;
    std::function<void(Animator*)> set;
    std::function<float(const Animator*)> measure;  // grows when the expression shows
  };
  const Case cases[] = {
      {"LookHor right", [](Animator* a) { a->SetFloat("LookHor", 1); },
       [](const Animator* a) { return LocalForward(a, HumanBone::LeftEye).x; }},
      {"LookVer up", [](Animator* a) { a->SetFloat("LookVer", 1); },
       [](const Animator* a) { return LocalForward(a, HumanBone::RightEye).y; }},
      {"BrowVer raises", [](Animator* a) { a->SetFloat("BrowVer", 1); },
       [](const Animator* a) { return a->pose()[int(HumanBone::LeftBrow)].position.y; }},
      {"BrowHor apart", [](Animator* a) { a->SetFloat("BrowHor", 1); },
       [](const Animator* a) { return a->pose()[int(HumanBone::RightBrow)].position.x; }},
      {"Sad hangs the head", [](Animator* a) { a->SetBool("Sad", true); },
       [](const Animator* a) { return -ModelForward(a, HumanBone::Head).y; }},
      {"Smile lifts the head", [](Animator* a) { a->SetBool("Smile", true); },
       [](const Animator* a) { return ModelForward(a, HumanBone::Head).y; }},
      {"Speak opens the jaw", [](Animator* a) { a->SetBool("Speak", true); },
       [](const Animator* a) { return -LocalForward(a, HumanBone::Jaw).y; }},
  };
  for (const Case& c : cases) {
    // A fresh animator for each case keeps one expression from adding to the next.
    Animator* a = Make("Survivor", c.what);
    Run(a, 1.0f);
    float before = -1e9f, after = -1e9f;
    // Takes the peak over a second instead of one sample, so the result does not depend on which
    // moment of a repeating motion is caught. The comma makes the evaluation happen before the
    // measurement.
    for (int f = 0; f < 60; ++f) a->Evaluate(1.0f / 60.0f), before = std::max(before, c.measure(a));
    c.set(a);
    Run(a, 1.0f);
    for (int f = 0; f < 60; ++f) a->Evaluate(1.0f / 60.0f), after = std::max(after, c.measure(a));
    EXPECT_GT(after, before + 0.001f) << c.what;
  }
}

TEST_F(AnimatorFace, CloseEyeBlinksOnceAndTheFaceBlinksByItself) {
  Animator* a = Make("Survivor");
  auto lid = [&] { return -LocalForward(a, HumanBone::LeftEyelid).y; };  // the lid tips down as it closes
  Run(a, 0.5f);
  const float open = lid();
  a->SetTrigger("CloseEye");
  float shut = open;
  // Fifteen frames are 0.25 s. The peak is kept because the lid may already be opening again at
  // the end of them.
  for (int f = 0; f < 15; ++f) a->Evaluate(1.0f / 60.0f), shut = std::max(shut, lid());
  EXPECT_GT(shut, open + 0.5f) << "closed within a quarter second";
  Run(a, 0.5f);
  EXPECT_NEAR(lid(), open, 1e-3f) << "open again";
  // Left alone the face still blinks now and then.
  int blinks = 0;
  bool closed = false;
  // Forty seconds in which only the change from open to closed is counted. Three to nine blinks
  // mean one every 4 to 13 s or so.
  for (int f = 0; f < 60 * 40; ++f) {
    a->Evaluate(1.0f / 60.0f);
    const bool c = lid() > open + 0.5f;
    blinks += c && !closed;
    closed = c;
  }
  EXPECT_GE(blinks, 3);
  EXPECT_LE(blinks, 9);
}

// ---- output ----------------------------------------------------------------------------------------------

struct PoseCatcher : bg::Component, bg::IPoseReceiver {
  // Counting the hand-overs tells a pose that was not sent from one that was sent again with the
  // same values.
  int received = 0;
  bg::Pose last{};
  void SetPose(const bg::Pose& p) override {
    ++received;
    last = p;
  }
};

using AnimatorOutput = AnimatorFixture;

TEST_F(AnimatorOutput, PoseGoesToReceiversOnTheObjectAndBelowWhenItChanges) {
  Animator* a = Make("Survivor");
  auto* body = a->gameObject()->AddComponent<PoseCatcher>();
  bg::GameObject* hat = bg::GameObject::Create("hat", a->transform());
  hat->SetActive(false);  // hidden parts stay posed, ready to be shown
  auto* hatMesh = hat->AddComponent<PoseCatcher>();
  bg::Pose sunk{};
  // The returned number is the handle that RemovePoseSink needs later.
  const int sink = a->AddPoseSink([&](const bg::Pose& p) { sunk = p; });

  a->SetFloat("Speed", 1);
  // Evaluating only makes the pose; receivers and sinks get it from PushAll.
  bg::Animation::EvaluateAll(1.0f / 60.0f);
  bg::Animation::PushAll();
  EXPECT_EQ(body->received, 1);
  EXPECT_EQ(hatMesh->received, 1);
  EXPECT_TRUE(SamePose(body->last, a->pose()));
  EXPECT_TRUE(SamePose(sunk, a->pose()));

  // At speed 0 the pose stays the same, so five more rounds must add no hand-over.
  a->speed = 0;
  for (int i = 0; i < 5; ++i) bg::Animation::EvaluateAll(1.0f / 60.0f), bg::Animation::PushAll();
  EXPECT_EQ(body->received, 1) << "an unchanged pose is not sent again";

  // A part added later gets the pose once the animator has looked again, a destroyed one never.
  bg::GameObject* glasses = bg::GameObject::Create("glasses", a->transform());
  auto* glassesMesh = glasses->AddComponent<PoseCatcher>();
  bg::Destroy(hat);
  bg::World::Get().FlushDestroyed();
  // The animator keeps a list of receivers, so it has to look again after parts were added or
  // destroyed. The hat is flushed first, so its receiver is gone by then and is not read again.
  a->RefreshReceivers();
  // Only the newcomer gets the unchanged pose: the body's count is 2 after the next new pose, so
  // this push must not reach it.
  bg::Animation::PushAll();
  EXPECT_EQ(glassesMesh->received, 1);
  EXPECT_TRUE(SamePose(glassesMesh->last, a->pose()));

  a->RemovePoseSink(sink);
  a->speed = 1;
  // A copy, to show that the removed sink is not written by the next push.
  const bg::Pose old = sunk;
  bg::Animation::EvaluateAll(1.0f / 60.0f);
  bg::Animation::PushAll();
  EXPECT_TRUE(SamePose(sunk, old));
  EXPECT_EQ(body->received, 2);
}

TEST_F(AnimatorOutput, BonePositionsFollowTheObjectInTheWorld) {
  Animator* a = Make("Survivor");
  a->transform()->SetPosition({3, 0, -2});
  a->transform()->SetRotation(bg::EulerDegrees({0, 90, 0}));
  Run(a, 0.2f);
  const glm::vec3 head = a->BoneWorldPosition(HumanBone::Head);
  EXPECT_NEAR(head.y, 1.55f, 0.05f);
  const glm::vec3 expect = a->transform()->TransformPoint(ModelPos(a, HumanBone::Head));
  EXPECT_NEAR(glm::distance(head, expect), 0.0f, 1e-5f);
  // The zombie's reaching hand is in front of it: after a quarter turn, towards +X.
  a->SetBool("Zombie", true);
  Run(a, 1.5f);
  // The quarter turn takes the model's +z to the world's +x. With the object at x = 3, a hand more
  // than 0.3 in front of it lies beyond 3.3.
  EXPECT_GT(a->BoneWorldPosition(HumanBone::RightHand).x, 3.3f);
}

TEST_F(AnimatorOutput, AnimatorWithoutControllerHoldsTheRestPose) {
  bg::log::SetQuiet(true);
  bg::GameObject* go = bg::GameObject::Create("nobody");
  auto* a = go->AddComponent<Animator>();
  // The failed lookup leaves a usable animator: setting parameters and evaluating still work, the
  // pose stays at rest and the state name is empty.
  EXPECT_FALSE(a->SetController("NoSuchController"));
  a->SetFloat("Speed", 1);
  Run(a, 1.0f);
  EXPECT_TRUE(SamePose(a->pose(), a->skeleton().rest));
  EXPECT_EQ(a->currentStateName(), "");
}

}  // namespace
