#pragma once
// The humanoid skeleton every survivor and zombie shares, and poses of it.
// Units are metres; the character stands at the origin facing +Z, +Y up, +X to its right.
#include <array>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace bg {

enum class HumanBone : int {
  Hips,
  Spine,
  Chest,
  Neck,
  Head,
  Jaw,
  LeftEye,
  RightEye,
  LeftEyelid,
  RightEyelid,
  LeftBrow,
  RightBrow,
  LeftShoulder,
  LeftUpperArm,
  LeftLowerArm,
  LeftHand,
  RightShoulder,
  RightUpperArm,
  RightLowerArm,
  RightHand,
  LeftUpperLeg,
  LeftLowerLeg,
  LeftFoot,
  RightUpperLeg,
  RightLowerLeg,
  RightFoot,
  Count
};

constexpr int kHumanBoneCount = static_cast<int>(HumanBone::Count);

std::string_view HumanBoneName(HumanBone bone);
// -1 when the name is not a bone.
int HumanBoneIndex(std::string_view name);

// Local transform of one bone relative to its parent.
struct BoneTransform {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
};

struct Skeleton {
  std::array<int, kHumanBoneCount> parent{};            // -1 for the root (hips)
  std::array<BoneTransform, kHumanBoneCount> rest{};    // bind pose, local
  std::array<glm::mat4, kHumanBoneCount> inverseBind{};  // model space -> bone space at rest

  // A standing humanoid of the given height (1.0 = 1.75 m adult), arms hanging slightly out.
  static Skeleton Humanoid(float heightScale = 1.0f);
  // Model-space matrix of every bone for a pose (local transforms).
  void ModelMatrices(const std::array<BoneTransform, kHumanBoneCount>& pose,
                     std::array<glm::mat4, kHumanBoneCount>& out) const;
  // Skinning palette: model matrix times inverse bind, what the vertex shader multiplies by.
  void SkinMatrices(const std::array<BoneTransform, kHumanBoneCount>& pose,
                    std::array<glm::mat4, kHumanBoneCount>& out) const;
};

using Pose = std::array<BoneTransform, kHumanBoneCount>;

// out = a blended towards b by t (0 gives a, 1 gives b); rotations take the short way round.
// out may be a or b.
void BlendPoses(const Pose& a, const Pose& b, float t, Pose& out);

}  // namespace bg
