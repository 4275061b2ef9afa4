/*
 * Steps a damped spring, velocity before position; the clamp limits position only, so velocity
 * carries on at a limit.
 */
#include "player/Spring.h"

#include <algorithm>

namespace KT {

void Spring::Update(float frameTime) {
  const int steps = std::max(iterations, 1);
  const float h = frameTime / static_cast<float>(steps);
  for (int i = 0; i < steps; ++i) {
    velocity -= h * (position * spring + velocity * drag);
    position = glm::clamp(position + h * velocity, min, max);
  }
}

}  // namespace KT
