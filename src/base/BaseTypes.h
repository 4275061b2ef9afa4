#pragma once
// The kinds of the base's buildings, of their drop areas and of the supplies carried to them. The
// values are fixed: saves and scenes hold them, and the supply kind indexes the item templates.
#include <cstdint>

#include "platform/scene/enum_names.h"

namespace KT {

BG_ENUM(BaseType, int32_t, Generator = 0, Tents = 1, DiningRoom = 2, Clinic = 3, Tower = 4, Shelves = 5);
BG_ENUM(BaseAreaType, int32_t, Generator = 0, DiningRoom = 1, Clinic = 2);
BG_ENUM(SupplyItemType, int32_t, Provision = 0, Medkits = 1, Fuel = 2);

inline constexpr int SupplyItemTypeCount = 3;

}  // namespace KT
