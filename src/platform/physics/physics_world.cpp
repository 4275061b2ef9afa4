/*
 * Mirrors Collider and Rigidbody components into a Bullet dynamics world, steps it, writes the
 * resulting poses back to the Transforms and reports trigger overlaps. Registration just records a
 * component; its Bullet objects are built later, when a sync finds them absent or out of date. A
 * collider's shape lives either in a collision object of its own or in the compound of its
 * Rigidbody, and it changes home as bodies come and go. Transform version numbers decide who moved
 * an object: the code stores the version after its own writes, so a different number means game
 * code moved it.
 */
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "platform/log/log.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_callbacks.h"
#include "platform/physics/layers.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/world.h"

namespace bg {
namespace {

PhysicsWorld* g_world = nullptr;

btTransform PoseOf(const glm::vec3& p, const glm::quat& q) { return btTransform(ToBt(q), ToBt(p)); }

// Triggers and character controllers get null even beside a Rigidbody, so they keep a collision
// object of their own. A body that is disabled or unregistered does not count either, which leaves
// its colliders static.
Rigidbody* OwnerBody(Collider* c) {
  if (c->isTrigger || c->isCharacterController()) return nullptr;
  Rigidbody* rb = c->gameObject()->GetComponent<Rigidbody>();
  return rb && rb->isActiveAndEnabled() && rb->binding().registered ? rb : nullptr;
}

int LayerOfObject(const btCollisionObject* o) {
  if (o->getUserIndex() == kKindCollider)
    return static_cast<const Collider*>(o->getUserPointer())->gameObject()->layer;
  if (o->getUserIndex() == kKindBody) return static_cast<const Rigidbody*>(o->getUserPointer())->gameObject()->layer;
  // No layer: the object belongs to neither a collider nor a body.
  return -1;
}

// Whether the collider moves, for the trigger rule: a body or a character carries it, or its
// Transform has moved it since it was placed (a survivor's door sensor walking with its agent).
bool Moves(Collider* c) {
  return c->binding().moved || c->isCharacterController() || c->attachedRigidbody() != nullptr;
}

// Broadphase pairs only where the simulation needs them: layers that collide, and a moving body on
// at least one side. Static and kinematic things never pair with each other (queries and triggers
// find them through their own tests).
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    // Both sides must accept the other's group. A trigger is added with mask 0, so this test
    // rejects it against anything.
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    return !a->isStaticOrKinematicObject() || !b->isStaticOrKinematicObject();
  }
};

PairFilter g_pairFilter;

}  // namespace

PhysicsWorld& PhysicsWorld::Get() {
  if (!g_world) {
    g_world = new PhysicsWorld();
    // Outlives DestroyWorld, so a second world does not add the hook again. The hook reads g_world
    // when it runs and therefore serves whichever world exists then.
    static bool hooked = false;
    if (!hooked) {
      hooked = true;
      // A component can be deleted without OnDisable (never enabled, or a world cleared in a test);
      // the hook makes sure Bullet never keeps a pointer to it.
      World::Get().AddDestroyHook([](Component* c) {
        if (!g_world) return;
        if (auto* col = dynamic_cast<Collider*>(c)) {
          if (col->binding().registered) g_world->RemoveCollider(col, true);
        } else if (auto* rb = dynamic_cast<Rigidbody*>(c)) {
          if (rb->binding().registered) g_world->RemoveBody(rb);
        }
      });
    }
  }
  return *g_world;
}

PhysicsWorld* PhysicsWorld::Existing() { return g_world; }

// The destructor unregisters the remaining components, so they must be added again to take part in
// the world that the next Get() makes.
void PhysicsWorld::DestroyWorld() {
  delete g_world;
  g_world = nullptr;
}

// Each later part keeps raw pointers to the earlier ones. The members are declared in the same
// order, so destruction runs backwards and the world goes before the parts it uses.
PhysicsWorld::PhysicsWorld() {
  m_config = std::make_unique<btDefaultCollisionConfiguration>();
  m_dispatcher = std::make_unique<btCollisionDispatcher>(m_config.get());
  m_broadphase = std::make_unique<btDbvtBroadphase>();
  m_solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  m_world = std::make_unique<btDiscreteDynamicsWorld>(m_dispatcher.get(), m_broadphase.get(), m_solver.get(),
                                                      m_config.get());
  m_world->setGravity(btVector3(0, -9.81f, 0));
  // Static colliders are refreshed by hand when their Transform moves, not every step.
  m_world->setForceUpdateAllAabbs(false);
  // The filter has no state and static lifetime, so successive worlds can share it.
  m_world->getPairCache()->setOverlapFilterCallback(&g_pairFilter);
}

// Bullet objects belong to the component bindings, not to the world, so they have to be taken out
// while m_world is still alive. Passing false keeps trigger handlers from running during teardown.
PhysicsWorld::~PhysicsWorld() {
  while (!m_colliders.empty()) RemoveCollider(m_colliders.back(), false);
  while (!m_bodies.empty()) RemoveBody(m_bodies.back());
}

// ---- registration -----------------------------------------------------------------------------

void PhysicsWorld::AddCollider(Collider* c) {
  ColliderBinding& b = c->binding();
  if (b.registered) return;
  b.registered = true;
  // A freshly computed key holds at least eight numbers, so an empty one cannot match and forces a
  // build at the next full sync.
  b.key.clear();
  m_colliders.push_back(c);
}

void PhysicsWorld::RemoveCollider(Collider* c, bool notify) {
  ColliderBinding& b = c->binding();
  if (!b.registered) return;
  b.registered = false;
  // Must come before the shape is freed: the collision object or the compound still points to it.
  DetachShape(c);
  b.shape.reset();
  b.key.clear();
  m_colliders.erase(std::remove(m_colliders.begin(), m_colliders.end(), c), m_colliders.end());

  // The pairs it was in leave the list, and are told as exits when asked.
  auto gone = std::stable_partition(m_pairs.begin(), m_pairs.end(),
                                    [c](const auto& p) { return p.first != c && p.second != c; });
  // The stable partition left the remaining pairs sorted, as the set differences and the binary
  // search in UpdateTriggers require.
  if (gone == m_pairs.end()) return;
  // The exits are copied and the list is trimmed before any handler runs, because a handler can
  // change m_pairs itself.
  std::vector<std::pair<Collider*, Collider*>> exits;
  if (notify) exits.assign(gone, m_pairs.end());
  m_pairs.erase(gone, m_pairs.end());
  for (const auto& p : exits) DispatchTrigger(p.first, p.second, false);
}

void PhysicsWorld::AddBody(Rigidbody* rb) {
  RigidbodyBinding& b = rb->binding();
  if (b.registered) return;
  b.registered = true;
  // Makes the owner cached in each collider binding stale, so the next SyncCollider looks the body
  // up again.
  ++m_bodyGeneration;
  m_bodies.push_back(rb);
  // Colliders of the object move into the body at the next sync.
  for (Collider* c : rb->gameObject()->GetComponents<Collider>()) c->binding().key.clear();
}

void PhysicsWorld::RemoveBody(Rigidbody* rb) {
  RigidbodyBinding& b = rb->binding();
  if (!b.registered) return;
  b.registered = false;
  ++m_bodyGeneration;
  m_bodies.erase(std::remove(m_bodies.begin(), m_bodies.end(), rb), m_bodies.end());
  // A body without colliders is not in the world, hence the flag. Removal has to precede the reset
  // of the body below.
  if (b.inWorld) m_world->removeRigidBody(b.body.get());
  b.inWorld = false;
  for (Collider* c : b.colliders) {
    c->binding().body = nullptr;
    c->binding().key.clear();  // becomes a static collider again at the next sync
  }
  b.colliders.clear();
  // The body points to the compound and the motion state, so it is released before them.
  b.body.reset();
  b.compound.reset();
  b.motion.reset();
  b.mass = -1;
}

// Takes the shape out of whichever home it has, own object or compound, and leaves b.shape itself
// to the caller. With neither home it does nothing.
void PhysicsWorld::DetachShape(Collider* c) {
  ColliderBinding& b = c->binding();
  if (b.object) {
    if (b.object->getBroadphaseHandle()) m_world->removeCollisionObject(b.object.get());
    b.object.reset();
  }
  if (b.body) {
    RigidbodyBinding& rb = b.body->binding();
    if (rb.compound && b.shape) rb.compound->removeChildShape(b.shape.get());
    rb.colliders.erase(std::remove(rb.colliders.begin(), rb.colliders.end(), c), rb.colliders.end());
    // Bullet fills a removed child's slot with the last child, while erase shifts the list: taking
    // A from A, B, C leaves C, B in the compound but B, C in the list. The rebuild brings the two
    // orders together again.
    rb.compoundDirty = true;
    b.body = nullptr;
  }
}

// ---- sync ---------------------------------------------------------------------------------------

void PhysicsWorld::AddObjectToWorld(btCollisionObject* o, int layer, bool trigger) {
  const int group = static_cast<int>(LayerMask::Bit(layer));
  // Triggers pair with nothing in the simulation; their overlaps are tested each step below.
  const int mask = trigger ? 0 : static_cast<int>(CollisionMatrix::MaskFor(layer));
  // Rigid bodies need addRigidBody, which enters them into the simulation and gives them the
  // world's gravity; addCollisionObject would merely make them collidable.
  if (auto* body = btRigidBody::upcast(o))
    m_world->addRigidBody(body, group, mask);
  else
    m_world->addCollisionObject(o, group, mask);
}

void PhysicsWorld::PlaceColliderObject(Collider* c) {
  ColliderBinding& b = c->binding();
  Transform* t = c->transform();
  const glm::vec3 scale = t->lossyScale();
  const glm::quat rot = t->rotation();
  // The centre is scaled, then rotated, then added. With centre (0,1,0), scale 2, no rotation and
  // position (5,0,0), the object lands at (5,2,0).
  const glm::vec3 pos = t->position() + rot * (c->center * scale);
  // A character capsule always stands upright.
  b.object->setWorldTransform(PoseOf(pos, c->isCharacterController() ? glm::quat(1, 0, 0, 0) : rot));
  b.syncedVersion = t->version();
  // During the first build the object has no broadphase handle yet, and SyncCollider refreshes the
  // box after adding it. Later moves need this call because the world does not refresh the boxes
  // of inactive objects by itself.
  if (b.object->getBroadphaseHandle()) m_world->updateSingleAabb(b.object.get());
}

// Rebuilds the shape when something that affects it has changed; otherwise it refreshes just the
// pose and the layer of a collider that has its own object.
void PhysicsWorld::SyncCollider(Collider* c) {
  ColliderBinding& b = c->binding();
  GameObject* go = c->gameObject();
  // Finding the body means a component search; it only changes when bodies come and go.
  if (b.ownerGeneration != m_bodyGeneration || b.ownerTrigger != c->isTrigger) {
    b.owner = OwnerBody(c);
    b.ownerGeneration = m_bodyGeneration;
    b.ownerTrigger = c->isTrigger;
  }
  Rigidbody* owner = b.owner;
  const glm::vec3 scale = c->transform()->lossyScale();

  // Runs for every collider before every query: the scratch key keeps it free of allocations.
  std::vector<float>& key = m_scratchKey;
  key.clear();
  c->AppendShapeKey(key);
  // The key lists what the built shape depends on, including whether a non-kinematic body carries
  // it, since CreateShape is told that. Position, rotation and layer are left out, so changing
  // them does not cost a rebuild.
  key.insert(key.end(), {scale.x, scale.y, scale.z, c->center.x, c->center.y, c->center.z,
                         c->isTrigger ? 1.0f : 0.0f, owner && !owner->isKinematic ? 1.0f : 0.0f});

  // For a collider with its own object both owner and b.body are null. They differ once a body
  // appears, disappears or is swapped, and the shape then moves even if its key is unchanged.
  if (!b.shape || key != b.key || owner != b.body) {
    // Detaching first matters: assigning b.shape frees the old shape, which the object or the
    // compound may still use.
    DetachShape(c);
    b.shape = c->CreateShape(scale, owner && !owner->isKinematic);
    b.key = key;
    if (owner) {
      b.body = owner;
      owner->binding().colliders.push_back(c);
      owner->binding().compoundDirty = true;
      // The body supplies pose, layer and material from here on. The dirty flag makes SyncBody put
      // the new shape into the compound.
      return;
    }
    b.object = std::make_unique<btCollisionObject>();
    // A rebuilt collider counts as unmoved again until its Transform next changes.
    b.moved = false;
    b.object->setCollisionShape(b.shape.get());
    b.object->setUserPointer(c);
    b.object->setUserIndex(kKindCollider);
    int flags = b.object->getCollisionFlags();
    if (c->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (c->isCharacterController()) {
      flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
      b.object->setActivationState(DISABLE_DEACTIVATION);
    } else {
      flags |= btCollisionObject::CF_STATIC_OBJECT;
      // Static objects count as asleep, so resting bodies on them are not tested every step.
      if (!c->isTrigger) b.object->setActivationState(ISLAND_SLEEPING);
    }
    b.object->setCollisionFlags(flags);
    const Physics::Material m = Physics::FindMaterial(c->material);
    b.object->setFriction(m.friction);
    b.object->setRestitution(m.bounciness);
    // Placed before it is added, so the broadphase starts with the right box and does not look for
    // pairs at the origin.
    PlaceColliderObject(c);
    b.layer = go->layer;
    b.filterVersion = CollisionMatrix::version();
    AddObjectToWorld(b.object.get(), b.layer, c->isTrigger);
    m_world->updateSingleAabb(b.object.get());
    return;
  }
  // A carried collider has no object, and the code below would dereference null. SyncBody looks
  // after its pose and layer.
  if (owner) return;
  if (c->transform()->version() != b.syncedVersion) {
    PlaceColliderObject(c);
    b.moved = true;
    // A collider that moves (a door leaf, a walking zombie) wakes and shoves sleeping bodies it
    // runs into, as a kinematic object does.
    if (b.object->isStaticObject() && !c->isTrigger) {
      // Runs once per build, since the object is no longer static afterwards. It stays kinematic
      // until the next rebuild, even if it stops moving.
      b.object->setCollisionFlags((b.object->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                  btCollisionObject::CF_KINEMATIC_OBJECT);
      b.object->forceActivationState(DISABLE_DEACTIVATION);
    }
  }
  if (go->layer != b.layer || b.filterVersion != CollisionMatrix::version()) {
    // Bullet copies group and mask into the broadphase proxy when an object is added, so a new
    // layer or an edited collision matrix takes effect by removing and adding it again.
    m_world->removeCollisionObject(b.object.get());
    b.layer = go->layer;
    b.filterVersion = CollisionMatrix::version();
    AddObjectToWorld(b.object.get(), b.layer, c->isTrigger);
  }
}

void PhysicsWorld::RebuildCompound(Rigidbody* rb) {
  RigidbodyBinding& b = rb->binding();
  // Taken out before its shape is swapped, so that no cached contact pair refers to the old
  // children.
  if (b.inWorld) m_world->removeRigidBody(b.body.get());
  b.inWorld = false;
  // A new compound filled in list order makes child index i mean b.colliders[i]. ColliderOf and
  // UpdateTriggers depend on that match.
  auto compound = std::make_unique<btCompoundShape>();
  for (Collider* c : b.colliders) {
    const glm::vec3 scale = c->transform()->lossyScale();
    // Only the scaled centre is needed as the offset: the colliders sit on the body's own object,
    // so the body's transform already supplies position and rotation.
    compound->addChildShape(btTransform(btQuaternion::getIdentity(), ToBt(c->center * scale)), c->binding().shape.get());
  }
  // The body must point to the new compound before the move on the next line frees the old one.
  b.body->setCollisionShape(compound.get());
  b.compound = std::move(compound);
  b.compoundDirty = false;
  // A Bullet body has one friction and one restitution, so the first collider's material stands
  // for the whole compound.
  const Physics::Material m = Physics::FindMaterial(b.colliders.empty() ? std::string() : b.colliders[0]->material);
  b.body->setFriction(m.friction);
  b.body->setRestitution(m.bounciness);
  // Forced, because the inertia depends on the child shapes even when no Rigidbody field has
  // changed.
  ApplyBodyParams(rb, true);
  // With no colliders the body stays out of the world and is not simulated: neither gravity nor a
  // velocity moves it.
  if (!b.colliders.empty()) {
    b.layer = rb->gameObject()->layer;
    b.filterVersion = CollisionMatrix::version();
    AddObjectToWorld(b.body.get(), b.layer, false);
    b.inWorld = true;
    b.body->activate(true);
  }
}

// Compares the fields with the values last applied and calls Bullet only on a difference, because
// some of these setters wake the body or reset other settings.
void PhysicsWorld::ApplyBodyParams(Rigidbody* rb, bool force) {
  RigidbodyBinding& b = rb->binding();
  btRigidBody* body = b.body.get();
  const bool massChanged = force || b.mass != rb->mass || b.kinematic != rb->isKinematic;
  if (massChanged) {
    // PairFilter judged the existing broadphase pairs by the old kinematic flag. Removing and
    // adding the body has them judged again.
    const bool readd = b.inWorld && b.kinematic != rb->isKinematic;
    if (readd) m_world->removeRigidBody(body);
    int flags = body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (rb->isKinematic) {
      body->setMassProps(0, btVector3(0, 0, 0));
      // Zero mass makes setMassProps mark the body static. Writing the flags afterwards, with the
      // static bit already masked out, leaves it purely kinematic.
      body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
      body->setActivationState(DISABLE_DEACTIVATION);
      body->setLinearVelocity(btVector3(0, 0, 0));
      body->setAngularVelocity(btVector3(0, 0, 0));
    } else {
      // Bullet reads mass 0 as immovable, so a Rigidbody with mass 0 is simulated with 0.0001
      // instead.
      const float mass = std::max(rb->mass, 1e-4f);
      btVector3 inertia(0, 0, 0);
      if (b.compound && b.compound->getNumChildShapes() > 0) b.compound->calculateLocalInertia(mass, inertia);
      body->setCollisionFlags(flags);
      body->setMassProps(mass, inertia);
      // The plain setter refuses to leave DISABLE_DEACTIVATION, which the kinematic branch sets,
      // so a released body could otherwise never sleep.
      body->forceActivationState(ACTIVE_TAG);
      body->setDeactivationTime(0);
      // b.kinematic still holds the previously applied state here; it is updated further down.
      if (b.kinematic) {
        // Released from kinematic: start from rest where it stands, not with the speed Bullet
        // derived from the last Transform jump.
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        body->setInterpolationWorldTransform(body->getWorldTransform());
        b.prevPos = b.curPos = ToGlm(body->getWorldTransform().getOrigin());
        b.prevRot = b.curRot = glm::normalize(ToGlm(body->getWorldTransform().getRotation()));
      }
    }
    body->updateInertiaTensor();
    // Stores the raw field and not the clamped mass. Otherwise a mass of 0 would differ from
    // 0.0001 at each sync and be applied over and over.
    b.mass = rb->mass;
    b.kinematic = rb->isKinematic;
    b.constraints = 0xFFFFFFFFu;  // factors are reset by setMassProps
    // Storing the opposite value forces the gravity block below to run. Bullet keeps gravity as a
    // force scaled by mass, so it has to be set again after a mass change.
    b.useGravity = !rb->useGravity;
    if (readd) AddObjectToWorld(body, b.layer, false);
  }
  // Bullet multiplies velocity by (1 - damping)^dt. Drag 1 gives damping 0.632, which leaves 0.368
  // of the speed after one second whatever the step length; drag 0 gives no damping, and negative
  // drag is treated as 0.
  if (force || b.drag != rb->drag || b.angularDrag != rb->angularDrag) {
    // Drag is "per second" like the game's tuning; Bullet damps by a fraction per second.
    const float lin = 1.0f - std::exp(-std::max(rb->drag, 0.0f));
    const float ang = 1.0f - std::exp(-std::max(rb->angularDrag, 0.0f));
    body->setDamping(lin, ang);
    b.drag = rb->drag;
    b.angularDrag = rb->angularDrag;
  }
  if (b.useGravity != rb->useGravity) {
    if (rb->useGravity) {
      body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      body->setGravity(m_world->getGravity());
    } else {
      // The flag is needed besides the zero gravity: without it, adding the body to the world
      // again would restore the world's gravity.
      body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
      body->setGravity(btVector3(0, 0, 0));
    }
    b.useGravity = rb->useGravity;
  }
  if (b.constraints != rb->constraints) {
    using namespace RigidbodyConstraints;
    const uint32_t k = rb->constraints;
    // A factor of 0 cancels the effect of forces along that axis. Freezing position on Y alone
    // gives (1, 0, 1).
    body->setLinearFactor(btVector3(k & FreezePositionX ? 0 : 1, k & FreezePositionY ? 0 : 1, k & FreezePositionZ ? 0 : 1));
    body->setAngularFactor(btVector3(k & FreezeRotationX ? 0 : 1, k & FreezeRotationY ? 0 : 1, k & FreezeRotationZ ? 0 : 1));
    b.constraints = k;
  }
}

// Creates the body if needed, then applies shape, parameters, pose and layer in that order. The
// body is first built around an empty compound, which the dirty flag has replaced at once.
void PhysicsWorld::SyncBody(Rigidbody* rb) {
  RigidbodyBinding& b = rb->binding();
  Transform* t = rb->transform();
  if (!b.body) {
    const btTransform pose = PoseOf(t->position(), t->rotation());
    b.motion = std::make_unique<btDefaultMotionState>(pose);
    b.compound = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(std::max(rb->mass, 1e-4f), b.motion.get(), b.compound.get());
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(rb);
    b.body->setUserIndex(kKindBody);
    b.body->setSleepingThresholds(0.2f, 0.3f);
    b.compoundDirty = true;
    b.syncedVersion = 0;
    b.mass = -1;
    b.prevPos = b.curPos = t->position();
    b.prevRot = b.curRot = t->rotation();
  }
  if (b.compoundDirty) RebuildCompound(rb);
  ApplyBodyParams(rb, false);
  if (t->version() != b.syncedVersion) {
    const btTransform pose = PoseOf(t->position(), t->rotation());
    b.motion->setWorldTransform(pose);
    if (!rb->isKinematic) {
      // Someone placed the body by its Transform: a teleport.
      b.body->setWorldTransform(pose);
      b.body->setInterpolationWorldTransform(pose);
      // Equal previous and current poses stop Interpolate from sweeping the body across the gap.
      // Its velocities are untouched, so it keeps its speed through the teleport.
      b.prevPos = b.curPos = t->position();
      b.prevRot = b.curRot = t->rotation();
      b.body->activate(true);
    } else {
      // The interpolation transform stays at the old pose. Bullet derives a kinematic body's
      // velocity from that difference, which lets it push what it meets.
      b.body->setWorldTransform(pose);
    }
    b.syncedVersion = t->version();
    if (b.inWorld) m_world->updateSingleAabb(b.body.get());
  }
  if (b.inWorld && (rb->gameObject()->layer != b.layer || b.filterVersion != CollisionMatrix::version())) {
    m_world->removeRigidBody(b.body.get());
    b.layer = rb->gameObject()->layer;
    b.filterVersion = CollisionMatrix::version();
    AddObjectToWorld(b.body.get(), b.layer, false);
  }
}

// Colliders go first: they fill the bodies' collider lists and set the dirty flags that SyncBody
// then acts on.
void PhysicsWorld::Sync() {
  for (size_t i = 0; i < m_colliders.size(); ++i) SyncCollider(m_colliders[i]);
  for (size_t i = 0; i < m_bodies.size(); ++i) SyncBody(m_bodies[i]);
}

void PhysicsWorld::SyncForQuery() {
  // New colliders and moved objects only; sizes and layers follow at the next step.
  for (size_t i = 0; i < m_colliders.size(); ++i) {
    Collider* c = m_colliders[i];
    const ColliderBinding& b = c->binding();
    // Picks colliders that are not built yet, own objects whose Transform has moved, and any whose
    // owner lookup is stale because a body was added or removed.
    if ((!b.shape && !b.body) || (b.object && c->transform()->version() != b.syncedVersion) ||
        b.ownerGeneration != m_bodyGeneration)
      SyncCollider(c);
  }
  for (size_t i = 0; i < m_bodies.size(); ++i) {
    Rigidbody* rb = m_bodies[i];
    const RigidbodyBinding& b = rb->binding();
    if (!b.body || b.compoundDirty || rb->transform()->version() != b.syncedVersion) SyncBody(rb);
  }
}

// Syncs this object's registered colliders first, so the compound and its inertia are complete
// before a force is applied. The returned pointer stays owned by the binding and dies in
// RemoveBody.
btRigidBody* PhysicsWorld::EnsureBody(Rigidbody* rb) {
  if (!rb->binding().registered) return nullptr;
  for (Collider* c : rb->gameObject()->GetComponents<Collider>())
    if (c->binding().registered) SyncCollider(c);
  SyncBody(rb);
  return rb->binding().body.get();
}

// Also returns null when a Rigidbody carries the shape, since there is no own object then.
btCollisionObject* PhysicsWorld::EnsureCollider(Collider* c) {
  if (!c->binding().registered) return nullptr;
  SyncCollider(c);
  return c->binding().object.get();
}

// ---- stepping -----------------------------------------------------------------------------------

void PhysicsWorld::Step(float dt) {
  Sync();
  // With 0 substeps Bullet advances by exactly dt in a single step and keeps no leftover time, so
  // the caller chooses the step length.
  if (dt > 0) m_world->stepSimulation(dt, 0);
  for (Rigidbody* rb : m_bodies) {
    RigidbodyBinding& b = rb->binding();
    if (!b.inWorld || rb->isKinematic) continue;
    // Shifted before the sleep test, so a body that falls asleep ends with equal poses and
    // Interpolate holds it still.
    b.prevPos = b.curPos;
    b.prevRot = b.curRot;
    if (!b.body->isActive()) continue;
    const btTransform& pose = b.body->getWorldTransform();
    b.curPos = ToGlm(pose.getOrigin());
    b.curRot = glm::normalize(ToGlm(pose.getRotation()));
    Transform* t = rb->transform();
    t->SetPositionAndRotation(b.curPos, b.curRot);
    // Recorded after the write, so the next sync does not take the simulation's own result for a
    // teleport.
    b.syncedVersion = t->version();
  }
  // Triggers and other own-object colliders riding on bodies that just moved.
  for (Collider* c : m_colliders) {
    ColliderBinding& b = c->binding();
    if (b.object && c->transform()->version() != b.syncedVersion) {
      PlaceColliderObject(c);
      b.moved = true;
    }
  }
  // Runs last, when poses are final and no loop over the component lists is open, because handlers
  // can add or remove components.
  UpdateTriggers();
}

void PhysicsWorld::Interpolate(float alpha) {
  alpha = std::clamp(alpha, 0.0f, 1.0f);
  for (Rigidbody* rb : m_bodies) {
    RigidbodyBinding& b = rb->binding();
    if (!b.inWorld || rb->isKinematic || rb->interpolation != RigidbodyInterpolation::Interpolate) continue;
    Transform* t = rb->transform();
    if (t->version() != b.syncedVersion) continue;  // moved by game code since the step: leave it
    // Changes the Transform but not the Bullet body. Between x = 1 and x = 2, alpha 0.25 shows
    // 1.25; recording the version keeps that blended pose from being fed back into the simulation.
    t->SetPositionAndRotation(glm::mix(b.prevPos, b.curPos, alpha), glm::slerp(b.prevRot, b.curRot, alpha));
    b.syncedVersion = t->version();
  }
}

// ---- triggers -----------------------------------------------------------------------------------

void PhysicsWorld::UpdateTriggers() {
  std::vector<std::pair<Collider*, Collider*>>& now = m_nowPairs;
  now.clear();
  physics_detail::ProxyCollector proxies(m_triggerScratch.proxies);
  for (Collider* trigger : m_colliders) {
    ColliderBinding& tb = trigger->binding();
    if (!trigger->isTrigger || !tb.object) continue;
    const int triggerLayer = trigger->gameObject()->layer;
    const bool triggerMoves = Moves(trigger);
    btVector3 mn, mx;
    tb.object->getCollisionShape()->getAabb(tb.object->getWorldTransform(), mn, mx);
    proxies.found.clear();
    m_broadphase->aabbTest(mn, mx, proxies);
    for (btCollisionObject* o : proxies.found) {
      if (o == tb.object.get()) continue;
      const int kind = o->getUserIndex();
      if (kind != kKindCollider && kind != kKindBody) continue;
      if (!CollisionMatrix::Collides(triggerLayer, LayerOfObject(o))) continue;
      if (kind == kKindCollider) {
        auto* other = static_cast<Collider*>(o->getUserPointer());
        // Two colliders that have both stayed put give no event, even if they overlap. The body
        // branch needs no such test, because a collider with a Rigidbody counts as moving.
        if (!triggerMoves && !Moves(other)) continue;
        physics_detail::TouchCollector touch(o, m_triggerScratch.children);
        m_world->contactPairTest(tb.object.get(), o, touch);
        // Two overlapping triggers find each other once from either side. Ordering the pointers
        // makes both finds the same pair, which the unique pass below reduces to one.
        if (touch.any) now.emplace_back(std::min(trigger, other), std::max(trigger, other));
      } else {
        auto* rb = static_cast<Rigidbody*>(o->getUserPointer());
        const std::vector<Collider*>& kids = rb->binding().colliders;
        if (kids.empty()) continue;
        physics_detail::TouchCollector touch(o, m_triggerScratch.children);
        m_world->contactPairTest(tb.object.get(), o, touch);
        if (!touch.any) continue;
        for (int child : touch.children) {
          // The child index picks the collider within the compound; an unknown or out-of-range
          // index falls back to the first.
          Collider* other = child >= 0 && child < static_cast<int>(kids.size()) ? kids[child] : kids[0];
          now.emplace_back(std::min(trigger, other), std::max(trigger, other));
        }
      }
    }
  }
  std::sort(now.begin(), now.end());
  now.erase(std::unique(now.begin(), now.end()), now.end());

  m_exits.clear();
  m_enters.clear();
  // If the old list is {AB, AC} and the new one {AC, BC}, AB is an exit, BC an enter, and AC
  // causes no event. Both inputs must be sorted.
  std::set_difference(m_pairs.begin(), m_pairs.end(), now.begin(), now.end(), std::back_inserter(m_exits));
  std::set_difference(now.begin(), now.end(), m_pairs.begin(), m_pairs.end(), std::back_inserter(m_enters));
  // The new list takes the old one's place; the old one's storage is the next pass's.
  m_pairs.swap(now);
  if (m_exits.empty() && m_enters.empty()) return;

  // Handlers may destroy, disable or move anything: hold weak references and re-check each event.
  // The list is taken out while they run, so a handler that steps the world works on its own.
  std::vector<TriggerEvent> events = std::move(m_events);
  events.clear();
  // Exits are queued ahead of enters. The raw pointers serve just as the lookup key into m_pairs.
  for (auto& p : m_exits) events.push_back({p.first, p.second, p.first, p.second, false});
  for (auto& p : m_enters) events.push_back({p.first, p.second, p.first, p.second, true});
  for (TriggerEvent& e : events) {
    Collider* a = e.a.get();
    Collider* b = e.b.get();
    if (!a || !b) continue;
    if (e.enter) {
      // A handler that disabled one of them already reported the exit; skip the stale enter.
      const auto key = std::make_pair(e.rawA, e.rawB);
      if (!std::binary_search(m_pairs.begin(), m_pairs.end(), key)) continue;
    }
    DispatchTrigger(a, b, e.enter);
  }
  events.clear();
  // A handler that stepped the world may have left its own buffer in m_events; the larger of the
  // two is kept.
  if (events.capacity() > m_events.capacity()) m_events = std::move(events);
}

// Tells both colliders' sides about each other. A side is the collider's GameObject plus the
// object of its attached Rigidbody if that is a different one, so a sensor on a child also reports
// to the body's object.
void PhysicsWorld::DispatchTrigger(Collider* a, Collider* b, bool enter) {
  auto sendTo = [this, enter](Collider* self, Collider* other) {
    GameObject* targets[2] = {self->gameObject(), nullptr};
    if (Rigidbody* rb = self->attachedRigidbody(); rb && rb->gameObject() != self->gameObject())
      targets[1] = rb->gameObject();
    Ref<Collider> otherRef(other);
    for (GameObject* go : targets) {
      if (!go) continue;
      // Handlers may add or remove components: the list is copied first, into a kept buffer
      // (taken out while the handlers run, in case one of them sets off another dispatch).
      std::vector<Ref<Component>> comps = std::move(m_dispatchComponents);
      comps.clear();
      for (auto& c : go->components()) comps.emplace_back(c.get());
      bool otherGone = false;
      for (Ref<Component>& ref : comps) {
        Component* c = ref.get();
        // Looked up again for each component, because the previous handler may have destroyed the
        // other collider. Its side then gets no further calls.
        Collider* o = otherRef.get();
        if (!o) {
          otherGone = true;
          break;
        }
        if (!c || c->destroyRequested() || !c->awoken() || !c->isActiveAndEnabled()) continue;
        if (enter)
          c->OnTriggerEnter(o);
        else
          c->OnTriggerExit(o);
      }
      comps.clear();
      if (comps.capacity() > m_dispatchComponents.capacity()) m_dispatchComponents = std::move(comps);
      if (otherGone) return;
    }
  };
  // Taken before the first side's handlers run, since one of them may destroy b; the second side
  // is then not told.
  Ref<Collider> refB(b);
  sendTo(a, b);
  if (Collider* liveB = refB.get()) {
    Ref<Collider> refA(a);
    if (refA.get()) sendTo(liveB, a);
  }
}

// ---- queries ------------------------------------------------------------------------------------

Collider* PhysicsWorld::ColliderOf(const btCollisionObject* o, int childIndex) {
  if (!o) return nullptr;
  if (o->getUserIndex() == kKindCollider) return static_cast<Collider*>(o->getUserPointer());
  if (o->getUserIndex() == kKindBody) {
    auto* rb = static_cast<Rigidbody*>(o->getUserPointer());
    const std::vector<Collider*>& kids = rb->binding().colliders;
    if (kids.empty()) return nullptr;
    if (childIndex >= 0 && childIndex < static_cast<int>(kids.size())) return kids[childIndex];
    return kids[0];
  }
  return nullptr;
}

bool PhysicsWorld::Accepts(const btCollisionObject* o, uint32_t layerMask, bool includeTriggers) {
  if (!o) return false;
  const int kind = o->getUserIndex();
  if (kind == kKindCollider) {
    const auto* c = static_cast<const Collider*>(o->getUserPointer());
    if (c->isTrigger && !includeTriggers) return false;
    return (LayerMask::Bit(c->gameObject()->layer) & layerMask) != 0;
  }
  // No trigger test is needed here, because OwnerBody keeps triggers out of compounds. The layer
  // is that of the body's object.
  if (kind == kKindBody) {
    const auto* rb = static_cast<const Rigidbody*>(o->getUserPointer());
    return (LayerMask::Bit(rb->gameObject()->layer) & layerMask) != 0;
  }
  return false;
}

}  // namespace bg
