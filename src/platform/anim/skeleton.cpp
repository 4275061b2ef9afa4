/*
 * Builds a humanoid skeleton and turns poses, held as local bone transforms, into matrices for
 * drawing. Humanoid fills in parents and rest offsets, then runs ModelMatrices on the rest pose to
 * derive the inverse bind matrices. SkinMatrices repeats that walk for a live pose and applies
 * those inverses, so the rest pose itself gives identity matrices. Every array is indexed by
 * HumanBone, and parents must precede children.
 */
#include "platform/anim/skeleton.h"

namespace bg {
namespace {

// Must stay in HumanBone order; a missing entry would still compile and leave an empty name at the
// end.
constexpr std::array<std::string_view, kHumanBoneCount> kNames = {
    "Hips",          "Spine",         "Chest",         "Neck",          "Head",         "Jaw",
    "LeftEye",       "RightEye",      "LeftEyelid",    "RightEyelid",   "LeftBrow",     "RightBrow",
    "LeftShoulder",  "LeftUpperArm",  "LeftLowerArm",  "LeftHand",      "RightShoulder", "RightUpperArm",
    "RightLowerArm", "RightHand",     "LeftUpperLeg",  "LeftLowerLeg",  "LeftFoot",     "RightUpperLeg",
    "RightLowerLeg", "RightFoot"};

// Scaling the rotation's columns applies scale first, then rotation, then translation.
glm::mat4 ToMatrix(const BoneTransform& t) {
  glm::mat4 m = glm::mat4_cast(t.rotation);
  m[0] *= t.scale.x;
  m[1] *= t.scale.y;
  m[2] *= t.scale.z;
  m[3] = glm::vec4(t.position, 1.0f);
  return m;
}

}  // namespace

// at() throws for HumanBone::Count instead of reading past the table.
std::string_view HumanBoneName(HumanBone bone) { return kNames.at(static_cast<int>(bone)); }

int HumanBoneIndex(std::string_view name) {
  for (int i = 0; i < kHumanBoneCount; ++i)
    if (kNames[i] == name) return i;
  return -1;
}

Skeleton Skeleton::Humanoid(float s) {
  Skeleton sk;
  using B = HumanBone;
  // B::Count as the parent means no parent. Only positions scale with s; rotation and scale keep
  // their identity defaults.
  auto set = [&](B b, B parent, glm::vec3 pos) {
    sk.parent[int(b)] = parent == B::Count ? -1 : int(parent);
    sk.rest[int(b)].position = pos * s;
  };
  // Offsets from the parent joint, in metres for a 1.75 m adult.
  set(B::Hips, B::Count, {0, 0.95f, 0});
  set(B::Spine, B::Hips, {0, 0.12f, 0});
  set(B::Chest, B::Spine, {0, 0.18f, 0});
  set(B::Neck, B::Chest, {0, 0.20f, 0});
  set(B::Head, B::Neck, {0, 0.10f, 0});
  set(B::Jaw, B::Head, {0, 0.02f, 0.05f});
  set(B::LeftEye, B::Head, {-0.032f, 0.085f, 0.085f});
  set(B::RightEye, B::Head, {0.032f, 0.085f, 0.085f});
  set(B::LeftEyelid, B::Head, {-0.032f, 0.085f, 0.088f});
  set(B::RightEyelid, B::Head, {0.032f, 0.085f, 0.088f});
  set(B::LeftBrow, B::Head, {-0.035f, 0.115f, 0.095f});
  set(B::RightBrow, B::Head, {0.035f, 0.115f, 0.095f});
  set(B::LeftShoulder, B::Chest, {-0.06f, 0.15f, 0});
  set(B::LeftUpperArm, B::LeftShoulder, {-0.13f, 0, 0});
  set(B::LeftLowerArm, B::LeftUpperArm, {0, -0.28f, 0});
  set(B::LeftHand, B::LeftLowerArm, {0, -0.25f, 0});
  set(B::RightShoulder, B::Chest, {0.06f, 0.15f, 0});
  set(B::RightUpperArm, B::RightShoulder, {0.13f, 0, 0});
  set(B::RightLowerArm, B::RightUpperArm, {0, -0.28f, 0});
  set(B::RightHand, B::RightLowerArm, {0, -0.25f, 0});
  set(B::LeftUpperLeg, B::Hips, {-0.10f, -0.05f, 0});
  set(B::LeftLowerLeg, B::LeftUpperLeg, {0, -0.42f, 0});
  set(B::LeftFoot, B::LeftLowerLeg, {0, -0.42f, 0});
  set(B::RightUpperLeg, B::Hips, {0.10f, -0.05f, 0});
  set(B::RightLowerLeg, B::RightUpperLeg, {0, -0.42f, 0});
  set(B::RightFoot, B::RightLowerLeg, {0, -0.42f, 0});

  std::array<glm::mat4, kHumanBoneCount> model;
  // Needs the parents and rest offsets set above.
  sk.ModelMatrices(sk.rest, model);
  for (int i = 0; i < kHumanBoneCount; ++i) sk.inverseBind[i] = glm::inverse(model[i]);
  return sk;
}

void Skeleton::ModelMatrices(const Pose& pose, std::array<glm::mat4, kHumanBoneCount>& out) const {
  // Parents always come before their children in HumanBone order.
  for (int i = 0; i < kHumanBoneCount; ++i) {
    const glm::mat4 local = ToMatrix(pose[i]);
    // At scale 1 the resting chest lands at y = 0.95 + 0.12 + 0.18 = 1.25.
    out[i] = parent[i] < 0 ? local : out[parent[i]] * local;
  }
}

void Skeleton::SkinMatrices(const Pose& pose, std::array<glm::mat4, kHumanBoneCount>& out) const {
  ModelMatrices(pose, out);
  // A separate pass, because children need their parent's plain model matrix, not its skinned one.
  for (int i = 0; i < kHumanBoneCount; ++i) out[i] = out[i] * inverseBind[i];
}

void BlendPoses(const Pose& a, const Pose& b, float t, Pose& out) {
  for (int i = 0; i < kHumanBoneCount; ++i) {
    glm::quat qb = b[i].rotation;
    // q and -q are the same rotation; flipping the sign keeps the blend on the shorter arc.
    if (glm::dot(a[i].rotation, qb) < 0) qb = -qb;
    out[i].position = glm::mix(a[i].position, b[i].position, t);
    // Lerp shortens the quaternion, so it is normalised again. glm::lerp expects t within 0 to 1.
    out[i].rotation = glm::normalize(glm::lerp(a[i].rotation, qb, t));
    out[i].scale = glm::mix(a[i].scale, b[i].scale, t);
  }
}

}  // namespace bg
