#pragma once
// Tweens: a value driven from where it is to where it should be over a duration, with an ease,
// an optional delay and a completion callback. Start values are taken when the tween starts (after
// its delay), so chained tweens pick up where the last one ended. A tween whose target died stops
// silently, without its callback. The ease is Linear unless set.
#include <functional>
#include <memory>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace bg {

class Object;
class Transform;

enum class Ease { Linear, InSine, OutSine, InOutSine };

// The eased fraction of t in [0, 1].
float Evaluate(Ease ease, float t);

class Tween {
 public:
  struct State;
  Tween() = default;
  explicit Tween(std::weak_ptr<State> state) : m_state(std::move(state)) {}

  // Stops the tween. With complete, the value jumps to its end and the callback runs.
  void Kill(bool complete = false);
  // True until it completed, was killed, or its target died.
  bool active() const;
  explicit operator bool() const { return active(); }

  Tween& SetDelay(float seconds);
  Tween& SetEase(Ease ease);
  Tween& OnComplete(std::function<void()> fn);
  // Runs on the unscaled clock (UI that moves while the game is paused).
  Tween& SetUnscaled(bool unscaled = true);
  // Plays count times in all (-1: until killed); yoyo runs every second pass backwards (pulses,
  // blinking). The callback runs after the last pass; the delay only comes before the first.
  Tween& SetLoops(int count, bool yoyo = false);

 private:
  std::weak_ptr<State> m_state;
};

struct Tweens {
  static Tween Move(Transform* t, glm::vec3 end, float duration);
  static Tween LocalMove(Transform* t, glm::vec3 end, float duration);
  static Tween Rotate(Transform* t, glm::quat end, float duration);
  static Tween LocalRotate(Transform* t, glm::quat end, float duration);
  static Tween Scale(Transform* t, glm::vec3 end, float duration);
  // Moves to end in count hops of the given height above the straight line.
  static Tween Jump(Transform* t, glm::vec3 end, float height, int count, float duration);
  // Any float (fade, fill amount, field of view...): set(value) every frame. owner may be null.
  static Tween Float(const Object* owner, float from, float to, float duration, std::function<void(float)> set);

  // Kills every tween on this target (a Transform, or the owner given to Float).
  static void KillAll(const Object* target, bool complete = false);
  static int ActiveCount();
};

}  // namespace bg
