#pragma once
// Single instances of the game scene's managers and panels.
// Instance(): the stored instance; else the first live component of that type in the scene (active
// or not); else, while the game runs, a new object named after the type carrying the component.
#include "platform/scene/world.h"

namespace bg {

template <class T>
class Singleton : public Component {
 public:
  static T* Instance() {
    if (T* t = s_instance.get(); t && !t->destroyRequested()) return t;
    s_instance = World::Get().FindObjectOfType<T>(true);
    if (!s_instance && World::Get().running()) {
      GameObject* go = GameObject::Create("");
      s_instance = go->AddComponent<T>();
      go->name = s_instance->TypeName();
    }
    return s_instance.get();
  }
  // The stored instance without any search: null when none is set.
  static T* StoredInstance() { return s_instance.get(); }
  static bool HasInstance() { return s_instance.get() != nullptr; }

 protected:
  Singleton() = default;
  // No destructor work: the stored Ref reads null by itself once the instance is deleted.
  // Subclasses that override Awake call Singleton<T>::Awake() so the first one to wake is stored.
  void Awake() override {
    if (!s_instance) s_instance = static_cast<T*>(this);
  }

 private:
  static inline Ref<T> s_instance;
};

}  // namespace bg
