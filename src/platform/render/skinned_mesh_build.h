#pragma once
// Collects primitives into one skinned mesh on the humanoid skeleton, submesh by submesh. A vertex
// near a joint shares its weight with the parent bone, so elbows and knees bend smoothly.
#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/anim/skeleton.h"
#include "platform/render/mesh.h"

namespace bg {

class SkinnedMeshBuild {
 public:
  explicit SkinnedMeshBuild(const Skeleton& skeleton);

  // The joint of a bone in the rest pose, in model space.
  glm::vec3 joint(HumanBone bone) const { return m_joint[int(bone)]; }
  // Where the following pieces' UVs go in the mesh's UV square.
  void SetRegion(const glm::vec4& rect) { m_region = rect; }

  // Adds a primitive placed by `xf`, bound to `bone`. Vertices within `blend` metres of the bone's
  // joint (along `axis`) share weight with `parent`.
  void Add(int submesh, const MeshPtr& part, const glm::mat4& xf, HumanBone bone, HumanBone parent = HumanBone::Count,
           float blend = 0, glm::vec3 axis = {0, -1, 0});

  // The finished mesh, with at least `minSubmeshes` submeshes (empty ones where nothing was added).
  MeshPtr Done(const std::string& name, int minSubmeshes = 1);

 private:
  std::array<glm::vec3, kHumanBoneCount> m_joint{};
  glm::vec4 m_region{0, 0, 1, 1};
  std::vector<glm::vec3> m_positions, m_normals;
  std::vector<glm::vec2> m_uvs;
  std::vector<glm::ivec4> m_bones;
  std::vector<glm::vec4> m_weights;
  std::vector<std::vector<uint32_t>> m_subs;
};

}  // namespace bg
