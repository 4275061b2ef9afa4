#pragma once
// Inside the physics module: the Bullet world and what ties each component to its Bullet objects.
// Nothing outside src/platform/physics includes this.
#include <memory>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/scene/object.h"

namespace bg {

class Collider;
class Rigidbody;
class CharacterController;
class Component;

// userIndex of a Bullet object says what its userPointer is.
enum ObjectKind : int { kKindNone = 0, kKindCollider = 1, kKindBody = 2, kKindQuery = 3 };

struct ColliderBinding {
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // own object; null while a Rigidbody carries the shape
  std::vector<float> key;                     // shape numbers at the last build
  Rigidbody* body = nullptr;                  // the body whose compound holds the shape
  Rigidbody* owner = nullptr;                 // cached body lookup, valid for ownerGeneration
  uint64_t ownerGeneration = 0;
  bool ownerTrigger = false;
  uint64_t syncedVersion = 0;                 // Transform version the object was placed at
  uint64_t filterVersion = 0;
  int layer = -1;
  bool registered = false;
  bool moved = false;  // its Transform moved it after it was placed
};

struct RigidbodyBinding {
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btDefaultMotionState> motion;
  std::vector<Collider*> colliders;  // compound children, in child order
  bool compoundDirty = true;
  bool inWorld = false;
  bool registered = false;
  uint64_t syncedVersion = 0;
  uint64_t filterVersion = 0;
  int layer = -1;
  // Applied parameters, compared at each sync.
  float mass = -1, drag = -1, angularDrag = -1;
  bool useGravity = true, kinematic = false;
  uint32_t constraints = 0xFFFFFFFFu;
  // Last two step poses, for interpolation.
  glm::vec3 prevPos{0.0f}, curPos{0.0f};
  glm::quat prevRot{1, 0, 0, 0}, curRot{1, 0, 0, 0};
  bool pendingKinematicMove = false;
};

inline btVector3 ToBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
inline glm::vec3 ToGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline glm::quat ToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }

class PhysicsWorld {
 public:
  // The world, made on first use (tests need no set-up).
  static PhysicsWorld& Get();
  static PhysicsWorld* Existing();
  static void DestroyWorld();

  PhysicsWorld();
  ~PhysicsWorld();

  void AddCollider(Collider* c);
  void RemoveCollider(Collider* c, bool notify);
  void AddBody(Rigidbody* rb);
  void RemoveBody(Rigidbody* rb);

  void Sync();
  // The cheaper sync run before each query.
  void SyncForQuery();
  // Builds or refreshes one body now (a force or velocity set before the first step).
  btRigidBody* EnsureBody(Rigidbody* rb);
  // Builds or refreshes one collider's own object now.
  btCollisionObject* EnsureCollider(Collider* c);
  void Step(float dt);
  void Interpolate(float alpha);

  // The collider behind a Bullet object and compound child index (-1 when unknown).
  static Collider* ColliderOf(const btCollisionObject* o, int childIndex);
  // True when the object counts for a query on these layers.
  static bool Accepts(const btCollisionObject* o, uint32_t layerMask, bool includeTriggers);

  btDiscreteDynamicsWorld& world() { return *m_world; }
  int triggerPairCount() const { return static_cast<int>(m_pairs.size()); }

 private:
  void SyncCollider(Collider* c);
  void SyncBody(Rigidbody* rb);
  void DetachShape(Collider* c);
  void RebuildCompound(Rigidbody* rb);
  void ApplyBodyParams(Rigidbody* rb, bool force);
  void PlaceColliderObject(Collider* c);
  void AddObjectToWorld(btCollisionObject* o, int layer, bool trigger);
  void UpdateTriggers();
  void DispatchTrigger(Collider* a, Collider* b, bool enter);

  std::unique_ptr<btDefaultCollisionConfiguration> m_config;
  std::unique_ptr<btCollisionDispatcher> m_dispatcher;
  std::unique_ptr<btDbvtBroadphase> m_broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> m_solver;
  std::unique_ptr<btDiscreteDynamicsWorld> m_world;

  std::vector<Collider*> m_colliders;
  std::vector<Rigidbody*> m_bodies;
  // Overlapping trigger pairs, each stored once with the lower pointer first, sorted.
  std::vector<std::pair<Collider*, Collider*>> m_pairs;
  std::vector<float> m_scratchKey;
  uint64_t m_bodyGeneration = 1;

 public:
  // Buffers kept from one use to the next, so the per-frame tests allocate nothing once warm. A
  // trigger handler may query the world, so the queries have their own.
  struct TriggerEvent {
    Ref<Collider> a, b;
    Collider* rawA;
    Collider* rawB;
    bool enter;
  };
  struct Scratch {
    std::vector<btCollisionObject*> proxies;
    std::vector<int> children;
  };
  Scratch& queryScratch() { return m_queryScratch; }

 private:
  Scratch m_triggerScratch, m_queryScratch;
  std::vector<std::pair<Collider*, Collider*>> m_nowPairs, m_exits, m_enters;
  std::vector<TriggerEvent> m_events;
  std::vector<Ref<Component>> m_dispatchComponents;
};

}  // namespace bg
