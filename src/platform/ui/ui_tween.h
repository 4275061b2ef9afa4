#pragma once
// Small real-time animations behind the widgets' helpers (FadeTo, FillTo, MoveTo...). One animation
// per element and channel: a new one replaces the old. An animation whose element died stops.
#include <functional>

#include "platform/scene/object.h"

namespace bg {

class UiTween {
 public:
  enum class Channel { Alpha, Fill, Scale, Position, Size, Color, Custom };
  static void Run(const Object* owner, Channel channel, float from, float to, float seconds,
                  std::function<void(float)> set, std::function<void()> done = {}, bool smooth = false);
  static void Kill(const Object* owner, Channel channel);
  static bool Active(const Object* owner, Channel channel);
  // Advances every animation (the UI calls it once per frame with the real frame time).
  static void Tick(float dt);
  static void Clear();
};

}  // namespace bg
