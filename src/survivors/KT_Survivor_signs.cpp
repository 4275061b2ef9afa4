/*
 * Decides which signs a survivor carries and makes them visible. DrawSigns picks candidates in the
 * order definite, possible, not infected, testing each against the day's rules and what was drawn
 * before. The Give methods apply one sign and write its record, while DrawSigns adds it to the
 * sign list only if that worked. Scar signs go through PaintScar, which finds a free body region
 * and writes the record itself. For a saved survivor RebuildSigns restores the lists from the
 * records, and RepaintSigns puts the look back without drawing anything anew.
 */
#include "survivors/KT_Survivor.h"

// The survivor's signs: the day's catalogue rules, the draw of its signs when it is created, and
// what each sign does to the body (tints, scars painted on a free region, vital values, a bag).
#include "core/DayManager.h"
#include "platform/log/log.h"
#include "platform/render/material.h"
#include "platform/time/random.h"
#include "survivors/KT_Survivor_shared.h"
#include "survivors/SignCatalogue.h"
#include "survivors/SurvivorManager.h"

namespace KT {
namespace {

using survivor_detail::Contains;
using survivor_detail::kMaxAttempts;

// Day-1 bite variants that would land on the torso or a leg.
constexpr int kDay1BiteExcluded[] = {0, 1, 2, 4, 6, 7};

}  // namespace

// ---- catalogue -----------------------------------------------------------------------------------

bool KT_Survivor::CantNext(NotInfector n) {
  // Without a day manager the rules of day 1 apply.
  DayManager* days = DayManager::Instance();
  return SignCatalogue::CantNext(n, days ? days->Day() : 1);
}
bool KT_Survivor::CantNext(PossibleInfector p) {
  DayManager* days = DayManager::Instance();
  return SignCatalogue::CantNext(p, days ? days->Day() : 1);
}
bool KT_Survivor::CantNext(DefiniteInfector d) {
  DayManager* days = DayManager::Instance();
  return SignCatalogue::CantNext(d, days ? days->Day() : 1);
}
// The CheckConflict overloads take the candidate first and the signs already given after it; which
// pairs clash is decided in SignCatalogue alone.
bool KT_Survivor::CheckConflict(PossibleInfector p, const std::vector<NotInfector>& nots) {
  return SignCatalogue::CheckConflict(p, nots);
}
bool KT_Survivor::CheckConflict(PossibleInfector p, const std::vector<DefiniteInfector>& definites) {
  return SignCatalogue::CheckConflict(p, definites);
}
bool KT_Survivor::CheckConflict(PossibleInfector p, const std::vector<PossibleInfector>& possibles) {
  return SignCatalogue::CheckConflict(p, possibles);
}
bool KT_Survivor::CheckConflict(DefiniteInfector d, const std::vector<PossibleInfector>& possibles,
                                const std::vector<NotInfector>& nots) {
  return SignCatalogue::CheckConflict(d, possibles, nots);
}
bool KT_Survivor::CheckConflict(NotInfector n, const std::vector<PossibleInfector>& possibles,
                                const std::vector<DefiniteInfector>& definites) {
  return SignCatalogue::CheckConflict(n, possibles, definites);
}

bool KT_Survivor::HasSign(NotInfector n) const { return Contains(notInfectors, n); }
bool KT_Survivor::HasSign(PossibleInfector p) const { return Contains(possibleInfectors, p); }
bool KT_Survivor::HasSign(DefiniteInfector d) const { return Contains(definiteInfectors, d); }

// ---- signs -------------------------------------------------------------------------------------

const ScarData* KT_Survivor::FindScarData(ScarType type) const {
  // The pointer leads into m_ScarDatas and is not owned by the caller. Null means the kind has no
  // data here, and the Give methods then report the sign as not given.
  for (const ScarData& s : m_ScarDatas)
    if (s.ScarType == type) return &s;
  return nullptr;
}

void KT_Survivor::GiveBaggageSign() {
  // Both ZombieBaggage and Weapon ask for a bag, so a second request must not add a second sign or
  // record.
  if (HasSign(NotInfector::Baggage)) return;
  // List and record are written together here because the callers add only the sign they were
  // asked for, not the bag that comes with it.
  notInfectors.push_back(NotInfector::Baggage);
  m_Record.NotInfectorDatas.push_back({NotInfector::Baggage, std::nullopt});
}

// The tints a sign puts on the eyes or the skin; signs without one leave the body as it is.
void KT_Survivor::ShowLook(NotInfector n) {
  SurvivorManager* manager = SurvivorManager::Instance();
  // Without a manager there are no colours to take, so the sign is still given but leaves no tint.
  if (!manager) return;
  if (n == NotInfector::YellowEyes) TintEyes(manager->YellowEye());
  if (n == NotInfector::RedSkin) TintHeadSkin(manager->RedSkin());
}
void KT_Survivor::ShowLook(PossibleInfector p) {
  SurvivorManager* manager = SurvivorManager::Instance();
  if (!manager) return;
  if (p == PossibleInfector::Conjunctivitis) TintEyes(manager->ConjunctivitisEye());
  if (p == PossibleInfector::PaleSkin) TintAllSkin(manager->PaleSkin());
}
void KT_Survivor::ShowLook(DefiniteInfector d) {
  SurvivorManager* manager = SurvivorManager::Instance();
  if (!manager) return;
  if (d == DefiniteInfector::RedEyes) TintEyes(manager->RedEye());
  if (d == DefiniteInfector::GreenSkin) TintAllSkin(manager->GreenSkin());
}

// Returns whether the sign took hold. On true its record has been written, and the caller must add
// the sign to definiteInfectors itself; on false neither may happen, or lists and records would
// drift apart.
bool KT_Survivor::GiveDefinite(DefiniteInfector d) {
  if (auto scar = SignCatalogue::ScarOf(d)) {
    const ScarData* data = FindScarData(*scar);
    // Returns at once because PaintScar has already pushed the record together with its painting;
    // going on to the push below would record the scar twice.
    return data && PaintScar(*data, m_PaintedRegions, true, static_cast<int>(d));
  }
  ShowLook(d);
  switch (d) {
    // Lies wholly above the 37.5 to 40.5 of ElevatedTemp, so the reading tells a definite sign
    // from a possible one.
    case DefiniteInfector::HighTemp: Data().Temperature = bg::Random::Range(41.5f, 44.5f); break;
    // The integer range leaves out its upper bound, so this gives 185 to 194, clear of the 125 to
    // 174 of ElevatedPulse.
    case DefiniteInfector::ExtremePulse: Data().Pulse = static_cast<float>(bg::Random::Range(185, 195)); break;
    case DefiniteInfector::VirusBreath: Data().BreathType = BreathType::VirusBreath; break;
    case DefiniteInfector::ZombieBaggage: GiveBaggageSign(); break;
    default: break;
  }
  // An empty painting marks a sign that is no scar; RepaintSigns then restores it through
  // ShowLook.
  m_Record.DefiniteInfectorDatas.push_back({d, std::nullopt});
  return true;
}

bool KT_Survivor::GivePossible(PossibleInfector p) {
  if (auto scar = SignCatalogue::ScarOf(p)) {
    const ScarData* data = FindScarData(*scar);
    return data && PaintScar(*data, m_PaintedRegions, false, -1, true, static_cast<int>(p));
  }
  ShowLook(p);
  switch (p) {
    case PossibleInfector::ElevatedTemp: Data().Temperature = bg::Random::Range(37.5f, 40.5f); break;
    case PossibleInfector::ElevatedPulse: Data().Pulse = static_cast<float>(bg::Random::Range(125, 175)); break;
    case PossibleInfector::SickBreath: Data().BreathType = BreathType::Sick; break;
    case PossibleInfector::Sneeze:
    case PossibleInfector::Hiccups:
    // The three sounding signs share one flag, which RebuildSigns works out again from the list
    // after loading.
    case PossibleInfector::Cough: ShouldSound = true; break;
    default: break;
  }
  m_Record.PossibleInfectorDatas.push_back({p, std::nullopt});
  return true;
}

bool KT_Survivor::GiveNot(NotInfector n) {
  if (auto scar = SignCatalogue::ScarOf(n)) {
    const ScarData* data = FindScarData(*scar);
    return data && PaintScar(*data, m_PaintedRegions);
  }
  ShowLook(n);
  switch (n) {
    // Gives the bag before Weapon is recorded below, so the lists and the records both hold
    // Baggage first and Weapon second.
    case NotInfector::Weapon: GiveBaggageSign(); break;
    default: break;
  }
  m_Record.NotInfectorDatas.push_back({n, std::nullopt});
  return true;
}

void KT_Survivor::DrawSigns() {
  SurvivorManager* manager = SurvivorManager::Instance();
  // Regions painted for an earlier draw must not block this one; from here on the list keeps two
  // scars of this survivor off the same region.
  m_PaintedRegions.clear();
  if (manager && manager->IsFirst) {
    // The guided first survivor shows one thing only: a flushed face.
    ShowLook(NotInfector::RedSkin);
    notInfectors.push_back(NotInfector::RedSkin);
    m_Record.NotInfectorDatas.push_back({NotInfector::RedSkin, std::nullopt});
    // Lowered at once, so the next survivor goes through the ordinary draw.
    manager->IsFirst = false;
    m_GuidedFirst = true;
    return;
  }
  const int day = Today();

  // The upper bound is left out, so the count is 1 or 2. It is the number of tries, not of signs:
  // a sign that cannot be painted uses up its try.
  int count = bg::Random::Range(1, 3);
  // An infected survivor gets definite signs half of the time, but without a roll deciding it on
  // day 1, since no possible signs are drawn that day to give it away.
  if (Data().IsInfector && (bg::Random::Value() < 0.5f || day == 1)) {
    if (day == 1) count = 1;
    for (int i = 0; i < count; ++i) {
      // Day 1 starts from the bite; should the rules turn it down, the loop below draws from all
      // definite signs instead.
      auto candidate = day == 1 ? DefiniteInfector::BiteMark
                                : static_cast<DefiniteInfector>(bg::Random::Range(0, DefiniteInfectorCount));
      bool found = false;
      // The cap ends the search when the rules leave no candidate, which would otherwise loop
      // forever.
      for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        bg::log::Info("DefiniteInfector  %s %s  %s", Data().Name.c_str(), Data().Surname.c_str(),
                      std::string(NameOf(candidate)).c_str());
        if (!HasSign(candidate) && !CantNext(candidate)) {
          found = true;
          break;
        }
        candidate = static_cast<DefiniteInfector>(bg::Random::Range(0, DefiniteInfectorCount));
      }
      // If this search found nothing, another would face the same lists and the same day, so the
      // remaining tries are dropped.
      if (!found) break;
      if (GiveDefinite(candidate)) {
        definiteInfectors.push_back(candidate);
        bg::log::Info("Add Definite  %s", std::string(NameOf(candidate)).c_str());
      }
    }
  }
  // On day 1 the draw ends here, so a healthy survivor has no signs at all unless it is the guided
  // first one.
  if (day == 1) return;

  // An infected survivor without a definite sign comes here whatever the roll, whether it lost the
  // first roll or its scar could not be painted. For the others it is an even chance.
  if (bg::Random::Value() < 0.5f || (Data().IsInfector && definiteInfectors.empty())) {
    count = bg::Random::Range(1, 3);
    for (int i = 0; i < count; ++i) {
      auto candidate = static_cast<PossibleInfector>(bg::Random::Range(0, PossibleInfectorCount));
      bool found = false;
      for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        // The definite signs are settled by now, so the possible ones have to fit them and each
        // other.
        if (!HasSign(candidate) && !CantNext(candidate) && !CheckConflict(candidate, definiteInfectors) &&
            !CheckConflict(candidate, possibleInfectors)) {
          found = true;
          break;
        }
        candidate = static_cast<PossibleInfector>(bg::Random::Range(0, PossibleInfectorCount));
      }
      if (!found) break;
      if (GivePossible(candidate)) possibleInfectors.push_back(candidate);
    }
  }

  if (bg::Random::Value() < 0.5f) {
    count = bg::Random::Range(1, 3);
    for (int i = 0; i < count; ++i) {
      auto candidate = static_cast<NotInfector>(bg::Random::Range(0, NotInfectorCount));
      bool found = false;
      for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        // Drawn last, so the candidate must agree with both other lists; HasSign also turns down a
        // Baggage that came along with ZombieBaggage or Weapon.
        if (!HasSign(candidate) && !CantNext(candidate) && !CheckConflict(candidate, possibleInfectors, definiteInfectors)) {
          found = true;
          break;
        }
        candidate = static_cast<NotInfector>(bg::Random::Range(0, NotInfectorCount));
      }
      if (!found) break;
      // A weapon always travels in a bag: GiveNot puts the bag's own sign first.
      if (GiveNot(candidate)) notInfectors.push_back(candidate);
    }
  }
}

// Picks a free region and a variant for it, paints it and writes the record. False means that
// nothing was painted or recorded. paintTypes is read and extended: it holds the regions already
// used on this survivor. The two unnamed parameters have no effect.
bool KT_Survivor::PaintScar(const ScarData& scarData, std::vector<PaintType>& paintTypes, bool isDefiniteInfector,
                            int definiteInfector, bool, int) {
  // Lists each free region once, so a kind that names a region several times does not make it more
  // likely. With regions A, A and B listed and B already used, only A remains.
  std::vector<PaintType> regions;
  for (PaintType r : scarData.PaintTypes)
    if (!Contains(paintTypes, r) && !Contains(regions, r)) regions.push_back(r);
  const bool day1Bite =
      isDefiniteInfector && definiteInfector == static_cast<int>(DefiniteInfector::BiteMark) && Today() == 1;
  // Day 1 has no scanner: the day's bite goes where it can be seen through clothes, the face (a
  // forearm is under every long sleeve and every coat but the vest).
  if (day1Bite)
    std::erase_if(regions, [](PaintType r) { return r != PaintType::Head; });
  if (regions.empty()) return false;

  const PaintType region = regions[bg::Random::Range(0, static_cast<int>(regions.size()))];
  // Claims the region, so that later scars of this survivor choose another one.
  paintTypes.push_back(region);

  std::vector<int> positions;
  // Collects places in ScarDetailDatas, not the variants' own Index values; the day-1 exclusions
  // are places too, so reordering the data changes what they exclude.
  for (int i = 0; i < static_cast<int>(scarData.ScarDetailDatas.size()); ++i)
    if (scarData.ScarDetailDatas[i].PaintType == region) positions.push_back(i);
  if (day1Bite)
    std::erase_if(positions, [](int i) {
      return std::find(std::begin(kDay1BiteExcluded), std::end(kDay1BiteExcluded), i) != std::end(kDay1BiteExcluded);
    });
  // A region the kind lists without a variant for it: nothing to paint.
  if (positions.empty()) return false;
  const int position = positions[bg::Random::Range(0, static_cast<int>(positions.size()))];

  // The body model has one skin part for every region other than the head, so those regions differ
  // only in the variant's placement.
  const BodyType partType = region == PaintType::Head ? BodyType::Head : BodyType::Body;
  const BodyPart* part = ActivePart(partType);
  const ScarDetailData* variant = &scarData.ScarDetailDatas[position];
  if (region == PaintType::Head) {
    std::vector<const ScarDetailData*> fitting;
    const int headIndex = part ? part->Index : -1;
    // A head variant fits one head model only, so for the head the choice is made again among the
    // variants whose HeadIndex matches the head being worn. With head 2 active, variants for heads
    // 0 and 1 drop out.
    for (const ScarDetailData& d : scarData.ScarDetailDatas)
      if (d.PaintType == PaintType::Head && d.HeadIndex == headIndex) fitting.push_back(&d);
    if (fitting.empty()) return false;
    variant = fitting[bg::Random::Range(0, static_cast<int>(fitting.size()))];
  }

  // Taken once, then both painted and recorded, so that a reloaded survivor shows the scar in the
  // same spot.
  const glm::vec2 offset = variant->GetOffset();
  ApplyScar(scarData, *variant, partType, offset);

  // Keeps the variant's Index rather than its place in the list, because RepaintSigns searches by
  // Index.
  PaintBodyScarData record{scarData.ScarType, partType, variant->Index, offset};
  const int sign = SignCatalogue::SignOf(scarData.ScarType);
  // The scar's kind decides which record list it joins, not the caller's flags; this is the record
  // the Give methods leave to PaintScar.
  switch (SignCatalogue::CategoryOf(scarData.ScarType)) {
    case SymptomType::NotInfector: m_Record.NotInfectorDatas.push_back({static_cast<NotInfector>(sign), record}); break;
    case SymptomType::PossibleInfector: m_Record.PossibleInfectorDatas.push_back({static_cast<PossibleInfector>(sign), record}); break;
    case SymptomType::DefiniteInfector: m_Record.DefiniteInfectorDatas.push_back({static_cast<DefiniteInfector>(sign), record}); break;
  }
  return true;
}

// Paints the variant on the worn part's skin, and its violet-light trace when the kind has one.
void KT_Survivor::ApplyScar(const ScarData& scarData, const ScarDetailData& variant, BodyType partType,
                            const glm::vec2& offset) {
  const BodyPart* part = ActivePart(partType);
  if (!part) return;
  // A negative SkinIndex means there is no skin slot to paint; the violet-light trace below is
  // still tried.
  if (part->Skinned && part->SkinIndex >= 0)
    if (auto m = part->Skinned->material(part->SkinIndex)) {
      m->SetTexture(variant.MapName, scarData.DetailMap);
      m->SetTextureOffset(variant.MapName, offset);
      m->SetTextureScale(variant.MapName, variant.Tiling);
      m->SetTexture(variant.NormalMapName, scarData.DetailNormalMap);
    }
  if (!scarData.RevealMap) return;
  // The twins are matched to the worn part by its Index, so the bounds and the empty slot are
  // checked before use.
  auto& twins = RevealTwins(partType);
  if (part->Index < 0 || part->Index >= static_cast<int>(twins.size()) || !twins[part->Index]) return;
  bg::SkinnedMeshRenderer* twin = twins[part->Index].get();
  twin->gameObject()->SetActive(true);
  if (auto m = twin->material(0)) {
    m->SetTexture("_BaseMap", scarData.RevealMap);
    // The same offset and tiling as on the skin, so the trace lies over the scar it belongs to.
    m->SetTextureOffset("_BaseMap", offset);
    m->SetTextureScale("_BaseMap", variant.Tiling);
  }
}

// ---- rebuilding saved signs ------------------------------------------------------------------------

// The sign lists follow the records: one sign per record, in the records' order.
void KT_Survivor::RebuildSigns() {
  // Cleared first, so calling this again does not double the signs.
  notInfectors.clear();
  possibleInfectors.clear();
  definiteInfectors.clear();
  for (const NotInfectorData& r : m_Record.NotInfectorDatas) notInfectors.push_back(r.NotInfector);
  for (const PossibleInfectorData& r : m_Record.PossibleInfectorDatas) possibleInfectors.push_back(r.PossibleInfector);
  for (const DefiniteInfectorData& r : m_Record.DefiniteInfectorDatas) definiteInfectors.push_back(r.DefiniteInfector);
  // GivePossible raises this flag only while drawing, so a loaded survivor needs it worked out
  // from its signs.
  ShouldSound = HasSign(PossibleInfector::Sneeze) || HasSign(PossibleInfector::Hiccups) || HasSign(PossibleInfector::Cough);
}

// Paints the recorded scars again and puts back the tints, on a body already rebuilt.
void KT_Survivor::RepaintSigns() {
  m_PaintedRegions.clear();
  // Returns true when the sign is a scar, even if its data or variant can no longer be found;
  // false sends the caller to ShowLook for a tint. No records are written, as these are the ones
  // being read.
  auto repaint = [this](const std::optional<PaintBodyScarData>& painting) {
    if (!painting) return false;
    const ScarData* data = FindScarData(painting->ScarType);
    if (!data) return true;
    const auto& variants = data->ScarDetailDatas;
    auto it = std::find_if(variants.begin(), variants.end(),
                           [&](const ScarDetailData& d) { return d.Index == painting->ScarIndex; });
    if (it == variants.end()) {
      bg::log::Warn("Survivor: no placement %d for a saved scar", painting->ScarIndex);
      return true;
    }
    // Fills the list of used regions again, as the draw would have left it.
    if (!Contains(m_PaintedRegions, it->PaintType)) m_PaintedRegions.push_back(it->PaintType);
    ApplyScar(*data, *it, painting->PaintBodyType, painting->Offset);
    return true;
  };
  for (const NotInfectorData& r : m_Record.NotInfectorDatas)
    if (!repaint(r.PaintBodyScarData)) ShowLook(r.NotInfector);
  for (const PossibleInfectorData& r : m_Record.PossibleInfectorDatas)
    if (!repaint(r.PaintBodyScarData)) ShowLook(r.PossibleInfector);
  for (const DefiniteInfectorData& r : m_Record.DefiniteInfectorDatas)
    if (!repaint(r.PaintBodyScarData)) ShowLook(r.DefiniteInfector);
}

}  // namespace KT
