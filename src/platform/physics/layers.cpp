#include "platform/physics/layers.h"

#include <array>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/log/log.h"

namespace bg {
namespace {

struct LayerTable {
  std::array<std::string, LayerMask::kCount> names;
  std::array<uint32_t, LayerMask::kCount> collides;
  uint64_t version = 1;
  bool namesLoaded = false;
  bool matrixLoaded = false;

  LayerTable() {
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "IgnoreRaycast";
    names[4] = "Water";
    names[5] = "UI";
    collides.fill(LayerMask::kEverything);
  }
};

LayerTable& Table() {
  static LayerTable table;
  return table;
}

std::string ContentPath(const char* relative) { return std::string(BG_SOURCE_DIR) + "/content/" + relative; }

LayerTable& NamedTable() {
  LayerTable& t = Table();
  if (!t.namesLoaded && !LayerMask::LoadNames(ContentPath("layers.json"))) t.namesLoaded = true;  // keep built-ins
  return t;
}

LayerTable& MatrixTable() {
  LayerTable& t = NamedTable();
  if (!t.matrixLoaded && !CollisionMatrix::Load(ContentPath("physics/collision_matrix.json"))) t.matrixLoaded = true;
  return t;
}

bool ReadJson(const std::string& path, nlohmann::json& out) {
  std::ifstream in(path);
  if (!in) {
    log::Warn("physics: cannot open %s", path.c_str());
    return false;
  }
  out = nlohmann::json::parse(in, nullptr, false);
  if (out.is_discarded()) {
    log::Warn("physics: %s is not valid JSON", path.c_str());
    return false;
  }
  return true;
}

bool ValidLayer(int layer) { return layer >= 0 && layer < LayerMask::kCount; }

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  if (name.empty()) return -1;
  const LayerTable& t = NamedTable();
  for (int i = 0; i < kCount; ++i)
    if (t.names[i] == name) return i;
  return -1;
}

std::string LayerMask::LayerToName(int layer) { return ValidLayer(layer) ? NamedTable().names[layer] : std::string(); }

uint32_t LayerMask::MaskOf(std::initializer_list<std::string_view> names) {
  uint32_t mask = 0;
  for (std::string_view n : names) mask |= Bit(NameToLayer(n));
  return mask;
}

bool LayerMask::LoadNames(const std::string& path) {
  LayerTable& t = Table();
  nlohmann::json j;
  if (!ReadJson(path, j)) return false;
  const auto it = j.find("layers");
  if (it == j.end() || !it->is_array() || it->size() > static_cast<size_t>(kCount)) {
    log::Warn("physics: %s needs \"layers\": an array of at most %d names", path.c_str(), kCount);
    return false;
  }
  std::array<std::string, kCount> names;
  for (size_t i = 0; i < it->size(); ++i) {
    if (!(*it)[i].is_string()) {
      log::Warn("physics: layer %zu in %s is not a name", i, path.c_str());
      return false;
    }
    names[i] = (*it)[i].get<std::string>();
  }
  t.names = names;
  t.namesLoaded = true;
  return true;
}

bool CollisionMatrix::Collides(int a, int b) {
  if (!ValidLayer(a) || !ValidLayer(b)) return false;
  return (MatrixTable().collides[a] >> b) & 1u;
}

void CollisionMatrix::SetIgnore(int a, int b, bool ignore) {
  if (!ValidLayer(a) || !ValidLayer(b)) return;
  LayerTable& t = MatrixTable();
  if (ignore) {
    t.collides[a] &= ~(1u << b);
    t.collides[b] &= ~(1u << a);
  } else {
    t.collides[a] |= 1u << b;
    t.collides[b] |= 1u << a;
  }
  ++t.version;
}

uint32_t CollisionMatrix::MaskFor(int layer) { return ValidLayer(layer) ? MatrixTable().collides[layer] : 0u; }

void CollisionMatrix::Reset() {
  LayerTable& t = Table();
  t.matrixLoaded = true;
  t.collides.fill(LayerMask::kEverything);
  ++t.version;
}

uint64_t CollisionMatrix::version() { return MatrixTable().version; }

bool CollisionMatrix::Load(const std::string& path) {
  LayerTable& t = NamedTable();
  nlohmann::json j;
  if (!ReadJson(path, j)) return false;
  const auto it = j.find("ignore");
  if (it == j.end() || !it->is_array()) {
    log::Warn("physics: %s needs \"ignore\": a list of layer pairs", path.c_str());
    return false;
  }
  std::array<uint32_t, LayerMask::kCount> collides;
  collides.fill(LayerMask::kEverything);
  for (const auto& pair : *it) {
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
      log::Warn("physics: %s: every entry of \"ignore\" is a pair of layer names", path.c_str());
      return false;
    }
    const int a = LayerMask::NameToLayer(pair[0].get<std::string>());
    const int b = LayerMask::NameToLayer(pair[1].get<std::string>());
    if (a < 0 || b < 0) {
      log::Warn("physics: %s names an unknown layer in [%s, %s]", path.c_str(), pair[0].get<std::string>().c_str(),
                pair[1].get<std::string>().c_str());
      continue;
    }
    collides[a] &= ~(1u << b);
    collides[b] &= ~(1u << a);
  }
  t.collides = collides;
  t.matrixLoaded = true;
  ++t.version;
  return true;
}

}  // namespace bg
