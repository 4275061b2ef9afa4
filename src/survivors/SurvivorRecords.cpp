/*
 * Lists the fields of the survivor records by name for a bg::FieldVisitor, one VisitFields per
 * record. SurvivorSaveData gathers the other records as nested fields, so visiting it leads on to
 * them. The quoted names are the keys under which the values are known: renaming one, or leaving a
 * new member out of its list, means that data stored under the old name no longer matches or that
 * the member is never visited.
 */
#include "survivors/SurvivorRecords.h"

namespace KT {

void TransformData::VisitFields(bg::FieldVisitor& v) {
  v.Field("Position", Position);
  v.Field("Rotation", Rotation);
}

void SaveVector2::VisitFields(bg::FieldVisitor& v) {
  v.Field("x", x);
  v.Field("y", y);
}

void SaveVector3::VisitFields(bg::FieldVisitor& v) {
  v.Field("x", x);
  v.Field("y", y);
  v.Field("z", z);
}

// All four components are passed on as they are, with no normalising.
void SaveQuaternion::VisitFields(bg::FieldVisitor& v) {
  v.Field("x", x);
  v.Field("y", y);
  v.Field("z", z);
  v.Field("w", w);
}

void SaveColor::VisitFields(bg::FieldVisitor& v) {
  v.Field("r", r);
  v.Field("g", g);
  v.Field("b", b);
  v.Field("a", a);
}

void SurvivorData::VisitFields(bg::FieldVisitor& v) {
  v.Field("Name", Name);
  v.Field("Surname", Surname);
  v.Field("Sex", Sex);
  v.Field("Age", Age);
  v.Field("City", City);
  v.Field("Street", Street);
  v.Field("Temperature", Temperature);
  v.Field("Pulse", Pulse);
  v.Field("BreathType", BreathType);
  // The photo is a picture: kept as null and taken again when the survivor is restored.
  v.Blank("HeadPhoto");
  v.Field("IsInfector", IsInfector);
}

void AppearanceData::VisitFields(bg::FieldVisitor& v) {
  v.Field("BodyType", BodyType);
  v.Field("Index", Index);
  v.Field("TextureIndex", TextureIndex);
}

void PaintBodyScarData::VisitFields(bg::FieldVisitor& v) {
  v.Field("ScarType", ScarType);
  v.Field("PaintBodyType", PaintBodyType);
  v.Field("ScarIndex", ScarIndex);
  v.Field("Offset", Offset);
}

// A sign without a painting keeps "PaintBodyScarData" as null.
void NotInfectorData::VisitFields(bg::FieldVisitor& v) {
  v.Field("NotInfector", NotInfector);
  v.Field("PaintBodyScarData", PaintBodyScarData);
}

void PossibleInfectorData::VisitFields(bg::FieldVisitor& v) {
  v.Field("PossibleInfector", PossibleInfector);
  v.Field("PaintBodyScarData", PaintBodyScarData);
}

// The three sign records have the same shape and share the key "PaintBodyScarData"; only the first
// key tells them apart.
void DefiniteInfectorData::VisitFields(bg::FieldVisitor& v) {
  v.Field("DefiniteInfector", DefiniteInfector);
  v.Field("PaintBodyScarData", PaintBodyScarData);
}

void SurvivorSaveData::VisitFields(bg::FieldVisitor& v) {
  v.Field("Sex", Sex);
  // The papers are nested under their own key, so Sex appears twice: here at the top and again
  // inside SurvivorData.
  v.Field("SurvivorData", SurvivorData);
  v.Field("HairColor", HairColor);
  v.Field("BeardColor", BeardColor);
  v.Field("Pos", Pos);
  v.Field("Rot", Rot);
  v.Field("BlockStandIndex", BlockStandIndex);
  v.Field("InQuarantine", InQuarantine);
  v.Field("StandQuarantineDay", StandQuarantineDay);
  v.Field("FallInZombie", FallInZombie);
  v.Field("IsSick", IsSick);
  v.Field("IsCheckTemperature", IsCheckTemperature);
  v.Field("IsInBig", IsInBig);
  v.Field("TentIndex", TentIndex);
  // The three Mark fields and the three Datas fields below have similar names but are separate
  // members; keep each key with its own.
  v.Field("MarkNotInfectors", MarkNotInfectors);
  v.Field("MarkPossibleInfectors", MarkPossibleInfectors);
  v.Field("MarkDefiniteInfectors", MarkDefiniteInfectors);
  v.Field("GlassIndex", GlassIndex);
  v.Field("BeardTypes", BeardTypes);
  v.Field("AppearanceDatas", AppearanceDatas);
  v.Field("NotInfectorDatas", NotInfectorDatas);
  v.Field("PossibleInfectorDatas", PossibleInfectorDatas);
  v.Field("DefiniteInfectorDatas", DefiniteInfectorDatas);
  v.Field("TakeBaggage", TakeBaggage);
  v.Field("TakeWeapon", TakeWeapon);
  v.Field("TakeZombieBaggage", TakeZombieBaggage);
}

}  // namespace KT
