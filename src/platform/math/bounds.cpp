/*
 * Moves the center and rebuilds the half sizes from absolute matrix entries, so no corners need
 * visiting.
 */
#include "platform/math/bounds.h"

#include <cmath>

namespace bg {

Bounds Bounds::Transformed(const glm::mat4& m) const {
  const glm::vec3 c = glm::vec3(m * glm::vec4(center(), 1.0f));
  const glm::vec3 e = extents();
  glm::vec3 ext(0.0f);
  // A quarter turn about y takes half sizes (1, 2, 3) to (3, 2, 1).
  for (int i = 0; i < 3; ++i) ext[i] = std::abs(m[0][i]) * e.x + std::abs(m[1][i]) * e.y + std::abs(m[2][i]) * e.z;
  return {c - ext, c + ext};
}

}  // namespace bg
