#pragma once
// The rules of the sign catalogue: the first day each sign may occur, the groups of signs that
// exclude one another, and how scar kinds map onto signs. Pure functions of their arguments.
#include <optional>
#include <vector>

#include "survivors/SurvivorTypes.h"

namespace KT::SignCatalogue {

// The first day a sign may be given.
int FirstDay(NotInfector n);
int FirstDay(PossibleInfector p);
int FirstDay(DefiniteInfector d);

// True when the sign's first day is later than `day`.
bool CantNext(NotInfector n, int day);
bool CantNext(PossibleInfector p, int day);
bool CantNext(DefiniteInfector d, int day);

// The conflict checks generation uses, one per pair of categories (see KT_Survivor).
bool CheckConflict(PossibleInfector p, const std::vector<NotInfector>& nots);
bool CheckConflict(PossibleInfector p, const std::vector<DefiniteInfector>& definites);
bool CheckConflict(PossibleInfector p, const std::vector<PossibleInfector>& possibles);
bool CheckConflict(DefiniteInfector d, const std::vector<PossibleInfector>& possibles, const std::vector<NotInfector>& nots);
bool CheckConflict(NotInfector n, const std::vector<PossibleInfector>& possibles, const std::vector<DefiniteInfector>& definites);

// The category of a scar kind, and its sign within that category.
SymptomType CategoryOf(ScarType scar);
int SignOf(ScarType scar);
// The scar kind a sign is painted as, if it is a scar sign.
std::optional<ScarType> ScarOf(NotInfector n);
std::optional<ScarType> ScarOf(PossibleInfector p);
std::optional<ScarType> ScarOf(DefiniteInfector d);

}  // namespace KT::SignCatalogue
