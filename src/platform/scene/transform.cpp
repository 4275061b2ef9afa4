/*
 * Keeps each object's place in the hierarchy as a local position, rotation and scale, and derives
 * the world values from them. The world matrix is cached: a change to a local value marks the
 * whole subtree dirty, and the matrix is rebuilt up the parent chain when next asked for.
 * World-space setters convert their input into the parent's space and end in the local setters.
 * SetParent relinks the tree, can keep the world pose, and tells the World when the object's
 * active state flips.
 */
#include "platform/scene/transform.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/gameobject.h"
#include "platform/scene/world.h"

namespace bg {
namespace {

// Scaling the columns of the rotation equals translation * rotation * scale: a point is scaled
// first, then turned, then moved.
glm::mat4 Compose(const glm::vec3& p, const glm::quat& r, const glm::vec3& s) {
  glm::mat4 m = glm::mat4_cast(r);
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  m[3] = glm::vec4(p, 1.0f);
  return m;
}

// Maps to 0 up to just under 360: -450 leaves -90 after fmod and becomes 270. Values within 1e-4
// of 360 become 0, so rounding noise does not read as a full turn.
float WrapDegrees(float d) {
  d = std::fmod(d, 360.0f);
  if (d < 0) d += 360.0f;
  if (d >= 360.0f - 1e-4f) d = 0.0f;
  return d;
}

}  // namespace

// Applied to a vector, the turn about Z comes first, then X, then Y. ToEulerDegrees relies on this
// order.
glm::quat EulerDegrees(const glm::vec3& e) {
  const glm::vec3 r = glm::radians(e);
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

// Returns one of several equal triples, as asin limits x to -90..90 before wrapping: (100, 0, 0)
// comes back as about (80, 180, 180), the same rotation.
glm::vec3 ToEulerDegrees(const glm::quat& q) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // m[col][row]; the rotation is Ry * Rx * Rz.
  const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sx), y, z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // With x at about ±90 degrees, y and z turn about the same axis and cannot be told apart, so z
    // is set to 0 and y takes the whole turn.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return {WrapDegrees(glm::degrees(x)), WrapDegrees(glm::degrees(y)), WrapDegrees(glm::degrees(z))};
}

// Goes through the whole subtree even if it is already dirty, because each change must also raise
// the version of every descendant.
void Transform::MarkDirty() {
  m_dirty = true;
  ++m_version;
  for (Transform* c : m_children) c->MarkDirty();
}

uint64_t Transform::version() const { return m_version; }

const glm::mat4& Transform::localToWorldMatrix() const {
  if (m_dirty) {
    glm::mat4 local = Compose(m_localPosition, m_localRotation, m_localScale);
    // The parent's call refreshes any dirty ancestors first, so a clean matrix here implies clean
    // ones above.
    m_world = m_parent ? m_parent->localToWorldMatrix() * local : local;
    m_dirty = false;
  }
  return m_world;
}

glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

void Transform::SetLocalPosition(const glm::vec3& p) {
  m_localPosition = p;
  MarkDirty();
}
void Transform::SetLocalRotation(const glm::quat& q) {
  m_localRotation = glm::normalize(q);
  MarkDirty();
}
void Transform::SetLocalScale(const glm::vec3& s) {
  m_localScale = s;
  MarkDirty();
}
glm::vec3 Transform::localEulerAngles() const { return ToEulerDegrees(m_localRotation); }
void Transform::SetLocalEulerAngles(const glm::vec3& d) { SetLocalRotation(EulerDegrees(d)); }

glm::vec3 Transform::position() const { return glm::vec3(localToWorldMatrix()[3]); }
// Built from the quaternions, not from the world matrix, whose columns also carry scale.
glm::quat Transform::rotation() const {
  return m_parent ? glm::normalize(m_parent->rotation() * m_localRotation) : m_localRotation;
}
glm::vec3 Transform::lossyScale() const { return m_parent ? m_parent->lossyScale() * m_localScale : m_localScale; }
glm::vec3 Transform::eulerAngles() const { return ToEulerDegrees(rotation()); }

// Under an unrotated parent at (10, 0, 0) with scale 2, world (14, 0, 0) becomes local (2, 0, 0).
void Transform::SetPosition(const glm::vec3& p) {
  SetLocalPosition(m_parent ? glm::vec3(m_parent->worldToLocalMatrix() * glm::vec4(p, 1.0f)) : p);
}
void Transform::SetRotation(const glm::quat& q) {
  SetLocalRotation(m_parent ? glm::inverse(m_parent->rotation()) * q : q);
}
void Transform::SetEulerAngles(const glm::vec3& d) { SetRotation(EulerDegrees(d)); }
void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
  SetPosition(p);
  SetRotation(q);
}

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }

void Transform::SetForward(const glm::vec3& dir) { LookAt(position() + dir); }

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
  glm::vec3 f = target - position();
  // A target at practically the same point gives no direction, so the rotation stays as it is.
  if (glm::dot(f, f) < 1e-12f) return;
  f = glm::normalize(f);
  glm::vec3 up = worldUp;
  // A view direction parallel to up would make the cross product vanish. Looking straight up, f is
  // (0, 1, 0) and Z serves as up; X is used when f itself lies near Z.
  if (std::abs(glm::dot(f, glm::normalize(up))) > 0.9999f)
    up = std::abs(f.z) < 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0);
  const glm::vec3 r = glm::normalize(glm::cross(up, f));
  const glm::vec3 u = glm::cross(f, r);
  // The columns are where the X, Y and Z axes end up, matching right(), up() and forward().
  SetRotation(glm::quat_cast(glm::mat3(r, u, f)));
}

void Transform::Translate(const glm::vec3& delta, bool worldSpace) {
  SetPosition(position() + (worldSpace ? delta : rotation() * delta));
}

// Multiplying on the left turns about the world axes, on the right about the object's own.
void Transform::Rotate(const glm::vec3& eulerDegrees, bool worldSpace) {
  const glm::quat q = EulerDegrees(eulerDegrees);
  if (worldSpace)
    SetRotation(q * rotation());
  else
    SetLocalRotation(m_localRotation * q);
}

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
  return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
  return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1.0f));
}
glm::vec3 Transform::TransformDirection(const glm::vec3& d) const { return rotation() * d; }
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& d) const {
  return glm::inverse(rotation()) * d;
}

// Each part is matched against direct children only, and the first child of that name is taken
// with no going back to try another. An empty path returns this transform.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->m_children)
      if (c->gameObject()->name == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    // Without the npos test, npos + 1 would wrap to 0 and the last part would be searched again.
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->m_parent) t = t->m_parent;
  return t;
}

// Also true for the transform itself.
bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->m_parent)
    if (t == other) return true;
  return false;
}

int Transform::GetSiblingIndex() const {
  if (!m_parent) return 0;
  auto& sib = m_parent->m_children;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!m_parent) return;
  auto& sib = m_parent->m_children;
  sib.erase(std::find(sib.begin(), sib.end(), this));
  // The index counts places after removal: moving A in A, B, C to 5 clamps to 2 and gives B, C, A.
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
}

void Transform::DetachFromParent() {
  if (!m_parent) return;
  auto& sib = m_parent->m_children;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  m_parent = nullptr;
  GameObject::HierarchyChanged();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == m_parent || parent == this) return;
  if (parent && parent->IsChildOf(this)) return;  // would make a loop
  GameObject* go = gameObject();
  const bool wasActive = go->activeInHierarchy();
  // The world pose is read while the old parent is still linked; afterwards it would be computed
  // from the new one.
  const glm::vec3 wp = position();
  const glm::quat wr = rotation();
  const glm::vec3 ws = lossyScale();
  DetachFromParent();
  m_parent = parent;
  GameObject::HierarchyChanged();
  if (parent) parent->m_children.push_back(this);
  if (worldPositionStays) {
    // World scale 4 under a parent of scale 2 gives local 2. On an axis where the parent's scale
    // is 0, the world value is kept to avoid dividing by zero.
    const glm::vec3 ps = parent ? parent->lossyScale() : glm::vec3(1.0f);
    m_localScale = glm::vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                             ps.z != 0 ? ws.z / ps.z : ws.z);
    MarkDirty();
    SetPosition(wp);
    SetRotation(wr);
  }
  // Needed even when the local values are kept, since a new parent changes the world matrix of the
  // whole subtree.
  MarkDirty();
  const bool nowActive = go->activeInHierarchy();
  // Comes last, so code run by the World sees the final links and pose.
  if (wasActive != nowActive) {
    if (nowActive)
      World::Get().Activate(go);
    else
      World::Get().Deactivate(go);
  }
}

}  // namespace bg
