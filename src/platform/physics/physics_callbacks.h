#pragma once
// Bullet callbacks the world and the queries share: which objects a box touches in the broadphase,
// and which children of a compound object touch another object. Both fill buffers their caller
// keeps, so a query or a trigger pass made every frame allocates nothing once the buffers have grown.
#include <algorithm>
#include <vector>

#include <btBulletDynamicsCommon.h>

namespace bg::physics_detail {

struct ProxyCollector : btBroadphaseAabbCallback {
  std::vector<btCollisionObject*>& found;
  // Clears the buffer; it keeps its capacity from the last use.
  explicit ProxyCollector(std::vector<btCollisionObject*>& buffer) : found(buffer) { found.clear(); }
  bool process(const btBroadphaseProxy* proxy) override {
    found.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
};

// Records which compound children (or the whole object) of `other` touch the tested object.
struct TouchCollector : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* other;
  std::vector<int>& children;
  bool any = false;
  TouchCollector(const btCollisionObject* o, std::vector<int>& buffer) : other(o), children(buffer) { children.clear(); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper*, int, int index1) override {
    if (cp.getDistance() > 0) return 0;
    any = true;
    const int child = w0->getCollisionObject() == other ? index0 : index1;
    if (std::find(children.begin(), children.end(), child) == children.end()) children.push_back(child);
    return 0;
  }
};

}  // namespace bg::physics_detail
