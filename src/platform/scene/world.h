#pragma once
// The set of live objects, the per-frame lifecycle passes and deferred destruction.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/gameobject.h"

namespace bg {

// Objects being built for a scene load or a copy. They stay out of the world (no finds, no
// lifecycle passes, no Awake) until World::Commit moves them in, all in one batch; a stage that is
// dropped deletes its objects without any callback, so a failed load leaves nothing behind.
class Stage {
 public:
  Stage() = default;
  ~Stage() { Discard(); }
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

  GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return m_objects; }
  bool empty() const { return m_objects.empty(); }
  void Discard();

 private:
  friend class World;
  std::vector<std::unique_ptr<GameObject>> m_objects;
  std::vector<Component*> m_components;  // in the order they were added
};

class World {
 public:
  static World& Get();

  // Everything the world holds, in creation order (destroyed ones until the end of the frame).
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return m_objects; }
  std::vector<GameObject*> RootObjects() const;

  // Lifecycle passes run by the app each frame.
  void RunStarts();
  void RunFixedUpdate();
  void RunUpdate();
  void RunLateUpdate();
  // Deletes what was destroyed this frame (OnDisable, OnDestroy, then delete).
  void FlushDestroyed();

  // Destroys every object that was not kept with DontDestroyOnLoad, right away.
  void ClearScene();
  // Destroys everything, persistent objects too (end of a run, between tests).
  void Clear();

  // While a batch is open, new components wait for Awake/OnEnable until the batch closes, so a
  // scene or a copy is wired up completely before any of its components wakes.
  void BeginBatch();
  void EndBatch();

  // Moves everything built on the stage into the world inside one batch. The stage's root objects
  // go under parent (keeping their local pose); wire runs after that, before any Awake.
  void Commit(Stage& stage, Transform* parent = nullptr, const std::function<void()>& wire = {});

  // True while a component callback (Awake, Update, OnDestroy...) is on the stack: code that
  // deletes whole scenes must wait for a safe point then.
  bool inCallback() const { return m_callbackDepth > 0; }

  // Running is true while the app loop runs; the Singleton rule creates objects only then.
  bool running() const { return m_running; }
  void SetRunning(bool running) { m_running = running; }
  // A component became enabled: the next start pass looks for it.
  void NoteStartPending() { m_startsPending = true; }

  GameObject* Find(std::string_view name) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;

  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (auto& go : m_objects) {
      if (go->destroyRequested()) continue;
      if (!includeInactive && !go->activeInHierarchy()) continue;
      for (auto& c : go->components())
        if (!c->destroyRequested())
          if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto& go : m_objects) {
      if (go->destroyRequested()) continue;
      if (!includeInactive && !go->activeInHierarchy()) continue;
      for (auto& c : go->components())
        if (!c->destroyRequested())
          if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
  }

  // Called just before a component is deleted, so systems (physics, audio...) drop it.
  using ComponentHook = std::function<void(Component*)>;
  void AddDestroyHook(ComponentHook hook) { m_destroyHooks.push_back(std::move(hook)); }
  // Called for every component of an object that stops being active in hierarchy (routines stop).
  void AddDeactivateHook(ComponentHook hook) { m_deactivateHooks.push_back(std::move(hook)); }

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  friend void Destroy(Object*);
  friend void Destroy(Object*, float);
  friend void DontDestroyOnLoad(GameObject*);
  World() = default;

  void Adopt(std::unique_ptr<GameObject> go);
  void ComponentAdded(Component* c);
  void Activate(GameObject* go);    // the object just became active in hierarchy
  void Deactivate(GameObject* go);  // the object just stopped being active in hierarchy
  void Wake(Component* c);
  void MarkDestroyed(GameObject* go);
  void RequestDestroy(Object* o);
  void DeleteNow(GameObject* go);
  void DestroyComponentNow(Component* c);
  template <class F>
  void ForEachLive(F&& f);

  std::vector<std::unique_ptr<GameObject>> m_objects;
  std::vector<Component*> m_behaviours;  // updatable components in creation order; null when gone
  std::vector<Object*> m_pendingDestroy;
  std::vector<Component*> m_batchPending;
  // The children an activation walks, copied here (callbacks may reparent them); each level of the
  // walk uses the run past its parent's, so showing and hiding pooled objects allocates nothing.
  std::vector<Transform*> m_walk;
  // Whether a component may be waiting for its Start: set when one is added, woken or enabled, so
  // the start pass runs over every component only when one might be.
  bool m_startsPending = true;
  std::vector<ComponentHook> m_destroyHooks;
  std::vector<ComponentHook> m_deactivateHooks;
  struct Delayed {
    Object* object;
    std::weak_ptr<char> life;
    double due;
  };
  std::vector<Delayed> m_delayed;
  int m_batchDepth = 0;
  int m_callbackDepth = 0;
  bool m_running = false;
  friend struct CallbackScope;
};

template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  return World::Get().FindObjectOfType<T>(includeInactive);
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  return World::Get().FindObjectsOfType<T>(includeInactive);
}

}  // namespace bg
