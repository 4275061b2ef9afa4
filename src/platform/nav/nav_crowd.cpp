// The crowd side of navigation: agents joining and leaving, and the per-frame walk.
#include <DetourCommon.h>


#include <algorithm>
#include <cmath>

#include "platform/log/log.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_state.h"
#include "platform/scene/gameobject.h"

namespace bg {
namespace nav {
namespace {

// Closer than this to the end of its path an agent has arrived, even with a stopping distance of 0.
constexpr float kArriveDistance = 0.05f;
// A new destination closer than this to the old one moves the end of the path instead of replanning.
constexpr float kSlideTargetDistance = 1.0f;
// An agent that has stopped restarts its walk when pushed this much further than its stopping distance.
constexpr float kResumeSlack = 0.25f;

struct AgentShape {
  float radius, height;
};

AgentShape ScaledShape(const NavAgent* a, const NavSettings& s) {
  const glm::vec3 scale = glm::abs(a->transform()->lossyScale());
  return {std::clamp(a->radius * std::max(scale.x, scale.z), 0.01f, s.maxAgentRadius), a->height * scale.y};
}

dtCrowdAgentParams ParamsOf(const NavAgent* a, const NavSettings& s) {
  const AgentShape shape = ScaledShape(a, s);
  dtCrowdAgentParams p{};
  p.radius = shape.radius;
  p.height = shape.height;
  p.maxAcceleration = std::max(a->acceleration, 0.0f);
  p.maxSpeed = std::max(a->speed, 0.0f);
  // Without avoidance an agent looks at no neighbours at all (range 0), so nobody pushes it aside
  // either, even when another walks straight through it.
  p.collisionQueryRange = a->obstacleAvoidance ? shape.radius * 12.0f : 0.0f;
  p.pathOptimizationRange = shape.radius * 30.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
  if (a->obstacleAvoidance) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  p.obstacleAvoidanceType = 0;
  p.separationWeight = 2.0f;
  p.queryFilterType = 0;
  return p;
}

void ParamsKey(const NavAgent* a, const NavSettings& s, float out[NavAgent::kParamsKeySize]) {
  const AgentShape shape = ScaledShape(a, s);
  const float key[NavAgent::kParamsKeySize] = {shape.radius, shape.height, a->speed, a->acceleration,
                                               a->obstacleAvoidance ? 1.0f : 0.0f};
  std::copy(key, key + NavAgent::kParamsKeySize, out);
}

glm::vec3 V(const float* p) { return glm::vec3(p[0], p[1], p[2]); }

void PlaceTransform(NavAgent* a, const glm::vec3& onMesh) {
  Transform* t = a->transform();
  if (a->updatePosition) t->SetPosition(onMesh + glm::vec3(0, a->baseOffset, 0));
  a->state().syncedVersion = t->version();
  a->state().placedAt = t->position();
}

void TurnToward(NavAgent* a, const glm::vec3& velocity, float dt) {
  const glm::vec2 flat(velocity.x, velocity.z);
  if (glm::dot(flat, flat) < 1e-4f || dt <= 0) return;
  Transform* t = a->transform();
  const float want = glm::degrees(std::atan2(flat.x, flat.y));
  const glm::vec3 f = t->forward();
  const float have = glm::degrees(std::atan2(f.x, f.z));
  float delta = std::fmod(want - have + 540.0f, 360.0f) - 180.0f;
  const float maxTurn = std::max(a->angularSpeed, 0.0f) * dt;
  delta = std::clamp(delta, -maxTurn, maxTurn);
  t->SetRotation(glm::angleAxis(glm::radians(have + delta), glm::vec3(0, 1, 0)));
}

void Arrive(NavAgent* a, dtCrowdAgent* ag, bool snap) {
  NavState& s = State();
  NavAgent::State& st = a->state();
  st.arrived = true;
  st.pathEnd = V(ag->corridor.getTarget());
  st.partial = ag->partial;
  const float zero[3] = {0, 0, 0};
  s.crowd->requestMoveVelocity(a->crowdIndexRef(), zero);
  // Stop where the stopping distance is reached rather than sliding on past it.
  dtVset(ag->vel, 0, 0, 0);
  dtVset(ag->dvel, 0, 0, 0);
  dtVset(ag->nvel, 0, 0, 0);
  // Close enough: stand exactly on the end instead of creeping toward it forever.
  if (snap) dtVcopy(ag->npos, &st.pathEnd.x);
}

}  // namespace

float Remaining(const dtCrowdAgent* ag) {
  glm::vec3 p = V(ag->npos);
  float d = 0;
  for (int i = 0; i < ag->ncorners; ++i) {
    const glm::vec3 c = V(&ag->cornerVerts[i * 3]);
    d += glm::distance(p, c);
    p = c;
  }
  if (ag->ncorners == 0 || !(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END))
    d += glm::distance(p, V(ag->corridor.getTarget()));
  return d;
}

void AddToCrowd(NavAgent* a) {
  NavState& s = State();
  if (!s.crowd || a->crowdIndexRef() >= 0) return;
  const AgentShape shape = ScaledShape(a, s.settings);
  const glm::vec3 feet = a->transform()->position() - glm::vec3(0, a->baseOffset, 0);
  dtPolyRef ref;
  glm::vec3 onMesh;
  if (!Nearest(feet, glm::vec3(shape.radius * 4 + 1, shape.height + 1, shape.radius * 4 + 1), ref, onMesh)) {
    if (!a->state().warnedOffMesh)
      log::Warn("navigation: agent '%s' is not on the navmesh at (%.1f, %.1f, %.1f)", a->name().c_str(), feet.x,
                feet.y, feet.z);
    a->state().warnedOffMesh = true;
    return;
  }
  const dtCrowdAgentParams params = ParamsOf(a, s.settings);
  const int index = s.crowd->addAgent(&onMesh.x, &params);
  if (index < 0) {
    if (!a->state().warnedOffMesh) log::Warn("navigation: the crowd is full; agent '%s' waits", a->name().c_str());
    a->state().warnedOffMesh = true;
    return;
  }
  a->crowdIndexRef() = index;
  a->state().warnedOffMesh = false;
  a->state().arrived = false;
  ParamsKey(a, s.settings, a->state().appliedKey);
  PlaceTransform(a, onMesh);
  if (a->hasPath() && !a->isStopped()) RequestTarget(a);
}

void RemoveFromCrowd(NavAgent* a) {
  NavState* s = ExistingState();
  if (s && s->crowd && a->crowdIndexRef() >= 0) s->crowd->removeAgent(a->crowdIndexRef());
  a->crowdIndexRef() = -1;
}

void RequestTarget(NavAgent* a) {
  NavState& s = State();
  if (!s.crowd || a->crowdIndexRef() < 0) return;
  dtPolyRef ref;
  glm::vec3 target;
  const glm::vec3 ext(s.settings.sampleExtent);
  if (!Nearest(a->destination(), ext, ref, target)) return;
  // A target that only crept a little (a chased truck, set every frame) slides the end of the
  // current path along instead of planning anew, so the full path is never thrown away half made.
  dtCrowdAgent* ag = s.crowd->getEditableAgent(a->crowdIndexRef());
  if (ag && !a->state().arrived && glm::distance(V(ag->targetPos), target) < kSlideTargetDistance) {
    const unsigned char state = ag->targetState;
    if (state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
        state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH)
      return;  // the path being planned ends close enough; it slides once it is there
    if (state == DT_CROWDAGENT_TARGET_VALID && !ag->partial && ag->corridor.getPathCount() > 0 &&
        ag->corridor.moveTargetPosition(&target.x, s.query, &s.filter)) {
      dtVcopy(ag->targetPos, ag->corridor.getTarget());
      ag->targetRef = ag->corridor.getLastPoly();
      return;
    }
  }
  s.crowd->requestMoveTarget(a->crowdIndexRef(), ref, &target.x);
  a->state().arrived = false;
}

}  // namespace nav

void Navigation::Update(float dt) {
  nav::NavState& s = nav::State();
  if (!s.mesh && !s.buildAttempted && !s.agents.empty()) Build();
  if (!s.crowd) return;

  for (NavAgent* a : s.agents) {
    if (a->crowdIndexRef() < 0) {
      nav::AddToCrowd(a);
      continue;
    }
    // Game code placed the object: the agent goes there too. Only a new position counts: walks
    // turn their bodies every frame.
    if (a->transform()->version() != a->state().syncedVersion &&
        glm::distance(a->transform()->position(), a->state().placedAt) > 1e-4f) {
      a->Warp(a->transform()->position() - glm::vec3(0, a->baseOffset, 0));
      continue;
    }
    float key[NavAgent::kParamsKeySize];
    nav::ParamsKey(a, s.settings, key);
    if (!std::equal(key, key + NavAgent::kParamsKeySize, a->state().appliedKey)) {
      const dtCrowdAgentParams params = nav::ParamsOf(a, s.settings);
      s.crowd->updateAgentParameters(a->crowdIndexRef(), &params);
      std::copy(key, key + NavAgent::kParamsKeySize, a->state().appliedKey);
    }
  }

  if (dt > 0) s.crowd->update(dt, nullptr);

  for (NavAgent* a : s.agents) {
    const int index = a->crowdIndexRef();
    if (index < 0) continue;
    dtCrowdAgent* ag = s.crowd->getEditableAgent(index);
    if (!ag || !ag->active) continue;
    NavAgent::State& st = a->state();
    if (a->hasPath() && !a->isStopped()) {
      if (!st.arrived && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
        const float left = nav::Remaining(ag);
        const bool endInSight = ag->ncorners == 0 || (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END);
        if (endInSight && left <= std::max(a->stoppingDistance, nav::kArriveDistance))
          nav::Arrive(a, ag, left <= nav::kArriveDistance);
      } else if (st.arrived && glm::distance(nav::V(ag->npos), st.pathEnd) > a->stoppingDistance + nav::kResumeSlack) {
        nav::RequestTarget(a);
      }
    }
    nav::PlaceTransform(a, nav::V(ag->npos));
    if (a->updateRotation) {
      nav::TurnToward(a, nav::V(ag->vel), dt);
      st.syncedVersion = a->transform()->version();
      st.placedAt = a->transform()->position();
    }
  }
}

}  // namespace bg
