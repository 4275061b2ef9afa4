/*
 * Holds an agent's settings and destination and passes its requests to the shared navigation state
 * and its Detour crowd. OnEnable only lists the agent; it gets a crowd slot when the navigation
 * update or Warp adds it, so m_crowdIndex can be -1 while the agent is enabled. The queries
 * therefore read the crowd agent when there is one and fall back to the stored destination or
 * Transform when not. After arrival they use the end point and partial flag saved in m_state.
 */
#include "platform/nav/nav_agent.h"

#include <DetourCommon.h>

#include <algorithm>

#include "platform/nav/nav_state.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"

namespace bg {

BG_REGISTER_COMPONENT(NavAgent);

namespace {

// Null when there is no navigation state, no crowd or no slot yet, so callers must test the
// result.
const dtCrowdAgent* CrowdAgent(int index) {
  nav::NavState* s = nav::ExistingState();
  if (!s || !s->crowd || index < 0) return nullptr;
  return s->crowd->getAgent(index);
}

glm::vec3 V(const float* p) { return glm::vec3(p[0], p[1], p[2]); }

}  // namespace

void NavAgent::VisitFields(FieldVisitor& v) {
  v.Field("speed", speed);
  v.Field("acceleration", acceleration);
  v.Field("angularSpeed", angularSpeed);
  v.Field("stoppingDistance", stoppingDistance);
  v.Field("radius", radius);
  v.Field("height", height);
  v.Field("baseOffset", baseOffset);
  v.Field("obstacleAvoidance", obstacleAvoidance);
  v.Field("updatePosition", updatePosition);
  v.Field("updateRotation", updateRotation);
}

void NavAgent::OnEnable() {
  nav::NavState& s = nav::State();
  if (!m_state.registered) {
    m_state.registered = true;
    s.agents.push_back(this);
  }
  m_state.warnedOffMesh = false;
  // Joins the crowd at the next navigation update, where its Transform stands then (wherever it was
  // moved while switched off). Not at once: during a scene swap the navmesh is still the old
  // scene's until the new one is built.
}

// Forgets the destination, so an agent enabled again stands still until given a new one. The
// stopped flag is left as it was.
void NavAgent::OnDisable() {
  nav::RemoveFromCrowd(this);
  m_hasDestination = false;
  m_state.arrived = false;
  if (nav::NavState* s = nav::ExistingState(); s && m_state.registered)
    s->agents.erase(std::remove(s->agents.begin(), s->agents.end(), this), s->agents.end());
  m_state.registered = false;
}

// The shared list holds raw pointers, so an agent destroyed while still registered must take
// itself out first.
NavAgent::~NavAgent() {
  if (m_state.registered) OnDisable();
}

bool NavAgent::SetDestination(const glm::vec3& target) {
  nav::NavState& s = nav::State();
  if (!s.mesh && !s.buildAttempted) Navigation::Build();
  dtPolyRef ref;
  glm::vec3 onMesh;
  const glm::vec3 ext(s.settings.sampleExtent);
  // Searches the normal extent, then one four times as large. If both miss, the previous
  // destination stays in force.
  if (!nav::Nearest(target, ext, ref, onMesh) && !nav::Nearest(target, ext * 4.0f, ref, onMesh)) return false;
  m_destination = onMesh;
  m_hasDestination = true;
  m_state.arrived = false;
  // A stopped agent only stores the target, and SetStopped(false) sends it. An agent without a
  // slot is covered as well: joining the crowd requests the stored destination.
  if (!m_stopped) nav::RequestTarget(this);
  return true;
}

void NavAgent::ResetPath() {
  m_hasDestination = false;
  m_state.arrived = false;
  if (nav::NavState* s = nav::ExistingState(); s && s->crowd && m_crowdIndex >= 0) s->crowd->resetMoveTarget(m_crowdIndex);
}

bool NavAgent::Warp(const glm::vec3& position) {
  nav::NavState& s = nav::State();
  dtPolyRef ref;
  glm::vec3 onMesh;
  // Without a crowd or a nearby navmesh point the Transform still goes to the position asked for,
  // but the result is false.
  if (!s.crowd || !nav::Nearest(position, glm::vec3(s.settings.sampleExtent), ref, onMesh)) {
    transform()->SetPosition(position + glm::vec3(0, baseOffset, 0));
    return false;
  }
  // A disabled agent must not take a crowd slot, so only its Transform moves.
  if (!isActiveAndEnabled()) {
    transform()->SetPosition(onMesh + glm::vec3(0, baseOffset, 0));
    return true;
  }
  // The order matters: AddToCrowd does nothing for an agent that still has a slot, and it reads
  // the starting point from the Transform. Joining again also requests the path anew if the agent
  // has a destination and is not stopped.
  nav::RemoveFromCrowd(this);
  transform()->SetPosition(onMesh + glm::vec3(0, baseOffset, 0));
  nav::AddToCrowd(this);
  return m_crowdIndex >= 0;
}

glm::vec3 NavAgent::velocity() const {
  const dtCrowdAgent* ag = CrowdAgent(m_crowdIndex);
  return ag ? V(ag->vel) : glm::vec3(0.0f);
}

glm::vec3 NavAgent::desiredVelocity() const {
  const dtCrowdAgent* ag = CrowdAgent(m_crowdIndex);
  return ag ? V(ag->dvel) : glm::vec3(0.0f);
}

glm::vec3 NavAgent::pathEndPosition() const {
  if (!m_hasDestination) return transform()->position();
  // Arriving replaces the crowd's move target with a zero velocity, so the end saved at that
  // moment is used from then on.
  if (m_state.arrived) return m_state.pathEnd;
  const dtCrowdAgent* ag = CrowdAgent(m_crowdIndex);
  if (ag && ag->targetState == DT_CROWDAGENT_TARGET_VALID) return V(ag->corridor.getTarget());
  return m_destination;
}

float NavAgent::remainingDistance() const {
  if (!m_hasDestination) return 0.0f;
  const dtCrowdAgent* ag = CrowdAgent(m_crowdIndex);
  if (!ag) return glm::distance(transform()->position(), m_destination);
  // With no valid path to measure along, the straight-line distance stands in.
  if (m_state.arrived || ag->targetState != DT_CROWDAGENT_TARGET_VALID)
    return glm::distance(V(ag->npos), m_state.arrived ? m_state.pathEnd : m_destination);
  return nav::Remaining(ag);
}

bool NavAgent::pathPending() const {
  if (!m_hasDestination) return false;
  const dtCrowdAgent* ag = CrowdAgent(m_crowdIndex);
  if (!ag) return true;  // waiting to join the crowd
  return ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
         ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

NavPathStatus NavAgent::pathStatus() const {
  if (!m_hasDestination) return NavPathStatus::Invalid;
  // Uses the flag saved on arrival, for the same reason as pathEndPosition.
  if (m_state.arrived) return m_state.partial ? NavPathStatus::Partial : NavPathStatus::Complete;
  const dtCrowdAgent* ag = CrowdAgent(m_crowdIndex);
  if (!ag || ag->targetState == DT_CROWDAGENT_TARGET_FAILED) return NavPathStatus::Invalid;
  return ag->partial ? NavPathStatus::Partial : NavPathStatus::Complete;
}

void NavAgent::SetStopped(bool stopped) {
  if (stopped == m_stopped) return;
  m_stopped = stopped;
  nav::NavState* s = nav::ExistingState();
  if (!s || !s->crowd || m_crowdIndex < 0) return;
  // A zero velocity request takes the place of the move target, so the crowd drops its path. The
  // destination is kept here, which is why resuming has to request it again.
  if (stopped) {
    const float zero[3] = {0, 0, 0};
    s->crowd->requestMoveVelocity(m_crowdIndex, zero);
  } else if (m_hasDestination) {
    nav::RequestTarget(this);
  }
}

}  // namespace bg
