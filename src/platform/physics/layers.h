#pragma once
// Layer masks for physics queries, and which pairs of layers collide.
// Names are the scene's layer table (content/layers.json, see platform/scene/layers.h); the matrix
// comes from content/physics/collision_matrix.json, read on first use and again after the content
// root changes.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace bg {

struct LayerMask {
  static constexpr int kCount = 32;
  static constexpr uint32_t kEverything = 0xFFFFFFFFu;
  static constexpr int kIgnoreRaycastLayer = 2;
  // What a ray hits when no mask is given: everything but "IgnoreRaycast".
  static constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);

  // The layer index of a name, or -1 when no layer has that name.
  static int NameToLayer(std::string_view name);
  // The name of a layer; empty for an unnamed or out-of-range layer.
  static std::string LayerToName(int layer);
  // The mask of the named layers; unknown names add nothing.
  template <class... Names>
  static uint32_t GetMask(const Names&... names) {
    return MaskOf({std::string_view(names)...});
  }
  static uint32_t MaskOf(std::initializer_list<std::string_view> names);
  static constexpr uint32_t Bit(int layer) { return layer >= 0 && layer < kCount ? 1u << layer : 0u; }
};

// Which layers collide with which. Symmetric; everything collides until told otherwise.
struct CollisionMatrix {
  static bool Collides(int a, int b);
  static void SetIgnore(int a, int b, bool ignore = true);
  // The layers that a collider on `layer` collides with.
  static uint32_t MaskFor(int layer);
  // Everything collides again (tests).
  static void Reset();
  // Reads {"ignore": [["A","B"], ...]}. False on a missing or bad file, leaving the matrix unchanged.
  static bool Load(const std::string& path);
  // Bumped on every change, so the physics world can refresh its filters.
  static uint64_t version();
};

}  // namespace bg
