/*
 * Turns box, sphere, capsule and mesh colliders into Bullet shapes and enters or removes them from
 * the physics world as they are enabled, disabled or destroyed. Each CreateShape bakes the world
 * scale into a new shape built around the local origin, while center is left to the code that
 * places the shape. AppendShapeKey gives the numbers whose change calls for a rebuild, so whatever
 * field CreateShape reads must also be reflected there.
 */
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"

namespace bg {

BG_REGISTER_COMPONENT(BoxCollider);
BG_REGISTER_COMPONENT(SphereCollider);
BG_REGISTER_COMPONENT(CapsuleCollider);
BG_REGISTER_COMPONENT(MeshCollider);

namespace {

glm::vec3 Abs(const glm::vec3& v) { return glm::abs(v); }

// Triangle data that must live as long as the Bullet mesh shape that reads it.
struct MeshData {
  std::vector<btScalar> vertices;
  std::vector<int> indices;
  // Holds raw pointers into the two vectors above, so neither may grow or be reassigned once the
  // mesh has been added.
  btTriangleIndexVertexArray array;
};

class OwnedMeshShape : public btBvhTriangleMeshShape {
 public:
  // The base constructor builds its tree from the triangles at once, so data must be complete on
  // entry. Bases are initialised before members, so the pointer is taken before the move, and
  // moving the unique_ptr leaves MeshData at the same address.
  explicit OwnedMeshShape(std::unique_ptr<MeshData> data)
      : btBvhTriangleMeshShape(&data->array, true), m_data(std::move(data)) {}

 private:
  std::unique_ptr<MeshData> m_data;
};

}  // namespace

Collider::Collider() : m_binding(std::make_unique<ColliderBinding>()) {}

Collider::~Collider() {
  // The derived part is already destroyed here, so nothing reached from this call may use the
  // shape virtuals.
  if (m_binding->registered)
    if (PhysicsWorld* w = PhysicsWorld::Existing()) w->RemoveCollider(this, false);
}

Rigidbody* Collider::attachedRigidbody() const {
  // The nearest body is looked up on every call rather than cached, so a change of parent needs no
  // bookkeeping here.
  return gameObject() ? gameObject()->GetComponentInParent<Rigidbody>() : nullptr;
}

void Collider::VisitFields(FieldVisitor& v) {
  v.Field("center", center);
  v.Field("isTrigger", isTrigger);
  v.Field("material", material);
}

void BoxCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  v.Field("size", size);
}

void SphereCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  v.Field("radius", radius);
}

void CapsuleCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  v.Field("radius", radius);
  v.Field("height", height);
  v.Field("direction", direction);
}

// The visitor reaches the lists directly and bypasses the checks in SetMesh, which is why
// CreateShape checks the indices again. The version goes up on every visit, because nothing here
// tells whether the visitor wrote anything.
void MeshCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  v.Field("convex", convex);
  v.Field("positions", m_positions);
  v.Field("indices", m_indices);
  ++m_meshVersion;  // the lists may have been replaced
}

Bounds Collider::bounds() {
  Bounds b;
  // Fallback result: a box of zero size at the object's position, without center applied.
  b.min = b.max = transform()->position();
  PhysicsWorld* w = PhysicsWorld::Existing();
  if (!w || !m_binding->registered) return b;
  w->SyncForQuery();
  btVector3 mn, mx;
  // A collider with its own collision object already has its pose there; one that is part of a
  // body has only a shape, so its pose is worked out below.
  if (m_binding->object) {
    m_binding->object->getCollisionShape()->getAabb(m_binding->object->getWorldTransform(), mn, mx);
  } else if (m_binding->shape) {
    // Carried by a body: the shape sits at its centre offset from the body's pose.
    Transform* t = transform();
    // The offset is scaled first and then rotated: center (0,1,0) at scale 2 without rotation puts
    // the shape 2 units above the object.
    const btTransform pose(ToBt(t->rotation()), ToBt(t->position() + t->rotation() * (center * t->lossyScale())));
    m_binding->shape->getAabb(pose, mn, mx);
  } else {
    return b;
  }
  b.min = ToGlm(mn);
  b.max = ToGlm(mx);
  return b;
}

void Collider::OnEnable() { PhysicsWorld::Get().AddCollider(this); }

void Collider::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::Existing()) w->RemoveCollider(this, true);
}

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(const glm::vec3& scale, bool) const {
  // Bullet takes half extents. A mirrored scale is made positive and a flat side gets a minimum:
  // size (2,0,1) at scale (1,1,-3) gives (1, 0.001, 1.5).
  const glm::vec3 half = glm::max(Abs(size * scale) * 0.5f, glm::vec3(1e-3f));
  return std::make_unique<btBoxShape>(ToBt(half));
}

void BoxCollider::AppendShapeKey(std::vector<float>& key) const { key.insert(key.end(), {size.x, size.y, size.z}); }

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(const glm::vec3& scale, bool) const {
  const glm::vec3 s = Abs(scale);
  // A sphere cannot be stretched, so the largest axis wins: radius 0.5 at scale (1,-3,2) becomes
  // 1.5.
  return std::make_unique<btSphereShape>(std::max(radius * std::max({s.x, s.y, s.z}), 1e-3f));
}

void SphereCollider::AppendShapeKey(std::vector<float>& key) const { key.push_back(radius); }

// The length scales with the capsule's own axis and the radius with the larger of the other two.
// With radius 0.5, height 2, direction 1 and scale (2,3,1), r is 1 and the segment is 6 - 2 = 4.
std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(const glm::vec3& scale, bool) const {
  const glm::vec3 s = Abs(scale);
  const int axis = std::clamp(direction, 0, 2);
  const float along = s[axis];
  const float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
  const float r = std::max(radius * across, 1e-3f);
  // Bullet wants the distance between the cap centres, not the total height. When the caps alone
  // exceed the height this stops at 0 and the capsule becomes a sphere.
  const float segment = std::max(height * along - 2.0f * r, 0.0f);
  if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, segment);
  if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, segment);
  return std::make_unique<btCapsuleShape>(r, segment);
}

void CapsuleCollider::AppendShapeKey(std::vector<float>& key) const {
  key.insert(key.end(), {radius, height, static_cast<float>(direction)});
}

void MeshCollider::SetMesh(std::vector<glm::vec3> positions, std::vector<uint32_t> indices) {
  m_positions = std::move(positions);
  m_indices = std::move(indices);
  // Drop a trailing partial triangle and any index that points past the vertices.
  m_indices.resize(m_indices.size() / 3 * 3);
  for (size_t i = 0; i < m_indices.size(); i += 3) {
    if (m_indices[i] >= m_positions.size() || m_indices[i + 1] >= m_positions.size() ||
        m_indices[i + 2] >= m_positions.size()) {
      // Erasing moves the next triangle into slot i, so i steps back to meet the loop's += 3. At i
      // = 0 the unsigned value wraps around and the increment brings it back to 0.
      m_indices.erase(m_indices.begin() + i, m_indices.begin() + i + 3);
      i -= 3;
    }
  }
  ++m_meshVersion;
}

// Gives a triangle mesh only when the collider is not convex, no moving body carries it and at
// least one valid triangle remains; otherwise gives the convex hull of all the points.
std::unique_ptr<btCollisionShape> MeshCollider::CreateShape(const glm::vec3& scale, bool dynamic) const {
  if (convex || dynamic || m_indices.empty()) {
    auto hull = std::make_unique<btConvexHullShape>();
    // Passing false skips the bounding box update for each point; recalcLocalAabb does it once at
    // the end.
    for (const glm::vec3& p : m_positions) hull->addPoint(ToBt(p * scale), false);
    // An empty mesh still gets one point, so the hull is never without vertices.
    if (m_positions.empty()) hull->addPoint(btVector3(0, 0, 0), false);
    hull->recalcLocalAabb();
    return hull;
  }
  auto data = std::make_unique<MeshData>();
  data->vertices.reserve(m_positions.size() * 3);
  for (const glm::vec3& p : m_positions) {
    const glm::vec3 s = p * scale;
    data->vertices.insert(data->vertices.end(), {s.x, s.y, s.z});
  }
  // Authored lists may be short or point past the vertices: Bullet would read out of bounds.
  const uint32_t nverts = static_cast<uint32_t>(m_positions.size());
  // The bound i + 2 drops a partial triangle: with 7 indices, only those at 0 to 5 are read.
  for (size_t i = 0; i + 2 < m_indices.size(); i += 3)
    if (m_indices[i] < nverts && m_indices[i + 1] < nverts && m_indices[i + 2] < nverts)
      data->indices.insert(data->indices.end(), {static_cast<int>(m_indices[i]), static_cast<int>(m_indices[i + 1]),
                                                 static_cast<int>(m_indices[i + 2])});
  // No triangle survived the check, so there is nothing to build a tree from and the hull stands
  // in.
  if (data->indices.empty()) {
    auto hull = std::make_unique<btConvexHullShape>();
    for (const glm::vec3& p : m_positions) hull->addPoint(ToBt(p * scale), false);
    if (m_positions.empty()) hull->addPoint(btVector3(0, 0, 0), false);
    hull->recalcLocalAabb();
    return hull;
  }
  // btIndexedMesh only points at the buffers, so this comes after the last insert. Six indices
  // make two triangles, with strides that match the tightly packed vectors.
  btIndexedMesh mesh;
  mesh.m_numTriangles = static_cast<int>(data->indices.size() / 3);
  mesh.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(data->indices.data());
  mesh.m_triangleIndexStride = 3 * sizeof(int);
  mesh.m_numVertices = static_cast<int>(m_positions.size());
  mesh.m_vertexBase = reinterpret_cast<const unsigned char*>(data->vertices.data());
  mesh.m_vertexStride = 3 * sizeof(btScalar);
  mesh.m_indexType = PHY_INTEGER;
  mesh.m_vertexType = PHY_FLOAT;
  data->array.addIndexedMesh(mesh, PHY_INTEGER);
  return std::make_unique<OwnedMeshShape>(std::move(data));
}

// The version stands in for the whole vertex and index lists, so any code that changes them must
// also raise m_meshVersion.
void MeshCollider::AppendShapeKey(std::vector<float>& key) const {
  key.insert(key.end(), {static_cast<float>(m_meshVersion), convex ? 1.0f : 0.0f});
}

}  // namespace bg
