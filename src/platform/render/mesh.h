#pragma once
// Triangle meshes with submeshes: one index range per material. Shared assets (Assets::Register).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/math/bounds.h"

namespace bg {

struct SubMesh {
  uint32_t indexStart = 0;
  uint32_t indexCount = 0;
};

class Mesh {
 public:
  Mesh() = default;
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  std::string name;
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec2> uvs;
  std::vector<glm::vec4> tangents;     // xyz tangent, w handedness; filled by RecalculateTangents
  std::vector<glm::vec4> colors;       // optional vertex colours (white when empty)
  std::vector<glm::ivec4> boneIndices;  // skinned meshes only
  std::vector<glm::vec4> boneWeights;
  std::vector<uint32_t> indices;       // triangles; cross(b - a, c - a) points out of the front
  std::vector<SubMesh> submeshes;      // at least one after Finish()

  size_t vertexCount() const { return positions.size(); }
  int submeshCount() const { return static_cast<int>(submeshes.size()); }
  bool skinned() const { return !boneIndices.empty(); }
  const Bounds& bounds() const { return m_bounds; }

  // Fills missing attributes, one submesh over everything when none was given, bounds and tangents.
  // Call after editing the arrays; the GPU copy is refreshed on the next draw.
  void Finish();
  void RecalculateBounds();
  void RecalculateNormals();
  void RecalculateTangents();
  // Bumped by Finish(): the renderer re-uploads when it changes.
  uint64_t version() const { return m_version; }

  // Renderer-owned GPU state.
  struct Gpu {
    uint32_t generation = 0;
    uint64_t version = 0;
    uint32_t vao = 0, vbo = 0, ebo = 0;
  };
  mutable Gpu gpu;

 private:
  Bounds m_bounds;
  uint64_t m_version = 0;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace bg
