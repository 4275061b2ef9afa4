#pragma once
// Procedural humanoid body and clothing, skinned to Skeleton::Humanoid(height). Every piece is its
// own mesh so a survivor can wear, swap and dissolve it separately; all share the one skeleton.
// The figure stands at the origin facing +Z, like the skeleton.
#include <glm/glm.hpp>

#include "platform/anim/skeleton.h"
#include "platform/render/mesh.h"

namespace bg {

struct HumanoidParams {
  float build = 0.5f;   // 0 slim to 1 heavy
  float height = 1.0f;  // 1.0 is a 1.75 m adult (the skeleton's scale)
  bool female = false;
};

// UV layout of the body and the clothes cut from it, so scar slots can aim at one region with
// their offset and scale: torso in the top-left quarter, each arm a strip of the top-right, each
// leg a strip of the bottom-left, hands, feet and neck in the bottom-right. The head has the
// whole square to itself.
struct HumanoidMeshes {
  static constexpr glm::vec4 kTorsoUV{0.0f, 0.5f, 0.5f, 0.5f};
  static constexpr glm::vec4 kLeftArmUV{0.5f, 0.5f, 0.25f, 0.5f};
  static constexpr glm::vec4 kRightArmUV{0.75f, 0.5f, 0.25f, 0.5f};
  static constexpr glm::vec4 kLeftLegUV{0.0f, 0.0f, 0.25f, 0.5f};
  static constexpr glm::vec4 kRightLegUV{0.25f, 0.0f, 0.25f, 0.5f};
  static constexpr glm::vec4 kExtremitiesUV{0.5f, 0.0f, 0.5f, 0.5f};
  // Each piece of a limb owns a band of its strip (fractions of the strip's height, bottom up), so a
  // scar aimed at the forearm or the shin lands on that piece only instead of on every piece.
  static constexpr glm::vec2 kLowerLimbV{0.0f, 0.45f};
  static constexpr glm::vec2 kUpperLimbV{0.45f, 0.9f};
  static constexpr glm::vec2 kLimbJointV{0.9f, 1.0f};
  // The torso's pieces own bands of its square the same way: pelvis, waist, chest (bottom up).
  static constexpr glm::vec2 kPelvisV{0.0f, 0.28f};
  static constexpr glm::vec2 kWaistV{0.28f, 0.56f};
  static constexpr glm::vec2 kChestV{0.56f, 1.0f};
  // The part of a limb strip (or of the torso square) that one piece's UVs fill.
  static constexpr glm::vec4 LimbPieceUV(const glm::vec4& strip, const glm::vec2& band) {
    return {strip.x, strip.y + strip.w * band.x, strip.z, strip.w * (band.y - band.x)};
  }

  // Submeshes of the head: skin, eyes (the whites carry the eye tint), features (brows, pupils, lips).
  enum HeadSub { HeadSkin = 0, HeadEyes = 1, HeadBrows = 2 };
  // Submeshes of the beard, one per piece: moustache, chin beard, goatee, sideburns.
  enum BeardSub { Moustache = 0, ChinBeard = 1, Goatee = 2, Sideburns = 3 };
  Skeleton skeleton;   // the skeleton the pieces are bound to: give it to their SkinnedMeshRenderers
  MeshPtr body;        // torso, arms, hands, legs, feet: one skin submesh
  MeshPtr head;
  MeshPtr hairShort;
  MeshPtr hairLong;
  MeshPtr beard;
  MeshPtr hat;         // 0 the cap, 1 the hair showing under it
  MeshPtr shirt;       // long sleeves
  MeshPtr shortShirt;  // short sleeves
  MeshPtr coat;
  MeshPtr pants;
  MeshPtr shoes;
};

HumanoidMeshes BuildHumanoid(const HumanoidParams& params = {});

}  // namespace bg
