#pragma once
// The action buttons of the on-screen controls; the on-screen buttons are named after them.
#include <cstdint>

#include "platform/scene/enum_names.h"

namespace KT {

BG_ENUM(ETCButtonType, int32_t, Interact = 0, Sprint = 1, Crouch = 2, Zoom = 3, Use = 4, FlashLight = 5);

}  // namespace KT
