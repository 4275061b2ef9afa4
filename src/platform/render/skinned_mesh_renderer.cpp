/*
 * Keeps a skeleton and a pose, and turns them into skinning matrices only when asked. Changing
 * either marks the palette dirty and the next palette() call rebuilds it, so several poses set
 * between two calls cost one rebuild.
 */
#include "platform/render/skinned_mesh_renderer.h"

#include "platform/scene/registry.h"
#include "platform/scene/transform.h"

namespace bg {
BG_REGISTER_COMPONENT(SkinnedMeshRenderer);

SkinnedMeshRenderer::SkinnedMeshRenderer() : m_skeleton(Skeleton::Humanoid()) { m_pose = m_skeleton.rest; }

void SkinnedMeshRenderer::SetPose(const bg::Pose& pose) {
  m_pose = pose;
  m_paletteDirty = true;
}

void SkinnedMeshRenderer::ClearPose() { SetPose(m_skeleton.rest); }

void SkinnedMeshRenderer::SetSkeleton(const Skeleton& skeleton) {
  m_skeleton = skeleton;
  // The old pose was made for the former skeleton, so it is dropped too.
  m_pose = skeleton.rest;
  m_paletteDirty = true;
}

const std::array<glm::mat4, kHumanBoneCount>& SkinnedMeshRenderer::palette() const {
  if (m_paletteDirty) {
    m_skeleton.SkinMatrices(m_pose, m_palette);
    m_paletteDirty = false;
  }
  return m_palette;
}

Bounds SkinnedMeshRenderer::worldBounds() const {
  if (!mesh) return {};
  // Limbs move: grow the rest-pose box by a generous margin rather than skin on the CPU.
  Bounds b = mesh->bounds();
  // Added before the transform, so the margin scales with the object.
  const glm::vec3 margin(0.5f);
  b.min -= margin;
  b.max += margin;
  return b.Transformed(transform()->localToWorldMatrix());
}

}  // namespace bg
