#pragma once
// A pooled projectile: launched along its forward direction, pulled down by gravity, tested each
// physics step with a ray from its tip, and handed back to the pool when it is done. A plain
// projectile kills the zombie it hits or leaves an impact effect on what it hit; explosive kinds,
// the bait and the air-strike missile replace the impact.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "defence/DefenceTypes.h"
#include "platform/physics/physics.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace bg {
class TrailRenderer;
class Transform;
}  // namespace bg

namespace KT {

class KT_Bullet : public bg::Component {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void FixedUpdate() override;
  void Update() override;

  // One physics step of flight.
  virtual void Flight(float dt);
  virtual void Impact(const bg::RaycastHit& hit, const Ray& ray);

  void Fire(float power);
  // Casts from the tip along dir, as far as dir carries it in one step (and a little more).
  bool CheckImpact(const glm::vec3& dir);
  // Hides the trail and goes back to the pool.
  void Recycle();

  BulletType bulletType = BulletType::HandgunBullet;
  SpAttr spAttr = SpAttr::None;
  float Power = 0;
  float Gravity = -9.8f;
  glm::vec3 MoveSpeed{0.0f};
  glm::vec3 GritySpeed{0.0f};
  float dTime = 0;
  bool isFire = false;
  bg::Ref<bg::TrailRenderer> trail;
  bg::Ref<bg::Transform> head;

  uint32_t HitMask() const { return m_HitMask; }
  // Seconds of flight after which a projectile that hit nothing gives up.
  static constexpr float MaxFlightSeconds = 20.0f;

 protected:
  // Back to the pool after this many seconds (the last call wins).
  void RecycleAfter(float seconds);
  // Stops the flight where it is.
  void StopFlight();
  // What a copy taken again from the pool must show (explosive kinds show their body again).
  virtual void OnTaken() {}
  bg::Transform* Head() const;

 private:
  friend class PoolManager;
  std::vector<std::string> hitLayer;
  uint32_t m_HitMask = 0;
  float m_RecycleIn = -1;
  // Slide onto the hit point after an impact.
  glm::vec3 m_SlideFrom{0.0f}, m_SlideTo{0.0f};
  float m_SlideTime = 0, m_SlideElapsed = 0;
  bool m_Sliding = false;
};

}  // namespace KT
