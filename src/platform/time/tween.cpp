/*
 * Drives values over time: tweens sit in one shared list, and RunTweens advances them by the
 * frame's delta, takes their start value when the delay is over, applies the eased fraction and
 * removes the finished ones. The Tweens factories turn a transform or a setter into begin and
 * apply closures and hand them to Add. The list owns the states while handles hold weak
 * references, so a handle kept past the end simply does nothing. Targets are raw pointers, so
 * their life is checked before a tween is advanced or completed.
 */
#include "platform/time/tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "platform/log/log.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/transform.h"
#include "platform/time/scheduler_internal.h"
#include "platform/time/time.h"

namespace bg {

struct Tween::State {
  const Object* target = nullptr;
  std::weak_ptr<char> life;
  float duration = 0;
  float delay = 0;
  // Includes the delay. RunTweens takes off one duration for each pass it closes, which keeps the
  // delay from being waited out again.
  double elapsed = 0;
  Ease ease = Ease::Linear;
  bool unscaled = false;
  int loopsLeft = 0;  // passes after the current one; -1 forever
  bool yoyo = false;
  bool backwards = false;
  std::function<void()> begin;                    // takes the start value
  std::function<void(float, float)> apply;        // eased and raw fraction
  std::function<void()> onComplete;
  bool started = false;
  bool finished = false;

  // The life token is tested first because target may only be dereferenced while it holds. A null
  // target counts as alive, so a Float without an owner runs until it is finished.
  bool TargetAlive() const { return !target || (!life.expired() && !target->destroyRequested()); }
};

namespace {

constexpr float kPi = 3.14159265358979f;

struct Manager {
  std::vector<std::shared_ptr<Tween::State>> list;
};

Manager& M() {
  static Manager* m = new Manager;  // never deleted, like the other scheduler lists
  return *m;
}

// An exception from the callback is logged and swallowed here, so the rest of the pass in
// RunTweens still runs.
void SafeCall(const std::function<void()>& fn, const char* what) {
  if (!fn) return;
  try {
    fn();
  } catch (const std::exception& ex) {
    log::Error("a tween's %s threw: %s", what, ex.what());
  } catch (...) {
    log::Error("a tween's %s threw an unknown exception", what);
  }
}

void Begin(Tween::State& s) {
  if (s.started) return;
  s.started = true;
  SafeCall(s.begin, "start");
}

void Finish(Tween::State& s, bool complete) {
  if (s.finished) return;
  // Set before any callback runs, so a callback that kills its own tween returns at once and
  // cannot complete it twice.
  s.finished = true;
  if (!complete) return;
  // A tween completed during its delay has not run its begin closure yet; this keeps the order
  // begin, apply, callback.
  Begin(s);
  const float end = s.backwards ? 0.0f : 1.0f;  // a yoyo's last pass ends where it started
  if (s.apply) s.apply(end, end);
  std::function<void()> done = std::move(s.onComplete);
  s.onComplete = nullptr;
  SafeCall(done, "completion callback");
}

Tween Add(const Object* target, float duration, std::function<void()> begin, std::function<void(float, float)> apply) {
  auto s = std::make_shared<Tween::State>();
  s->target = target;
  if (target) s->life = target->lifeToken();
  s->duration = std::max(0.0f, duration);
  s->begin = std::move(begin);
  s->apply = std::move(apply);
  M().list.push_back(s);
  return Tween(s);
}

// The empty handle lets a caller's chain of setters go on, since each of them does nothing when
// the state cannot be locked.
Tween Refused(const char* what) {
  log::Warn("%s tween without a target ignored", what);
  return {};
}

template <class V>
Tween TransformTween(Transform* t, V end, float duration, V (*get)(const Transform&), void (*set)(Transform&, const V&),
                     V (*lerp)(const V&, const V&, float)) {
  // Both closures share this slot: begin fills it when the delay is over, apply reads it. At k of
  // 1 the exact end is set, as start + (end - start) can be off by rounding.
  auto start = std::make_shared<V>();
  return Add(
      t, duration, [t, start, get] { *start = get(*t); },
      [t, start, end, set, lerp](float k, float) { set(*t, k >= 1.0f ? end : lerp(*start, end, k)); });
}

glm::vec3 LerpVec(const glm::vec3& a, const glm::vec3& b, float k) { return a + (b - a) * k; }
glm::quat LerpQuat(const glm::quat& a, const glm::quat& b, float k) { return glm::slerp(a, b, k); }

}  // namespace

float Evaluate(Ease ease, float t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * kPi * 0.5f);
    case Ease::OutSine: return std::sin(t * kPi * 0.5f);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1.0f) * 0.5f;
  }
  return t;
}

void Tween::Kill(bool complete) {
  auto s = m_state.lock();
  if (!s || s->finished) return;
  if (!s->TargetAlive()) {
    s->finished = true;  // nothing left to complete on
    return;
  }
  Finish(*s, complete);
}

bool Tween::active() const {
  auto s = m_state.lock();
  return s && !s->finished && s->TargetAlive();
}

Tween& Tween::SetDelay(float seconds) {
  if (auto s = m_state.lock()) s->delay = std::max(0.0f, seconds);
  return *this;
}

Tween& Tween::SetEase(Ease ease) {
  if (auto s = m_state.lock()) s->ease = ease;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
  if (auto s = m_state.lock()) s->onComplete = std::move(fn);
  return *this;
}

Tween& Tween::SetLoops(int count, bool yoyo) {
  if (auto s = m_state.lock()) {
    // Stores the passes after the first: 3 becomes 2, while 0 and 1 both become 0, a single pass.
    s->loopsLeft = count < 0 ? -1 : std::max(0, count - 1);
    s->yoyo = yoyo;
  }
  return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
  if (auto s = m_state.lock()) s->unscaled = unscaled;
  return *this;
}

Tween Tweens::Move(Transform* t, glm::vec3 end, float duration) {
  if (!t) return Refused("Move");
  return TransformTween<glm::vec3>(
      t, end, duration, [](const Transform& x) { return x.position(); },
      [](Transform& x, const glm::vec3& v) { x.SetPosition(v); }, LerpVec);
}

Tween Tweens::LocalMove(Transform* t, glm::vec3 end, float duration) {
  if (!t) return Refused("LocalMove");
  return TransformTween<glm::vec3>(
      t, end, duration, [](const Transform& x) { return x.localPosition(); },
      [](Transform& x, const glm::vec3& v) { x.SetLocalPosition(v); }, LerpVec);
}

Tween Tweens::Rotate(Transform* t, glm::quat end, float duration) {
  if (!t) return Refused("Rotate");
  return TransformTween<glm::quat>(
      t, end, duration, [](const Transform& x) { return x.rotation(); },
      [](Transform& x, const glm::quat& q) { x.SetRotation(q); }, LerpQuat);
}

Tween Tweens::LocalRotate(Transform* t, glm::quat end, float duration) {
  if (!t) return Refused("LocalRotate");
  return TransformTween<glm::quat>(
      t, end, duration, [](const Transform& x) { return x.localRotation(); },
      [](Transform& x, const glm::quat& q) { x.SetLocalRotation(q); }, LerpQuat);
}

Tween Tweens::Scale(Transform* t, glm::vec3 end, float duration) {
  if (!t) return Refused("Scale");
  return TransformTween<glm::vec3>(
      t, end, duration, [](const Transform& x) { return x.localScale(); },
      [](Transform& x, const glm::vec3& v) { x.SetLocalScale(v); }, LerpVec);
}

Tween Tweens::Jump(Transform* t, glm::vec3 end, float height, int count, float duration) {
  if (!t) return Refused("Jump");
  const int hops = std::max(1, count);
  auto start = std::make_shared<glm::vec3>();
  return Add(
      t, duration, [t, start] { *start = t->position(); },
      [t, start, end, height, hops](float k, float raw) {
        if (raw >= 1.0f) {
          t->SetPosition(end);
          return;
        }
        // Each hop is a parabola over its share of the time, touching the line at both ends.
        const float phase = raw * hops - std::floor(raw * hops);
        // The factor 4 scales phase * (1 - phase), at most 0.25, up to the full height. With 2
        // hops, raw 0.25 gives phase 0.5 and the whole height; raw 0.5 gives phase 0 and touches
        // down. The ease shapes only the travel along the line.
        const float lift = height * 4.0f * phase * (1.0f - phase);
        t->SetPosition(LerpVec(*start, end, k) + glm::vec3(0, lift, 0));
      });
}

Tween Tweens::Float(const Object* owner, float from, float to, float duration, std::function<void(float)> set) {
  if (!set) return Refused("Float");
  return Add(owner, duration, nullptr, [from, to, set = std::move(set)](float k, float) {
    set(k >= 1.0f ? to : from + (to - from) * k);
  });
}

void Tweens::KillAll(const Object* target, bool complete) {
  if (!target) return;
  const Object* alsoTransform = nullptr;
  // Transform tweens store the Transform as their target, so killing by GameObject has to look for
  // that address too.
  if (auto* go = dynamic_cast<const GameObject*>(target)) alsoTransform = go->transform();
  auto list = M().list;  // callbacks may add tweens
  for (auto& s : list)
    if (!s->finished && (s->target == target || (alsoTransform && s->target == alsoTransform))) {
      if (!s->TargetAlive()) s->finished = true;
      else Finish(*s, complete);
    }
}

int Tweens::ActiveCount() {
  int n = 0;
  for (auto& s : M().list) n += !s->finished;
  return n;
}

namespace detail {

void RunTweens() {
  Manager& m = M();
  const size_t count = m.list.size();  // tweens made by callbacks start in the next pass
  for (size_t i = 0; i < count; ++i) {
    // Copied, because a callback that adds a tween can make the vector reallocate and would leave
    // a reference dangling.
    std::shared_ptr<Tween::State> s = m.list[i];
    if (s->finished) continue;
    if (!s->TargetAlive()) {
      s->finished = true;
      continue;
    }
    s->elapsed += s->unscaled ? Time::unscaledDeltaTime : Time::deltaTime;
    if (s->elapsed < s->delay) continue;
    Begin(*s);
    if (s->finished) continue;  // its start callback killed it
    // Worked case: duration 1, delay 0.5, two passes left, yoyo, elapsed 2.75. Run is 2.25; the
    // loop closes two passes, flipping backwards on and off again, and leaves run 0.25 with no
    // passes left.
    double run = s->elapsed - s->delay;
    // Float steps must not leave a pass one frame short.
    while (s->loopsLeft != 0 && s->duration > 0 && run + 1e-6 >= s->duration) {
      if (s->loopsLeft > 0) --s->loopsLeft;
      if (s->yoyo) s->backwards = !s->backwards;
      s->elapsed -= s->duration;
      run -= s->duration;
    }
    // Also true for a zero duration, which keeps the division below from dividing by zero.
    const bool end = run + 1e-6 >= s->duration;
    const float raw = end ? 1.0f : static_cast<float>(std::max(0.0, run) / s->duration);
    if (raw >= 1.0f && s->loopsLeft == 0) {
      Finish(*s, true);
    } else if (s->apply) {
      // A backwards pass eases the mirrored fraction, so it retraces the forward curve: raw 0.25
      // applies what raw 0.75 did on the way out.
      const float k = s->backwards ? 1.0f - raw : raw;
      s->apply(Evaluate(s->ease, k), k);
    }
  }
  // Removal waits until the loop is over so the indices stay valid.
  std::erase_if(m.list, [](auto& s) { return s->finished; });
}

void ClearTweens() {
  auto list = std::move(M().list);
  M().list.clear();
  for (auto& s : list) s->finished = true;
}

}  // namespace detail
}  // namespace bg
