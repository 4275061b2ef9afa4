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
