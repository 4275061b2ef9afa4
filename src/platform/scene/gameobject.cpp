/*
 * Creates scene objects around a Transform, hands them to the World, and routes activation,
 * component additions and destroy requests through it. Each object caches whether it is active in
 * the hierarchy and checks that against one shared version counter, so a single bump makes all
 * cached answers out of date. Changes to the flag must therefore go through SetActive, which bumps
 * the counter between its two readings.
 */
#include "platform/scene/gameobject.h"

#include "platform/log/log.h"
#include "platform/scene/world.h"
#include "platform/time/time.h"

namespace bg {

std::unique_ptr<GameObject> GameObject::Make(std::string name) {
  std::unique_ptr<GameObject> owned(new GameObject());
  owned->name = std::move(name);
  auto t = std::make_unique<Transform>();
  owned->m_transform = t.get();
  t->m_gameObject = owned.get();
  t->m_awoken = true;
  owned->m_components.push_back(std::move(t));
  return owned;
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
  std::unique_ptr<GameObject> owned = Make(std::move(name));
  GameObject* go = owned.get();
  World::Get().Adopt(std::move(owned));
  if (parent) go->m_transform->SetParent(parent, false);
  return go;
}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  // An object starts at version 0 and the counter at 1, so the first call computes the answer and
  // refreshes the caches up its parent chain too.
  if (m_activeVersion == s_hierarchyVersion) return m_activeInHierarchy;
  const Transform* parent = m_transform ? m_transform->parent() : nullptr;
  m_activeInHierarchy = m_activeSelf && (!parent || parent->gameObject()->activeInHierarchy());
  m_activeVersion = s_hierarchyVersion;
  return m_activeInHierarchy;
}

void GameObject::SetActive(bool active) {
  if (active == m_activeSelf) return;
  // Read before the flag changes: under an inactive parent both readings are false, and the World
  // is not told.
  const bool was = activeInHierarchy();
  m_activeSelf = active;
  HierarchyChanged();
  const bool now = activeInHierarchy();
  if (was == now || m_destroyRequested) return;
  if (now)
    World::Get().Activate(this);
  else
    World::Get().Deactivate(this);
}

Component* GameObject::Attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->m_gameObject = this;
  m_components.push_back(std::move(component));
  World::Get().ComponentAdded(c);
  return c;
}

void Destroy(Object* object) {
  if (object) World::Get().RequestDestroy(object);
}

void Destroy(Object* object, float delaySeconds) {
  if (!object) return;
  if (delaySeconds <= 0) return Destroy(object);
  World::Get().m_delayed.push_back({object, object->lifeToken(), Time::time + delaySeconds});
}

void DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  Transform* root = object->transform()->root();
  if (root != object->transform())
    log::Warn("DontDestroyOnLoad on '%s' keeps its root '%s'", object->name.c_str(),
              root->gameObject()->name.c_str());
  // The flag goes on the root, so passing a child keeps its entire hierarchy.
  root->gameObject()->m_persistent = true;
}

}  // namespace bg
