/*
 * Picks where a scar texture lands and lists the fields of the content structs for a
 * bg::FieldVisitor. The three VisitFields methods name every member of their struct, so a member
 * added to the header needs a line here too, or visitors will not see it.
 */
#include "survivors/SurvivorContent.h"

#include "platform/render/skinned_mesh_renderer.h"
#include "platform/render/texture.h"
#include "platform/time/random.h"

namespace KT {

// A ranged axis is drawn anew on each call, so a caller that needs the same spot twice must keep
// the result. Without the flag only the x component of the pair is read.
glm::vec2 ScarDetailData::GetOffset() const {
  const float x = OffsetXRanage ? bg::Random::Range(OffsetX.x, OffsetX.y) : OffsetX.x;
  const float y = OffsetYRanage ? bg::Random::Range(OffsetY.x, OffsetY.y) : OffsetY.x;
  return {x, y};
}

void ScarDetailData::VisitFields(bg::FieldVisitor& v) {
  v.Field("PaintName", PaintName);
  v.Field("PaintType", PaintType);
  v.Field("Index", Index);
  v.Field("HeadIndex", HeadIndex);
  v.Field("MapName", MapName);
  v.Field("NormalMapName", NormalMapName);
  v.Field("Tiling", Tiling);
  v.Field("OffsetXRanage", OffsetXRanage);
  v.Field("OffsetX", OffsetX);
  v.Field("OffsetYRanage", OffsetYRanage);
  v.Field("OffsetY", OffsetY);
}

void ScarData::VisitFields(bg::FieldVisitor& v) {
  v.Field("ScarType", ScarType);
  v.Field("PaintTypes", PaintTypes);
  v.Field("DetailMap", DetailMap);
  v.Field("DetailNormalMap", DetailNormalMap);
  v.Field("ScarDetailDatas", ScarDetailDatas);
  v.Field("RevealMap", RevealMap);
}

void BodyPart::VisitFields(bg::FieldVisitor& v) {
  v.Field("BodyType", BodyType);
  v.Field("Index", Index);
  v.Field("Skinned", Skinned);
  v.Field("Textures", Textures);
  v.Field("SkinIndex", SkinIndex);
  v.Field("EyeIndex", EyeIndex);
  v.Field("BeardRange", BeardRange);
  v.Field("HairRange", HairRange);
  v.Field("HatRange", HatRange);
  v.Field("IsShortShirt", IsShortShirt);
}

}  // namespace KT
