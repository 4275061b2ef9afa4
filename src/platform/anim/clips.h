#pragma once
// The procedural clips: poses of the humanoid skeleton computed from time and parameters, with no
// keyframe assets. Locomotion (idle, walk, run, and with a posture the zombie shamble), a blow laid
// over a standing clip, the face layer, and the slack pose of a limp body.
//
// How the face bones move, for whoever weights a face mesh to them: the jaw and the eyelids turn
// about their local X (positive opens the jaw and lowers the lid over the eye), the eyes turn about
// Y (positive looks to the body's right) and X (negative looks up), the brows slide in the face's
// plane (up with BrowVer, apart with BrowHor) and roll about Z.
#include <cstdint>

#include "platform/anim/controller.h"
#include "platform/anim/skeleton.h"

namespace bg {

// What one state's clip remembers between frames.
struct ClipMemory {
  double phase = 0;    // gait cycles walked (Locomotion); a cycle is one step of each foot
  double seconds = 0;  // seconds spent in the state (idle oscillators)
  float speed = 0;     // the speed parameter eased towards its value
  float speedRate = 0; // how fast the eased speed is changing
  bool primed = false; // speed starts at the parameter's value when the state is entered
};

struct ClipContext {
  const Skeleton& skeleton;
  float bodyScale = 1;  // the object's scale: a bigger body takes longer, slower steps
  float variation = 0;  // 0..1, fixed per body, so a crowd does not move in step
};

// Moves a clip's clock on by dt seconds and returns how far its normalised time moved
// (gait cycles for Locomotion, blows for a Blow). speedValue is the clip's speed parameter.
double AdvanceClip(const ClipDef& clip, ClipMemory& memory, float speedValue, float dt, const ClipContext& ctx);

// Writes the clip's pose. u is the normalised time within the current pass (0..1) and pass the
// number of whole passes already played (a blow alternates its side).
void SampleClip(const ClipDef& clip, const ClipMemory& memory, double u, int64_t pass, const ClipContext& ctx,
                Pose& out);

// Steps per second of the gait at this eased speed (0 when standing).
float GaitCadence(const LocomotionTuning& t, float speed, const ClipContext& ctx);

// ---- face layer ------------------------------------------------------------------------------

struct FaceInputs {
  bool speak = false, sad = false, smile = false, blink = false;
  float lookHor = 0, lookVer = 0, browHor = 0, browVer = 0;
};

struct FaceMemory {
  double clock = 0;
  float speak = 0, sad = 0, smile = 0;  // eased weights
  float blink = -1;                     // progress of the running blink, -1 when the eyes are open
  double nextAutoBlink = -1;
  double lastAskedBlink = -1e9;
  uint32_t rng = 0;
};

// Advances blinks and mood weights; a requested blink is taken here.
void AdvanceFace(const FaceTuning& t, FaceMemory& m, const FaceInputs& in, float dt);
// Lays the face (jaw, lids, eyes, brows, head, mood posture) over a body pose.
void ApplyFace(const FaceTuning& t, const FaceMemory& m, const FaceInputs& in, Pose& pose);
// How far the lids are closed by the running blink, 0..1.
float BlinkClosure(const FaceTuning& t, float blinkProgress);

// ---- limp --------------------------------------------------------------------------------------

// The slack version of a held pose: head and jaw dropped, lids sunk, arms hanging.
void LimpSlack(const LimpTuning& t, const Pose& held, Pose& out);

}  // namespace bg
