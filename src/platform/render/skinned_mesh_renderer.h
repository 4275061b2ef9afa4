#pragma once
// A mesh deformed by the shared humanoid skeleton; the bone palette goes to the GPU each draw.
// The animator calls SetPose every frame; without one the mesh shows its rest pose.
#include <array>

#include "platform/anim/pose_receiver.h"
#include "platform/anim/skeleton.h"
#include "platform/render/renderer_base.h"

namespace bg {

class SkinnedMeshRenderer : public RendererBase, public IPoseReceiver {
 public:
  SkinnedMeshRenderer();

  void SetPose(const bg::Pose& pose) override;
  // Back to the rest pose.
  void ClearPose();
  const Pose& pose() const { return m_pose; }
  const Skeleton& skeleton() const { return m_skeleton; }
  void SetSkeleton(const Skeleton& skeleton);
  // Model matrices times inverse bind, for the vertex shader.
  const std::array<glm::mat4, kHumanBoneCount>& palette() const;

  Bounds worldBounds() const override;
  bool skinned() const override { return true; }

 private:
  Skeleton m_skeleton;
  Pose m_pose;
  mutable std::array<glm::mat4, kHumanBoneCount> m_palette;
  mutable bool m_paletteDirty = true;
};

}  // namespace bg
