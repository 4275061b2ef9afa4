#pragma once
// Watches a survivor's walk frame by frame: every position within the navmesh's reach, and no
// step from one frame to the next through a wall, the glass or a table.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/nav/navigation.h"
#include "platform/physics/layers.h"
#include "platform/physics/physics.h"

namespace survivors_test {

inline float Flat(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

struct Track {
  glm::vec3 last{0};
  bool started = false;
  int frames = 0;
  std::vector<std::string> faults;
  void See(const glm::vec3& p) {
    glm::vec3 onMesh;
    if (!bg::Navigation::SamplePosition(p, 0.6f, onMesh) || Flat(p, onMesh) > 0.05f)
      faults.push_back("off the navmesh at " + Where(p));
    if (started && glm::distance(p, last) > 1e-4f) {
      const uint32_t solid = bg::LayerMask::GetMask("Wall", "Building", "Prop");
      for (float h : {0.4f, 1.2f}) {
        const glm::vec3 a = last + glm::vec3(0, h, 0), b = p + glm::vec3(0, h, 0);
        bg::RaycastHit hit;
        if (bg::Physics::Raycast(a, glm::normalize(b - a), glm::distance(a, b), solid, hit))
          faults.push_back("through something solid between " + Where(last) + " and " + Where(p));
      }
    }
    last = p;
    started = true;
    ++frames;
  }
  static std::string Where(const glm::vec3& p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.z) + ")"; }
};

}  // namespace survivors_test
