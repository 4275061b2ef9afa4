#include "survivors/SurvivorRecords.h"

#include "platform/text/json.h"

namespace KT {
namespace {

using json = nlohmann::json;
using bg::json_detail::ReadMember;

template <class T>
json OptionalToJson(const std::optional<T>& v) {
  return v ? json(*v) : json(nullptr);
}
template <class T>
void OptionalFromJson(const json& j, const char* name, std::optional<T>& out) {
  out.reset();
  auto it = j.find(name);
  if (it == j.end() || !it->is_object()) return;
  out = it->template get<T>();
}

}  // namespace

void TransformData::VisitFields(bg::FieldVisitor& v) {
  v.Field("Position", Position);
  v.Field("Rotation", Rotation);
}

void to_json(json& j, const SaveVector2& v) { j = json{{"x", v.x}, {"y", v.y}}; }
void from_json(const json& j, SaveVector2& v) {
  v = {};
  if (!j.is_object()) return;
  ReadMember(j, "x", v.x);
  ReadMember(j, "y", v.y);
}
void to_json(json& j, const SaveVector3& v) { j = json{{"x", v.x}, {"y", v.y}, {"z", v.z}}; }
void from_json(const json& j, SaveVector3& v) {
  v = {};
  if (!j.is_object()) return;
  ReadMember(j, "x", v.x);
  ReadMember(j, "y", v.y);
  ReadMember(j, "z", v.z);
}
void to_json(json& j, const SaveQuaternion& v) { j = json{{"x", v.x}, {"y", v.y}, {"z", v.z}, {"w", v.w}}; }
void from_json(const json& j, SaveQuaternion& v) {
  v = {};
  if (!j.is_object()) return;
  ReadMember(j, "x", v.x);
  ReadMember(j, "y", v.y);
  ReadMember(j, "z", v.z);
  ReadMember(j, "w", v.w);
}
void to_json(json& j, const SaveColor& v) { j = json{{"r", v.r}, {"g", v.g}, {"b", v.b}, {"a", v.a}}; }
void from_json(const json& j, SaveColor& v) {
  v = {};
  if (!j.is_object()) return;
  ReadMember(j, "r", v.r);
  ReadMember(j, "g", v.g);
  ReadMember(j, "b", v.b);
  ReadMember(j, "a", v.a);
}

// The photo is a picture reference: written as null and taken again on loading.
void to_json(json& j, const SurvivorData& v) {
  j = json::object();
  j["Name"] = v.Name;
  j["Surname"] = v.Surname;
  j["Sex"] = v.Sex;
  j["Age"] = v.Age;
  j["City"] = v.City;
  j["Street"] = v.Street;
  j["Temperature"] = v.Temperature;
  j["Pulse"] = v.Pulse;
  j["BreathType"] = v.BreathType;
  j["HeadPhoto"] = nullptr;
  j["IsInfector"] = v.IsInfector;
}
void from_json(const json& j, SurvivorData& v) {
  v = {};
  if (!j.is_object()) return;
  ReadMember(j, "Name", v.Name);
  ReadMember(j, "Surname", v.Surname);
  ReadMember(j, "Sex", v.Sex);
  ReadMember(j, "Age", v.Age);
  ReadMember(j, "City", v.City);
  ReadMember(j, "Street", v.Street);
  ReadMember(j, "Temperature", v.Temperature);
  ReadMember(j, "Pulse", v.Pulse);
  ReadMember(j, "BreathType", v.BreathType);
  ReadMember(j, "IsInfector", v.IsInfector);
}

void to_json(json& j, const AppearanceData& v) {
  j = json{{"BodyType", v.BodyType}, {"Index", v.Index}, {"TextureIndex", v.TextureIndex}};
}
void from_json(const json& j, AppearanceData& v) {
  v = {};
  if (!j.is_object()) return;
  ReadMember(j, "BodyType", v.BodyType);
  ReadMember(j, "Index", v.Index);
  ReadMember(j, "TextureIndex", v.TextureIndex);
}

void to_json(json& j, const PaintBodyScarData& v) {
  j = json::object();
  j["ScarType"] = v.ScarType;
  j["PaintBodyType"] = v.PaintBodyType;
  j["ScarIndex"] = v.ScarIndex;
  j["Offset"] = v.Offset;
}
void from_json(const json& j, PaintBodyScarData& v) {
  v = {};
  if (!j.is_object()) return;
  ReadMember(j, "ScarType", v.ScarType);
  ReadMember(j, "PaintBodyType", v.PaintBodyType);
  ReadMember(j, "ScarIndex", v.ScarIndex);
  ReadMember(j, "Offset", v.Offset);
}

void to_json(json& j, const NotInfectorData& v) {
  j = json::object();
  j["NotInfector"] = v.NotInfector;
  j["PaintBodyScarData"] = OptionalToJson(v.PaintBodyScarData);
}
void from_json(const json& j, NotInfectorData& v) {
  v = {};
  if (!j.is_object()) return;
  ReadMember(j, "NotInfector", v.NotInfector);
  OptionalFromJson(j, "PaintBodyScarData", v.PaintBodyScarData);
}
void to_json(json& j, const PossibleInfectorData& v) {
  j = json::object();
  j["PossibleInfector"] = v.PossibleInfector;
  j["PaintBodyScarData"] = OptionalToJson(v.PaintBodyScarData);
}
void from_json(const json& j, PossibleInfectorData& v) {
  v = {};
  if (!j.is_object()) return;
  ReadMember(j, "PossibleInfector", v.PossibleInfector);
  OptionalFromJson(j, "PaintBodyScarData", v.PaintBodyScarData);
}
void to_json(json& j, const DefiniteInfectorData& v) {
  j = json::object();
  j["DefiniteInfector"] = v.DefiniteInfector;
  j["PaintBodyScarData"] = OptionalToJson(v.PaintBodyScarData);
}
void from_json(const json& j, DefiniteInfectorData& v) {
  v = {};
  if (!j.is_object()) return;
  ReadMember(j, "DefiniteInfector", v.DefiniteInfector);
  OptionalFromJson(j, "PaintBodyScarData", v.PaintBodyScarData);
}

#define BG_SAVE_MEMBERS(X)                                                                                       \
  X(Sex) X(SurvivorData) X(HairColor) X(BeardColor) X(Pos) X(Rot) X(BlockStandIndex) X(InQuarantine)             \
  X(StandQuarantineDay) X(FallInZombie) X(IsSick) X(IsCheckTemperature) X(IsInBig) X(TentIndex)                  \
  X(MarkNotInfectors) X(MarkPossibleInfectors) X(MarkDefiniteInfectors) X(GlassIndex) X(BeardTypes)              \
  X(AppearanceDatas) X(NotInfectorDatas) X(PossibleInfectorDatas) X(DefiniteInfectorDatas) X(TakeBaggage)        \
  X(TakeWeapon) X(TakeZombieBaggage)

void to_json(json& j, const SurvivorSaveData& v) {
  j = json::object();
#define BG_WRITE_MEMBER(m) j[#m] = v.m;
  BG_SAVE_MEMBERS(BG_WRITE_MEMBER)
#undef BG_WRITE_MEMBER
}
void from_json(const json& j, SurvivorSaveData& v) {
  v = {};
  if (!j.is_object()) return;
#define BG_READ_MEMBER(m) ReadMember(j, #m, v.m);
  BG_SAVE_MEMBERS(BG_READ_MEMBER)
#undef BG_READ_MEMBER
}

}  // namespace KT
