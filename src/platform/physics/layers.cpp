/*
 * Keeps which pairs of the 32 layers collide, as one bit mask per layer, and turns layer names
 * into masks. Access normally goes through Matrix(), which reloads the file when the content root
 * has changed, while Load and Reset work on the raw state. Every change raises a version number
 * that others can compare to notice it.
 */
#include "platform/physics/layers.h"

#include <array>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/content/content.h"
#include "platform/log/log.h"
#include "platform/scene/layers.h"

namespace bg {
namespace {

// Names live in the scene's layer table (content/layers.json); physics keeps only the matrix.
struct MatrixState {
  // Bit b of collides[a] is set when a and b collide. Writers change both rows, so the matrix
  // stays symmetric.
  std::array<uint32_t, LayerMask::kCount> collides;
  uint64_t version = 1;
  ContentStamp stamp;  // the root the matrix was read from
  MatrixState() { collides.fill(LayerMask::kEverything); }
};

// The state without the staleness check. Load must use this one, since Matrix() calls Load and
// would recurse.
MatrixState& Raw() {
  static MatrixState state;
  return state;
}

MatrixState& Matrix() {
  MatrixState& m = Raw();
  if (m.stamp.Stale() && !CollisionMatrix::Load(ContentPath("physics/collision_matrix.json"))) {
    // This root has no usable matrix: everything collides, not what another root said.
    m.stamp.Mark();
    m.collides.fill(LayerMask::kEverything);
    ++m.version;
  }
  return m;
}

// Guards both the array index and the shift, and also catches the -1 of an unknown name.
bool ValidLayer(int layer) { return layer >= 0 && layer < LayerMask::kCount; }

}  // namespace

int LayerMask::NameToLayer(std::string_view name) { return Layers::NameToLayer(name); }

std::string LayerMask::LayerToName(int layer) { return Layers::LayerToName(layer); }

uint32_t LayerMask::MaskOf(std::initializer_list<std::string_view> names) {
  uint32_t mask = 0;
  // An unknown name gives -1, for which Bit returns 0. Layers 1 and 3 together give 2 | 8 = 10.
  for (std::string_view n : names) mask |= Bit(NameToLayer(n));
  return mask;
}

bool CollisionMatrix::Collides(int a, int b) {
  if (!ValidLayer(a) || !ValidLayer(b)) return false;
  return (Matrix().collides[a] >> b) & 1u;
}

void CollisionMatrix::SetIgnore(int a, int b, bool ignore) {
  if (!ValidLayer(a) || !ValidLayer(b)) return;
  // Going through Matrix() loads a stale matrix first; otherwise a later load would overwrite this
  // change.
  MatrixState& t = Matrix();
  if (ignore) {
    t.collides[a] &= ~(1u << b);
    t.collides[b] &= ~(1u << a);
  } else {
    t.collides[a] |= 1u << b;
    t.collides[b] |= 1u << a;
  }
  ++t.version;
}

uint32_t CollisionMatrix::MaskFor(int layer) { return ValidLayer(layer) ? Matrix().collides[layer] : 0u; }

void CollisionMatrix::Reset() {
  MatrixState& t = Raw();
  // Marking the stamp keeps the next access from loading the file over the reset matrix.
  t.stamp.Mark();
  t.collides.fill(LayerMask::kEverything);
  ++t.version;
}

// Asking for the version also triggers a pending reload, so a caller that only polls it still
// notices a new content root.
uint64_t CollisionMatrix::version() { return Matrix().version; }

bool CollisionMatrix::Load(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    log::Warn("physics: cannot open %s", path.c_str());
    return false;
  }
  // With exceptions turned off, a syntax error yields a discarded value, which is tested below.
  const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  const auto it = j.is_object() ? j.find("ignore") : j.end();
  if (j.is_discarded() || it == j.end() || !it->is_array()) {
    log::Warn("physics: %s needs \"ignore\": a list of layer pairs", path.c_str());
    return false;
  }
  // Built in a local copy and stored only at the end, so a malformed entry halfway through leaves
  // the current matrix as it was.
  std::array<uint32_t, LayerMask::kCount> collides;
  collides.fill(LayerMask::kEverything);
  for (const auto& pair : *it) {
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
      log::Warn("physics: %s: every entry of \"ignore\" is a pair of layer names", path.c_str());
      return false;
    }
    const std::string na = pair[0].get<std::string>(), nb = pair[1].get<std::string>();
    const int a = LayerMask::NameToLayer(na);
    const int b = LayerMask::NameToLayer(nb);
    if (a < 0 || b < 0) {
      log::Warn("physics: %s names an unknown layer in [%s, %s]", path.c_str(), na.c_str(), nb.c_str());
      // An unknown layer costs only its own pair, whereas a malformed entry rejects the whole
      // file.
      continue;
    }
    collides[a] &= ~(1u << b);
    collides[b] &= ~(1u << a);
  }
  MatrixState& t = Raw();
  t.collides = collides;
  t.stamp.Mark();
  ++t.version;
  return true;
}

}  // namespace bg
