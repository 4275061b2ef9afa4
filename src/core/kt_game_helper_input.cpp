// The input getters: every game input is read here, so a new device only has to feed the names.
#include "core/KT_GameHelper.h"
#include "platform/input/input.h"

namespace KT {

using bg::Input;

// Walking, cart and drone each read their own pair of axis names, here and in the rotation getters
// below, so one can be rebound without changing the others.
glm::vec2 KT_GameHelper::GetMoveInput() { return Input::GetAxis2("Horizontal", "Vertical"); }
glm::vec2 KT_GameHelper::GetCartMoveInput() { return Input::GetAxis2("CartHor", "CartVer"); }
glm::vec2 KT_GameHelper::GetDroneMoveInput() { return Input::GetAxis2("DroneHorizontal", "DroneVertical"); }
glm::vec2 KT_GameHelper::GetRotateInput() { return Input::GetAxis2("Mouse X", "Mouse Y"); }
glm::vec2 KT_GameHelper::GetCartRotateInput() { return Input::GetAxis2("CartMouseX", "CartMouseY"); }
glm::vec2 KT_GameHelper::GetDroneRotateInput() { return Input::GetAxis2("DroneMouseX", "DroneMouseY"); }
// GetButton asks whether the button is down now, which suits an action that lasts while it is
// held, as climbing, sinking and jumping do here.
bool KT_GameHelper::GetDroneDown() { return Input::GetButton("DroneDown"); }
bool KT_GameHelper::GetDroneUp() { return Input::GetButton("DroneUp"); }
bool KT_GameHelper::GetJump() { return Input::GetButton("Jump"); }
// From here on the getters use GetButtonDown, which reports the press and not the hold. A caller
// that wants a lasting state must keep it itself.
bool KT_GameHelper::GetSprint() { return Input::GetButtonDown("Sprint"); }
bool KT_GameHelper::GetCrouch() { return Input::GetButtonDown("Crouch"); }
bool KT_GameHelper::GetInteract() { return Input::GetButtonDown("Interact"); }
bool KT_GameHelper::GetZoom() { return Input::GetButtonDown("Zoom"); }
bool KT_GameHelper::GetOutCart() { return Input::GetButtonDown("OutCart"); }

}  // namespace KT
