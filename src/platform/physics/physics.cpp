/*
 * Answers ray and sphere queries against the Bullet world, forwards stepping and interpolation to
 * PhysicsWorld, and keeps the table of named materials. A query first checks its input, then calls
 * SyncForQuery so that it sees current colliders, runs the Bullet test with a callback that
 * filters by layer and trigger, and maps the objects found back to colliders. An object can be a
 * compound of several colliders, so the callbacks also record which child was hit. Materials are
 * loaded on first use and again when the content root changes.
 */
#include "platform/physics/physics.h"

#include <algorithm>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/app/app.h"
#include "platform/content/content.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_callbacks.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/gameobject.h"
#include "platform/time/time.h"

namespace bg {
namespace {

// Caps the default infinite distance: infinity times a zero direction component would give NaN in
// the ray's end point.
constexpr float kMaxRayLength = 1e5f;

struct MaterialTable {
  std::map<std::string, Physics::Material, std::less<>> byName;
  Physics::Material fallback;
  ContentStamp stamp;  // the root the table was read from
};

// Gives the table without the staleness check, so LoadMaterials can fill it without calling back
// into Materials().
MaterialTable& RawMaterials() {
  static MaterialTable table;
  return table;
}

MaterialTable& Materials() {
  MaterialTable& table = RawMaterials();
  // LoadMaterials marks the stamp even when it fails, so a missing file is tried once per content
  // root and not at each lookup.
  if (table.stamp.Stale()) {
    table = MaterialTable{};  // a root without the file has only the built-in default
    Physics::LoadMaterials(ContentPath("physics/materials.json"));
  }
  return table;
}

// Starts from def and overwrites only the valid keys, so an entry may give just one value. With a
// default friction of 0.4, an entry with only bounciness 0.5 yields 0.4 and 0.5.
Physics::Material ReadMaterial(const nlohmann::json& j, Physics::Material def) {
  if (!j.is_object()) return def;
  // A value that is not a number in range keeps the default (logged): Bullet misbehaves with them.
  auto factor = [&j](const char* key, float& out, double max) {
    auto it = j.find(key);
    if (it == j.end()) return;
    // A value that is not a number becomes -1, which fails the range test below just like a
    // negative one.
    const double v = it->is_number() ? it->get<double>() : -1.0;
    if (v >= 0.0 && v <= max)
      out = static_cast<float>(v);
    else
      log::Warn("physics: a material's \"%s\" must be a number from 0 to %g", key, max);
  };
  factor("friction", def.friction, 10.0);
  factor("bounciness", def.bounciness, 1.0);
  return def;
}

// Keeps the nearest accepted hit, together with the compound child it belongs to.
struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
  uint32_t mask;
  bool triggers;
  // Stays -1 when the object is not a compound; ColliderOf takes it together with the object.
  int child = -1;
  ClosestRay(const btVector3& a, const btVector3& b, uint32_t m, bool t) : ClosestRayResultCallback(a, b), mask(m), triggers(t) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return PhysicsWorld::Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    // A farther hit must leave before child is written, or child would no longer match the object
    // kept by the base class.
    if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    // On a plain mesh m_triangleIndex is a triangle number, so it is read as a child index only
    // for compounds.
    child = r.m_collisionObject->getCollisionShape()->isCompound() && r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
  }
};

struct AllRays : btCollisionWorld::AllHitsRayResultCallback {
  uint32_t mask;
  bool triggers;
  // Runs parallel to the base class's hit arrays: one entry is pushed for each hit, just before
  // the base appends its own, so index i means the same hit in all of them.
  std::vector<int> children;
  AllRays(const btVector3& a, const btVector3& b, uint32_t m, bool t) : AllHitsRayResultCallback(a, b), mask(m), triggers(t) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return PhysicsWorld::Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    children.push_back(r.m_collisionObject->getCollisionShape()->isCompound() && r.m_localShapeInfo
                           ? r.m_localShapeInfo->m_triangleIndex
                           : -1);
    return AllHitsRayResultCallback::addSingleResult(r, normalInWorld);
  }
};

// Computes the ray's end points, or returns false when there is no usable ray. Origin 0, direction
// (0,0,2) and maxDistance 10 give an end at (0,0,10), so the direction's length does not affect
// the reach.
bool PrepareRay(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, btVector3& from, btVector3& to) {
  const float len = glm::length(direction);
  // Written as negated comparisons so that NaN is rejected too.
  if (!(len > 1e-6f) || !(maxDistance > 0)) return false;
  const float dist = std::min(maxDistance, kMaxRayLength);
  from = ToBt(origin);
  to = ToBt(origin + direction / len * dist);
  return true;
}

}  // namespace

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }

bool Physics::Init(App&) {
  PhysicsWorld::Get();
  // Loads the material file at startup instead of during the first lookup.
  Materials();
  return true;
}

void Physics::Shutdown() { PhysicsWorld::DestroyWorld(); }

void Physics::FixedStep(float dt) { Step(dt); }

void Physics::PreUpdate() {
  // A fixed step of zero or less would break the division below, so 0.02 takes its place.
  const float fixed = Time::fixedDeltaTime > 0 ? Time::fixedDeltaTime : 0.02f;
  // The share of a fixed step that has passed since the last one: time 1.03 with fixedTime 1.02
  // and a step of 0.02 gives 0.5.
  Interpolate(static_cast<float>((Time::time - Time::fixedTime) / fixed));
}

void Physics::Step(float dt) { PhysicsWorld::Get().Step(dt); }

void Physics::SyncTransforms() { PhysicsWorld::Get().Sync(); }

void Physics::Interpolate(float alpha) {
  if (PhysicsWorld* w = PhysicsWorld::Existing()) w->Interpolate(alpha);
}

// Fills hit from the nearest result and returns true only when that object maps to a collider.
// Callers should read hit only after true, since it may be untouched or partly filled otherwise.
bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t layerMask,
                      RaycastHit& hit, bool includeTriggers) {
  btVector3 from, to;
  if (!PrepareRay(origin, direction, maxDistance, from, to)) return false;
  PhysicsWorld& pw = PhysicsWorld::Get();
  pw.SyncForQuery();
  ClosestRay cb(from, to, layerMask, includeTriggers);
  pw.world().rayTest(from, to, cb);
  if (!cb.hasHit()) return false;
  hit.collider = PhysicsWorld::ColliderOf(cb.m_collisionObject, cb.child);
  hit.point = ToGlm(cb.m_hitPointWorld);
  hit.normal = glm::normalize(ToGlm(cb.m_hitNormalWorld));
  // Bullet reports a fraction of the ray: 0.25 on a ray 10 long is a distance of 2.5.
  hit.distance = cb.m_closestHitFraction * from.distance(to);
  return hit.collider != nullptr;
}

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                      uint32_t layerMask) {
  return Raycast(origin, direction, maxDistance, layerMask, hit, false);
}

std::vector<RaycastHit> Physics::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                            uint32_t layerMask, bool includeTriggers) {
  std::vector<RaycastHit> hits;
  btVector3 from, to;
  if (!PrepareRay(origin, direction, maxDistance, from, to)) return hits;
  PhysicsWorld& pw = PhysicsWorld::Get();
  pw.SyncForQuery();
  AllRays cb(from, to, layerMask, includeTriggers);
  pw.world().rayTest(from, to, cb);
  const float length = from.distance(to);
  for (int i = 0; i < cb.m_collisionObjects.size(); ++i) {
    RaycastHit h;
    h.collider = PhysicsWorld::ColliderOf(cb.m_collisionObjects[i], cb.children[i]);
    // A hit that maps to no collider is left out, so the result can be shorter than Bullet's list.
    if (!h.collider) continue;
    h.point = ToGlm(cb.m_hitPointWorld[i]);
    h.normal = glm::normalize(ToGlm(cb.m_hitNormalWorld[i]));
    h.distance = cb.m_hitFractions[i] * length;
    hits.push_back(h);
  }
  // Bullet does not report hits in order of distance. The stable sort keeps equally distant ones
  // in the order they were reported.
  std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return hits;
}

// Works in two stages: the broadphase collects objects whose boxes meet the sphere's box, then an
// exact contact test against a temporary sphere object decides. Results come in broadphase order,
// and the search ends when the buffer is full, so a full buffer need not hold the nearest
// colliders.
int Physics::OverlapSphere(const glm::vec3& centre, float radius, Collider** buffer, int capacity, uint32_t layerMask,
                           bool includeTriggers) {
  if (!buffer || capacity <= 0 || !(radius > 0)) return 0;
  PhysicsWorld& pw = PhysicsWorld::Get();
  pw.SyncForQuery();
  btSphereShape sphere(radius);
  // The probe is never added to the world; it only lends the sphere a pose for contactPairTest,
  // and the sphere must outlive it.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setUserIndex(kKindQuery);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
  // These buffers belong to the world and are reused by each query, so their contents do not last
  // beyond this call.
  PhysicsWorld::Scratch& scratch = pw.queryScratch();
  physics_detail::ProxyCollector proxies(scratch.proxies);
  pw.world().getBroadphase()->aabbTest(ToBt(centre - glm::vec3(radius)), ToBt(centre + glm::vec3(radius)), proxies);
  int count = 0;
  for (btCollisionObject* o : proxies.found) {
    // The cheap layer and trigger filter runs before the costly contact test.
    if (!PhysicsWorld::Accepts(o, layerMask, includeTriggers)) continue;
    // Constructing the collector clears the shared children buffer, so one object's children do
    // not carry over to the next.
    physics_detail::TouchCollector touch(o, scratch.children);
    pw.world().contactPairTest(&probe, o, touch);
    if (!touch.any) continue;
    const bool compound = o->getCollisionShape()->isCompound();
    if (!compound) {
      buffer[count++] = PhysicsWorld::ColliderOf(o, -1);
    } else {
      for (int child : touch.children) {
        Collider* c = PhysicsWorld::ColliderOf(o, child);
        // Several children may map to the same collider, so it is written only if this object or
        // an earlier one has not already put it in the buffer.
        if (c && std::find(buffer, buffer + count, c) == buffer + count) buffer[count++] = c;
        // Leaves only the loop over children; the same test below ends the outer loop.
        if (count == capacity) break;
      }
    }
    if (count == capacity) break;
  }
  return count;
}

glm::vec3 Physics::gravity() { return ToGlm(PhysicsWorld::Get().world().getGravity()); }

void Physics::SetGravity(const glm::vec3& g) {
  PhysicsWorld& pw = PhysicsWorld::Get();
  pw.world().setGravity(ToBt(g));
  // Bodies copy the world's gravity when added; hand the new one to those already in.
  btCollisionObjectArray& objects = pw.world().getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i)
    if (btRigidBody* b = btRigidBody::upcast(objects[i]); b && !(b->getFlags() & BT_DISABLE_WORLD_GRAVITY)) {
      // Bodies flagged to ignore world gravity are skipped by the condition above and keep their
      // own value.
      b->setGravity(ToBt(g));
      // A sleeping body would not react to the new gravity until something woke it.
      b->activate(true);
    }
}

Physics::Material Physics::FindMaterial(const std::string& name) {
  const MaterialTable& t = Materials();
  const auto it = t.byName.find(name);
  return it == t.byName.end() ? t.fallback : it->second;
}

// Replaces the table's contents only once the file has parsed to an object; before that, a failure
// leaves the existing entries in place.
bool Physics::LoadMaterials(const std::string& path) {
  MaterialTable& t = RawMaterials();
  t.stamp.Mark();
  std::ifstream in(path);
  if (!in) {
    log::Warn("physics: cannot open %s", path.c_str());
    return false;
  }
  const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    log::Warn("physics: %s is not a JSON object", path.c_str());
    return false;
  }
  // The default is read first because each named material below starts from it. Its own missing
  // values come from the built-in Material.
  t.fallback = ReadMaterial(j.value("default", nlohmann::json::object()), Physics::Material{});
  // Names from an earlier load are dropped, so a file without a "materials" object leaves just the
  // fallback.
  t.byName.clear();
  if (auto it = j.find("materials"); it != j.end() && it->is_object())
    for (auto& [name, value] : it->items()) t.byName[name] = ReadMaterial(value, t.fallback);
  return true;
}

int Physics::activeTriggerPairs() {
  // Asking for the count does not create a world; without one the answer is 0.
  PhysicsWorld* w = PhysicsWorld::Existing();
  return w ? w->triggerPairCount() : 0;
}

}  // namespace bg
