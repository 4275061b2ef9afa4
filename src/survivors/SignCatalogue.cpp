/*
 * Sorts signs into groups of which a survivor may show one, gives each sign its first day, and
 * converts between scar kinds and signs. A conflict check takes the new sign's group from GroupOf
 * and lets Holds search the other category's list for a sign of that group. Each check names the
 * groups that count for its pair of categories. The scar conversions are plain arithmetic on enum
 * values, so reordering ScarType or the sign enums breaks them without a compile error. Nothing
 * here keeps state.
 */
#include "survivors/SignCatalogue.h"

#include <algorithm>

namespace KT::SignCatalogue {
namespace {

// The groups of mutually exclusive signs. A sign belongs to at most one group.
enum class Group { None, EyeColour, SkinColour, Nose, Temperature, Pulse, Breath, Sound };

Group GroupOf(NotInfector n) {
  switch (n) {
    case NotInfector::YellowEyes: return Group::EyeColour;
    case NotInfector::RedSkin: return Group::SkinColour;
    case NotInfector::NoseBleed: return Group::Nose;
    default: return Group::None;
  }
}
Group GroupOf(PossibleInfector p) {
  switch (p) {
    case PossibleInfector::Conjunctivitis: return Group::EyeColour;
    case PossibleInfector::PaleSkin: return Group::SkinColour;
    case PossibleInfector::ElevatedTemp: return Group::Temperature;
    case PossibleInfector::ElevatedPulse: return Group::Pulse;
    case PossibleInfector::SickBreath: return Group::Breath;
    case PossibleInfector::Sneeze:
    case PossibleInfector::Hiccups:
    case PossibleInfector::Cough: return Group::Sound;
    default: return Group::None;
  }
}
Group GroupOf(DefiniteInfector d) {
  switch (d) {
    case DefiniteInfector::RedEyes: return Group::EyeColour;
    case DefiniteInfector::GreenSkin: return Group::SkinColour;
    case DefiniteInfector::NosePus: return Group::Nose;
    case DefiniteInfector::HighTemp: return Group::Temperature;
    case DefiniteInfector::ExtremePulse: return Group::Pulse;
    case DefiniteInfector::VirusBreath: return Group::Breath;
    default: return Group::None;
  }
}

// True when `list` holds a sign of group `g`, counting only the groups in `allowed`.
template <class E>
bool Holds(const std::vector<E>& list, Group g, std::initializer_list<Group> allowed) {
  // Ungrouped signs stop here, so two signs that both map to None never exclude each other.
  if (g == Group::None || std::find(allowed.begin(), allowed.end(), g) == allowed.end()) return false;
  return std::any_of(list.begin(), list.end(), [g](E e) { return GroupOf(e) == g; });
}

}  // namespace

// Signs not named in a FirstDay switch are open from day 1, so a new enum value is available at
// once unless it gets a case.
int FirstDay(NotInfector n) {
  switch (n) {
    case NotInfector::Herpes:
    case NotInfector::Bruises: return 2;
    case NotInfector::Baggage:
    case NotInfector::Weapon: return 5;
    default: return 1;
  }
}
int FirstDay(PossibleInfector p) {
  switch (p) {
    case PossibleInfector::SkinRash: return 2;
    case PossibleInfector::Sneeze:
    case PossibleInfector::Hiccups:
    case PossibleInfector::Cough:
    case PossibleInfector::SickBreath: return 4;
    case PossibleInfector::ElevatedTemp:
    case PossibleInfector::ElevatedPulse: return 5;
    default: return 1;
  }
}
int FirstDay(DefiniteInfector d) {
  switch (d) {
    case DefiniteInfector::Necrosis: return 2;
    case DefiniteInfector::VirusBreath: return 4;
    case DefiniteInfector::HighTemp:
    case DefiniteInfector::ExtremePulse:
    case DefiniteInfector::ZombieBaggage: return 5;
    default: return 1;
  }
}

// The first day itself is allowed: Weapon has first day 5, so day 4 gives true and day 5 gives
// false.
bool CantNext(NotInfector n, int day) { return FirstDay(n) > day; }
bool CantNext(PossibleInfector p, int day) { return FirstDay(p) > day; }
bool CantNext(DefiniteInfector d, int day) { return FirstDay(d) > day; }

// Eye and skin colour are the only groups these two categories share; no possible sign maps to
// Nose.
bool CheckConflict(PossibleInfector p, const std::vector<NotInfector>& nots) {
  return Holds(nots, GroupOf(p), {Group::EyeColour, Group::SkinColour});
}
bool CheckConflict(PossibleInfector p, const std::vector<DefiniteInfector>& definites) {
  return Holds(definites, GroupOf(p), {Group::EyeColour, Group::SkinColour, Group::Temperature, Group::Pulse, Group::Breath});
}
// Sound is the only group with several possible signs, so Cough is refused beside Sneeze. A repeat
// of a sign from another group, such as PaleSkin twice, is not reported here.
bool CheckConflict(PossibleInfector p, const std::vector<PossibleInfector>& possibles) {
  return Holds(possibles, GroupOf(p), {Group::Sound});
}
// One match in either list is enough: GreenSkin is refused by RedSkin among the nots or by
// PaleSkin among the possibles.
bool CheckConflict(DefiniteInfector d, const std::vector<PossibleInfector>& possibles, const std::vector<NotInfector>& nots) {
  return Holds(nots, GroupOf(d), {Group::EyeColour, Group::SkinColour, Group::Nose}) ||
         Holds(possibles, GroupOf(d), {Group::EyeColour, Group::SkinColour, Group::Temperature, Group::Pulse, Group::Breath});
}
bool CheckConflict(NotInfector n, const std::vector<PossibleInfector>& possibles, const std::vector<DefiniteInfector>& definites) {
  return Holds(possibles, GroupOf(n), {Group::EyeColour, Group::SkinColour}) ||
         Holds(definites, GroupOf(n), {Group::EyeColour, Group::SkinColour, Group::Nose});
}

// Scar kinds come in blocks of four: 0 to 3, 4 to 7, and 8 upwards.
SymptomType CategoryOf(ScarType scar) {
  const int s = static_cast<int>(scar);
  return s < 4 ? SymptomType::NotInfector : s < 8 ? SymptomType::PossibleInfector : SymptomType::DefiniteInfector;
}
// Each block maps onto sign values 2 to 5 of its category, so kinds 0, 4 and 8 all give 2. The
// result means nothing without CategoryOf.
int SignOf(ScarType scar) {
  const int s = static_cast<int>(scar);
  return s < 4 ? s + 2 : s < 8 ? s - 2 : s - 6;
}
// The three ScarOf overloads undo SignOf: value 2 becomes kind 0 here, 4 for a possible sign and 8
// for a definite one. Values outside 2 to 5 have no scar.
std::optional<ScarType> ScarOf(NotInfector n) {
  const int v = static_cast<int>(n);
  if (v >= 2 && v <= 5) return static_cast<ScarType>(v - 2);
  return std::nullopt;
}
std::optional<ScarType> ScarOf(PossibleInfector p) {
  const int v = static_cast<int>(p);
  if (v >= 2 && v <= 5) return static_cast<ScarType>(v + 2);
  return std::nullopt;
}
std::optional<ScarType> ScarOf(DefiniteInfector d) {
  const int v = static_cast<int>(d);
  if (v >= 2 && v <= 5) return static_cast<ScarType>(v + 6);
  return std::nullopt;
}

}  // namespace KT::SignCatalogue
