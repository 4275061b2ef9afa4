#pragma once
// Implemented by components that answer the events an animator's clips fire (a zombie's blow lands
// at the "Attack" event). Every enabled receiver on the animator's own object gets each event.
#include <string_view>

namespace bg {

class IAnimationEventReceiver {
 public:
  virtual ~IAnimationEventReceiver() = default;
  virtual void OnAnimationEvent(std::string_view name) = 0;
};

}  // namespace bg
