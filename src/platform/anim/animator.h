#pragma once
// Animator: plays a controller's procedural clips on the humanoid skeleton.
//
// Game code talks to it through named parameters, as the controller declares them:
//   animator->SetFloat("Speed", 1);  animator->SetBool("Zombie", true);  animator->SetTrigger("Attack");
// A name the controller does not declare is ignored and logged once per animator.
//
// The Animation subsystem evaluates every active animator once per frame after Update (so a
// LateUpdate can read or adjust bones) and hands the poses to the receivers (IPoseReceiver) on the
// object and its children after LateUpdate. Clip events go to onEvent and to every
// IAnimationEventReceiver on the object. Nothing here needs a GPU.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>

#include "platform/anim/clips.h"
#include "platform/anim/controller.h"
#include "platform/anim/skeleton.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace bg {

class IPoseReceiver;

class Animator : public Component {
 public:
  Animator();
  ~Animator() override;

  // Playback rate: 1 is normal, 0 (or below) freezes the animator: time, pose, events and pending
  // triggers all wait.
  float speed = 1;
  // Every clip event, by name, before the receivers on the object get it.
  std::function<void(const std::string&)> onEvent;

  // ---- controller ----
  // Looks the controller up by name (content/anim/controllers.json); false when there is none.
  bool SetController(std::string_view name);
  void SetController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* controller() const { return m_controller.get(); }
  const std::string& controllerName() const { return m_controllerName; }

  // ---- parameters ----
  // A bool accepts SetTrigger (sets it) and a trigger accepts SetBool (sets or resets it); floats
  // and ints take each other's setters. Values that are not finite numbers are refused.
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  // A trigger stays set until a transition takes it or, when no transition of the current state
  // can take it, until the end of the next evaluation.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool HasParameter(std::string_view name) const;

  // ---- states ----
  const std::string& currentStateName() const;
  bool IsInState(std::string_view state) const;
  // Normalised time of the current state: passes played, the fraction is the place in this pass.
  double normalizedTime() const { return m_current.time; }
  bool IsInTransition() const { return m_fade.active; }
  // Jumps to a state without a cross-fade (a restored survivor that had already turned).
  bool Play(std::string_view state, float normalizedTime = 0);
  // Cross-fades to a state over the given seconds.
  bool CrossFade(std::string_view state, float seconds);

  // ---- limp body ----
  // Limp: physics has the body. The animator stops driving the pose; it lets the held pose go
  // slack over a moment and keeps every bone that WriteBone set while limp exactly as written.
  // Leaving limp cross-fades back into the current state.
  void SetLimp(bool limp);
  bool isLimp() const { return m_limp; }

  // ---- pose ----
  const Pose& pose() const { return m_pose; }
  // Overrides one bone's local transform. While animated, the next evaluation replaces it (use it
  // from LateUpdate to adjust a frame); while limp the bone belongs to the writer from then on.
  void WriteBone(HumanBone bone, const BoneTransform& local);
  void WritePose(const Pose& pose);
  // Matrices and positions of the current pose: model space is the animator's object space.
  glm::mat4 BoneModelMatrix(HumanBone bone) const;
  glm::mat4 BoneWorldMatrix(HumanBone bone) const;
  glm::vec3 BoneWorldPosition(HumanBone bone) const;
  const Skeleton& skeleton() const { return m_skeleton; }
  // A body of another height; the pose is rebuilt on it.
  void SetSkeleton(const Skeleton& skeleton);

  // ---- where the pose goes ----
  // Extra pose sinks besides the IPoseReceiver components; the id removes one again.
  int AddPoseSink(std::function<void(const Pose&)> sink);
  void RemovePoseSink(int id);
  // Finds the receivers on the object and its children again (parts added or removed). The
  // animator also looks again by itself every half second or so and whenever one is destroyed.
  void RefreshReceivers();

  // ---- engine ----
  // One evaluation of dt seconds of game time (the Animation subsystem calls it each frame).
  void Evaluate(float dt);
  // Hands the pose to the receivers if it changed since the last hand-over.
  void PushPose();

  void VisitFields(FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Param {
    float value = 0;  // floats, ints; bools and triggers as 0 or 1
  };
  struct StateRun {
    int state = -1;
    double time = 0;  // normalised, unwrapped
    bool fresh = true;  // an event at time 0 fires on the first step
    ClipMemory clip;
  };
  struct Fade {
    bool active = false;
    bool fromSnapshot = false;  // interrupted fades and limp recovery fade from a still pose
    StateRun from;
    Pose snapshot;
    float elapsed = 0, duration = 0;
  };
  struct Receiver {
    Ref<Component> owner;
    IPoseReceiver* receiver;
    uint64_t version;  // the pose version it has
  };
  struct Sink {
    int id;
    std::function<void(const Pose&)> fn;
    uint64_t version;
  };

  void ResetRuntime();
  int Lookup(std::string_view name, const char* use) const;
  void Mismatch(std::string_view name, const char* wanted) const;
  void WarnOnce(std::string_view name, const std::string& line) const;

  void StartState(int state, float blend, double time = 0);
  bool CheckTransitions();
  bool ConditionsHold(const AnimatorTransition& t) const;
  void Step(StateRun& run, float dt, std::vector<const std::string*>* events);
  void Sample(const StateRun& run, Pose& out) const;
  void BuildPose();
  void EvaluateLimp(float dt);
  FaceInputs ReadFace() const;
  void DispatchEvents(const std::vector<const std::string*>& events);
  ClipContext Context() const;
  void Touched() { ++m_poseVersion; m_modelDirty = true; }

  std::string m_controllerName;
  mutable std::shared_ptr<const AnimatorController> m_controller;
  std::vector<Param> m_params;
  mutable std::unordered_set<std::string> m_warned;

  Skeleton m_skeleton;
  StateRun m_current;
  Fade m_fade;
  FaceMemory m_face;
  Pose m_basePose{};  // before the face layer
  Pose m_pose{};
  bool m_initialised = false;
  float m_variation = 0;

  bool m_limp = false;
  Pose m_limpHeld{};
  float m_limpElapsed = 0;
  std::array<bool, kHumanBoneCount> m_physicsOwned{};

  mutable std::array<glm::mat4, kHumanBoneCount> m_model{};
  mutable bool m_modelDirty = true;
  uint64_t m_poseVersion = 1;

  std::vector<Receiver> m_receivers;
  std::vector<const std::string*> m_eventScratch;
  std::vector<Sink> m_sinks;
  int m_nextSinkId = 1;
  int m_rescanCountdown = 0;
  bool m_receiversScanned = false;
};

}  // namespace bg
