#pragma once
// The action buttons of the on-screen controls.
namespace KT {

enum class ETCButtonType { Interact = 0, Sprint = 1, Crouch = 2, Zoom = 3, Use = 4, FlashLight = 5 };

}  // namespace KT
