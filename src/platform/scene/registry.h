#pragma once
// Component types by name, so scene files can say "KT_Survivor" and get one, and copies can make
// another component of the same C++ type.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/scene/component.h"

namespace bg {

class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  // Returns true so it can initialise a static (see BG_REGISTER_COMPONENT).
  static bool Register(std::string name, std::type_index type, Factory factory);
  static std::unique_ptr<Component> Create(std::string_view name);
  static std::unique_ptr<Component> Create(std::type_index type);
  static bool Has(std::string_view name);
  // The registered name of a C++ type, or null when it was never registered.
  static const std::string* NameOf(std::type_index type);
  static std::vector<std::string> Names();
};

}  // namespace bg

// Put once in the component's .cpp file, at namespace scope.
#define BG_REGISTER_COMPONENT(Type)                                                              \
  [[maybe_unused]] static const bool bg_registered_##Type = ::bg::ComponentRegistry::Register( \
      #Type, typeid(Type), [] { return std::unique_ptr<::bg::Component>(new Type()); })
