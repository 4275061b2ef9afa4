#pragma once
// Tuning of the procedural clips. Every value is authored in content/anim/controllers.json; the
// defaults here only keep a half-written file from producing a broken pose. Angles are in degrees,
// lengths in metres of a 1.75 m adult, rates in hertz, times in seconds.
#include <string>

namespace bg {

// One way of walking. The locomotion clip lerps between a walk and a run gait by speed.
struct GaitTuning {
  float strideDeg = 20;         // thigh swing either side of vertical
  float duty = 0.55f;           // share of the cycle a foot is planted
  float kneeStanceDeg = 5;      // knee bend while the foot carries weight
  float kneeSwingDeg = 45;      // extra knee bend at mid-swing (foot clearance)
  float toeOffDeg = 12;         // foot push-off at the end of the stance
  float armSwingDeg = 15;
  float elbowDeg = 10;          // elbow bend at rest in this gait
  float elbowSwingDeg = 15;     // extra bend as the arm swings forward
  float pelvisYawDeg = 4;
  float pelvisRollDeg = 3;
  float chestCounterDeg = 4;    // chest turns against the pelvis
  float swayMetres = 0.02f;     // hips shift over the planted foot
  float leanDeg = 2;            // forward lean of the spine
  float headNodDeg = 1.5f;      // head steadies against the step

  template <class V>
  void Visit(V& v) {
    v("strideDeg", strideDeg);
    v("duty", duty);
    v("kneeStanceDeg", kneeStanceDeg);
    v("kneeSwingDeg", kneeSwingDeg);
    v("toeOffDeg", toeOffDeg);
    v("armSwingDeg", armSwingDeg);
    v("elbowDeg", elbowDeg);
    v("elbowSwingDeg", elbowSwingDeg);
    v("pelvisYawDeg", pelvisYawDeg);
    v("pelvisRollDeg", pelvisRollDeg);
    v("chestCounterDeg", chestCounterDeg);
    v("swayMetres", swayMetres);
    v("leanDeg", leanDeg);
    v("headNodDeg", headNodDeg);
  }
};

// Standing still: breathing, a slow weight shift, a drifting head.
struct IdleTuning {
  float breathRate = 0.25f;
  float breathChestDeg = 1.5f;
  float breathShoulderDeg = 1.0f;
  float shiftPeriod = 7;
  float shiftMetres = 0.02f;
  float shiftRollDeg = 2;
  float headDriftDeg = 2;
  float armOutDeg = 6;
  float elbowDeg = 8;

  template <class V>
  void Visit(V& v) {
    v("breathRate", breathRate);
    v("breathChestDeg", breathChestDeg);
    v("breathShoulderDeg", breathShoulderDeg);
    v("shiftPeriod", shiftPeriod);
    v("shiftMetres", shiftMetres);
    v("shiftRollDeg", shiftRollDeg);
    v("headDriftDeg", headDriftDeg);
    v("armOutDeg", armOutDeg);
    v("elbowDeg", elbowDeg);
  }
};

// A held body shape laid over idle and gait (zero for a healthy survivor; the zombie hunch).
struct PostureTuning {
  float spinePitchDeg = 0;
  float chestPitchDeg = 0;
  float neckPitchDeg = 0;
  float headPitchDeg = 0;       // negative lifts the face back up after a hunch
  float headRollDeg = 0;
  float kneeBendDeg = 0;
  float armForwardDeg = 0;      // arms raised towards the front
  float armInDeg = 0;           // arms brought together
  float elbowDeg = 0;
  float handDroopDeg = 0;
  float jawOpenDeg = 0;
  float armBobDeg = 0;          // arms bounce with the steps
  float lollDeg = 0;            // slow head roll
  float lollRate = 0;
  float swayMetres = 0;         // slow side-to-side sway while standing
  float swayRate = 0;
  float dragLeg = 0;            // 0..1: the right foot drags (its knee hardly lifts)
  float dragRollDeg = 0;        // hips hitch over the dragging leg

  template <class V>
  void Visit(V& v) {
    v("spinePitchDeg", spinePitchDeg);
    v("chestPitchDeg", chestPitchDeg);
    v("neckPitchDeg", neckPitchDeg);
    v("headPitchDeg", headPitchDeg);
    v("headRollDeg", headRollDeg);
    v("kneeBendDeg", kneeBendDeg);
    v("armForwardDeg", armForwardDeg);
    v("armInDeg", armInDeg);
    v("elbowDeg", elbowDeg);
    v("handDroopDeg", handDroopDeg);
    v("jawOpenDeg", jawOpenDeg);
    v("armBobDeg", armBobDeg);
    v("lollDeg", lollDeg);
    v("lollRate", lollRate);
    v("swayMetres", swayMetres);
    v("swayRate", swayRate);
    v("dragLeg", dragLeg);
    v("dragRollDeg", dragRollDeg);
  }
};

// Idle, walk and run blended by the speed parameter.
struct LocomotionTuning {
  std::string speedParam = "Speed";
  float walkAt = 1;                // parameter value of a full walk
  float runAt = 2;                 // parameter value of a full run
  float groundSpeedPerUnit = 1.4f; // metres per second the body travels per unit of the parameter
  float speedSmoothing = 0.15f;    // time constant that eases sudden parameter jumps
  float strideJitter = 0.05f;      // per-body spread of stride length, so a crowd does not march
  IdleTuning idle;
  GaitTuning walk;
  GaitTuning run;
  PostureTuning posture;
};

// A blow laid over a standing base clip: four keys (start, wind-up, strike, settle back at 1).
struct BlowKey {
  float at = 0;                // normalised time of the key
  float armsDeg = 0;           // added arm raise (negative lifts the arms up and back)
  float elbowsDeg = 0;
  float handsDeg = 0;
  float chestDeg = 0;          // positive bends forward
  float headDeg = 0;
  float kneesDeg = 0;
  float twistDeg = 0;          // chest turn, alternating side every blow

  template <class V>
  void Visit(V& v) {
    v("at", at);
    v("armsDeg", armsDeg);
    v("elbowsDeg", elbowsDeg);
    v("handsDeg", handsDeg);
    v("chestDeg", chestDeg);
    v("headDeg", headDeg);
    v("kneesDeg", kneesDeg);
    v("twistDeg", twistDeg);
  }
};

struct BlowTuning {
  std::string base;   // the standing clip the blow is laid over
  float length = 1;   // seconds of one blow
  BlowKey windup;
  BlowKey strike;
};

// The face and upper-body mood layer of a survivor.
struct FaceTuning {
  // Parameter names that drive the layer.
  std::string speakParam = "Speak";
  std::string blinkParam = "CloseEye";
  std::string lookHorParam = "LookHor";
  std::string lookVerParam = "LookVer";
  std::string browHorParam = "BrowHor";
  std::string browVerParam = "BrowVer";
  std::string sadParam = "Sad";
  std::string smileParam = "Smile";

  float jawOpenDeg = 14;
  float syllableRate = 4.5f;     // mouth flaps per second while speaking
  float speakBlend = 0.12f;
  float speakNodDeg = 2.5f;
  float speakTurnDeg = 2;
  float blinkSeconds = 0.2f;
  float blinkCloseShare = 0.4f;  // the lid closes faster than it opens
  float eyelidCloseDeg = 55;
  float lidFollowsEye = 0.3f;    // looking down lowers the lids
  float autoBlinkMin = 5;        // pause range of the blinks the face makes on its own
  float autoBlinkMax = 11;
  float autoBlinkQuiet = 6;      // no own blink this long after the game asked for one
  float eyeYawDeg = 22;
  float eyePitchDeg = 14;
  float headFollowYawDeg = 6;
  float headFollowPitchDeg = 3;
  float browRaiseMetres = 0.006f;
  float browShiftMetres = 0.004f;
  float browTiltDeg = 12;
  float moodBlend = 0.5f;        // seconds for Sad and Smile to fade in or out
  float sadHeadDeg = 12;
  float sadNeckDeg = 6;
  float sadChestDeg = 6;
  float sadShoulderDropDeg = 5;
  float sadShoulderForwardDeg = 6;
  float sadLid = 0.25f;
  float sadBrowTiltDeg = 10;
  float smileHeadDeg = -4;
  float smileHeadTiltDeg = 4;
  float smileChestDeg = -3;
  float smileLid = 0.2f;
  float smileBrowRaise = 0.4f;
  float smileJawDeg = 2;

  template <class V>
  void Visit(V& v) {
    v("speakParam", speakParam);
    v("blinkParam", blinkParam);
    v("lookHorParam", lookHorParam);
    v("lookVerParam", lookVerParam);
    v("browHorParam", browHorParam);
    v("browVerParam", browVerParam);
    v("sadParam", sadParam);
    v("smileParam", smileParam);
    v("jawOpenDeg", jawOpenDeg);
    v("syllableRate", syllableRate);
    v("speakBlend", speakBlend);
    v("speakNodDeg", speakNodDeg);
    v("speakTurnDeg", speakTurnDeg);
    v("blinkSeconds", blinkSeconds);
    v("blinkCloseShare", blinkCloseShare);
    v("eyelidCloseDeg", eyelidCloseDeg);
    v("lidFollowsEye", lidFollowsEye);
    v("autoBlinkMin", autoBlinkMin);
    v("autoBlinkMax", autoBlinkMax);
    v("autoBlinkQuiet", autoBlinkQuiet);
    v("eyeYawDeg", eyeYawDeg);
    v("eyePitchDeg", eyePitchDeg);
    v("headFollowYawDeg", headFollowYawDeg);
    v("headFollowPitchDeg", headFollowPitchDeg);
    v("browRaiseMetres", browRaiseMetres);
    v("browShiftMetres", browShiftMetres);
    v("browTiltDeg", browTiltDeg);
    v("moodBlend", moodBlend);
    v("sadHeadDeg", sadHeadDeg);
    v("sadNeckDeg", sadNeckDeg);
    v("sadChestDeg", sadChestDeg);
    v("sadShoulderDropDeg", sadShoulderDropDeg);
    v("sadShoulderForwardDeg", sadShoulderForwardDeg);
    v("sadLid", sadLid);
    v("sadBrowTiltDeg", sadBrowTiltDeg);
    v("smileHeadDeg", smileHeadDeg);
    v("smileHeadTiltDeg", smileHeadTiltDeg);
    v("smileChestDeg", smileChestDeg);
    v("smileLid", smileLid);
    v("smileBrowRaise", smileBrowRaise);
    v("smileJawDeg", smileJawDeg);
  }
};

// What the body does once physics has taken it (the animator no longer drives it).
struct LimpTuning {
  float relaxSeconds = 0.6f;   // the held pose goes slack over this time
  float headDropDeg = 35;
  float jawOpenDeg = 12;
  float eyelidDeg = 40;        // lids sink most of the way shut
  float armRelax = 1;          // 0 keeps the arms where they were, 1 lets them hang
  float recoverBlend = 0.4f;   // cross-fade back when the body is animated again

  template <class V>
  void Visit(V& v) {
    v("relaxSeconds", relaxSeconds);
    v("headDropDeg", headDropDeg);
    v("jawOpenDeg", jawOpenDeg);
    v("eyelidDeg", eyelidDeg);
    v("armRelax", armRelax);
    v("recoverBlend", recoverBlend);
  }
};

}  // namespace bg
