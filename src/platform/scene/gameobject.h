#pragma once
// A named object in the scene: a Transform, a tag, a layer, an active flag and its components.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/transform.h"

namespace bg {

class Stage;

class GameObject : public Object {
 public:
  // Creates an object in the current world (active, at the origin, under parent when given).
  static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Transform* transform() const { return m_transform; }
  bool CompareTag(std::string_view t) const { return tag == t; }

  bool activeSelf() const { return m_activeSelf; }
  bool activeInHierarchy() const;
  // Bumped whenever any object is shown, hidden or moved to another parent: what each object
  // worked out about its chain of parents holds until then (the passes over every component ask it
  // several times a frame).
  static void HierarchyChanged() { ++s_hierarchyVersion; }
  void SetActive(bool active);

  // Kept across scene loads (only meaningful on a root object).
  bool persistent() const { return m_persistent; }
  // True while the object is still being built for a scene load or a copy (not in the world yet).
  bool staged() const { return m_stage != nullptr; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    Attach(std::move(owned));
    return raw;
  }
  // Adds an already-made component (used by the type registry and copies).
  Component* AddComponent(std::unique_ptr<Component> component) { return Attach(std::move(component)); }

  template <class T>
  T* GetComponent() const {
    for (auto& c : m_components)
      if (!c->destroyRequested())
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : m_components)
      if (!c->destroyRequested())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : m_transform->children())
      if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = m_transform; t; t = t->parent())
      if (T* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
  }

  const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  friend class Stage;
  friend void DontDestroyOnLoad(GameObject*);
  GameObject() = default;
  // A new object with its Transform, owned by nobody yet.
  static std::unique_ptr<GameObject> Make(std::string name);
  Component* Attach(std::unique_ptr<Component> component);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (Transform* child : m_transform->children())
      child->gameObject()->CollectInChildren<T>(out, includeInactive);
  }

  Transform* m_transform = nullptr;
  std::vector<std::unique_ptr<Component>> m_components;
  bool m_activeSelf = true;
  mutable bool m_activeInHierarchy = false;
  mutable uint64_t m_activeVersion = 0;
  static inline uint64_t s_hierarchyVersion = 1;
  bool m_persistent = false;
  Stage* m_stage = nullptr;  // set while the object is being built outside the world
};

// Destroys at the end of the frame: OnDisable and OnDestroy run then, children go with the parent.
void Destroy(Object* object);
// Destroys after a delay of game time.
void Destroy(Object* object, float delaySeconds);
void DontDestroyOnLoad(GameObject* object);

}  // namespace bg
