#include "platform/anim/clips.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/transform.h"

namespace bg {
namespace {

using B = HumanBone;
constexpr float kTau = 6.28318530718f;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Smooth(float u) {
  u = Clamp01(u);
  return u * u * (3 - 2 * u);
}
float SmoothRange(float lo, float hi, float u) { return Smooth((u - lo) / (hi - lo)); }
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
float SinDeg(float deg) { return std::sin(glm::radians(deg)); }
float CosDeg(float deg) { return std::cos(glm::radians(deg)); }

// Angles are gathered per bone as Euler degrees (x pitch, y yaw, z roll) plus a position offset,
// then turned into the pose once. Signs, for a body facing +Z:
//   legs and arms: -x swings the limb forward; knees +x bend; elbows -x bend; feet +x point the toe
//   spine, neck, head: +x bends forward (head: face down); jaw and lids: +x open / close
//   eyes: +y looks right, -x looks up; left arm -z / right arm +z lift the arm out to the side.
struct PoseBuilder {
  std::array<glm::vec3, kHumanBoneCount> deg{};
  std::array<glm::vec3, kHumanBoneCount> offset{};

  glm::vec3& operator[](B b) { return deg[int(b)]; }
  glm::vec3& Offset(B b) { return offset[int(b)]; }

  void Build(const Skeleton& sk, Pose& out) const {
    for (int i = 0; i < kHumanBoneCount; ++i) {
      out[i].position = sk.rest[i].position + offset[i];
      out[i].rotation = sk.rest[i].rotation * EulerDegrees(deg[i]);
      out[i].scale = sk.rest[i].scale;
    }
  }
};

GaitTuning LerpGait(const GaitTuning& a, const GaitTuning& b, float t) {
  GaitTuning g;
  g.strideDeg = Lerp(a.strideDeg, b.strideDeg, t);
  g.duty = Lerp(a.duty, b.duty, t);
  g.kneeStanceDeg = Lerp(a.kneeStanceDeg, b.kneeStanceDeg, t);
  g.kneeSwingDeg = Lerp(a.kneeSwingDeg, b.kneeSwingDeg, t);
  g.toeOffDeg = Lerp(a.toeOffDeg, b.toeOffDeg, t);
  g.armSwingDeg = Lerp(a.armSwingDeg, b.armSwingDeg, t);
  g.elbowDeg = Lerp(a.elbowDeg, b.elbowDeg, t);
  g.elbowSwingDeg = Lerp(a.elbowSwingDeg, b.elbowSwingDeg, t);
  g.pelvisYawDeg = Lerp(a.pelvisYawDeg, b.pelvisYawDeg, t);
  g.pelvisRollDeg = Lerp(a.pelvisRollDeg, b.pelvisRollDeg, t);
  g.chestCounterDeg = Lerp(a.chestCounterDeg, b.chestCounterDeg, t);
  g.swayMetres = Lerp(a.swayMetres, b.swayMetres, t);
  g.leanDeg = Lerp(a.leanDeg, b.leanDeg, t);
  g.headNodDeg = Lerp(a.headNodDeg, b.headNodDeg, t);
  return g;
}

// The gait at an eased speed: walk weight (0 standing .. 1 walking), run blend and the stride
// amplitude. Slow steps are short steps at the walking rhythm.
struct GaitMix {
  float walk = 0, run = 0, amplitude = 0;
  GaitTuning gait;
};

GaitMix MixGait(const LocomotionTuning& t, float speed, float variation) {
  GaitMix m;
  m.walk = Clamp01(speed / t.walkAt);
  m.run = Clamp01((speed - t.walkAt) / (t.runAt - t.walkAt));
  m.amplitude = m.walk;
  m.gait = LerpGait(t.walk, t.run, m.run);
  // Bodies differ in stride length; the step rate follows from it, so feet still keep pace.
  m.gait.strideDeg *= 1 + t.strideJitter * (2 * variation - 1);
  return m;
}

struct Leg {
  float thigh = 0, knee = 0, foot = 0;  // forward swing, bend, toe down (degrees)
};

// One leg at gait phase p (0 heel strike, planted until the duty share, then swinging forward).
// The thigh moves at an even rate while planted so the foot keeps pace with the ground.
Leg LegAt(float p, const GaitTuning& g, float amplitude, float lift, float kneeBend) {
  const float a = g.strideDeg * amplitude;
  const float duty = std::clamp(g.duty, 0.05f, 0.95f);
  Leg leg;
  if (p < duty) {
    const float u = p / duty;
    leg.thigh = a * (1 - 2 * u);
    leg.knee = g.kneeStanceDeg * amplitude + kneeBend;
    leg.foot = g.toeOffDeg * amplitude * SmoothRange(0.7f, 1.0f, u);
  } else {
    // The thigh is forward before the swing ends; the knee straightening lowers the foot onto the
    // heel, so the foot does not skim the ground on the way.
    const float u = (p - duty) / (1 - duty);
    leg.thigh = -a + 2 * a * Smooth(u / 0.8f);
    leg.knee = g.kneeStanceDeg * amplitude + kneeBend + g.kneeSwingDeg * amplitude * lift * std::sin(3.14159265f * u);
    leg.foot = g.toeOffDeg * amplitude * (1 - SmoothRange(0.0f, 0.3f, u));
  }
  leg.thigh += kneeBend * 0.5f;  // a crouch pushes the knees forward over the feet
  return leg;
}

float UpperLeg(const Skeleton& sk) { return glm::length(sk.rest[int(B::LeftLowerLeg)].position); }
float LowerLeg(const Skeleton& sk) { return glm::length(sk.rest[int(B::LeftFoot)].position); }

// Lowers or raises the hips so the lower foot stands exactly where it stands at rest. Runs last,
// over the finished leg angles and pelvis roll, so every clip keeps its feet on the ground.
void Ground(PoseBuilder& b, const Skeleton& sk) {
  const float upper = UpperLeg(sk), lower = LowerLeg(sk);
  const float roll = glm::radians(b[B::Hips].z);
  float lowest = 1e9f, restLowest = 1e9f;
  struct LegBones {
    B thigh, shin, foot;
  };
  for (auto [thigh, shin, foot] : {LegBones{B::LeftUpperLeg, B::LeftLowerLeg, B::LeftFoot},
                                   LegBones{B::RightUpperLeg, B::RightLowerLeg, B::RightFoot}}) {
    const glm::vec3 joint = sk.rest[int(thigh)].position;
    const float jointY = joint.x * std::sin(roll) + joint.y * std::cos(roll);
    const float forward = -b[thigh].x, knee = b[shin].x, side = b[B::Hips].z + b[thigh].z;
    // A foot pushing off stands on its toes: the ankle rises by the foot's length times the
    // toe angle (the ball of the foot sits about a fifth of a leg ahead of the ankle).
    const float toe = std::max(0.0f, b[foot].x - (forward - knee));
    const float hang = CosDeg(side) * (upper * CosDeg(forward) + lower * CosDeg(forward - knee)) +
                       0.19f * (upper + lower) * SinDeg(toe);
    lowest = std::min(lowest, jointY - hang);
    restLowest = std::min(restLowest, joint.y - upper - lower);
  }
  b.Offset(B::Hips).y += restLowest - lowest;
}

void PoseLeg(PoseBuilder& b, B thigh, B shin, B foot, const Leg& l) {
  b[thigh].x -= l.thigh;
  b[shin].x += l.knee;
  b[foot].x += l.thigh - l.knee + l.foot;  // keeps the sole level through the step
}


void SampleLocomotion(const LocomotionTuning& t, const ClipMemory& m, float speed, const ClipContext& ctx,
                      PoseBuilder& b) {
  const GaitMix mix = MixGait(t, speed, ctx.variation);
  const GaitTuning& g = mix.gait;
  const float amp = mix.amplitude;
  const float still = 1 - mix.walk;
  const float phase = float(m.phase - std::floor(m.phase));
  const float c1 = std::cos(kTau * phase), s1 = std::sin(kTau * phase);
  const float time = float(m.seconds) + ctx.variation * 37.0f;
  const PostureTuning& pt = t.posture;
  const IdleTuning& id = t.idle;

  // Legs, with the hips lowered so the planted foot stays on the ground.
  const Leg left = LegAt(phase, g, amp, 1.0f, pt.kneeBendDeg);
  const float pr = phase + 0.5f >= 1 ? phase - 0.5f : phase + 0.5f;
  const Leg right = LegAt(pr, g, amp, 1.0f - pt.dragLeg, pt.kneeBendDeg);
  PoseLeg(b, B::LeftUpperLeg, B::LeftLowerLeg, B::LeftFoot, left);
  PoseLeg(b, B::RightUpperLeg, B::RightLowerLeg, B::RightFoot, right);
  const float upper = UpperLeg(ctx.skeleton), lower = LowerLeg(ctx.skeleton);

  // Pelvis and spine: turn with the forward leg, drop on the swinging side, shift over the planted foot.
  b[B::Hips].y += g.pelvisYawDeg * amp * c1;
  b[B::Spine].y -= (g.pelvisYawDeg + g.chestCounterDeg) * amp * c1;
  b[B::Hips].z -= g.pelvisRollDeg * amp * s1;
  b[B::Spine].z += 0.5f * g.pelvisRollDeg * amp * s1;
  b[B::Hips].z += pt.dragRollDeg * amp * std::max(0.0f, s1);
  b.Offset(B::Hips).x -= g.swayMetres * amp * s1;
  b[B::Spine].x += g.leanDeg * mix.walk;
  b[B::Head].x -= g.headNodDeg * amp * std::cos(2 * kTau * phase);

  // Arms swing against the legs; the elbow bends more as the arm comes forward.
  const float swing = g.armSwingDeg * amp;
  b[B::LeftUpperArm].x += swing * c1;
  b[B::RightUpperArm].x -= swing * c1;
  const float elbow = Lerp(id.elbowDeg, g.elbowDeg, mix.walk);
  b[B::LeftLowerArm].x -= elbow + g.elbowSwingDeg * amp * std::max(0.0f, -c1);
  b[B::RightLowerArm].x -= elbow + g.elbowSwingDeg * amp * std::max(0.0f, c1);
  b[B::LeftUpperArm].z -= id.armOutDeg;
  b[B::RightUpperArm].z += id.armOutDeg;

  // Idle: breathing never stops; the weight shift and head drift fade as walking takes over.
  const float breath = std::sin(kTau * id.breathRate * time);
  b[B::Chest].x -= breath * id.breathChestDeg;
  b[B::LeftShoulder].z -= breath * id.breathShoulderDeg;
  b[B::RightShoulder].z += breath * id.breathShoulderDeg;
  const float shift = id.shiftPeriod > 0 ? std::sin(kTau * time / id.shiftPeriod) : 0.0f;
  b.Offset(B::Hips).x += shift * id.shiftMetres * still;
  b[B::Hips].z += shift * id.shiftRollDeg * still;
  b[B::Spine].z -= shift * id.shiftRollDeg * 0.6f * still;
  b[B::Head].y += id.headDriftDeg * std::sin(kTau * 0.07f * time + 1.3f) * still;
  b[B::Head].x += 0.5f * id.headDriftDeg * std::sin(kTau * 0.11f * time) * still;

  // Posture: the held shape of the body (the zombie hunch, arms reaching forward).
  b[B::Spine].x += pt.spinePitchDeg;
  b[B::Chest].x += pt.chestPitchDeg;
  b[B::Neck].x += pt.neckPitchDeg;
  b[B::Head].x += pt.headPitchDeg;
  b[B::Head].z += pt.headRollDeg + pt.lollDeg * std::sin(kTau * pt.lollRate * time);
  b[B::Neck].z += 0.4f * pt.lollDeg * std::sin(kTau * pt.lollRate * time - 0.6f);
  const float bob = pt.armBobDeg * amp * std::sin(2 * kTau * phase);
  b[B::LeftUpperArm].x -= pt.armForwardDeg + bob;
  b[B::RightUpperArm].x -= pt.armForwardDeg - bob;
  b[B::LeftUpperArm].y += pt.armInDeg;
  b[B::RightUpperArm].y -= pt.armInDeg;
  b[B::LeftLowerArm].x -= pt.elbowDeg;
  b[B::RightLowerArm].x -= pt.elbowDeg;
  b[B::LeftHand].x += pt.handDroopDeg;
  b[B::RightHand].x += pt.handDroopDeg;
  b[B::Jaw].x += pt.jawOpenDeg * (0.8f + 0.2f * std::sin(kTau * 0.7f * time));
  const float sway = std::sin(kTau * pt.swayRate * time) * (1 - 0.5f * mix.walk);
  b.Offset(B::Hips).x += pt.swayMetres * sway;
  b[B::Hips].z += pt.swayMetres * 60.0f * sway;  // about one degree per centimetre of sway
  b[B::Chest].z -= pt.swayMetres * 90.0f * sway;

  // The pelvis shifts, rolls and turns over the feet, not with them: the legs take back what the
  // hips did, so planted feet stay where they are.
  const float lateral = glm::degrees(std::asin(std::clamp(b.Offset(B::Hips).x / (upper + lower), -0.5f, 0.5f)));
  for (B thigh : {B::LeftUpperLeg, B::RightUpperLeg}) {
    b[thigh].z -= b[B::Hips].z + lateral;
    b[thigh].y -= b[B::Hips].y;
  }
  for (B foot : {B::LeftFoot, B::RightFoot}) b[foot].z += lateral;
}

void ApplyBlowKey(PoseBuilder& b, const BlowKey& k, float w, float side) {
  const float arms = k.armsDeg * w, elbows = k.elbowsDeg * w, hands = k.handsDeg * w;
  b[B::LeftUpperArm].x += arms;
  b[B::RightUpperArm].x += arms;
  b[B::LeftLowerArm].x += elbows;
  b[B::RightLowerArm].x += elbows;
  b[B::LeftHand].x += hands;
  b[B::RightHand].x += hands;
  b[B::Chest].x += k.chestDeg * w;
  b[B::Spine].x += 0.5f * k.chestDeg * w;
  b[B::Head].x += k.headDeg * w;
  b[B::Chest].y += k.twistDeg * w * side;
  for (B thigh : {B::LeftUpperLeg, B::RightUpperLeg}) b[thigh].x -= 0.5f * k.kneesDeg * w;
  for (B shin : {B::LeftLowerLeg, B::RightLowerLeg}) b[shin].x += k.kneesDeg * w;
  for (B foot : {B::LeftFoot, B::RightFoot}) b[foot].x -= 0.5f * k.kneesDeg * w;
}

}  // namespace

float GaitCadence(const LocomotionTuning& t, float speed, const ClipContext& ctx) {
  const GaitMix mix = MixGait(t, speed, ctx.variation);
  const float a = mix.gait.strideDeg * mix.amplitude;
  const float kneeStance = mix.gait.kneeStanceDeg * mix.amplitude + t.posture.kneeBendDeg;
  // The planted foot travels back this far relative to the hips over one stance.
  const float reach = 2 * SinDeg(a) * (UpperLeg(ctx.skeleton) + LowerLeg(ctx.skeleton) * CosDeg(kneeStance));
  const float worldReach = reach * std::max(ctx.bodyScale, 0.01f);
  if (worldReach < 1e-4f) return 0;
  const float groundSpeed = std::max(speed, 0.0f) * t.groundSpeedPerUnit;
  // Planted for duty of a cycle while covering reach: cycles per second.
  return groundSpeed * std::clamp(mix.gait.duty, 0.05f, 0.95f) / worldReach;
}

double AdvanceClip(const ClipDef& clip, ClipMemory& m, float speedValue, float dt, const ClipContext& ctx) {
  m.seconds += dt;
  // A blow keeps the legs of its base clip going, so a zombie can strike while it shuffles.
  const LocomotionTuning& t = clip.locomotion;
  if (!m.primed) {
    m.speed = speedValue;
    m.speedRate = 0;
    m.primed = true;
  } else if (t.speedSmoothing > 0) {
    // A critically damped spring: a jump of the parameter starts and ends the change gently, and
    // the exact solution stays stable for any frame step.
    const float w = 2 / t.speedSmoothing;
    const float x0 = m.speed - speedValue, v0 = m.speedRate;
    const float k = v0 + w * x0, e = std::exp(-w * dt);
    m.speed = speedValue + (x0 + k * dt) * e;
    m.speedRate = (v0 - w * k * dt) * e;
  } else {
    m.speed = speedValue;
    m.speedRate = 0;
  }
  if (std::abs(speedValue - m.speed) < 1e-3f && std::abs(m.speedRate) < 1e-2f) {
    m.speed = speedValue;  // settle, so standing is exactly still
    m.speedRate = 0;
  }
  const double cycles = double(GaitCadence(t, m.speed, ctx)) * dt;
  m.phase += cycles;
  return clip.kind == ClipKind::Blow ? dt / clip.blow.length : cycles;
}

void SampleClip(const ClipDef& clip, const ClipMemory& m, double u, int64_t pass, const ClipContext& ctx, Pose& out) {
  PoseBuilder b;
  if (clip.kind == ClipKind::Locomotion) {
    SampleLocomotion(clip.locomotion, m, m.speed, ctx, b);
  } else {
    // The blow rises out of its base clip's posture and settles back into it, so a blow that
    // repeats joins up with itself.
    SampleLocomotion(clip.locomotion, m, m.speed, ctx, b);
    const BlowTuning& bt = clip.blow;
    const float t = Clamp01(float(u));
    const float side = (pass % 2 == 0) ? 1.0f : -1.0f;
    if (t < bt.windup.at) {
      ApplyBlowKey(b, bt.windup, SmoothRange(0, bt.windup.at, t), side);
    } else if (t < bt.strike.at) {
      const float k = SmoothRange(bt.windup.at, bt.strike.at, t);
      ApplyBlowKey(b, bt.windup, 1 - k, side);
      ApplyBlowKey(b, bt.strike, k, side);
    } else {
      ApplyBlowKey(b, bt.strike, 1 - SmoothRange(bt.strike.at, 1, t), side);
    }
  }
  Ground(b, ctx.skeleton);
  b.Build(ctx.skeleton, out);
}

// ---- face ----------------------------------------------------------------------------------------

namespace {

float NextRandom(uint32_t& s) {
  // xorshift32: a private stream per face so blinks stay reproducible and apart.
  if (s == 0) s = 0x9E3779B9u;
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return float(s >> 8) / float(1u << 24);
}

// x with Smooth(x) == y, for y in 0..1.
float InverseSmooth(float y) { return 0.5f - std::sin(std::asin(std::clamp(1 - 2 * y, -1.0f, 1.0f)) / 3); }

void Approach(float& value, float target, float seconds, float dt) {
  if (seconds <= 0) {
    value = target;
    return;
  }
  const float step = dt / seconds;
  value = value < target ? std::min(target, value + step) : std::max(target, value - step);
}

void Rotate(Pose& pose, B bone, float x, float y, float z) {
  if (x == 0 && y == 0 && z == 0) return;
  BoneTransform& t = pose[int(bone)];
  t.rotation = t.rotation * EulerDegrees({x, y, z});
}

}  // namespace

float BlinkClosure(const FaceTuning& t, float p) {
  if (p < 0) return 0;
  const float share = std::clamp(t.blinkCloseShare, 0.05f, 0.95f);
  return p < share ? Smooth(p / share) : 1 - Smooth((p - share) / (1 - share));
}

void AdvanceFace(const FaceTuning& t, FaceMemory& m, const FaceInputs& in, float dt) {
  m.clock += dt;
  if (m.nextAutoBlink < 0) m.nextAutoBlink = m.clock + Lerp(t.autoBlinkMin, t.autoBlinkMax, NextRandom(m.rng));
  if (m.blink >= 0) {
    m.blink += dt / std::max(t.blinkSeconds, 0.01f);
    if (m.blink >= 1) m.blink = -1;
  }
  auto startBlink = [&] {
    const float share = std::clamp(t.blinkCloseShare, 0.05f, 0.95f);
    if (m.blink < 0) m.blink = 0;
    // Opening again: turn round from the same lid height instead of snapping shut.
    else if (m.blink > share) m.blink = share * InverseSmooth(1 - Smooth((m.blink - share) / (1 - share)));
  };
  if (in.blink) {
    startBlink();
    m.lastAskedBlink = m.clock;
    m.nextAutoBlink = std::max(m.nextAutoBlink, m.clock + t.autoBlinkQuiet);
  } else if (m.clock >= m.nextAutoBlink) {
    if (m.clock - m.lastAskedBlink >= t.autoBlinkQuiet) startBlink();
    m.nextAutoBlink = m.clock + Lerp(t.autoBlinkMin, t.autoBlinkMax, NextRandom(m.rng));
  }
  Approach(m.speak, in.speak ? 1.0f : 0.0f, t.speakBlend, dt);
  Approach(m.sad, in.sad ? 1.0f : 0.0f, t.moodBlend, dt);
  Approach(m.smile, in.smile ? 1.0f : 0.0f, t.moodBlend, dt);
}

void ApplyFace(const FaceTuning& t, const FaceMemory& m, const FaceInputs& in, Pose& pose) {
  const float time = float(m.clock);
  const float lookH = std::clamp(in.lookHor, -1.0f, 1.0f), lookV = std::clamp(in.lookVer, -1.0f, 1.0f);
  const float browH = std::clamp(in.browHor, -1.0f, 1.0f), browV = std::clamp(in.browVer, -1.0f, 1.0f);

  // Speech: the jaw flaps in syllables of uneven length; the head nods and turns a little.
  const float syllable = 0.5f - 0.5f * std::cos(kTau * t.syllableRate * time + 0.8f * std::sin(kTau * 0.37f * time));
  const float stress = 0.6f + 0.4f * std::sin(kTau * 1.3f * time + 2.0f);
  Rotate(pose, B::Jaw, t.jawOpenDeg * m.speak * syllable * stress + t.smileJawDeg * m.smile, 0, 0);
  const float headX = m.speak * t.speakNodDeg * std::sin(kTau * 1.1f * time) - lookV * t.headFollowPitchDeg +
                      m.sad * t.sadHeadDeg + m.smile * t.smileHeadDeg;
  const float headY = m.speak * t.speakTurnDeg * std::sin(kTau * 0.6f * time + 1.0f) + lookH * t.headFollowYawDeg;
  Rotate(pose, B::Head, headX, headY, m.smile * t.smileHeadTiltDeg);

  // Eyes, and the lids that follow them down, sink with a mood and close in a blink.
  for (B eye : {B::LeftEye, B::RightEye}) Rotate(pose, eye, -lookV * t.eyePitchDeg, lookH * t.eyeYawDeg, 0);
  const float lidRest = m.sad * t.sadLid + m.smile * t.smileLid + std::max(0.0f, -lookV) * t.lidFollowsEye;
  const float lid = std::min(1.0f, std::max(BlinkClosure(t, m.blink), lidRest));
  for (B l : {B::LeftEyelid, B::RightEyelid}) Rotate(pose, l, lid * t.eyelidCloseDeg, 0, 0);

  // Brows: up and down, drawn together or apart; the inner ends rise when sad.
  const float raise = (browV + m.smile * t.smileBrowRaise) * t.browRaiseMetres;
  pose[int(B::LeftBrow)].position += glm::vec3(-browH * t.browShiftMetres, raise, 0);
  pose[int(B::RightBrow)].position += glm::vec3(browH * t.browShiftMetres, raise, 0);
  const float tilt = -browH * t.browTiltDeg + m.sad * t.sadBrowTiltDeg;
  Rotate(pose, B::LeftBrow, 0, 0, tilt);
  Rotate(pose, B::RightBrow, 0, 0, -tilt);

  // Mood in the body: a sad survivor slumps, a smiling one lifts the chest.
  Rotate(pose, B::Neck, m.sad * t.sadNeckDeg, 0, 0);
  Rotate(pose, B::Chest, m.sad * t.sadChestDeg + m.smile * t.smileChestDeg, 0, 0);
  Rotate(pose, B::LeftShoulder, 0, m.sad * t.sadShoulderForwardDeg, m.sad * t.sadShoulderDropDeg);
  Rotate(pose, B::RightShoulder, 0, -m.sad * t.sadShoulderForwardDeg, -m.sad * t.sadShoulderDropDeg);
}

// ---- limp ------------------------------------------------------------------------------------------

void LimpSlack(const LimpTuning& t, const Pose& held, Pose& out) {
  out = held;
  Rotate(out, B::Neck, t.headDropDeg * 0.4f, 0, 0);
  Rotate(out, B::Head, t.headDropDeg * 0.6f, 0, 0);
  out[int(B::Jaw)].rotation = EulerDegrees({t.jawOpenDeg, 0, 0});
  for (B lid : {B::LeftEyelid, B::RightEyelid}) out[int(lid)].rotation = EulerDegrees({t.eyelidDeg, 0, 0});
  for (B eye : {B::LeftEye, B::RightEye}) out[int(eye)].rotation = glm::quat(1, 0, 0, 0);
  const float relax = Clamp01(t.armRelax);
  for (B arm : {B::LeftShoulder, B::LeftUpperArm, B::LeftLowerArm, B::LeftHand, B::RightShoulder, B::RightUpperArm,
                B::RightLowerArm, B::RightHand}) {
    BoneTransform& bone = out[int(arm)];
    bone.rotation = glm::normalize(glm::slerp(bone.rotation, glm::quat(1, 0, 0, 0), relax));
  }
}

}  // namespace bg
