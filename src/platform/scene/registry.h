#pragma once
// Component types by name, so scene files can say "KT_Survivor" and get one.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/component.h"

namespace bg {

class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  // Returns true so it can initialise a static (see BG_REGISTER_COMPONENT).
  static bool Register(std::string name, Factory factory);
  static std::unique_ptr<Component> Create(std::string_view name);
  static bool Has(std::string_view name);
  static std::vector<std::string> Names();
};

}  // namespace bg

// Put once in the component's .cpp file, at namespace scope.
#define BG_REGISTER_COMPONENT(Type)                                                              \
  [[maybe_unused]] static const bool bg_registered_##Type = ::bg::ComponentRegistry::Register( \
      #Type, [] { return std::unique_ptr<::bg::Component>(new Type()); })
