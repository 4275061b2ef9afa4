#include "player/KT_CharacterMovement.h"

#include "platform/scene/registry.h"

namespace KT {

BG_REGISTER_COMPONENT(KT_CharacterMovement);

}  // namespace KT
