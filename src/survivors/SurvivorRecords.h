#pragma once
// The survivor's plain records: papers and vital values, places, worn parts, painted scars, sign
// records and the saved survivor. Each lists its members once (VisitFields, in SurvivorRecords.cpp);
// member names are the saved names, and saves are JSON through those lists (bg::ToJsonText).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/scene/color.h"
#include "platform/scene/fields.h"
#include "survivors/SurvivorTypes.h"

namespace bg {
class Texture;
}

namespace KT {

// Two floats as saves write them: {"x", "y"}.
struct SaveVector2 {
  float x = 0, y = 0;
  SaveVector2() = default;
  SaveVector2(const glm::vec2& v) : x(v.x), y(v.y) {}
  operator glm::vec2() const { return {x, y}; }
  void VisitFields(bg::FieldVisitor& v);
  friend bool operator==(const SaveVector2&, const SaveVector2&) = default;
};
struct SaveVector3 {
  float x = 0, y = 0, z = 0;
  SaveVector3() = default;
  SaveVector3(const glm::vec3& v) : x(v.x), y(v.y), z(v.z) {}
  operator glm::vec3() const { return {x, y, z}; }
  void VisitFields(bg::FieldVisitor& v);
  friend bool operator==(const SaveVector3&, const SaveVector3&) = default;
};
// A rotation as saves write it: {"x", "y", "z", "w"}, identity by default.
struct SaveQuaternion {
  float x = 0, y = 0, z = 0, w = 1;
  SaveQuaternion() = default;
  SaveQuaternion(const glm::quat& q) : x(q.x), y(q.y), z(q.z), w(q.w) {}
  operator glm::quat() const { return glm::quat(w, x, y, z); }
  void VisitFields(bg::FieldVisitor& v);
  friend bool operator==(const SaveQuaternion&, const SaveQuaternion&) = default;
};
struct SaveColor {
  float r = 0, g = 0, b = 0, a = 0;
  SaveColor() = default;
  SaveColor(const bg::Color& c) : r(c.r), g(c.g), b(c.b), a(c.a) {}
  operator bg::Color() const { return {r, g, b, a}; }
  void VisitFields(bg::FieldVisitor& v);
  friend bool operator==(const SaveColor&, const SaveColor&) = default;
};

// Papers and vital values of one survivor.
struct SurvivorData {
  std::string Name;
  std::string Surname;
  std::string Sex;  // "Male" or "Female"
  int Age = 0;
  std::string City;
  std::string Street;
  float Temperature = 0;
  float Pulse = 0;  // always a whole number
  KT::BreathType BreathType = KT::BreathType::Normal;
  std::shared_ptr<bg::Texture> HeadPhoto;  // taken again when a survivor is restored; never saved
  bool IsInfector = false;
  void VisitFields(bg::FieldVisitor& v);
};

// A place: a position and a rotation.
struct TransformData {
  glm::vec3 Position{0.0f};
  glm::quat Rotation{1.0f, 0.0f, 0.0f, 0.0f};
  TransformData() = default;
  TransformData(const glm::vec3& position, const glm::quat& rotation) : Position(position), Rotation(rotation) {}
  void VisitFields(bg::FieldVisitor& v);
};

// One worn body part.
struct AppearanceData {
  KT::BodyType BodyType = KT::BodyType::Body;
  int Index = 0;
  int TextureIndex = -1;
  void VisitFields(bg::FieldVisitor& v);
  friend bool operator==(const AppearanceData&, const AppearanceData&) = default;
};

// One painted scar: which kind, on which part, which placement variant and texture offset.
struct PaintBodyScarData {
  KT::ScarType ScarType = KT::ScarType::Herpes;
  KT::BodyType PaintBodyType = KT::BodyType::Body;
  int ScarIndex = 0;
  SaveVector2 Offset;
  void VisitFields(bg::FieldVisitor& v);
  friend bool operator==(const PaintBodyScarData&, const PaintBodyScarData&) = default;
};

// One sign a survivor has; scars carry their painting, the other signs none.
struct NotInfectorData {
  KT::NotInfector NotInfector = KT::NotInfector::YellowEyes;
  std::optional<KT::PaintBodyScarData> PaintBodyScarData;
  void VisitFields(bg::FieldVisitor& v);
  friend bool operator==(const NotInfectorData&, const NotInfectorData&) = default;
};
struct PossibleInfectorData {
  KT::PossibleInfector PossibleInfector = KT::PossibleInfector::Conjunctivitis;
  std::optional<KT::PaintBodyScarData> PaintBodyScarData;
  void VisitFields(bg::FieldVisitor& v);
  friend bool operator==(const PossibleInfectorData&, const PossibleInfectorData&) = default;
};
struct DefiniteInfectorData {
  KT::DefiniteInfector DefiniteInfector = KT::DefiniteInfector::RedEyes;
  std::optional<KT::PaintBodyScarData> PaintBodyScarData;
  void VisitFields(bg::FieldVisitor& v);
  friend bool operator==(const DefiniteInfectorData&, const DefiniteInfectorData&) = default;
};

// A survivor as the base saves it.
struct SurvivorSaveData {
  KT::Sex Sex = KT::Sex::Male;
  KT::SurvivorData SurvivorData;
  SaveColor HairColor;
  SaveColor BeardColor;
  SaveVector3 Pos;
  SaveQuaternion Rot;
  int BlockStandIndex = 0;
  bool InQuarantine = false;
  int StandQuarantineDay = 0;
  bool FallInZombie = false;
  bool IsSick = false;
  bool IsCheckTemperature = false;
  bool IsInBig = false;
  int TentIndex = -1;
  std::vector<NotInfector> MarkNotInfectors;
  std::vector<PossibleInfector> MarkPossibleInfectors;
  std::vector<DefiniteInfector> MarkDefiniteInfectors;
  int GlassIndex = -1;
  std::vector<BeardType> BeardTypes;
  std::vector<AppearanceData> AppearanceDatas;
  std::vector<NotInfectorData> NotInfectorDatas;
  std::vector<PossibleInfectorData> PossibleInfectorDatas;
  std::vector<DefiniteInfectorData> DefiniteInfectorDatas;
  std::vector<int> TakeBaggage;
  std::vector<int> TakeWeapon;
  std::vector<int> TakeZombieBaggage;
  void VisitFields(bg::FieldVisitor& v);
};

}  // namespace KT
