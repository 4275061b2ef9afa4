#pragma once
// Named shared assets (meshes, materials, textures, clips...) that scene files refer to by name.
// Each module registers what it makes; fields resolve names through here.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace bg {

class Assets {
 public:
  template <class T>
  static void Register(const std::string& name, std::shared_ptr<T> asset) {
    Table<T>()[name] = std::move(asset);
  }
  template <class T>
  static std::shared_ptr<T> Get(std::string_view name) {
    auto& t = Table<T>();
    auto it = t.find(name);
    return it == t.end() ? nullptr : it->second;
  }
  template <class T>
  static bool Has(std::string_view name) {
    return Table<T>().count(name) > 0;
  }
  template <class T>
  static std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (auto& [n, a] : Table<T>()) out.push_back(n);
    return out;
  }
  template <class T>
  static void Clear() {
    Table<T>().clear();
  }

 private:
  template <class T>
  static std::map<std::string, std::shared_ptr<T>, std::less<>>& Table() {
    static std::map<std::string, std::shared_ptr<T>, std::less<>> table;
    return table;
  }
};

}  // namespace bg
