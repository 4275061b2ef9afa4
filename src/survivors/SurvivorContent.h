#pragma once
// What a survivor body template is made of: candidate parts per slot and the scar kinds with their
// placement variants. Authored as content (content/survivors/), read only at run time.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/fields.h"
#include "platform/scene/object.h"
#include "survivors/SurvivorTypes.h"

namespace bg {
class SkinnedMeshRenderer;
class Texture;
}  // namespace bg

namespace KT {

// One placement variant of a scar kind: the region, the head it fits, the material slot that
// receives the texture and where on the region's UVs it lands.
struct ScarDetailData {
  std::string PaintName;
  KT::PaintType PaintType = KT::PaintType::Body;
  int Index = 0;
  int HeadIndex = 0;
  std::string MapName;
  std::string NormalMapName;
  glm::vec2 Tiling{1.0f};
  bool OffsetXRanage = false;
  glm::vec2 OffsetX{0.0f};
  bool OffsetYRanage = false;
  glm::vec2 OffsetY{0.0f};

  // x from OffsetX (uniform in its range when OffsetXRanage), y likewise.
  glm::vec2 GetOffset() const;
  void VisitFields(bg::FieldVisitor& v);
};

// One scar kind: the regions it may go on, its textures and its variants.
struct ScarData {
  KT::ScarType ScarType = KT::ScarType::Herpes;
  std::vector<KT::PaintType> PaintTypes;
  std::shared_ptr<bg::Texture> DetailMap;
  std::shared_ptr<bg::Texture> DetailNormalMap;
  std::vector<ScarDetailData> ScarDetailDatas;
  // A trace beside the scar that only the violet light shows (none for most kinds).
  std::shared_ptr<bg::Texture> RevealMap;
  void VisitFields(bg::FieldVisitor& v);
};

// One candidate model of a slot.
struct BodyPart {
  KT::BodyType BodyType = KT::BodyType::Body;
  int Index = 0;
  bg::Ref<bg::SkinnedMeshRenderer> Skinned;
  std::vector<std::shared_ptr<bg::Texture>> Textures;
  int SkinIndex = -1;
  int EyeIndex = -1;
  // Minimum and exclusive maximum of the fitting candidates (for a head); negative: all.
  glm::ivec2 BeardRange{-1, -1};
  glm::ivec2 HairRange{-1, -1};
  glm::ivec2 HatRange{-1, -1};
  bool IsShortShirt = false;
  void VisitFields(bg::FieldVisitor& v);
};

}  // namespace KT
