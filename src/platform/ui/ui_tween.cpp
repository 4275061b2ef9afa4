/*
 * Animates single float values by calling a setter as time advances. Run appends an entry to one
 * shared list, Tick steps the entries and calls their callbacks, and Kill only flags them. Flagged
 * entries stay in the list until the sweep that ends Tick, so lookups must skip them.
 */
#include "platform/ui/ui_tween.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace bg {
namespace {

struct Anim {
  const Object* owner;
  // Expiry marks the owner's death, so the stored owner pointer is compared but not dereferenced.
  std::weak_ptr<char> life;
  UiTween::Channel channel;
  float from, to, duration, elapsed = 0;
  std::function<void(float)> set;
  std::function<void()> done;
  bool smooth;
  bool dead = false;
};

std::vector<Anim>& All() {
  static std::vector<Anim> all;
  return all;
}

}  // namespace

void UiTween::Run(const Object* owner, Channel channel, float from, float to, float seconds,
                  std::function<void(float)> set, std::function<void()> done, bool smooth) {
  Kill(owner, channel);
  // Finishes synchronously, which also keeps Tick from dividing by zero.
  if (seconds <= 0) {
    if (set) set(to);
    if (done) done();
    return;
  }
  All().push_back(Anim{owner, owner->lifeToken(), channel, from, to, seconds, 0, std::move(set), std::move(done), smooth});
  if (All().back().set) All().back().set(from);
}

void UiTween::Kill(const Object* owner, Channel channel) {
  // Flags instead of erasing, because a callback may call this while Tick walks by index. The done
  // callback is not run.
  for (Anim& a : All())
    if (a.owner == owner && a.channel == channel) a.dead = true;
}

bool UiTween::Active(const Object* owner, Channel channel) {
  for (const Anim& a : All())
    if (!a.dead && a.owner == owner && a.channel == channel && !a.life.expired()) return true;
  return false;
}

void UiTween::Tick(float dt) {
  // Callbacks may start new animations, so walk by index over what existed at the start.
  const size_t n = All().size();
  for (size_t i = 0; i < n; ++i) {
    if (All()[i].dead) continue;
    if (All()[i].life.expired()) {
      All()[i].dead = true;
      continue;
    }
    Anim& a = All()[i];
    a.elapsed += dt;
    float t = std::min(1.0f, a.elapsed / a.duration);
    // Cosine easing: t = 0.25 becomes about 0.146, while 0.5 stays 0.5.
    if (a.smooth) t = 0.5f - 0.5f * std::cos(t * 3.14159265f);
    const bool finished = a.elapsed >= a.duration;
    if (finished) a.dead = true;
    // Copied because a callback that calls Run can reallocate the list and leave a dangling.
    auto set = a.set;
    auto done = finished ? a.done : std::function<void()>();
    const float v = a.from + (a.to - a.from) * t;
    if (set) set(v);
    if (done) done();
  }
  auto& all = All();
  all.erase(std::remove_if(all.begin(), all.end(), [](const Anim& a) { return a.dead; }), all.end());
}

void UiTween::Clear() { All().clear(); }

}  // namespace bg
