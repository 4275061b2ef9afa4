#pragma once
// The materials a projectile can hit; each has its own impact effect.
#include <cstdint>

#include "platform/scene/enum_names.h"

namespace KT {

BG_ENUM(ItemMaterail, int32_t, Metal = 0, Wood = 1, Concrete = 2, Drit = 3, Rock = 4, Flesh = 5);
inline constexpr int ItemMaterailCount = 6;

}  // namespace KT
