/*
 * Drives objects and components from creation to deletion. A component enters m_behaviours when it
 * is added outside a stage, is woken by Wake, started once by RunStarts and then called by the
 * per-frame passes. Destruction takes two steps: RequestDestroy only flags and queues, and
 * FlushDestroyed runs the final callbacks and deletes, so raw pointers in the lists outlive the
 * callback that asked. Removed components leave null slots in m_behaviours, which ForEachLive
 * skips until the flush compacts them. A Stage keeps its objects out of all this until Commit
 * moves them in as one batch.
 */
#include "platform/scene/world.h"

#include <algorithm>
#include <unordered_set>

#include "platform/log/log.h"
#include "platform/time/time.h"

namespace bg {

// Marks the stretch where component callbacks may run (see World::inCallback).
struct CallbackScope {
  // A depth rather than a flag, because scopes nest: an Update that adds a component opens a
  // second scope around Wake, and inCallback must stay true after that one closes.
  CallbackScope() { ++World::Get().m_callbackDepth; }
  ~CallbackScope() { --World::Get().m_callbackDepth; }
  CallbackScope(const CallbackScope&) = delete;
  CallbackScope& operator=(const CallbackScope&) = delete;
};

GameObject* Stage::Create(std::string name, Transform* parent) {
  std::unique_ptr<GameObject> owned = GameObject::Make(std::move(name));
  GameObject* go = owned.get();
  // From here on ComponentAdded sends this object's components to the stage's list and Activate
  // ignores the object.
  go->m_stage = this;
  m_objects.push_back(std::move(owned));
  if (parent) go->transform()->SetParent(parent, false);
  return go;
}

void Stage::Discard() {
  // Nothing here ever woke, so the objects go without OnDisable/OnDestroy.
  m_components.clear();
  m_objects.clear();
}

void World::Commit(Stage& stage, Transform* parent, const std::function<void()>& wire) {
  BeginBatch();
  std::vector<GameObject*> roots;
  for (auto& owned : stage.m_objects) {
    // With the stage cleared, components added by wire take the normal path in ComponentAdded and
    // join the open batch.
    owned->m_stage = nullptr;
    if (!owned->transform()->parent()) roots.push_back(owned.get());
    m_objects.push_back(std::move(owned));
  }
  m_startsPending = true;
  for (Component* c : stage.m_components) {
    m_behaviours.push_back(c);
    m_batchPending.push_back(c);
  }
  // The pointers left here are null after the moves; emptying both lists leaves the stage's
  // destructor nothing to discard.
  stage.m_objects.clear();
  stage.m_components.clear();
  if (parent)
    for (GameObject* root : roots) root->transform()->SetParent(parent, false);
  if (wire) wire();
  EndBatch();
}

World& World::Get() {
  static World world;
  return world;
}

std::vector<GameObject*> World::RootObjects() const {
  std::vector<GameObject*> out;
  for (auto& go : m_objects)
    if (!go->transform()->parent() && !go->destroyRequested()) out.push_back(go.get());
  return out;
}

void World::Adopt(std::unique_ptr<GameObject> go) { m_objects.push_back(std::move(go)); }

// Takes one of three routes: onto the stage, into the open batch, or straight to Wake. On an
// inactive object the component is only registered, and Activate wakes it later.
void World::ComponentAdded(Component* c) {
  if (Stage* stage = c->gameObject()->m_stage) {
    stage->m_components.push_back(c);
    return;
  }
  m_behaviours.push_back(c);
  m_startsPending = true;
  if (m_batchDepth > 0) {
    m_batchPending.push_back(c);
    return;
  }
  if (c->gameObject()->activeInHierarchy()) {
    CallbackScope scope;
    Wake(c);
  }
}

void World::Wake(Component* c) {
  if (c->m_destroyRequested) return;
  m_startsPending = true;
  if (!c->m_awoken) {
    // Set before the call, so that a callback leading back here cannot run Awake twice.
    c->m_awoken = true;
    c->Awake();
  }
  // Tested after Awake, which may itself have disabled or destroyed the component or switched its
  // object off. m_enableNotified records that an OnDisable is owed.
  if (c->m_enabled && !c->m_enableNotified && !c->m_destroyRequested && c->gameObject()->activeInHierarchy()) {
    c->m_enableNotified = true;
    c->OnEnable();
  }
}

void World::Activate(GameObject* go) {
  if (m_batchDepth > 0) return;  // the batch wakes everything when it closes
  if (go->m_stage) return;        // staged objects wake when they are committed
  CallbackScope scope;
  // The size is read again each round because a callback may add components to this object.
  for (size_t i = 0; i < go->m_components.size(); ++i) {
    if (!go->activeInHierarchy()) return;  // a callback switched it off again
    Wake(go->m_components[i].get());
  }
  // m_walk serves as a stack. If the parent's three children fill slots 0 to 2, the first child's
  // own two go in slots 3 and 4, and the resize cuts back to 3 before the second child is visited.
  // Access is by index because deeper levels may reallocate the vector.
  const size_t begin = m_walk.size();
  for (Transform* child : go->transform()->children()) m_walk.push_back(child);
  const size_t end = m_walk.size();
  for (size_t i = begin; i < end; ++i)
    if (Transform* child = m_walk[i]; child->gameObject()->m_activeSelf) Activate(child->gameObject());
  m_walk.resize(begin);
}

void World::Deactivate(GameObject* go) {
  CallbackScope scope;
  for (size_t i = 0; i < go->m_components.size(); ++i) {
    Component* c = go->m_components[i].get();
    // Only a component that got OnEnable gets OnDisable, and clearing the flag first keeps
    // DestroyComponentNow from repeating it. The hooks below run for the others too.
    if (c->m_enableNotified) {
      c->m_enableNotified = false;
      c->OnDisable();
    }
    for (auto& hook : m_deactivateHooks) hook(c);
  }
  const size_t begin = m_walk.size();
  for (Transform* child : go->transform()->children()) m_walk.push_back(child);
  const size_t end = m_walk.size();
  for (size_t i = begin; i < end; ++i)
    if (Transform* child = m_walk[i]; child->gameObject()->m_activeSelf) Deactivate(child->gameObject());
  m_walk.resize(begin);
}

void World::BeginBatch() { ++m_batchDepth; }

void World::EndBatch() {
  // Only the outermost close wakes anything: a Commit inside an open batch goes from depth 1 to 2
  // and back to 1, and its components wait. A call without an open batch is ignored.
  if (m_batchDepth == 0 || --m_batchDepth > 0) return;
  CallbackScope scope;
  std::vector<Component*> pending;
  // Taking the list away lets a callback open and close a batch of its own without changing the
  // one looped over here.
  pending.swap(m_batchPending);
  // Awake for all first, then OnEnable, so every component of the batch is awake before any enables.
  // Nothing is deleted before the end of the frame, so the pending pointers are still valid here.
  for (Component* c : pending) {
    // An earlier Awake in this loop may have activated this component's object and so woken it
    // already.
    if (c->m_destroyRequested || c->m_awoken) continue;
    if (!c->gameObject()->activeInHierarchy()) continue;
    c->m_awoken = true;
    c->Awake();
  }
  for (Component* c : pending)
    if (c->m_awoken) Wake(c);
}

template <class F>
void World::ForEachLive(F&& f) {
  CallbackScope scope;
  const size_t n = m_behaviours.size();  // components added during the pass wait for the next one
  for (size_t i = 0; i < n; ++i) {
    Component* c = m_behaviours[i];
    // Checked when each component's turn comes, so one that an earlier callback in the same pass
    // destroyed or disabled is skipped.
    if (!c || c->m_destroyRequested || !c->m_enabled || !c->m_awoken) continue;
    if (!c->gameObject()->activeInHierarchy()) continue;
    f(c);
  }
}

void World::RunStarts() {
  if (!m_startsPending) return;
  // Cleared before the pass: a component added by a Start sets it again and is found next time.
  // Clearing it afterwards would lose that request.
  m_startsPending = false;
  ForEachLive([](Component* c) {
    if (!c->m_started) {
      c->m_started = true;
      c->Start();
    }
  });
}

void World::RunFixedUpdate() {
  RunStarts();
  ForEachLive([](Component* c) {
    if (c->m_started) c->FixedUpdate();
  });
}

void World::RunUpdate() {
  RunStarts();
  ForEachLive([](Component* c) {
    // A component whose object was switched on earlier in this pass is awake but not started; its
    // first Update waits for a later RunStarts.
    if (c->m_started) c->Update();
  });
}

// Runs no starts of its own, so a component created during Update gets no LateUpdate in the same
// frame unless a start pass comes between.
void World::RunLateUpdate() {
  ForEachLive([](Component* c) {
    if (c->m_started) c->LateUpdate();
  });
}

// Flags the whole subtree at once, so finds and passes skip it before it is deleted;
// RequestDestroy queues only the top object.
void World::MarkDestroyed(GameObject* go) {
  go->m_destroyRequested = true;
  for (auto& c : go->m_components) c->m_destroyRequested = true;
  for (Transform* child : go->transform()->children()) MarkDestroyed(child->gameObject());
}

void World::RequestDestroy(Object* o) {
  if (o->m_destroyRequested) return;
  if (auto* go = dynamic_cast<GameObject*>(o)) {
    if (go->m_stage) {
      log::Warn("'%s' is still being built and cannot be destroyed yet", go->name.c_str());
      return;
    }
    MarkDestroyed(go);
  } else if (auto* t = dynamic_cast<Transform*>(o)) {
    log::Warn("a Transform cannot be destroyed; destroy its object '%s' instead", t->name().c_str());
    return;
  } else {
    if (auto* c = dynamic_cast<Component*>(o); c && c->gameObject() && c->gameObject()->m_stage) {
      log::Warn("a component of '%s' is still being built and cannot be destroyed yet", c->name().c_str());
      return;
    }
    o->m_destroyRequested = true;
  }
  m_pendingDestroy.push_back(o);
}

// OnDisable is still owed here when a component is destroyed on its own, since no Deactivate ran
// for it. One that never woke gets no OnDestroy, but the hooks still see it.
void World::DestroyComponentNow(Component* c) {
  if (c->m_enableNotified) {
    c->m_enableNotified = false;
    c->OnDisable();
  }
  if (c->m_awoken) c->OnDestroy();
  for (auto& hook : m_destroyHooks) hook(c);
}

void World::DeleteNow(GameObject* go) {
  // OnDisable over the whole subtree first, then OnDestroy, parents before children.
  if (go->activeInHierarchy()) Deactivate(go);
  // The list grows while it is walked, level by level: a root with children A and B, where A has
  // child C, gives root, A, B, C.
  std::vector<GameObject*> subtree{go};
  for (size_t i = 0; i < subtree.size(); ++i)
    for (Transform* child : subtree[i]->transform()->children()) subtree.push_back(child->gameObject());
  for (GameObject* g : subtree)
    for (size_t i = 0; i < g->m_components.size(); ++i) DestroyComponentNow(g->m_components[i].get());
  // Detached only after the callbacks, so OnDestroy still finds the object under its parent.
  go->transform()->DetachFromParent();

  std::unordered_set<const void*> gone;
  for (GameObject* g : subtree) {
    gone.insert(g);
    for (auto& c : g->m_components) gone.insert(c.get());
  }
  std::replace_if(
      m_behaviours.begin(), m_behaviours.end(), [&](Component* c) { return c && gone.count(c); }, nullptr);
  // A child destroyed before its parent has its own entry in the queue, which would dangle once
  // the subtree is gone.
  m_pendingDestroy.erase(std::remove_if(m_pendingDestroy.begin(), m_pendingDestroy.end(),
                                        [&](Object* o) { return gone.count(o) > 0; }),
                         m_pendingDestroy.end());
  // Children are owned by the world like their parent; drop the whole subtree.
  std::vector<std::unique_ptr<GameObject>> doomed;
  for (auto& owned : m_objects)
    if (owned && gone.count(owned.get())) doomed.push_back(std::move(owned));
  m_objects.erase(std::remove(m_objects.begin(), m_objects.end(), nullptr), m_objects.end());
  // Deletion comes last, when no list of the world refers to these objects any more.
  doomed.clear();
}

void World::FlushDestroyed() {
  CallbackScope scope;
  for (size_t i = 0; i < m_delayed.size();) {
    Delayed& d = m_delayed[i];
    // An expired life means the object is already gone, so its pointer must not be touched.
    if (d.life.expired()) {
      m_delayed.erase(m_delayed.begin() + i);
    } else if (Time::time >= d.due) {
      // Copied out first, because the erase invalidates d.
      Object* o = d.object;
      m_delayed.erase(m_delayed.begin() + i);
      RequestDestroy(o);
    } else {
      ++i;
    }
  }
  // Reads the front afresh each round, since OnDisable or OnDestroy may queue more objects; those
  // go in this same flush.
  while (!m_pendingDestroy.empty()) {
    Object* o = m_pendingDestroy.front();
    if (auto* go = dynamic_cast<GameObject*>(o)) {
      DeleteNow(go);  // also drops it from the pending list
      continue;
    }
    m_pendingDestroy.erase(m_pendingDestroy.begin());
    auto* c = static_cast<Component*>(o);
    DestroyComponentNow(c);
    GameObject* owner = c->gameObject();
    // The slot is nulled while c is still alive; the erase below then deletes the component
    // through its owner's list.
    std::replace(m_behaviours.begin(), m_behaviours.end(), c, static_cast<Component*>(nullptr));
    auto& list = owner->m_components;
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; }), list.end());
  }
  m_behaviours.erase(std::remove(m_behaviours.begin(), m_behaviours.end(), nullptr), m_behaviours.end());
}

void World::ClearScene() {
  for (GameObject* root : RootObjects())
    if (!root->m_persistent) RequestDestroy(root);
  FlushDestroyed();
}

void World::Clear() {
  m_startsPending = true;
  for (GameObject* root : RootObjects()) RequestDestroy(root);
  FlushDestroyed();
  // These may point at components the flush has just deleted.
  m_batchPending.clear();
  m_batchDepth = 0;
  m_delayed.clear();
}

// A linear search; among objects with the same name the first in m_objects wins.
GameObject* World::Find(std::string_view name) const {
  for (auto& go : m_objects)
    if (!go->destroyRequested() && go->activeInHierarchy() && go->name == name) return go.get();
  return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& go : m_objects)
    if (!go->destroyRequested() && go->activeInHierarchy() && go->tag == tag) out.push_back(go.get());
  return out;
}

}  // namespace bg
