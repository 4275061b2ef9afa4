/*
 * Maps component names and C++ types to factories. Register fills both tables, and the lookups by
 * name and by type end at the same Entry, which the name table owns.
 */
#include "platform/scene/registry.h"

#include <map>
#include <unordered_map>

#include "platform/log/log.h"

namespace bg {
namespace {

struct Entry {
  std::string name;
  ComponentRegistry::Factory factory;
};

// A table inside a function is built on first use, so registrations made by static initialisers in
// other source files find it ready whatever their order.
std::map<std::string, Entry, std::less<>>& ByName() {
  static std::map<std::string, Entry, std::less<>> table;
  return table;
}
std::unordered_map<std::type_index, const Entry*>& ByType() {
  static std::unordered_map<std::type_index, const Entry*> table;
  return table;
}

}  // namespace

bool ComponentRegistry::Register(std::string name, std::type_index type, Factory factory) {
  auto [it, added] = ByName().try_emplace(name, Entry{name, std::move(factory)});
  if (!added) {
    log::Warn("component type '%s' is registered twice; the first one is kept", name.c_str());
    return false;
  }
  // Map nodes do not move, so this pointer survives later registrations. A type registered under a
  // second name keeps the first one here.
  ByType().try_emplace(type, &it->second);
  return true;
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
  auto it = ByName().find(name);
  return it == ByName().end() ? nullptr : it->second.factory();
}

std::unique_ptr<Component> ComponentRegistry::Create(std::type_index type) {
  auto it = ByType().find(type);
  return it == ByType().end() ? nullptr : it->second->factory();
}

bool ComponentRegistry::Has(std::string_view name) { return ByName().count(name) > 0; }

const std::string* ComponentRegistry::NameOf(std::type_index type) {
  auto it = ByType().find(type);
  return it == ByType().end() ? nullptr : &it->second->name;
}

std::vector<std::string> ComponentRegistry::Names() {
  std::vector<std::string> out;
  for (auto& [name, e] : ByName()) out.push_back(name);
  return out;
}

}  // namespace bg
