/*
 * Gathers many small meshes into shared vertex arrays and one index list per submesh, then joins
 * them into a single mesh with bone indices and weights. The constructor stores the rest-pose
 * joints from which Add measures its blends. Done moves the arrays out, so it comes last.
 */
#include "platform/render/skinned_mesh_build.h"

#include <algorithm>

namespace bg {

SkinnedMeshBuild::SkinnedMeshBuild(const Skeleton& skeleton) {
  std::array<glm::mat4, kHumanBoneCount> model;
  skeleton.ModelMatrices(skeleton.rest, model);
  for (int i = 0; i < kHumanBoneCount; ++i) m_joint[i] = glm::vec3(model[i][3]);
}

void SkinnedMeshBuild::Add(int submesh, const MeshPtr& part, const glm::mat4& xf, HumanBone bone, HumanBone parent,
                           float blend, glm::vec3 axis) {
  if (m_subs.size() <= size_t(submesh)) m_subs.resize(submesh + 1);
  auto& dst = m_subs[submesh];
  const uint32_t base = uint32_t(m_positions.size());
  // The inverse transpose keeps normals perpendicular under uneven scaling; `xf` must be
  // invertible.
  const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(xf)));
  const glm::vec3 j = joint(bone);
  const bool blended = parent != HumanBone::Count && blend > 0;
  for (size_t i = 0; i < part->positions.size(); ++i) {
    const glm::vec3 p = glm::vec3(xf * glm::vec4(part->positions[i], 1));
    m_positions.push_back(p);
    m_normals.push_back(glm::normalize(nm * part->normals[i]));
    m_uvs.push_back(glm::vec2(m_region) + part->uvs[i] * glm::vec2(m_region.z, m_region.w));
    // The weight is half at the joint and full from `blend` onwards: with blend 0.1, a vertex 0.05
    // along a unit `axis` gets 0.5 + 0.25 = 0.75, and the parent 0.25.
    const float w = blended ? std::clamp(0.5f + 0.5f * glm::dot(p - j, axis) / blend, 0.0f, 1.0f) : 1.0f;
    m_bones.push_back(glm::ivec4(int(bone), parent != HumanBone::Count ? int(parent) : 0, 0, 0));
    m_weights.push_back(glm::vec4(w, 1 - w, 0, 0));
  }
  for (uint32_t idx : part->indices) dst.push_back(base + idx);
}

MeshPtr SkinnedMeshBuild::Done(const std::string& name, int minSubmeshes) {
  if (m_subs.size() < size_t(minSubmeshes)) m_subs.resize(minSubmeshes);
  auto m = std::make_shared<Mesh>();
  m->name = name;
  m->positions = std::move(m_positions);
  m->normals = std::move(m_normals);
  m->uvs = std::move(m_uvs);
  m->boneIndices = std::move(m_bones);
  m->boneWeights = std::move(m_weights);
  for (auto& s : m_subs) {
    // The start is read before the append, so it marks this submesh's first index.
    m->submeshes.push_back({uint32_t(m->indices.size()), uint32_t(s.size())});
    m->indices.insert(m->indices.end(), s.begin(), s.end());
  }
  m->Finish();
  return m;
}

}  // namespace bg
