/*
 * Answers questions about a component's owner, switches the component on and off, and finds its
 * type name. The owner lookups cope with having no GameObject. SetEnabled uses m_enableNotified to
 * keep OnEnable and OnDisable paired.
 */
#include "platform/scene/component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/scene/world.h"

namespace bg {

Transform* Component::transform() const { return m_gameObject ? m_gameObject->transform() : nullptr; }

const std::string& Component::name() const {
  static const std::string empty;
  return m_gameObject ? m_gameObject->name : empty;
}

bool Component::isActiveAndEnabled() const {
  return m_enabled && m_gameObject && m_gameObject->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
  if (enabled == m_enabled) return;
  m_enabled = enabled;
  // Done before the early return, so it also happens while the object is inactive.
  if (enabled) World::Get().NoteStartPending();
  if (!m_gameObject || !m_gameObject->activeInHierarchy() || !m_awoken || m_destroyRequested) return;
  if (enabled && !m_enableNotified) {
    // Set before the callback, so an OnEnable that disables its own component still gets its
    // OnDisable.
    m_enableNotified = true;
    OnEnable();
  } else if (!enabled && m_enableNotified) {
    m_enableNotified = false;
    OnDisable();
  }
}

const std::string& Component::TypeName() const {
  const std::type_index type(typeid(*this));
  if (const std::string* registered = ComponentRegistry::NameOf(type)) return *registered;
  // Unregistered types (tests, engine internals): the demangled class name, worked out once.
  static std::unordered_map<std::type_index, std::string> demangledNames;
  // References into an unordered_map survive rehashing, so names already returned stay valid.
  auto it = demangledNames.find(type);
  if (it != demangledNames.end()) return it->second;
  int status = 0;
  const char* mangled = typeid(*this).name();
  // The demangler allocates with malloc, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                   std::free);
  std::string full = status == 0 && demangled ? demangled.get() : mangled;
  // Keeps what follows the last `::`, so `bg::Door` becomes `Door`.
  const size_t colon = full.rfind("::");
  return demangledNames.emplace(type, colon == std::string::npos ? full : full.substr(colon + 2)).first->second;
}

}  // namespace bg
