#pragma once
// A damped spring on three axes, clamped per axis. The first-person camera sways with two of them.
#include <glm/glm.hpp>

namespace KT {

class Spring {
 public:
  Spring() = default;
  Spring(float stiffness, float drag, glm::vec3 minimum, glm::vec3 maximum, int subSteps)
      : spring(stiffness), drag(drag), min(minimum), max(maximum), iterations(subSteps) {}

  float spring = 0;  // stiffness
  float drag = 0;
  glm::vec3 position{0};
  glm::vec3 velocity{0};
  glm::vec3 min{0};
  glm::vec3 max{0};
  int iterations = 1;

  void AddVelocity(const glm::vec3& v) { velocity += v; }
  // Advances by frameTime, split into `iterations` sub-steps so stiff springs stay stable.
  void Update(float frameTime);
};

}  // namespace KT
