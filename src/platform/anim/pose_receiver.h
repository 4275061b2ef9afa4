#pragma once
// Implemented by components that draw or use an animated pose (the skinned mesh renderer). An
// animator hands its pose to every receiver on its object and below it, once per frame after
// LateUpdate, and only when the pose changed or the receiver is new.
#include "platform/anim/skeleton.h"

namespace bg {

class IPoseReceiver {
 public:
  virtual ~IPoseReceiver() = default;
  virtual void SetPose(const Pose& pose) = 0;
};

}  // namespace bg
