/*
 * Completes a mesh's vertex arrays after editing and hands its GPU objects over for deletion.
 * Finish() runs the steps in dependency order: normals and UVs first, then tangents, which read
 * both; last it raises the version so a renderer can tell that its copy is stale.
 */
#include "platform/render/mesh.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "platform/render/gpu_handle.h"

namespace bg {

Mesh::~Mesh() {
  if (gpu.vao == 0) return;
  const Gpu g = gpu;
  // The handles are captured by value because the queued function may run after this Mesh is gone.
  gpu::QueueDelete(g.generation, [g] {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ebo);
  });
}

void Mesh::Finish() {
  const size_t n = positions.size();
  if (normals.size() != n) RecalculateNormals();
  uvs.resize(n, glm::vec2(0.0f));
  if (!colors.empty()) colors.resize(n, glm::vec4(1.0f));
  if (!boneIndices.empty()) {
    boneIndices.resize(n, glm::ivec4(0));
    boneWeights.resize(n, glm::vec4(1, 0, 0, 0));
  }
  // An existing list is kept, so after adding indices the old ranges still apply unless they are
  // updated or cleared first.
  if (submeshes.empty()) submeshes.push_back({0, static_cast<uint32_t>(indices.size())});
  RecalculateBounds();
  RecalculateTangents();
  ++m_version;
}

void Mesh::RecalculateBounds() {
  if (positions.empty()) {
    m_bounds = {};
    return;
  }
  m_bounds = {positions[0], positions[0]};
  for (const auto& p : positions) m_bounds.Encapsulate(p);
}

void Mesh::RecalculateNormals() {
  normals.assign(positions.size(), glm::vec3(0.0f));
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    // Left unnormalised, the cross product is twice the triangle's area long, so large triangles
    // weigh more in the shared vertex normals.
    const glm::vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (auto& n : normals) n = glm::length(n) > 1e-12f ? glm::normalize(n) : glm::vec3(0, 1, 0);
}

void Mesh::RecalculateTangents() {
  const size_t n = positions.size();
  std::vector<glm::vec3> tan(n, glm::vec3(0.0f)), bit(n, glm::vec3(0.0f));
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    const glm::vec3 e1 = positions[b] - positions[a], e2 = positions[c] - positions[a];
    const glm::vec2 d1 = uvs[b] - uvs[a], d2 = uvs[c] - uvs[a];
    const float det = d1.x * d2.y - d2.x * d1.y;
    // A triangle whose UVs have no area gives no direction and would divide by zero below.
    if (std::abs(det) < 1e-12f) continue;
    const float r = 1.0f / det;
    const glm::vec3 t = (e1 * d2.y - e2 * d1.y) * r;
    const glm::vec3 bt = (e2 * d1.x - e1 * d2.x) * r;
    for (uint32_t v : {a, b, c}) {
      tan[v] += t;
      bit[v] += bt;
    }
  }
  tangents.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const glm::vec3& nn = normals[i];
    // Removes the part along the normal so the tangent lies in the surface plane.
    glm::vec3 t = tan[i] - nn * glm::dot(nn, tan[i]);
    if (glm::length(t) < 1e-8f) {
      // No usable UV gradient: any vector perpendicular to the normal will do.
      t = std::abs(nn.y) < 0.99f ? glm::cross(glm::vec3(0, 1, 0), nn) : glm::cross(glm::vec3(1, 0, 0), nn);
    }
    t = glm::normalize(t);
    // Left-handed world (+Z forward): the bitangent follows cross(t, n) for a right-way-up UV layout.
    const float w = glm::dot(glm::cross(nn, t), bit[i]) < 0.0f ? -1.0f : 1.0f;
    tangents[i] = glm::vec4(t, w);
  }
}

}  // namespace bg
