#include "platform/scene/component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/scene/gameobject.h"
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
  if (!m_gameObject || !m_gameObject->activeInHierarchy() || !m_awoken || m_destroyRequested) return;
  if (enabled && !m_enableNotified) {
    m_enableNotified = true;
    OnEnable();
  } else if (!enabled && m_enableNotified) {
    m_enableNotified = false;
    OnDisable();
  }
}

std::string Component::TypeName() const {
  int status = 0;
  const char* mangled = typeid(*this).name();
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                   std::free);
  std::string full = status == 0 && demangled ? demangled.get() : mangled;
  const size_t colon = full.rfind("::");
  return colon == std::string::npos ? full : full.substr(colon + 2);
}

}  // namespace bg
