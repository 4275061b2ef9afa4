// Making the day's survivors: the roster, day 1's guided three, the catalogue's rules over many
// generated survivors, bodies and scars, the queue and the current survivor.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/nav/nav_agent.h"
#include "platform/render/material.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/scene/transform.h"
#include "platform/text/json.h"
#include "survivors/KT_Bag.h"
#include "survivors/KT_Object.h"
#include "survivors/SignCatalogue.h"
#include "survivors_fixture.h"

namespace {

using namespace KT;
using survivors_test::Has;
using Generation = survivors_test::SurvivorWorld;

// The region a recorded scar was painted on, from the variant it names.
PaintType RegionOf(KT_Survivor& s, const PaintBodyScarData& p) {
  // ScarType picks the kind and ScarIndex is the position in that kind's variant list; at() throws
  // on an index outside the list.
  for (const ScarData& d : s.ScarDatas())
    if (d.ScarType == p.ScarType) return d.ScarDetailDatas.at(p.ScarIndex).PaintType;
  // A fatal ASSERT cannot be used in a function that returns a value, so the failure is recorded
  // and Body is returned to let the caller carry on.
  ADD_FAILURE() << "no scar data for the record";
  return PaintType::Body;
}

// Collects the paintings of all three record lists, harmless first and definite last. Records of
// signs that are not painted, such as Baggage, hold no painting and are passed over.
std::vector<PaintBodyScarData> Paintings(const KT_Survivor& s) {
  std::vector<PaintBodyScarData> out;
  for (auto& r : s.Record().NotInfectorDatas)
    if (r.PaintBodyScarData) out.push_back(*r.PaintBodyScarData);
  for (auto& r : s.Record().PossibleInfectorDatas)
    if (r.PaintBodyScarData) out.push_back(*r.PaintBodyScarData);
  for (auto& r : s.Record().DefiniteInfectorDatas)
    if (r.PaintBodyScarData) out.push_back(*r.PaintBodyScarData);
  return out;
}

// Every rule a generated survivor must keep, whatever the draws.
void CheckRules(KT_Survivor& s, int day, const DocumentManager& docs) {
  // Adds name and day to every failure below; without it a broken rule among hundreds of generated
  // survivors could not be traced to one of them.
  SCOPED_TRACE(s.GetFullName() + " day " + std::to_string(day));
  using N = NotInfector;
  using P = PossibleInfector;
  using D = DefiniteInfector;
  // Counts how many signs of one group of rivals the survivor has. Each call below lists one
  // group, and a result of 2, say yellow eyes together with red eyes, breaks the rule that rivals
  // never meet. The groups follow SignCatalogue::CheckConflict and have to change with it.
  auto count = [&](std::initializer_list<N> n, std::initializer_list<P> p, std::initializer_list<D> d) {
    int c = 0;
    for (N x : n) c += s.HasSign(x);
    for (P x : p) c += s.HasSign(x);
    for (D x : d) c += s.HasSign(x);
    return c;
  };
  EXPECT_LE(count({N::YellowEyes}, {P::Conjunctivitis}, {D::RedEyes}), 1);
  EXPECT_LE(count({N::RedSkin}, {P::PaleSkin}, {D::GreenSkin}), 1);
  EXPECT_LE(count({N::NoseBleed}, {}, {D::NosePus}), 1);
  EXPECT_LE(count({}, {P::ElevatedTemp}, {D::HighTemp}), 1);
  EXPECT_LE(count({}, {P::ElevatedPulse}, {D::ExtremePulse}), 1);
  EXPECT_LE(count({}, {P::SickBreath}, {D::VirusBreath}), 1);
  EXPECT_LE(count({}, {P::Sneeze, P::Hiccups, P::Cough}, {}), 1);

  // Never twice, never early, and one record each.
  std::map<int, int> records;
  // The offsets 100, 200 and 300 keep the three enums apart in one key, as their numbers overlap.
  // This works while no enum reaches 100 members.
  for (auto& r : s.Record().NotInfectorDatas) ++records[100 + int(r.NotInfector)];
  for (auto& r : s.Record().PossibleInfectorDatas) ++records[200 + int(r.PossibleInfector)];
  for (auto& r : s.Record().DefiniteInfectorDatas) ++records[300 + int(r.DefiniteInfector)];
  std::set<int> signs;
  for (N n : s.notInfectors) {
    // insert() reports false when the sign is already in the set, which is how a sign held twice
    // is found.
    EXPECT_TRUE(signs.insert(100 + int(n)).second);
    EXPECT_FALSE(SignCatalogue::CantNext(n, day)) << int(n);
  }
  for (P p : s.possibleInfectors) {
    EXPECT_TRUE(signs.insert(200 + int(p)).second);
    EXPECT_FALSE(SignCatalogue::CantNext(p, day)) << int(p);
  }
  for (D d : s.definiteInfectors) {
    EXPECT_TRUE(signs.insert(300 + int(d)).second);
    EXPECT_FALSE(SignCatalogue::CantNext(d, day)) << int(d);
  }
  // Looking up a sign without a record creates a 0 entry, which fails against 1. The size
  // comparison after the loop covers the other direction, a record for a sign the survivor does
  // not have.
  for (int sign : signs) EXPECT_EQ(records[sign], 1) << sign;
  EXPECT_EQ(records.size(), signs.size());
  // Weapons and zombie baggage lie in the bag, so either sign needs Baggage beside it.
  if (s.HasSign(N::Weapon) || s.HasSign(D::ZombieBaggage)) { EXPECT_TRUE(s.HasSign(N::Baggage)); }
  // Holds in one direction only: an infected survivor may well have no definite sign.
  if (!s.Data().IsInfector) { EXPECT_TRUE(s.definiteInfectors.empty()); }

  // Values within the ranges of their signs.
  const float t = s.Data().Temperature, pulse = s.Data().Pulse;
  // The definite sign is asked first, then the ambiguous one, then the normal range. The ranges
  // leave gaps, 36.4 to 37.5 and 40.5 to 41.5, so a measured temperature belongs to one class
  // only.
  if (s.HasSign(D::HighTemp)) {
    EXPECT_TRUE(t >= 41.5f && t <= 44.5f) << t;
  } else if (s.HasSign(P::ElevatedTemp)) {
    EXPECT_TRUE(t >= 37.5f && t <= 40.5f) << t;
  } else {
    EXPECT_TRUE(t >= 35.5f && t <= 36.4f) << t;
  }
  // The pulse is kept as a number that must be whole, so the papers can show it without decimals.
  EXPECT_EQ(pulse, std::floor(pulse));
  if (s.HasSign(D::ExtremePulse)) {
    EXPECT_TRUE(pulse >= 185 && pulse <= 194) << pulse;
  } else if (s.HasSign(P::ElevatedPulse)) {
    EXPECT_TRUE(pulse >= 125 && pulse <= 174) << pulse;
  } else {
    EXPECT_TRUE(pulse >= 65 && pulse <= 114) << pulse;
  }
  // The breath type is derived from the signs in the same order, definite before ambiguous, and
  // must not say anything the signs don't.
  EXPECT_EQ(s.Data().BreathType, s.HasSign(D::VirusBreath) ? BreathType::VirusBreath
                                 : s.HasSign(P::SickBreath) ? BreathType::Sick
                                                            : BreathType::Normal);

  // One scar per region; head scars only with variants of the worn head.
  std::set<PaintType> regions;
  const BodyPart* head = s.ActivePart(BodyType::Head);
  // Leaves CheckRules at once, since the scar and hair checks below read the head part.
  ASSERT_NE(head, nullptr);
  for (const PaintBodyScarData& p : Paintings(s)) {
    const PaintType r = RegionOf(s, p);
    // A region is finer than a body part: torso, arm and leg are all painted on the Body part, so
    // up to three scars may share it, but never two in one region.
    EXPECT_TRUE(regions.insert(r).second) << "two scars on region " << int(r);
    EXPECT_EQ(p.PaintBodyType, r == PaintType::Head ? BodyType::Head : BodyType::Body);
    if (r == PaintType::Head) {
      const ScarData* d = s.FindScarData(p.ScarType);
      // Head variants are made for one head shape each; one made for another head would not fit
      // the worn face.
      EXPECT_EQ(d->ScarDetailDatas.at(p.ScarIndex).HeadIndex, head->Index);
    }
  }

  // Body: grey over 50, the beard rules, a coat over every short shirt, a name that fits.
  const int age = s.Data().Age;
  EXPECT_TRUE(age >= 20 && age <= 65) << age;
  if (age > 50) {
    // Grey grows in a straight line with age: 51 gives 1 - 14/15, about 0.07, 58 gives about 0.53
    // and 65 gives 1, white. Dividing by a float matters, as whole numbers would drop the
    // fraction.
    const float g = 1.0f - (65.0f - age) / 15.0f;
    EXPECT_EQ(s.HairColor(), bg::Color(g, g, g, 1));
    EXPECT_EQ(s.BeardColor(), bg::Color(g, g, g, 1));
  } else {
    // Up to 50 the beard is plain black. The hair colour is left unchecked at these ages.
    EXPECT_EQ(s.BeardColor(), bg::Color(0, 0, 0, 1));
  }
  const bool beard = s.ActivePart(BodyType::Beard) != nullptr;
  // Three age bands for men: none up to 30, either way from 31 to 40, and always a beard over 40.
  // Between 31 and 40 only the agreement of record and body is checked.
  if (s.Sex() == Sex::Female || age <= 30) { EXPECT_FALSE(beard); }
  if (s.Sex() == Sex::Male && age > 40) {
    EXPECT_TRUE(beard);
    EXPECT_FALSE(s.Record().BeardTypes.empty());
  }
  if (!beard) { EXPECT_TRUE(s.Record().BeardTypes.empty()); }
  if (s.Sex() == Sex::Female) { EXPECT_NE(s.ActivePart(BodyType::Hair), nullptr); }
  const BodyPart* shirt = s.ActivePart(BodyType::Shirt);
  ASSERT_NE(shirt, nullptr);
  if (shirt->IsShortShirt) { EXPECT_NE(s.ActivePart(BodyType::Coat), nullptr); }
  for (BodyType t : {BodyType::Body, BodyType::Head, BodyType::Leg, BodyType::Shoe}) { EXPECT_NE(s.ActivePart(t), nullptr); }
  const BodyPart* hair = s.ActivePart(BodyType::Hair);
  // The range is half open: x is the first hair index allowed, y the first one no longer allowed.
  // A head with a negative x is not held to a range.
  if (hair && head->HairRange.x >= 0) {
    EXPECT_GE(hair->Index, head->HairRange.x);
    EXPECT_LT(hair->Index, head->HairRange.y);
  }
  EXPECT_EQ(s.Data().Sex, s.Sex() == Sex::Female ? "Female" : "Male");
  // The name must come from the list that matches the sex, so a mix-up of the two lists shows
  // here.
  EXPECT_TRUE(Has(s.Sex() == Sex::Female ? docs.femaleNames() : docs.maleNames(), s.Data().Name)) << s.Data().Name;

  // The bag: within the table, largest first, and the saved lists in bag order.
  const std::vector<KT_Object*>& objects = s.GetBagObject();
  if (!s.HasSign(N::Baggage)) {
    EXPECT_TRUE(objects.empty());
  } else {
    EXPECT_LE(s.Bag()->GetOccGrid(), KT_Bag::Capacity);
    // A survivor who has the Baggage sign carries at least two things.
    EXPECT_GE(objects.size(), 2u);
  }
  std::vector<int> normal, weapon, zombie;
  for (size_t i = 0; i < objects.size(); ++i) {
    // The size order is asked only of bags with ordinary things; with a weapon or zombie baggage
    // inside, it is not required.
    if (i > 0 && !s.HasSign(N::Weapon) && !s.HasSign(D::ZombieBaggage)) {
      EXPECT_GE(objects[i - 1]->OccupyGrid(), objects[i]->OccupyGrid());
    }
    (objects[i]->ObjectType() == ObjectType::Normal ? normal
     : objects[i]->ObjectType() == ObjectType::Weapon ? weapon
                                                       : zombie)
        .push_back(objects[i]->Index());
  }
  // Vectors compare in order, so the record must list the template indices in the very order they
  // lie in the bag, kind by kind.
  EXPECT_EQ(s.Record().TakeBaggage, normal);
  EXPECT_EQ(s.Record().TakeWeapon, weapon);
  EXPECT_EQ(s.Record().TakeZombieBaggage, zombie);
  // Contraband may not appear without its sign.
  if (!weapon.empty()) { EXPECT_TRUE(s.HasSign(N::Weapon)); }
  if (!zombie.empty()) { EXPECT_TRUE(s.HasSign(D::ZombieBaggage)); }
}

TEST_F(Generation, DayOneBringsTheGuidedThreeInOrder) {
  for (int round = 0; round < 12; ++round) {
    // Twelve different seeds: the guided three must come out the same whatever the random draws
    // are.
    bg::Random::Seed(1000 + round);
    const auto three = Generate(1, 3);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_FALSE(three[0]->Data().IsInfector);
    EXPECT_FALSE(three[1]->Data().IsInfector);
    EXPECT_TRUE(three[2]->Data().IsInfector);
    // The first: red skin and nothing else, no bag.
    EXPECT_EQ(three[0]->notInfectors, std::vector<NotInfector>{NotInfector::RedSkin});
    // One record as well as one sign, so nothing was noted that the body does not show.
    EXPECT_EQ(three[0]->Record().NotInfectorDatas.size(), 1u);
    EXPECT_TRUE(three[0]->possibleInfectors.empty());
    EXPECT_TRUE(three[0]->GetBagObject().empty());
    // The second: no sign at all.
    EXPECT_TRUE(three[1]->notInfectors.empty() && three[1]->possibleInfectors.empty() && three[1]->definiteInfectors.empty());
    // The third: exactly one bite, on an arm or the head, and no bag.
    EXPECT_EQ(three[2]->definiteInfectors, std::vector<DefiniteInfector>{DefiniteInfector::BiteMark});
    EXPECT_TRUE(three[2]->notInfectors.empty() && three[2]->possibleInfectors.empty());
    // Must hold before the next line reads element 0 and its painting.
    ASSERT_EQ(three[2]->Record().DefiniteInfectorDatas.size(), 1u);
    const PaintType r = RegionOf(*three[2], *three[2]->Record().DefiniteInfectorDatas[0].PaintBodyScarData);
    EXPECT_TRUE(r == PaintType::Arm || r == PaintType::Head) << int(r);
    EXPECT_TRUE(three[2]->GetBagObject().empty());
    for (auto* s : three) CheckRules(*s, 1, *documents);
    EXPECT_FALSE(manager->IsFirst);
  }
}

TEST_F(Generation, RosterSizesByDay) {
  // Runs on from the fixture's seed without reseeding, so each round sees new draws. The bounds
  // below allow between 3 and 6 survivors on day 2.
  for (int round = 0; round < 40; ++round) {
    manager->PlanDay(2);
    const auto& papers = manager->TodayData();
    const int infected = static_cast<int>(std::count_if(papers.begin(), papers.end(), [](auto& d) { return d.IsInfector; }));
    const int healthy = static_cast<int>(papers.size()) - infected;
    EXPECT_TRUE(healthy == 2 || healthy == 3) << healthy;
    EXPECT_TRUE(infected >= 1 && infected <= 3) << infected;
    EXPECT_EQ(manager->TodayCount(), static_cast<int>(papers.size()));
  }
  // The plan of day 2 is still there at this point, so planning day 3 has to clear it as well as
  // add nothing.
  manager->PlanDay(3);
  EXPECT_EQ(manager->TodayCount(), 0);
  EXPECT_TRUE(manager->TodayData().empty());
}

TEST_F(Generation, ManySurvivorsKeepEveryRule) {
  int withBag = 0, withScars = 0, women = 0, infectedWithoutDefinite = 0, ambiguousAmongThem = 0;
  // Days 2 and 4 lie before bags and fevers start on day 5, the other four on or after it. Day 1
  // is guided and day 3 brings nobody, so both are left out.
  for (int day : {2, 4, 5, 6, 9, 12}) {
    bg::Random::Seed(77 + day);
    // Generate plans the same day again whenever its roster runs out, which is how one day yields
    // 60 survivors. Six days make 360 in all.
    for (KT_Survivor* s : Generate(day, 60)) {
      CheckRules(*s, day, *documents);
      if (day < 5) {
        EXPECT_TRUE(s->GetBagObject().empty());
        EXPECT_FALSE(s->HasSign(PossibleInfector::ElevatedTemp) || s->HasSign(DefiniteInfector::HighTemp));
      }
      withBag += !s->GetBagObject().empty();
      withScars += !Paintings(*s).empty();
      women += s->Sex() == Sex::Female;
      if (s->Data().IsInfector && s->definiteInfectors.empty()) {
        ++infectedWithoutDefinite;
        ambiguousAmongThem += !s->possibleInfectors.empty();
      }
      // Destroying only marks the object; it goes at the flush after the loop. Clearing each day's
      // survivors keeps hundreds of bodies from piling up in the world.
      bg::Destroy(s->gameObject());
    }
    bg::World::Get().FlushDestroyed();
  }
  // The draws reach every kind of outcome.
  EXPECT_GT(withBag, 10);
  EXPECT_GT(withScars, 30);
  // Wide bounds on 360 survivors: they catch a draw that always or almost never gives women, not a
  // small shift in the odds.
  EXPECT_GT(women, 60);
  EXPECT_LT(women, 300);
  // An infected survivor without a definite sign shows an ambiguous one unless every draw failed.
  EXPECT_GT(infectedWithoutDefinite, 10);
  // Two misses are allowed for survivors whose draws all failed: out of 20 infected without a
  // definite sign at least 18 must show an ambiguous one.
  EXPECT_GE(ambiguousAmongThem, infectedWithoutDefinite - 2);
}

TEST_F(Generation, SaveRecordMatchesTheBody) {
  bg::Random::Seed(5);
  for (KT_Survivor* s : Generate(6, 8)) {
    s->transform()->SetPosition({1, 0, 2});
    const SurvivorSaveData saved = s->Save();
    EXPECT_EQ(saved.Sex, s->Sex());
    // One entry per worn part; a part missing from the record would be lost on loading.
    ASSERT_EQ(saved.AppearanceDatas.size(), s->ActiveParts().size());
    for (const AppearanceData& a : saved.AppearanceDatas) {
      const BodyPart* p = s->ActivePart(a.BodyType);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(a.Index, p->Index);
      EXPECT_EQ(a.TextureIndex, s->ClothingTextureIndex(a.BodyType));
      // A part that has textures must name the one it wears. Hats are let off, as they may be
      // saved with -1.
      if (!p->Textures.empty() && a.BodyType != BodyType::Hat) { EXPECT_GE(a.TextureIndex, 0); }
    }
    // The Body entry has to come first in the saved list.
    EXPECT_EQ(saved.AppearanceDatas[0].BodyType, BodyType::Body);
    EXPECT_EQ(glm::vec3(saved.Pos), glm::vec3(1, 0, 2));
    auto back = bg::FromJsonText<SurvivorSaveData>(bg::ToJsonText(saved));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->DefiniteInfectorDatas, saved.DefiniteInfectorDatas);
    EXPECT_EQ(back->NotInfectorDatas, saved.NotInfectorDatas);
    EXPECT_EQ(back->TakeBaggage, saved.TakeBaggage);
  }
}

// What a bag holds, as (kind, template index) pairs in any order.
std::multiset<std::pair<int, int>> BagContents(const KT_Survivor& s) {
  // A multiset, because a bag may hold the same template twice: a plain set would not notice if
  // one of the two were lost.
  std::multiset<std::pair<int, int>> out;
  for (const KT_Object* o : s.GetBagObject()) out.insert({static_cast<int>(o->ObjectType()), o->Index()});
  return out;
}

// The looks a renderer shows: every material's colours, offsets, scales and textures, and
// whether it is shown at all.
void ExpectSameLooks(const bg::SkinnedMeshRenderer* got, const bg::SkinnedMeshRenderer* want, const std::string& what) {
  SCOPED_TRACE(what);
  // Either both renderers exist or neither does; after that, one null check is enough for both.
  ASSERT_EQ(got == nullptr, want == nullptr);
  if (!got) return;
  EXPECT_EQ(got->gameObject()->activeSelf(), want->gameObject()->activeSelf());
  ASSERT_EQ(got->materialCount(), want->materialCount());
  for (int i = 0; i < got->materialCount(); ++i) {
    auto a = got->sharedMaterial(i), b = want->sharedMaterial(i);
    // An empty material slot must be empty on both sides, and at the same position.
    ASSERT_EQ(a == nullptr, b == nullptr) << "material " << i;
    if (!a) continue;
    EXPECT_EQ(a->vectors(), b->vectors()) << "material " << i;
    EXPECT_EQ(a->textures(), b->textures()) << "material " << i;
  }
}

// A saved survivor, written out and read back into a fresh copy of its template, is the same
// survivor: papers, status, marks, signs, worn parts and how they look (textures, colours, scars,
// tints, violet traces), glasses and bag.
TEST_F(Generation, SaveAndLoadThroughTheRecordRestoresTheSurvivor) {
  bg::Random::Seed(11);
  int withBag = 0, withMarks = 0, withScars = 0;
  // Day 6 is used because by then every sign may appear, bags, weapons and fevers included.
  for (KT_Survivor* s : Generate(6, 12)) {
    SCOPED_TRACE(s->GetFullName());
    s->transform()->SetPosition({3, 0, -2});
    // The player's marks and the survivor's later life are part of what it saves.
    s->AddPossibleInfector(PossibleInfector::Cough);
    s->AddNotInfector(NotInfector::Baggage);
    s->SetIsCheckTemperature(true);
    s->SetInQuarantine(true);
    s->SetStandQuarantineDay(2);
    s->CheckInQuarantine();  // two nights in the Quarantine show on the body, as they do after a restore
    s->SetTentIndex(4);
    s->SetBlockStandIndex(3);
    withMarks += !s->MarkPossibleInfectors().empty();

    const SurvivorSaveData saved = s->Save();
    // Goes through text and not straight from struct to struct, so whatever the JSON form drops is
    // missed on loading.
    auto read = bg::FromJsonText<SurvivorSaveData>(bg::ToJsonText(saved));
    ASSERT_TRUE(read.has_value());
    // A fresh body of the same sex, with none of the original's parts, signs or bag; all that it
    // shows later must come from the record.
    KT_Survivor* back = manager->GetSurvivor(s->Sex());
    ASSERT_NE(back, nullptr);
    back->Load(*read);

    // Comparing the two texts covers every saved member at once. The checks that follow look at
    // what the record alone cannot show: the body, its agent and its materials.
    EXPECT_EQ(bg::ToJsonText(back->Save()), bg::ToJsonText(saved)) << "saving the loaded survivor writes the same";
    EXPECT_EQ(back->GetFullName(), s->GetFullName());
    EXPECT_EQ(back->GetTemperature(), s->GetTemperature());
    EXPECT_EQ(back->GetPulse(), s->GetPulse());
    EXPECT_EQ(back->Data().IsInfector, s->Data().IsInfector);
    EXPECT_EQ(back->Data().BreathType, s->Data().BreathType);
    EXPECT_TRUE(back->InQuarantine());
    EXPECT_EQ(back->StandQuarantineDay(), 2);
    EXPECT_EQ(back->TentIndex(), 4);
    EXPECT_EQ(back->BlockStandIndex(), 3);
    EXPECT_EQ(glm::vec3(back->transform()->position()), glm::vec3(3, 0, -2));
    // The restored body can walk and be touched like one that was just made.
    ASSERT_NE(back->Agent(), nullptr);
    EXPECT_TRUE(back->Agent()->isActiveAndEnabled());
    ASSERT_FALSE(back->CheckColliders().empty());
    for (const auto& c : back->CheckColliders()) EXPECT_TRUE(c->enabled());
    EXPECT_EQ(back->MarkNotInfectors(), s->MarkNotInfectors());
    EXPECT_EQ(back->MarkPossibleInfectors(), s->MarkPossibleInfectors());
    EXPECT_EQ(back->MarkDefiniteInfectors(), s->MarkDefiniteInfectors());
    EXPECT_EQ(back->notInfectors, s->notInfectors);
    EXPECT_EQ(back->possibleInfectors, s->possibleInfectors);
    EXPECT_EQ(back->definiteInfectors, s->definiteInfectors);
    EXPECT_EQ(back->ShouldSound, s->ShouldSound);
    EXPECT_EQ(back->WornOrder(), s->WornOrder());
    // Goes through the parts of the original; extra parts on the loaded one would show in
    // WornOrder above.
    for (const auto& [type, part] : s->ActiveParts()) {
      const BodyPart* worn = back->ActivePart(type);
      ASSERT_NE(worn, nullptr) << NameOf(type);
      EXPECT_EQ(worn->Index, part.Index);
      EXPECT_EQ(back->ClothingTextureIndex(type), s->ClothingTextureIndex(type));
      ExpectSameLooks(worn->Skinned.get(), part.Skinned.get(), std::string(NameOf(type)));
    }
    for (BodyType type : {BodyType::Body, BodyType::Head}) {
      const auto& twins = s->RevealTwins(type);
      const auto& loaded = back->RevealTwins(type);
      // Must hold before the loop, which uses the same index on both lists.
      ASSERT_EQ(loaded.size(), twins.size());
      for (size_t i = 0; i < twins.size(); ++i)
        ExpectSameLooks(loaded[i].get(), twins[i].get(), "violet twin " + std::string(NameOf(type)) + std::to_string(i));
    }
    // Compares only whether glasses are worn; which pair it is was covered by GlassIndex in the
    // saved text.
    EXPECT_EQ(back->ActiveGlass() != nullptr, s->ActiveGlass() != nullptr);
    EXPECT_EQ(BagContents(*back), BagContents(*s));
    withBag += !BagContents(*s).empty();
    withScars += !Paintings(*s).empty();
  }
  // Guards against a test that passes because the draw gave nothing to compare.
  EXPECT_GT(withBag, 0) << "the draw gave no bag to check";
  EXPECT_GT(withScars, 0) << "the draw gave no scar to check";
  EXPECT_GT(withMarks, 0);
}

// A scar kind that may go anywhere, with one variant per region and one head variant per head.
ScarData AnywhereScar(const KT_Survivor& s, ScarType type) {
  ScarData d;
  d.ScarType = type;
  d.PaintTypes = {PaintType::Body, PaintType::Arm, PaintType::Leg, PaintType::Head};
  // The order matters to the tests: arms are at 3 and 5, torso and legs at the other places below
  // 8, and head variants follow from 8 on.
  const PaintType layout[] = {PaintType::Body, PaintType::Body, PaintType::Leg, PaintType::Arm,
                              PaintType::Leg,  PaintType::Arm,  PaintType::Body, PaintType::Leg};
  for (PaintType r : layout) {
    ScarDetailData v;
    v.PaintType = r;
    // Taken before the push, so Index equals the variant's position in the list, which is what a
    // record's ScarIndex is looked up by.
    v.Index = static_cast<int>(d.ScarDetailDatas.size());
    v.MapName = "_DetailMap0";
    v.NormalMapName = "_DetailNormalMap0";
    d.ScarDetailDatas.push_back(v);
  }
  // One variant for every head this survivor could wear, so the head region can always be painted.
  for (const BodyPart& head : s.Candidates(BodyType::Head)) {
    ScarDetailData v;
    v.PaintType = PaintType::Head;
    v.HeadIndex = head.Index;
    v.Index = static_cast<int>(d.ScarDetailDatas.size());
    v.MapName = "_DetailMap3";
    v.NormalMapName = "_DetailNormalMap3";
    d.ScarDetailDatas.push_back(v);
  }
  return d;
}

TEST_F(Generation, PaintScarTakesEachRegionOnce) {
  KT_Survivor* s = Generate(6, 1).at(0);
  const ScarData any = AnywhereScar(*s, ScarType::SkinCuts);
  // PaintScar writes each region it takes into this list and skips those already there, so the
  // caller must pass the same list for all scars of one survivor.
  std::vector<PaintType> used;
  const size_t before = s->Record().PossibleInfectorDatas.size();
  // The first flag and number stand for a definite sign, the second pair for an ambiguous one;
  // false and -1 leave the definite record alone, so the paintings land in PossibleInfectorDatas.
  for (int i = 0; i < 4; ++i) { EXPECT_TRUE(s->PaintScar(any, used, false, -1, true, int(PossibleInfector::SkinCuts))); }
  EXPECT_EQ(std::set<PaintType>(used.begin(), used.end()).size(), 4u);
  // With all four regions taken there is no place left: the call reports false and leaves both the
  // list and the records as they were.
  EXPECT_FALSE(s->PaintScar(any, used));
  EXPECT_EQ(used.size(), 4u);
  EXPECT_EQ(s->Record().PossibleInfectorDatas.size(), before + 4);
  // The painting lands on the part's skin material, in the variant's slot.
  const BodyPart* head = s->ActivePart(BodyType::Head);
  EXPECT_TRUE(head->Skinned->material(head->SkinIndex)->HasProperty("_DetailMap3"));

  // A head-only kind with no variant for the worn head is refused, and the head counts as used.
  ScarData strange;
  strange.ScarType = ScarType::EyePus;
  strange.PaintTypes = {PaintType::Head};
  ScarDetailData v;
  v.PaintType = PaintType::Head;
  // No variant matches the worn head, which makes the only allowed region unusable.
  v.HeadIndex = 99;
  strange.ScarDetailDatas = {v};
  std::vector<PaintType> fresh;
  EXPECT_FALSE(s->PaintScar(strange, fresh, true, int(DefiniteInfector::EyePus)));
  EXPECT_EQ(fresh, std::vector<PaintType>{PaintType::Head});
}

TEST_F(Generation, BitesLeaveATraceForTheVioletLight) {
  KT_Survivor* s = Generate(6, 1).at(0);
  const ScarData* bite = s->FindScarData(ScarType::BiteMark);
  ASSERT_NE(bite, nullptr);
  // The bite needs a reveal map of its own, as the search below recognises its trace by that
  // texture.
  ASSERT_TRUE(bite->RevealMap);
  const size_t before = s->RevealMaterials().size();
  std::vector<PaintType> used;
  ASSERT_TRUE(s->PaintScar(*bite, used, true, int(DefiniteInfector::BiteMark)));
  const auto reveal = s->RevealMaterials();
  // The survivor may already have traces from its own scars, so the number need not grow, but it
  // must not shrink or be zero.
  ASSERT_GE(reveal.size(), std::max<size_t>(before, 1));
  bool found = false;
  for (auto& m : reveal) found |= m->GetTexture("_BaseMap") == bite->RevealMap;
  EXPECT_TRUE(found);
  // Nothing shows until a light is aimed at it.
  for (auto& m : reveal) EXPECT_EQ(m->GetFloat("_LightRadius", -1), 0.0f);
}

TEST_F(Generation, DayOneBiteStaysOffTorsoAndLegs) {
  KT_Survivor* s = Generate(6, 1).at(0);
  const ScarData bite = AnywhereScar(*s, ScarType::BiteMark);
  // PaintScar goes by the current day when it paints, not by the day the survivor was made, so
  // setting the day afterwards is enough.
  days->SetDay(1);
  std::set<int> variants;
  for (int i = 0; i < 200; ++i) {
    // A new empty list each time offers all four regions again; with a shared one the places would
    // soon run out.
    std::vector<PaintType> used;
    ASSERT_TRUE(s->PaintScar(bite, used, true, int(DefiniteInfector::BiteMark)));
    EXPECT_TRUE(used[0] == PaintType::Arm || used[0] == PaintType::Head) << int(used[0]);
    // The newest record is the last one, so back() belongs to the call just made.
    variants.insert(s->Record().DefiniteInfectorDatas.back().PaintBodyScarData->ScarIndex);
  }
  // 3 and 5 are the arm variants of AnywhereScar and everything from 8 up is a head. Changing its
  // layout means changing these numbers.
  for (int v : variants) EXPECT_TRUE(v == 3 || v == 5 || v >= 8) << v;
  // From day 2 the torso and legs are fair game again.
  days->SetDay(2);
  std::set<PaintType> later;
  for (int i = 0; i < 200; ++i) {
    std::vector<PaintType> used;
    s->PaintScar(bite, used, true, int(DefiniteInfector::BiteMark));
    later.insert(used[0]);
  }
  // All four regions must turn up within 200 draws, so the limit of day 1 is really lifted and not
  // just loosened.
  EXPECT_EQ(later.size(), 4u);
}

TEST_F(Generation, SpawnedSurvivorsQueueUpAndTheCheckHandsOver) {
  // Comes first, since survivors need the navmesh to walk to their places.
  Floor();
  bg::Transform* head = bg::GameObject::Create("QueueHead")->transform();
  head->SetPosition({0, 0, 5});
  manager->SetStandTrans(head);
  // Places count from 0: with the head at z = 5, place 2 lies three units behind it, at z = 2.
  EXPECT_EQ(manager->GetQueuePosition(2).Position, glm::vec3(0, 0, 2));
  days->SetDay(4);
  manager->NewDay();
  EXPECT_FALSE(controller->NextOneInteractable());
  const int planned = manager->TodayCount();
  // The test needs three: one to leave the check, one still in the queue when the wrong exit is
  // tried, and one to die.
  ASSERT_GE(planned, 3);
  // Survivors appear over time, so this steps frame by frame for at most 1800 frames, 60 simulated
  // seconds, and stops as soon as all have come. The ASSERT after it catches a run that timed out.
  for (int f = 0; f < 30 * 60 && manager->SurvivorCount() < planned; ++f) Frames(1);
  ASSERT_EQ(manager->SurvivorCount(), planned);
  for (int f = 0; f < 30 * 10; ++f) Frames(1);
  // A copy, so queue[0] and queue[1] can still be used after NextSurvivor has taken the first one
  // out of the manager's queue.
  const auto queue = manager->Queue();
  for (int i = 0; i < planned; ++i) {
    EXPECT_TRUE(queue[i]->InitFinish);
    // Walked there over the navmesh: within the agent's stopping distance of the place.
    ASSERT_NE(queue[i]->Agent(), nullptr);
    EXPECT_LE(glm::distance(queue[i]->transform()->position(), manager->GetQueuePosition(i).Position),
              queue[i]->Agent()->stoppingDistance + 0.05f) << i;
    EXPECT_EQ(queue[i]->ShortWalks(), 0) << i;
  }
  // The first in line lets the player call it.
  EXPECT_TRUE(controller->NextOneInteractable());

  manager->NextSurvivor();
  KT_Survivor* current = manager->CurrentSurvivor();
  EXPECT_EQ(current, queue[0]);
  EXPECT_EQ(manager->SurvivorCount(), planned - 1);
  // While someone is at the check, the next one cannot be called.
  EXPECT_FALSE(controller->NextOneInteractable());
  // Twenty simulated seconds for the walk from the queue to the check, before the tablet is asked
  // whom it shows.
  for (int f = 0; f < 30 * 20; ++f) Frames(1);
  EXPECT_EQ(tablet->Survivor(), current);

  // Leaving a check one does not stand at changes nothing.
  manager->SurvivorExit(queue[1]);
  EXPECT_EQ(manager->CurrentSurvivor(), current);
  // The exit of the right survivor empties the check and the tablet and frees the button in one
  // call, without another frame.
  manager->SurvivorExit(current);
  EXPECT_EQ(manager->CurrentSurvivor(), nullptr);
  EXPECT_EQ(tablet->Survivor(), nullptr);
  EXPECT_TRUE(controller->NextOneInteractable());

  // A death at the check also lets the next one come.
  manager->NextSurvivor();
  KT_Survivor* second = manager->CurrentSurvivor();
  ASSERT_NE(second, nullptr);
  // Raises the event directly, without a real death, so only the manager's reaction to it is
  // tested.
  second->DeathEvent.Invoke(second);
  EXPECT_EQ(manager->CurrentSurvivor(), nullptr);
}

TEST_F(Generation, TheLastSurvivorOfAnEvacuationDayArmsTheConsole) {
  struct Case {
    int day;
    bool evacuation;
  };
  // Of the days tried, 5 and 9 are evacuation days, while 6 and 4 show that an empty queue alone
  // does not arm the console.
  for (Case c : {Case{5, true}, Case{6, false}, Case{9, true}, Case{4, false}}) {
    days->SetDay(c.day);
    int armed = 0;
    auto token = manager->EvacuationArmed.Subscribe([&] { ++armed; });
    // Nobody was planned or queued, so this survivor is the last of the day when it leaves.
    KT_Survivor* s = Add<KT_Survivor>("Alone");
    manager->SetCheckSurvivor(s);
    manager->SurvivorExit(s);
    EXPECT_EQ(armed, c.evacuation ? 1 : 0) << c.day;
    if (c.day == 5) { EXPECT_EQ(days->DayStep(), 3); }
    // Needed in every round: the handler refers to this round's counter, which is gone in the next
    // one, and the manager would still call it.
    manager->EvacuationArmed.Unsubscribe(token);
  }
}

}  // namespace
