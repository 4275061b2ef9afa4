#pragma once
// The 32 object layers by name, from content/layers.json (physics masks and scene files share it).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace bg {

class Layers {
 public:
  static constexpr int kCount = 32;
  // The layer with this name, or -1.
  static int NameToLayer(std::string_view name);
  // The name of a layer ("" for an unnamed one or out of range).
  static const std::string& LayerToName(int layer);
  // A mask with the named layers set; unknown names are skipped with a warning.
  static uint32_t GetMask(std::initializer_list<std::string_view> names);

  // Reads the table from a file (done on first use from the content root's layers.json, and again
  // after the root changes).
  static bool Load(const std::string& path);
};

}  // namespace bg
