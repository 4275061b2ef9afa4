#pragma once
// The physics subsystem: steps the simulation every fixed step (0.02 s), keeps bodies and
// Transforms in sync, reports triggers, and answers ray and overlap queries.
// Everything works without an App: tests build objects, call Physics::Step(dt) and check.
//
// Trigger rule: an overlap between a trigger and another collider is reported when their layers
// collide and at least one of the two moves: it belongs to a Rigidbody (kinematic ones included, on
// the object or a parent), is a CharacterController, or its Transform has moved since it was placed
// (a survivor's door sensor walking with its nav agent). Scenery that never moves inside a trigger
// is not reported.
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/app/subsystem.h"
#include "platform/physics/layers.h"

namespace bg {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
  Collider* collider = nullptr;
  Rigidbody* rigidbody() const;
  Transform* transform() const;
};

class Physics : public Subsystem {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  const char* name() const override { return "Physics"; }
  bool Init(App& app) override;
  void Shutdown() override;
  void FixedStep(float dt) override;
  void PreUpdate() override;

  // One simulation step: Transforms in, simulate, bodies out, triggers.
  static void Step(float dt);
  // Pushes moved Transforms, changed collider sizes and layers into the simulation now. Queries see
  // new, moved and switched-off colliders at once by themselves; a changed size or layer is seen
  // from the next step, or after this call.
  static void SyncTransforms();
  // Writes the blended pose of interpolating bodies to their Transforms (alpha 0..1 between the
  // previous and the last step). Called by the subsystem before Update.
  static void Interpolate(float alpha);

  // The nearest hit along the ray within maxDistance, on the layers of layerMask.
  static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t layerMask,
                      RaycastHit& hit, bool includeTriggers = false);
  static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                      float maxDistance = kInfinity, uint32_t layerMask = LayerMask::kDefaultRaycastLayers);
  // Every hit along the ray, nearest first.
  static std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                            uint32_t layerMask = LayerMask::kDefaultRaycastLayers,
                                            bool includeTriggers = false);
  // Colliders touching the sphere, written into buffer (at most capacity); returns how many.
  static int OverlapSphere(const glm::vec3& centre, float radius, Collider** buffer, int capacity,
                           uint32_t layerMask = LayerMask::kEverything, bool includeTriggers = false);
  static int OverlapSphere(const glm::vec3& centre, float radius, std::span<Collider*> buffer,
                           uint32_t layerMask = LayerMask::kEverything, bool includeTriggers = false) {
    return OverlapSphere(centre, radius, buffer.data(), static_cast<int>(buffer.size()), layerMask, includeTriggers);
  }

  static glm::vec3 gravity();
  static void SetGravity(const glm::vec3& g);

  // Friction and bounciness of a named material (the default pair for an unknown name), from
  // content/physics/materials.json, read on first use and again after the content root changes.
  struct Material {
    float friction = 0.6f;
    float bounciness = 0.0f;
  };
  static Material FindMaterial(const std::string& name);
  static bool LoadMaterials(const std::string& path);

  // Trigger pairs currently overlapping (tests and debugging).
  static int activeTriggerPairs();
};

}  // namespace bg
