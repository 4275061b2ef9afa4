#pragma once
// Walks its object over the navmesh with the crowd: set a destination and it goes, steering along
// the path, accelerating, turning toward where it moves and stopping within stoppingDistance.
// Disabling it takes it out of the crowd; enabling puts it back, at the next navigation update,
// where its Transform stands then.
#include <cstdint>

#include <glm/glm.hpp>

#include "platform/scene/component.h"

namespace bg {

enum class NavPathStatus { Complete, Partial, Invalid };

class NavAgent : public Component {
 public:
  float speed = 3.5f;          // units per second
  float acceleration = 8.0f;   // units per second squared
  float angularSpeed = 120.0f; // degrees per second the Transform turns toward the velocity
  float stoppingDistance = 0.0f;
  float radius = 0.5f;
  float height = 2.0f;
  float baseOffset = 0.0f;     // the Transform sits this far above the navmesh
  bool obstacleAvoidance = true;  // off: walks through other agents (zombies in a tide)
  bool updatePosition = true;
  bool updateRotation = true;

  // Starts a path to the navmesh point nearest `target`. False when no navmesh is near it.
  bool SetDestination(const glm::vec3& target);
  // The point asked for, put on the navmesh. Where the agent ends up when it cannot get there is
  // pathEndPosition().
  glm::vec3 destination() const { return m_destination; }
  glm::vec3 pathEndPosition() const;
  void ResetPath();
  // Puts the agent at the navmesh point nearest `position` at once; keeps its destination.
  bool Warp(const glm::vec3& position);

  glm::vec3 velocity() const;
  glm::vec3 desiredVelocity() const;
  // Distance left along the path to its end; 0 when there is no path.
  float remainingDistance() const;
  bool pathPending() const;
  bool hasPath() const { return m_hasDestination; }
  NavPathStatus pathStatus() const;
  bool isStopped() const { return m_stopped; }
  void SetStopped(bool stopped);
  bool isOnNavMesh() const { return m_crowdIndex >= 0; }

  void SetObstacleAvoidance(bool on) { obstacleAvoidance = on; }

  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  ~NavAgent() override;

  // Engine internal: the crowd slot and what the navigation loop keeps per agent.
  static constexpr int kParamsKeySize = 5;
  struct State {
    int crowdIndex = -1;
    uint64_t syncedVersion = 0;
    glm::vec3 placedAt{0.0f};  // where the loop last put the Transform
    bool registered = false;
    bool arrived = false;
    bool warnedOffMesh = false;
    bool partial = false;
    glm::vec3 pathEnd{0.0f};
    float appliedKey[kParamsKeySize] = {};
  };
  State& state() { return m_state; }
  int& crowdIndexRef() { return m_crowdIndex; }
  glm::vec3& destinationRef() { return m_destination; }
  bool& hasDestinationRef() { return m_hasDestination; }

 private:
  State m_state;
  int m_crowdIndex = -1;
  glm::vec3 m_destination{0.0f};
  bool m_hasDestination = false;
  bool m_stopped = false;
};

}  // namespace bg
