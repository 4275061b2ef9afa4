// SDL's key, gamepad and mouse numbers as the engine's values.
#include "platform/input/input_sdl.h"

#include <array>

namespace bg::sdl {

// Key values are the USB HID usage codes SDL's scancodes are, so converting is checking the key
// is one the engine names.
Key KeyFromScancode(SDL_Scancode scancode) {
  // Built once, on the first call, from the same list that defines Key, so a key added to
  // BG_KEY_LIST is accepted here without another edit. The table is needed because the codes have
  // gaps: 50 and 100, for instance, lie between listed keys but belong to none.
  static const std::array<bool, kKeyCodeCount> named = [] {
    std::array<bool, kKeyCodeCount> n{};
#define BG_NAMED_KEY(id, code, name) n[code] = true;
    BG_KEY_LIST(BG_NAMED_KEY)
#undef BG_NAMED_KEY
    return n;
  }();
  const int code = int(scancode);
  // The range tests must come before the lookup, since SDL scancodes go past the 256 entries of
  // the table. Code 4 gives Key::A, 50 is in range but not named and gives Unknown, and 300 stops
  // at the range test.
  return code > 0 && code < kKeyCodeCount && named[code] ? Key(code) : Key::Unknown;
}

// Needs no table, as a Key's value is the scancode itself; Key::Unknown is 0, which is
// SDL_SCANCODE_UNKNOWN.
SDL_Scancode ScancodeOf(Key key) { return SDL_Scancode(int(key)); }

std::optional<GamepadAxis> GamepadAxisFromSdl(int axis) {
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: return GamepadAxis::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY: return GamepadAxis::LeftY;
    case SDL_CONTROLLER_AXIS_RIGHTX: return GamepadAxis::RightX;
    case SDL_CONTROLLER_AXIS_RIGHTY: return GamepadAxis::RightY;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return GamepadAxis::LeftTrigger;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return GamepadAxis::RightTrigger;
    default: return std::nullopt;
  }
}

// Mapped case by case rather than cast, so the order of the engine's button list does not have to
// follow SDL's numbering. A number without a case here, SDL's invalid -1 included, gives nullopt.
std::optional<GamepadButton> GamepadButtonFromSdl(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return GamepadButton::A;
    case SDL_CONTROLLER_BUTTON_B: return GamepadButton::B;
    case SDL_CONTROLLER_BUTTON_X: return GamepadButton::X;
    case SDL_CONTROLLER_BUTTON_Y: return GamepadButton::Y;
    case SDL_CONTROLLER_BUTTON_BACK: return GamepadButton::Back;
    case SDL_CONTROLLER_BUTTON_GUIDE: return GamepadButton::Guide;
    case SDL_CONTROLLER_BUTTON_START: return GamepadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return GamepadButton::LeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return GamepadButton::RightStick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return GamepadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return GamepadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return GamepadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return GamepadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return GamepadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return GamepadButton::DpadRight;
    case SDL_CONTROLLER_BUTTON_MISC1: return GamepadButton::Misc1;
    case SDL_CONTROLLER_BUTTON_PADDLE1: return GamepadButton::Paddle1;
    case SDL_CONTROLLER_BUTTON_PADDLE2: return GamepadButton::Paddle2;
    case SDL_CONTROLLER_BUTTON_PADDLE3: return GamepadButton::Paddle3;
    case SDL_CONTROLLER_BUTTON_PADDLE4: return GamepadButton::Paddle4;
    case SDL_CONTROLLER_BUTTON_TOUCHPAD: return GamepadButton::Touchpad;
    default: return std::nullopt;
  }
}

// Buttons past X2 give nullopt, so a mouse with more than five reports nothing for the extra ones.
std::optional<MouseButton> MouseButtonFromSdl(int button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return MouseButton::Left;
    case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
    case SDL_BUTTON_RIGHT: return MouseButton::Right;
    case SDL_BUTTON_X1: return MouseButton::X1;
    case SDL_BUTTON_X2: return MouseButton::X2;
    default: return std::nullopt;
  }
}

}  // namespace bg::sdl
