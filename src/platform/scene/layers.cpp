/*
 * Keeps one process-wide table that gives the 32 object layers their names. Lookups go through
 * Get, which reloads layers.json when the content stamp is stale, while Load replaces the table at
 * once from a given path. A failed load leaves a usable table, so callers need no error path.
 */
#include "platform/scene/layers.h"

#include <array>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/content/content.h"
#include "platform/log/log.h"

namespace bg {
namespace {

struct Table {
  std::array<std::string, Layers::kCount> names;
  std::string loadedFrom;
  ContentStamp stamp;
};

Table& Storage() {
  static Table table;
  return table;
}

Table& Get() {
  Table& table = Storage();
  if (table.stamp.Stale()) Layers::Load(ContentPath("layers.json"));
  return table;
}

}  // namespace

bool Layers::Load(const std::string& path) {
  Table& t = Storage();
  t.loadedFrom = path;
  t.stamp.Mark();  // an explicit table holds until the content root changes
  // Cleared before the file is opened, so a failed load cannot leave names from the previous
  // table.
  t.names = {};
  t.names[0] = "Default";
  std::ifstream in(path);
  if (!in) {
    log::Warn("no layer table at %s; only \"Default\" is named", path.c_str());
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  const nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false, true);
  const auto list = doc.is_object() ? doc.find("layers") : doc.end();
  if (doc.is_discarded() || list == doc.end() || !list->is_array() || list->size() > kCount) {
    log::Error("%s: expected {\"layers\": [up to 32 names]}", path.c_str());
    return false;
  }
  // An entry that is not a string leaves its slot as it was: unnamed, or "Default" for slot 0.
  for (size_t i = 0; i < list->size(); ++i)
    if ((*list)[i].is_string()) t.names[i] = (*list)[i].get<std::string>();
  return true;
}

int Layers::NameToLayer(std::string_view name) {
  // An empty name would otherwise match the first unnamed slot.
  if (name.empty()) return -1;
  const Table& t = Get();
  for (int i = 0; i < kCount; ++i)
    if (t.names[i] == name) return i;
  return -1;
}

const std::string& Layers::LayerToName(int layer) {
  static const std::string none;
  if (layer < 0 || layer >= kCount) return none;
  return Get().names[layer];
}

uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) {
  // Layers 0 and 3 give 1 | 8 = 9.
  uint32_t mask = 0;
  for (std::string_view n : names) {
    const int layer = NameToLayer(n);
    if (layer < 0)
      log::Warn("unknown layer \"%.*s\"", static_cast<int>(n.size()), n.data());
    else
      mask |= 1u << layer;
  }
  return mask;
}

}  // namespace bg
