/*
 * Plays a controller's state machine on a skeleton and produces one pose per evaluation. Game code
 * sets parameters; Evaluate lets them trigger a transition, steps the running clips, builds the
 * pose and then fires the clip events that were passed. PushPose later hands the pose to receivers
 * and sinks that have not seen its version. While limp, the state machine stands still and the
 * body sags towards a slack pose, with bones written from outside left alone. Changing the
 * controller resets this run-time state.
 */
#include "platform/anim/animator.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/anim/animation.h"
#include "platform/anim/animation_event_receiver.h"
#include "platform/anim/pose_receiver.h"
#include "platform/log/log.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/scene/transform.h"

#if __has_include("platform/scene/fields.h")
#include "platform/scene/fields.h"
// Set only when the fields header exists; without it VisitFields compiles to an empty body.
#define BG_ANIMATOR_HAS_FIELDS 1
#endif

namespace bg {

BG_REGISTER_COMPONENT(Animator);

namespace {

// Frames between looks for new pose receivers; each animator starts at its own offset so a crowd
// spreads the searches over frames.
constexpr int kRescanFrames = 30;

// Scrambles a running counter, so neighbouring animators get unrelated values that still depend
// only on the order of creation. The top 24 bits divided by 2^24 give a value from 0 up to but not
// including 1, which a float holds exactly.
float NextVariation() {
  static std::atomic<uint32_t> counter{0};
  uint64_t z = 0x9E3779B97F4A7C15ull * (counter.fetch_add(1) + 1);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return float(z >> 40) / float(1ull << 24);
}

const char* ParameterTypeName(AnimatorParameterType t) {
  const char* name = EnumToName(t);
  return name ? name : "?";
}

// Eases in and out with zero slope at both ends: 0.25 becomes about 0.16, 0.5 stays 0.5, and input
// outside 0 to 1 is clamped.
float Smooth01(float u) {
  u = std::clamp(u, 0.0f, 1.0f);
  return u * u * (3 - 2 * u);
}

}  // namespace

Animator::Animator() : m_skeleton(Skeleton::Humanoid()), m_variation(NextVariation()) {
  m_pose = m_skeleton.rest;
  m_basePose = m_pose;
  // A variation of 0.5 makes the first countdown 15 frames; the value is always below
  // kRescanFrames because the variation stays under 1.
  m_rescanCountdown = int(m_variation * kRescanFrames);
}

// The registry holds raw pointers, so an animator must leave it even if it was never disabled.
Animator::~Animator() { Animation::Unregister(this); }

void Animator::VisitFields([[maybe_unused]] FieldVisitor& v) {
#ifdef BG_ANIMATOR_HAS_FIELDS
  v.Field("m_Controller", m_controllerName);
  v.Field("speed", speed);
#endif
}

void Animator::Awake() {
  // A controller set from code before Awake wins over the named one. The name is copied because
  // SetController overwrites m_controllerName while still using the view it was given.
  if (!m_controller && !m_controllerName.empty()) SetController(std::string(m_controllerName));
}

void Animator::OnEnable() { Animation::Register(this); }
void Animator::OnDisable() { Animation::Unregister(this); }

// ---- controller -------------------------------------------------------------------------------

bool Animator::SetController(std::string_view name) {
  m_controllerName = std::string(name);
  auto c = AnimatorControllers::Get(name);
  if (!c) {
    log::Error("Animator on '%s': no animator controller \"%s\"", this->name().c_str(), m_controllerName.c_str());
  }
  // An unknown name passes null on, which drops the old controller and puts the body in its rest
  // pose; the false returned tells the caller.
  SetController(std::move(c));
  return m_controller != nullptr;
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  m_controller = std::move(controller);
  if (m_controller) m_controllerName = m_controller->name;
  ResetRuntime();
}

void Animator::ResetRuntime() {
  m_params.clear();
  m_fade = Fade{};
  m_face = FaceMemory{};
  // The factor is the largest float below 2^32, so a variation under 1 cannot overflow the
  // conversion. Setting the lowest bit keeps the seed from being zero.
  m_face.rng = uint32_t(m_variation * 4294967040.0f) | 1u;
  m_limp = false;
  m_physicsOwned.fill(false);
  // While this is false StartState cuts instead of fading, as there is no earlier pose worth
  // fading from.
  m_initialised = false;
  if (!m_controller) {
    m_current = StateRun{};
    m_pose = m_basePose = m_skeleton.rest;
    Touched();
    return;
  }
  // Keeps m_params parallel to the controller's parameters: one index serves both, and the code
  // below relies on it.
  for (const AnimatorParameter& p : m_controller->parameters) m_params.push_back({p.defaultValue});
  // Room for a frame's events from the start, so the first footstep or blow in play allocates nothing.
  m_eventScratch.reserve(8);
  m_current = StateRun{};
  m_current.state = m_controller->entryState;
  BuildPose();
  m_initialised = true;
}

// ---- parameters -------------------------------------------------------------------------------

void Animator::WarnOnce(std::string_view key, const std::string& line) const {
  // The key decides what counts as a repeat. Callers prefix it with the kind of problem, so a type
  // warning about a parameter does not silence a later one about a bad number.
  if (!m_warned.emplace(key).second) return;
  log::Warn("%s", line.c_str());
}

// A result of 0 or more also proves that a controller is set, so callers use m_controller and
// m_params without further checks after testing for -1.
int Animator::Lookup(std::string_view name, const char* use) const {
  if (m_controller) {
    const int i = m_controller->ParameterIndex(name);
    if (i >= 0) return i;
  }
  const std::string n(name);
  if (m_controller)
    WarnOnce(n, "Animator on '" + this->name() + "': controller \"" + m_controller->name + "\" has no parameter \"" + n +
                    "\" (" + use + " ignored)");
  else
    WarnOnce(n, "Animator on '" + this->name() + "': no controller, parameter \"" + n + "\" ignored");
  return -1;
}

// Call only after Lookup has found the name, since the index is used unchecked.
void Animator::Mismatch(std::string_view name, const char* wanted) const {
  const int i = m_controller->ParameterIndex(name);
  const std::string n(name);
  WarnOnce("type:" + n, "Animator on '" + this->name() + "': parameter \"" + n + "\" of \"" + m_controller->name +
                            "\" is a " + ParameterTypeName(m_controller->parameters[i].type) + ", used as a " + wanted);
}

void Animator::SetFloat(std::string_view name, float value) {
  const int i = Lookup(name, "SetFloat");
  if (i < 0) return;
  // Infinity is refused as well as NaN, and the parameter keeps its previous value.
  if (!std::isfinite(value)) {
    const std::string n(name);
    WarnOnce("nan:" + n, "Animator on '" + this->name() + "': parameter \"" + n + "\" refused a value that is not a number");
    return;
  }
  switch (m_controller->parameters[i].type) {
    case AnimatorParameterType::Float: m_params[i].value = value; break;
    // Values are stored as floats whatever the type, so whole numbers are enforced here: 2.6 is
    // stored as 3.
    case AnimatorParameterType::Int: m_params[i].value = std::round(value); break;
    default:
      Mismatch(name, "float");
      // A bool or trigger still takes the value, reduced to 0 or 1, after the warning.
      m_params[i].value = value != 0 ? 1.0f : 0.0f;
  }
}

float Animator::GetFloat(std::string_view name) const {
  const int i = Lookup(name, "GetFloat");
  if (i < 0) return 0;
  const auto type = m_controller->parameters[i].type;
  if (type != AnimatorParameterType::Float && type != AnimatorParameterType::Int) Mismatch(name, "float");
  return m_params[i].value;
}

void Animator::SetInteger(std::string_view name, int value) {
  const int i = Lookup(name, "SetInteger");
  if (i < 0) return;
  const auto type = m_controller->parameters[i].type;
  if (type == AnimatorParameterType::Float || type == AnimatorParameterType::Int) {
    m_params[i].value = float(value);
  } else {
    Mismatch(name, "int");
    m_params[i].value = value != 0 ? 1.0f : 0.0f;
  }
}

int Animator::GetInteger(std::string_view name) const {
  const int i = Lookup(name, "GetInteger");
  if (i < 0) return 0;
  const auto type = m_controller->parameters[i].type;
  if (type != AnimatorParameterType::Float && type != AnimatorParameterType::Int) Mismatch(name, "int");
  return int(std::lround(m_params[i].value));
}

void Animator::SetBool(std::string_view name, bool value) {
  const int i = Lookup(name, "SetBool");
  if (i < 0) return;
  const auto type = m_controller->parameters[i].type;
  if (type != AnimatorParameterType::Bool && type != AnimatorParameterType::Trigger) Mismatch(name, "bool");
  m_params[i].value = value ? 1.0f : 0.0f;
}

bool Animator::GetBool(std::string_view name) const {
  const int i = Lookup(name, "GetBool");
  if (i < 0) return false;
  const auto type = m_controller->parameters[i].type;
  if (type != AnimatorParameterType::Bool && type != AnimatorParameterType::Trigger) Mismatch(name, "bool");
  return m_params[i].value != 0;
}

void Animator::SetTrigger(std::string_view name) {
  const int i = Lookup(name, "SetTrigger");
  if (i < 0) return;
  const auto type = m_controller->parameters[i].type;
  // The trigger stays raised until a transition takes it or the next evaluation that runs drops
  // it. A float or int parameter is left unchanged.
  if (type == AnimatorParameterType::Trigger) {
    m_params[i].value = 1;
  } else if (type == AnimatorParameterType::Bool) {
    Mismatch(name, "trigger");
    m_params[i].value = 1;
  } else {
    Mismatch(name, "trigger");
  }
}

void Animator::ResetTrigger(std::string_view name) {
  const int i = Lookup(name, "ResetTrigger");
  if (i < 0) return;
  const auto type = m_controller->parameters[i].type;
  if (type == AnimatorParameterType::Trigger || type == AnimatorParameterType::Bool) m_params[i].value = 0;
  else Mismatch(name, "trigger");
}

bool Animator::HasParameter(std::string_view name) const {
  return m_controller && m_controller->ParameterIndex(name) >= 0;
}

// ---- states -----------------------------------------------------------------------------------

const std::string& Animator::currentStateName() const {
  // Gives the returned reference something lasting to point to when there is no current state.
  static const std::string none;
  if (!m_controller || m_current.state < 0) return none;
  return m_controller->states[m_current.state].name;
}

bool Animator::IsInState(std::string_view state) const { return currentStateName() == state; }

bool Animator::Play(std::string_view state, float normalizedTime) {
  if (!m_controller) return false;
  const int s = m_controller->StateIndex(state);
  if (s < 0) {
    WarnOnce("state:" + std::string(state),
             "Animator on '" + name() + "': controller \"" + m_controller->name + "\" has no state \"" + std::string(state) + "\"");
    return false;
  }
  // Zero blend makes this a cut, which also ends a fade in progress. A negative start time becomes
  // 0.
  StartState(s, 0, std::max(0.0f, normalizedTime));
  if (!m_limp) BuildPose();  // a limp body keeps its pose and fades into the state when it recovers
  return true;
}

bool Animator::CrossFade(std::string_view state, float seconds) {
  if (!m_controller) return false;
  const int s = m_controller->StateIndex(state);
  if (s < 0) return Play(state);  // logs the unknown state
  // Unlike Play, no pose is built here; the new state first shows at the next evaluation.
  StartState(s, std::max(0.0f, seconds));
  return true;
}

ClipContext Animator::Context() const {
  ClipContext ctx{m_skeleton};
  // The absolute value keeps a mirrored body from getting a negative size.
  if (Transform* t = transform()) ctx.bodyScale = std::abs(t->lossyScale().y);
  ctx.variation = m_variation;
  return ctx;
}

// Makes a state current, with the outgoing one kept as the source of a fade when blend is above
// zero. Without a blend, before initialisation or with no previous state, it is a plain cut.
void Animator::StartState(int state, float blend, double time) {
  const StateRun previous = m_current;
  if (blend > 0 && m_initialised && previous.state >= 0) {
    if (m_fade.active) {
      // Interrupted mid-fade: fade on from exactly what was showing.
      m_fade.snapshot = m_basePose;
      m_fade.fromSnapshot = true;
    } else {
      // The outgoing state is kept as a live run, so Evaluate goes on stepping it and its motion
      // continues under the fade.
      m_fade.from = previous;
      m_fade.fromSnapshot = false;
    }
    m_fade.active = true;
    m_fade.elapsed = 0;
    m_fade.duration = blend;
  } else {
    m_fade.active = false;
  }
  m_current = StateRun{};
  m_current.state = state;
  m_current.time = time;
  // Every clip walks on its gait, so from one state into another the feet keep their place in the
  // step and the body its pace.
  if (previous.state >= 0) {
    // Keeps the fraction of the gait phase: 3.7 carries over as 0.7.
    m_current.clip.phase = previous.clip.phase - std::floor(previous.clip.phase);
    m_current.clip.speed = previous.clip.speed;
    m_current.clip.speedRate = previous.clip.speedRate;
    m_current.clip.primed = previous.clip.primed;
    m_current.clip.seconds = previous.clip.seconds;
    const ClipDef& to = m_controller->clips[m_controller->states[state].clip];
    // A locomotion state started at 0 picks up at the carried phase, so its time agrees with the
    // feet. A start time requested through Play is respected.
    if (to.kind == ClipKind::Locomotion && time == 0) m_current.time = m_current.clip.phase;
  }
}

// Conditions are joined by and; a transition without conditions holds at once.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  for (const AnimatorCondition& c : t.conditions) {
    const float v = m_params[c.parameter].value;
    switch (c.mode) {
      case AnimatorCondition::Mode::If: if (v == 0) return false; break;
      case AnimatorCondition::Mode::IfNot: if (v != 0) return false; break;
      case AnimatorCondition::Mode::Greater: if (!(v > c.threshold)) return false; break;
      case AnimatorCondition::Mode::Less: if (!(v < c.threshold)) return false; break;
    }
  }
  return true;
}

bool Animator::CheckTransitions() {
  // The first match in list order wins, and one transition is taken per call. A negative from
  // means any state, but such a transition does not restart the state it leads to.
  for (const AnimatorTransition& t : m_controller->transitions) {
    if (t.from >= 0 && t.from != m_current.state) continue;
    if (t.from < 0 && t.to == m_current.state) continue;
    // Exit time is measured in clip passes, like the state's time: 0.9 waits for nine tenths of
    // the first pass, and a looping state at 1.25 has already met it. A negative value means no
    // wait.
    if (t.exitTime >= 0 && m_current.time < t.exitTime) continue;
    if (!ConditionsHold(t)) continue;
    // Uses up the triggers this transition names and leaves other triggers raised until Evaluate
    // drops them.
    for (const AnimatorCondition& c : t.conditions)
      if (m_controller->parameters[c.parameter].type == AnimatorParameterType::Trigger) m_params[c.parameter].value = 0;
    StartState(t.to, t.blend);
    return true;
  }
  return false;
}

// ---- evaluation -------------------------------------------------------------------------------

namespace {
struct PendingEvent {
  double at;
  size_t order;
  const std::string* name;
};
// Kept between steps: a horde's footsteps and blows then allocate nothing once it has grown.
std::vector<PendingEvent> g_pending;
}  // namespace

// Advances one run by dt and, when events is given, appends the names of the events it passed.
// Time counts in passes of the clip, so 2.25 is a quarter into the third pass.
void Animator::Step(StateRun& run, float dt, std::vector<const std::string*>* events) {
  const AnimatorStateDef& state = m_controller->states[run.state];
  const ClipDef& clip = m_controller->clips[state.clip];
  const float speedValue = clip.speedParam >= 0 ? m_params[clip.speedParam].value : 0.0f;
  const double delta = AdvanceClip(clip, run.clip, speedValue, dt * std::max(state.speed, 0.0f), Context());
  const double prev = run.time;
  double next = prev + delta;
  // A state that does not loop holds at 1, its last frame.
  if (!state.loop) next = std::min(next, 1.0);
  if (events && !state.events.empty()) {
    // Every pass through an event's time counts, however far this step jumped.
    std::vector<PendingEvent>& pending = g_pending;
    pending.clear();
    for (const AnimationEventDef& e : state.events) {
      // Finds which passes k put the event inside this step. For an event at 0.5 and a looping
      // step from 0.4 to 2.6, first is 0 and last is 2, so it fires three times. The start is
      // excluded unless the run is fresh; otherwise an event exactly on a step boundary would fire
      // in both steps.
      double first = run.fresh ? std::ceil(prev - e.time) : std::floor(prev - e.time) + 1;
      double last = std::floor(next - e.time);
      if (!state.loop) {
        // Without looping only pass 0 exists, so an event fires at most once.
        first = std::max(first, 0.0);
        last = std::min(last, 0.0);
      }
      for (double k = first; k <= last; ++k) pending.push_back({k + e.time, pending.size(), &e.name});
    }
    // In time order, events at the same time in the order they are listed.
    std::sort(pending.begin(), pending.end(), [](const PendingEvent& a, const PendingEvent& b) {
      return a.at != b.at ? a.at < b.at : a.order < b.order;
    });
    // These are pointers to strings inside the controller, valid while it lives; Evaluate holds a
    // reference until the handlers are done.
    for (const PendingEvent& p : pending) events->push_back(p.name);
  }
  run.time = next;
  run.fresh = false;
}

void Animator::Sample(const StateRun& run, Pose& out) const {
  const AnimatorStateDef& state = m_controller->states[run.state];
  const ClipDef& clip = m_controller->clips[state.clip];
  double u = run.time, pass = 0;
  if (state.loop) {
    // Splits the time into a pass number and a position in the pass: 2.25 gives 2 and 0.25, and
    // exactly 1.0 is the start of pass 1.
    pass = std::floor(run.time);
    u = run.time - pass;
  } else {
    u = std::clamp(run.time, 0.0, 1.0);
  }
  SampleClip(clip, run.clip, u, int64_t(pass), Context(), out);
}

FaceInputs Animator::ReadFace() const {
  FaceInputs in;
  const auto& fp = m_controller->faceParams;
  // An index below zero marks a face input the controller does not map; it reads as 0 or false.
  auto value = [&](int i) { return i >= 0 ? m_params[i].value : 0.0f; };
  in.speak = value(fp.speak) != 0;
  in.sad = value(fp.sad) != 0;
  in.smile = value(fp.smile) != 0;
  in.blink = value(fp.blink) != 0;
  in.lookHor = value(fp.lookHor);
  in.lookVer = value(fp.lookVer);
  in.browHor = value(fp.browHor);
  in.browVer = value(fp.browVer);
  return in;
}

void Animator::BuildPose() {
  if (m_current.state < 0) return;
  // A state that has not stepped yet shows its first frame with the speed it will start at.
  if (!m_current.clip.primed) {
    const ClipDef& clip = m_controller->clips[m_controller->states[m_current.state].clip];
    m_current.clip.speed = clip.speedParam >= 0 ? m_params[clip.speedParam].value : 0.0f;
  }
  Pose current;
  Sample(m_current, current);
  if (m_fade.active) {
    Pose from;
    if (m_fade.fromSnapshot) from = m_fade.snapshot;
    else Sample(m_fade.from, from);
    // The weight of the incoming state: 0.1 s into a 0.4 s fade is 0.25, eased to about 0.16.
    const float w = m_fade.duration > 0 ? Smooth01(m_fade.elapsed / m_fade.duration) : 1.0f;
    BlendPoses(from, current, w, m_basePose);
  } else {
    m_basePose = current;
  }
  // The face goes on the copy alone. m_basePose stays without it because it serves as the snapshot
  // for an interrupted fade, where the face would otherwise be applied a second time.
  m_pose = m_basePose;
  if (m_controller->face) ApplyFace(*m_controller->face, m_face, ReadFace(), m_pose);
  Touched();
}

void Animator::Evaluate(float dt) {
  if (!m_controller || m_current.state < 0) return;
  if (!std::isfinite(dt) || dt <= 0) return;
  const float rate = std::isfinite(speed) ? std::max(speed, 0.0f) : 0.0f;
  if (rate <= 0) return;  // frozen: time, pose and events wait; so do the triggers
  const float sdt = dt * rate;
  const auto keepAlive = m_controller;  // an event handler may swap the controller

  // The events of this evaluation, in a buffer kept between frames (taken out while the handlers run,
  // since one may evaluate another animator).
  std::vector<const std::string*> events = std::move(m_eventScratch);
  events.clear();
  if (m_limp) {
    EvaluateLimp(sdt);
  } else {
    // Transitions come before the step, so a state entered now already moves and fires its events
    // in this evaluation.
    CheckTransitions();
    Step(m_current, sdt, &events);
    if (m_fade.active) {
      // The outgoing state gets no event list: during a fade, blows and footsteps come from the
      // incoming state alone. A snapshot is a still pose and has nothing to step.
      if (!m_fade.fromSnapshot) Step(m_fade.from, sdt, nullptr);
      m_fade.elapsed += sdt;
      if (m_fade.elapsed >= m_fade.duration) m_fade.active = false;
    }
    if (m_controller->face) AdvanceFace(*m_controller->face, m_face, ReadFace(), sdt);
  }
  // Triggers nothing took in this evaluation are dropped, so one fired at the wrong moment never
  // plays long after.
  for (size_t i = 0; i < m_params.size(); ++i)
    if (m_controller->parameters[i].type == AnimatorParameterType::Trigger) m_params[i].value = 0;
  if (!m_limp) {
    // The pose is built before the events go out, so a handler that asks for a bone position gets
    // this frame's.
    BuildPose();
    DispatchEvents(events);
  }
  events.clear();
  // A handler that resets the animator reserves a new scratch buffer meanwhile; the larger of the
  // two is kept.
  if (events.capacity() > m_eventScratch.capacity()) m_eventScratch = std::move(events);
}

void Animator::DispatchEvents(const std::vector<const std::string*>& events) {
  for (const std::string* name : events) {
    // Checked again for every event, since the handler of the previous one may have destroyed the
    // object.
    if (!gameObject() || gameObject()->destroyRequested()) return;
    if (onEvent) onEvent(*name);
    for (IAnimationEventReceiver* r : gameObject()->GetComponents<IAnimationEventReceiver>()) {
      auto* c = dynamic_cast<Component*>(r);
      if (c && !c->enabled()) continue;
      r->OnAnimationEvent(*name);
    }
  }
}

// ---- limp ---------------------------------------------------------------------------------------

void Animator::SetLimp(bool limp) {
  if (limp == m_limp) return;
  if (limp) {
    m_limp = true;
    // Holds the pose at the moment of collapse, from which EvaluateLimp blends towards the slack
    // one.
    m_limpHeld = m_pose;
    m_limpElapsed = 0;
    m_physicsOwned.fill(false);
    m_fade.active = false;
    return;
  }
  m_limp = false;
  m_physicsOwned.fill(false);
  if (!m_controller || m_current.state < 0) return;
  // Recovery fades from the limp pose into the current state, whose clip time did not advance
  // while limp.
  m_fade.active = true;
  m_fade.fromSnapshot = true;
  m_fade.snapshot = m_pose;
  m_basePose = m_pose;  // a transition taken at once fades from the limp pose too
  m_fade.elapsed = 0;
  m_fade.duration = std::max(m_controller->limp.recoverBlend, 0.0f);
  if (m_fade.duration <= 0) m_fade.active = false;
}

void Animator::EvaluateLimp(float dt) {
  const LimpTuning& t = m_controller->limp;
  // The second test lets one evaluation through even when relaxSeconds is 0: that pass uses a
  // weight of 1 and takes the slack pose at once, and the next returns here.
  if (m_limpElapsed >= t.relaxSeconds && m_limpElapsed > 0) return;  // settled: nothing moves
  m_limpElapsed += dt;
  const float k = t.relaxSeconds > 0 ? Smooth01(m_limpElapsed / t.relaxSeconds) : 1.0f;
  Pose slack;
  LimpSlack(t, m_limpHeld, slack);
  Pose blended;
  BlendPoses(m_limpHeld, slack, k, blended);
  for (int i = 0; i < kHumanBoneCount; ++i)
    if (!m_physicsOwned[i]) m_pose[i] = blended[i];
  Touched();
}

// ---- pose ---------------------------------------------------------------------------------------

void Animator::WriteBone(HumanBone bone, const BoneTransform& local) {
  const int i = int(bone);
  if (i < 0 || i >= kHumanBoneCount) return;
  m_pose[i] = local;
  // While limp, a written bone belongs to the writer: EvaluateLimp leaves it alone until SetLimp
  // changes state. Outside limp the write lasts until the next BuildPose replaces it.
  if (m_limp) {
    m_physicsOwned[i] = true;
    m_limpHeld[i] = local;
  }
  Touched();
}

void Animator::WritePose(const Pose& pose) {
  for (int i = 0; i < kHumanBoneCount; ++i) WriteBone(HumanBone(i), pose[i]);
}

glm::mat4 Animator::BoneModelMatrix(HumanBone bone) const {
  const int i = int(bone);
  if (i < 0 || i >= kHumanBoneCount) return glm::mat4(1.0f);
  // One query works out the whole skeleton, so asking for further bones of the same pose reads the
  // cache. A bone out of range gives the identity matrix.
  if (m_modelDirty) {
    m_skeleton.ModelMatrices(m_pose, m_model);
    m_modelDirty = false;
  }
  return m_model[i];
}

glm::mat4 Animator::BoneWorldMatrix(HumanBone bone) const {
  const glm::mat4 model = BoneModelMatrix(bone);
  return transform() ? transform()->localToWorldMatrix() * model : model;
}

glm::vec3 Animator::BoneWorldPosition(HumanBone bone) const { return glm::vec3(BoneWorldMatrix(bone)[3]); }

void Animator::SetSkeleton(const Skeleton& skeleton) {
  m_skeleton = skeleton;
  // A limp body keeps its bones as they are and merely gets marked as changed; with no controller
  // it takes the new rest pose.
  if (!m_controller || m_limp) {
    if (!m_controller) m_pose = m_basePose = m_skeleton.rest;
    Touched();
    return;
  }
  // A snapshot under way was taken with the old skeleton, so the fade is dropped and the pose
  // rebuilt on the new one.
  m_fade.active = false;
  BuildPose();
}

// ---- receivers ------------------------------------------------------------------------------------

int Animator::AddPoseSink(std::function<void(const Pose&)> sink) {
  const int id = m_nextSinkId++;
  // Version 0 marks the sink as not having been given a pose yet.
  m_sinks.push_back({id, std::move(sink), 0});
  return id;
}

void Animator::RemovePoseSink(int id) {
  m_sinks.erase(std::remove_if(m_sinks.begin(), m_sinks.end(), [&](const Sink& s) { return s.id == id; }), m_sinks.end());
}

void Animator::RefreshReceivers() {
  m_receiversScanned = true;
  m_rescanCountdown = kRescanFrames;
  if (!gameObject()) return;
  std::vector<Receiver> found;
  for (IPoseReceiver* r : gameObject()->GetComponentsInChildren<IPoseReceiver>(true)) {
    auto* c = dynamic_cast<Component*>(r);
    if (!c || c->destroyRequested()) continue;
    uint64_t version = 0;  // a new receiver needs the pose even if it did not change
    for (const Receiver& old : m_receivers)
      if (old.receiver == r && old.owner) version = old.version;
    // The owner reference travels with the raw receiver pointer, because it is what reveals that
    // the component has gone.
    found.push_back({Ref<Component>(c), r, version});
  }
  m_receivers = std::move(found);
}

void Animator::PushPose() {
  bool lost = false;
  for (const Receiver& r : m_receivers) lost |= !r.owner || r.owner->destroyRequested();
  // Searches at once when no search was made or a receiver was lost, otherwise when the countdown
  // runs out, so a receiver added later may wait up to 30 pushes.
  if (!m_receiversScanned || lost || --m_rescanCountdown <= 0) RefreshReceivers();
  for (Receiver& r : m_receivers) {
    if (r.version == m_poseVersion || !r.owner || r.owner->destroyRequested()) continue;
    // Noted before the call, so a version change made by the receiver itself is still seen as new
    // at the next push.
    r.version = m_poseVersion;
    r.receiver->SetPose(m_pose);
  }
  for (size_t i = 0; i < m_sinks.size(); ++i) {
    if (m_sinks[i].version == m_poseVersion) continue;
    m_sinks[i].version = m_poseVersion;
    if (m_sinks[i].fn) m_sinks[i].fn(m_pose);
  }
}

}  // namespace bg
