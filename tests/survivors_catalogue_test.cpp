// The sign catalogue's rules, the marks, the papers' texts and the saved record.
#include <gtest/gtest.h>

#include <set>

#include "platform/text/json_internal.h"
#include "platform/text/json.h"
#include "survivors/DocumentManager.h"
#include "survivors/SignCatalogue.h"
#include "survivors_fixture.h"

namespace {

using namespace KT;
namespace SC = KT::SignCatalogue;

// Every row gives a sign's number, the enum it belongs to and the first day it may turn up. The
// numbers restart in each enum, so a sign can be read only together with its category. A sign
// added to the catalogue is covered here only once it has its own row.
TEST(SurvivorCatalogue, FirstDays) {
  struct Case {
    int sign;
    int category;  // 0 not, 1 possible, 2 definite
    int first;
  };
  const Case cases[] = {
      {int(NotInfector::YellowEyes), 0, 1},      {int(NotInfector::RedSkin), 0, 1},
      {int(NotInfector::Herpes), 0, 2},          {int(NotInfector::Frekles), 0, 1},
      {int(NotInfector::Bruises), 0, 2},         {int(NotInfector::NoseBleed), 0, 1},
      {int(NotInfector::Baggage), 0, 5},         {int(NotInfector::Weapon), 0, 5},
      {int(PossibleInfector::Conjunctivitis), 1, 1}, {int(PossibleInfector::PaleSkin), 1, 1},
      {int(PossibleInfector::SkinRash), 1, 2},   {int(PossibleInfector::RedBruise), 1, 1},
      {int(PossibleInfector::SkinCuts), 1, 1},   {int(PossibleInfector::MouthBlood), 1, 1},
      {int(PossibleInfector::ElevatedTemp), 1, 5}, {int(PossibleInfector::ElevatedPulse), 1, 5},
      {int(PossibleInfector::Sneeze), 1, 4},     {int(PossibleInfector::Hiccups), 1, 4},
      {int(PossibleInfector::Cough), 1, 4},      {int(PossibleInfector::SickBreath), 1, 4},
      {int(DefiniteInfector::RedEyes), 2, 1},    {int(DefiniteInfector::GreenSkin), 2, 1},
      {int(DefiniteInfector::Necrosis), 2, 2},   {int(DefiniteInfector::BiteMark), 2, 1},
      {int(DefiniteInfector::EyePus), 2, 1},     {int(DefiniteInfector::NosePus), 2, 1},
      {int(DefiniteInfector::HighTemp), 2, 5},   {int(DefiniteInfector::ExtremePulse), 2, 5},
      {int(DefiniteInfector::VirusBreath), 2, 4}, {int(DefiniteInfector::ZombieBaggage), 2, 5},
  };
  for (const Case& c : cases) {
    // Days 1 to 6 reach past the latest first day in the table, which is 5, so each row is tried
    // on at least one day when the sign is allowed.
    for (int day = 1; day <= 6; ++day) {
      bool cant = false;
      // The cast picks the CantNext overload: the same number asks about a different sign in each
      // category.
      if (c.category == 0) cant = SC::CantNext(static_cast<NotInfector>(c.sign), day);
      if (c.category == 1) cant = SC::CantNext(static_cast<PossibleInfector>(c.sign), day);
      if (c.category == 2) cant = SC::CantNext(static_cast<DefiniteInfector>(c.sign), day);
      // The first day itself is allowed. Herpes with first day 2 is refused on day 1 and allowed
      // from day 2; Weapon with 5 is refused on days 1 to 4.
      EXPECT_EQ(cant, day < c.first) << "category " << c.category << " sign " << c.sign << " day " << day;
    }
  }
}

// CheckConflict is overloaded on the kind of sign and on the element type of the list, so the
// single lists are spelled out as std::vector<N>, <P> or <D>; bare braces would not say which
// group is meant. In the forms with two lists an empty one means that nothing of that group has
// been drawn yet.
TEST(SurvivorCatalogue, ConflictOverloadsCoverTheirGroupsOnly) {
  using P = PossibleInfector;
  using N = NotInfector;
  using D = DefiniteInfector;
  // Ambiguous against harmless: eye and skin colour only.
  EXPECT_TRUE(SC::CheckConflict(P::Conjunctivitis, std::vector<N>{N::YellowEyes}));
  EXPECT_TRUE(SC::CheckConflict(P::PaleSkin, std::vector<N>{N::RedSkin}));
  // Several harmless signs at once: none may count as a rival of the skin colour, wherever it
  // stands in the list.
  EXPECT_FALSE(SC::CheckConflict(P::PaleSkin, std::vector<N>{N::YellowEyes, N::NoseBleed, N::Herpes}));
  // Ambiguous against definite: eyes, skin, temperature, pulse, breath.
  const std::pair<P, D> pairs[] = {{P::Conjunctivitis, D::RedEyes}, {P::PaleSkin, D::GreenSkin},
                                   {P::ElevatedTemp, D::HighTemp},  {P::ElevatedPulse, D::ExtremePulse},
                                   {P::SickBreath, D::VirusBreath}};
  // Both directions are asked because they are separate overloads. If only one knew a pair,
  // whether two rivals could meet on one survivor would hang on which was drawn first.
  for (auto [p, d] : pairs) {
    EXPECT_TRUE(SC::CheckConflict(p, std::vector<D>{d}));
    EXPECT_TRUE(SC::CheckConflict(d, std::vector<P>{p}, {}));
  }
  // A cut clashes with neither of the other skin wounds nor with the eyes, so wounds can pile up
  // on one survivor.
  EXPECT_FALSE(SC::CheckConflict(P::SkinCuts, std::vector<D>{D::Necrosis, D::BiteMark, D::RedEyes}));
  // Ambiguous against ambiguous: only the three sounds.
  for (P a : {P::Sneeze, P::Hiccups, P::Cough})
    for (P b : {P::Sneeze, P::Hiccups, P::Cough}) { EXPECT_TRUE(SC::CheckConflict(a, std::vector<P>{b})); }
  // Breath and temperature have rivals among the definite signs, but a cough does not compete with
  // them.
  EXPECT_FALSE(SC::CheckConflict(P::Cough, std::vector<P>{P::SickBreath, P::ElevatedTemp}));
  // Skin colour and eye colour are separate groups, so a survivor may show one of each.
  EXPECT_FALSE(SC::CheckConflict(P::PaleSkin, std::vector<P>{P::Conjunctivitis}));
  // Harmless against both lists, with the nose group against the definite list.
  EXPECT_TRUE(SC::CheckConflict(N::NoseBleed, {}, std::vector<D>{D::NosePus}));
  EXPECT_TRUE(SC::CheckConflict(N::YellowEyes, std::vector<P>{P::Conjunctivitis}, {}));
  EXPECT_TRUE(SC::CheckConflict(N::RedSkin, {}, std::vector<D>{D::GreenSkin}));
  // Blood from the mouth and pus in the eye are close to a nosebleed but sit elsewhere on the
  // face, so they are no rivals.
  EXPECT_FALSE(SC::CheckConflict(N::NoseBleed, std::vector<P>{P::MouthBlood}, std::vector<D>{D::EyePus}));
  // The nose rule again from the definite side, where the harmless list is the last argument.
  EXPECT_TRUE(SC::CheckConflict(D::NosePus, {}, std::vector<N>{N::NoseBleed}));
}

// Takes each scar kind to its category and sign and back again. CategoryOf must agree with SignOf,
// since the category decides which enum the sign number is read as and so which ScarOf overload
// answers.
TEST(SurvivorCatalogue, ScarKindsMapOntoTheirSigns) {
  std::set<std::pair<int, int>> seen;
  for (int k = 0; k < ScarTypeCount; ++k) {
    const auto scar = static_cast<ScarType>(k);
    const SymptomType category = SC::CategoryOf(scar);
    const int sign = SC::SignOf(scar);
    // The category is part of the key because sign numbers overlap between the three enums.
    seen.insert({int(category), sign});
    // Stays empty if no branch matches or ScarOf knows no scar for the sign; the ASSERT below then
    // stops the test before the value is read.
    std::optional<ScarType> back;
    if (category == SymptomType::NotInfector) back = SC::ScarOf(static_cast<NotInfector>(sign));
    if (category == SymptomType::PossibleInfector) back = SC::ScarOf(static_cast<PossibleInfector>(sign));
    if (category == SymptomType::DefiniteInfector) back = SC::ScarOf(static_cast<DefiniteInfector>(sign));
    ASSERT_TRUE(back.has_value()) << k;
    EXPECT_EQ(*back, scar);
  }
  // Twelve different pairs mean that no two scar kinds share a sign. A kind added to ScarType has
  // to raise this number as well.
  EXPECT_EQ(seen.size(), 12u);
  // One fixed example from each category, since the round trip alone would also pass if two kinds
  // had swapped signs in both directions.
  EXPECT_EQ(SC::SignOf(ScarType::Herpes), int(NotInfector::Herpes));
  EXPECT_EQ(SC::SignOf(ScarType::MouthBlood), int(PossibleInfector::MouthBlood));
  EXPECT_EQ(SC::SignOf(ScarType::NosePus), int(DefiniteInfector::NosePus));
  // Signs that are not painted on the skin, such as a bag or a fever, give an empty result and not
  // some default scar.
  EXPECT_FALSE(SC::ScarOf(NotInfector::Baggage).has_value());
  EXPECT_FALSE(SC::ScarOf(DefiniteInfector::HighTemp).has_value());
}

// Every member of the vocabulary has its own name, found again from that name, so content files
// and logs that name them agree with the numbers saves keep.
template <class E>
void ExpectNamedOnce(int count, const char* first, const char* last) {
  std::set<std::string> names;
  // Relies on the members being numbered from 0 without gaps: a gap would give an empty name and
  // end the check for this enum. The ASSERT leaves only this helper, so the caller goes on with
  // the next enum.
  for (int i = 0; i < count; ++i) {
    const E e = static_cast<E>(i);
    ASSERT_FALSE(NameOf(e).empty()) << i;
    names.insert(std::string(NameOf(e)));
    EXPECT_EQ(bg::EnumFromName<E>(NameOf(e)), e) << NameOf(e);
  }
  // The set drops repeats, so a name used by two members makes it smaller than count.
  EXPECT_EQ(names.size(), size_t(count));
  // Pins both ends of the order. Saves keep the numbers, so a member put in front of the first or
  // after the last would shift or extend what they mean.
  EXPECT_EQ(NameOf(static_cast<E>(0)), first);
  EXPECT_EQ(NameOf(static_cast<E>(count - 1)), last);
  // The number just past the end must have no name. This catches a member that was appended
  // without raising the count, for example a fourth BreathType at 3.
  EXPECT_TRUE(NameOf(static_cast<E>(count)).empty());
}

TEST(SurvivorVocabulary, EveryMemberIsNamedOnceInOrder) {
  ExpectNamedOnce<NotInfector>(NotInfectorCount, "YellowEyes", "Weapon");
  ExpectNamedOnce<PossibleInfector>(PossibleInfectorCount, "Conjunctivitis", "SickBreath");
  ExpectNamedOnce<DefiniteInfector>(DefiniteInfectorCount, "RedEyes", "ZombieBaggage");
  ExpectNamedOnce<ScarType>(ScarTypeCount, "Herpes", "NosePus");
  ExpectNamedOnce<BodyType>(BodyTypeCount, "Body", "Shoe");
  ExpectNamedOnce<BeardType>(BeardTypeCount, "Moustache", "Sideburns");
  ExpectNamedOnce<PaintType>(PaintTypeCount, "Body", "Head");
  // Sex, BreathType, ObjectType and SymptomType are given literal counts here, which must be
  // changed by hand when one of them grows.
  ExpectNamedOnce<Sex>(2, "Male", "Female");
  ExpectNamedOnce<BreathType>(3, "Normal", "VirusBreath");
  ExpectNamedOnce<ObjectType>(3, "Normal", "ZombieBaggage");
  ExpectNamedOnce<SymptomType>(3, "NotInfector", "DefiniteInfector");
}

TEST(SurvivorNames, ListsSplitAtLineFeedsWithoutBlanks) {
  // Carriage returns and spaces at either end are cut off, and neither the empty line after Ben
  // nor the line feed after Cleo produces an entry.
  EXPECT_EQ(DocumentManager::SplitLines("Anna\r\nBen \n\n  Cleo\n"), (std::vector<std::string>{"Anna", "Ben", "Cleo"}));
  EXPECT_TRUE(DocumentManager::SplitLines("").empty());
  // A line holding only a carriage return is blank too, so files with Windows line ends give no
  // empty names.
  EXPECT_TRUE(DocumentManager::SplitLines("\n\r\n").empty());
}

using SurvivorMarks = survivors_test::SurvivorWorld;

TEST_F(SurvivorMarks, MarkingTwiceKeepsOneEntryAndRaisesOnce) {
  auto* s = Add<KT_Survivor>("Survivor");
  int raised = 0;
  std::vector<DefiniteInfector> last;
  // The handler keeps a copy of the list it is given, so the checks below see what listeners were
  // told and not the survivor's current state.
  s->ChangeDefinite.Subscribe([&](const std::vector<DefiniteInfector>& list) {
    ++raised;
    last = list;
  });
  s->AddDefiniteInfector(DefiniteInfector::RedEyes);
  s->AddDefiniteInfector(DefiniteInfector::RedEyes);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(last, std::vector<DefiniteInfector>{DefiniteInfector::RedEyes});
  // Removing a mark that was never set changes nothing, so listeners are not called.
  s->RemoveDefiniteInfector(DefiniteInfector::BiteMark);
  EXPECT_EQ(raised, 1);
  // The event carries the list as it is after the change, hence the empty list at the end.
  s->RemoveDefiniteInfector(DefiniteInfector::RedEyes);
  EXPECT_EQ(raised, 2);
  EXPECT_TRUE(last.empty());
  // The marks never touch the truth.
  EXPECT_FALSE(s->Data().IsInfector);
  // definiteInfectors holds the signs the survivor really has; what the player marks is kept in a
  // separate list.
  EXPECT_TRUE(s->definiteInfectors.empty());
}

TEST_F(SurvivorMarks, PapersShowValuesOnlyAfterMeasuring) {
  auto* s = Add<KT_Survivor>("Survivor");
  SurvivorData d;
  d.Name = "Ada";
  d.Surname = "Stone";
  d.Age = 41;
  d.Temperature = 36.24f;
  d.Pulse = 87;
  s->SetData(d);
  EXPECT_EQ(s->GetFullName(), "Ada Stone");
  EXPECT_EQ(s->GetAge(), "41");
  // Before the check the texts are zeros in the usual format, one decimal for the temperature and
  // none for the pulse, not empty strings.
  EXPECT_EQ(s->GetTemperature(), "0.0");
  EXPECT_EQ(s->GetPulse(), "0");
  // One flag uncovers both values. The temperature is cut to one decimal for display: 36.24
  // becomes 36.2.
  s->SetIsCheckTemperature(true);
  EXPECT_EQ(s->GetTemperature(), "36.2");
  EXPECT_EQ(s->GetPulse(), "87");
}

TEST(SurvivorRecords, SaveRecordRoundTripsThroughJson) {
  // Fills members of each shape the record has: enums, nested structs, vectors, optionals, a
  // colour and a rotation. Members left alone go through the text with their defaults.
  SurvivorSaveData s;
  s.Sex = Sex::Female;
  s.SurvivorData.Name = "Ines";
  s.SurvivorData.Sex = "Female";
  s.SurvivorData.Temperature = 41.75f;
  s.SurvivorData.BreathType = BreathType::VirusBreath;
  s.SurvivorData.IsInfector = true;
  s.HairColor = bg::Color(0.5f, 0.5f, 0.5f, 1);
  s.Pos = glm::vec3(1, 2, 3);
  // The first argument is w, so this is a quarter turn about y; the check of Rot's w below would
  // read 0 if the order were mixed up.
  s.Rot = glm::quat(0.7071f, 0, 0.7071f, 0);
  s.TentIndex = 2;
  s.MarkPossibleInfectors = {PossibleInfector::Cough};
  s.BeardTypes = {BeardType::Goatee};
  // The hat carries texture index -1, which has to come back as a negative number.
  s.AppearanceDatas = {{BodyType::Shirt, 3, 1}, {BodyType::Hat, 0, -1}};
  // Baggage is not painted on the body, so its record has no painting.
  s.NotInfectorDatas = {{NotInfector::Baggage, std::nullopt}};
  s.DefiniteInfectorDatas = {{DefiniteInfector::BiteMark, PaintBodyScarData{ScarType::BiteMark, BodyType::Head, 9, glm::vec2(-2.5f, -1.25f)}}};
  s.TakeWeapon = {1, 4};

  const std::string text = bg::ToJsonText(s);
  const nlohmann::json j = nlohmann::json::parse(text);
  // The saved form names every member after its field, writes enums as numbers and a non-scar
  // record's painting as null.
  for (const char* m : {"Sex", "SurvivorData", "HairColor", "BeardColor", "Pos", "Rot", "BlockStandIndex", "InQuarantine",
                        "StandQuarantineDay", "FallInZombie", "IsSick", "IsCheckTemperature", "IsInBig", "TentIndex",
                        "MarkNotInfectors", "MarkPossibleInfectors", "MarkDefiniteInfectors", "GlassIndex", "BeardTypes",
                        "AppearanceDatas", "NotInfectorDatas", "PossibleInfectorDatas", "DefiniteInfectorDatas",
                        "TakeBaggage", "TakeWeapon", "TakeZombieBaggage"})
    EXPECT_TRUE(j.contains(m)) << m;
  // Female is member 1. Renumbering the enum would change the meaning of saves already written.
  EXPECT_EQ(j["Sex"], 1);
  EXPECT_TRUE(j["NotInfectorDatas"][0]["PaintBodyScarData"].is_null());
  EXPECT_EQ(j["Rot"]["w"].get<float>(), 0.7071f);
  // No photo was set, and the member is still written, as null.
  EXPECT_TRUE(j["SurvivorData"]["HeadPhoto"].is_null());

  auto back = bg::FromJsonText<SurvivorSaveData>(text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->Sex, Sex::Female);
  EXPECT_EQ(back->SurvivorData.Name, "Ines");
  EXPECT_EQ(back->SurvivorData.BreathType, BreathType::VirusBreath);
  EXPECT_EQ(back->HairColor, s.HairColor);
  EXPECT_EQ(back->Pos, s.Pos);
  // Compared exactly, so the text must keep enough digits to give back the same float, 0.7071f
  // included.
  EXPECT_EQ(back->Rot, s.Rot);
  EXPECT_EQ(back->AppearanceDatas, s.AppearanceDatas);
  EXPECT_EQ(back->NotInfectorDatas, s.NotInfectorDatas);
  EXPECT_EQ(back->DefiniteInfectorDatas, s.DefiniteInfectorDatas);
  EXPECT_EQ(back->TakeWeapon, s.TakeWeapon);
  EXPECT_EQ(back->BeardTypes, s.BeardTypes);
  // An old save without the newer members keeps the defaults.
  auto sparse = bg::FromJsonText<SurvivorSaveData>(R"({"Sex":0,"TentIndex":1})");
  ASSERT_TRUE(sparse.has_value());
  EXPECT_EQ(sparse->TentIndex, 1);
  // A member absent from the text leaves the struct's own default, here -1, and is not read as 0.
  EXPECT_EQ(sparse->GlassIndex, -1);
}

}  // namespace
