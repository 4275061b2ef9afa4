#pragma once
// The engine's own names for keys, gamepad sticks, triggers and buttons, and mouse buttons.
// Each list gives every value with the name the bindings file uses for it, in one place. Key
// values are USB HID keyboard usage codes, the numbering every keyboard layer can convert from.
// Names match in any letter case.
#include <cstdint>
#include <optional>
#include <string_view>

namespace bg {

// ITEM(identifier, USB HID usage, name)
#define BG_KEY_LIST(ITEM)                                                                        \
  ITEM(A, 4, "A") ITEM(B, 5, "B") ITEM(C, 6, "C") ITEM(D, 7, "D") ITEM(E, 8, "E") ITEM(F, 9, "F")  \
  ITEM(G, 10, "G") ITEM(H, 11, "H") ITEM(I, 12, "I") ITEM(J, 13, "J") ITEM(K, 14, "K")             \
  ITEM(L, 15, "L") ITEM(M, 16, "M") ITEM(N, 17, "N") ITEM(O, 18, "O") ITEM(P, 19, "P")             \
  ITEM(Q, 20, "Q") ITEM(R, 21, "R") ITEM(S, 22, "S") ITEM(T, 23, "T") ITEM(U, 24, "U")             \
  ITEM(V, 25, "V") ITEM(W, 26, "W") ITEM(X, 27, "X") ITEM(Y, 28, "Y") ITEM(Z, 29, "Z")             \
  ITEM(Digit1, 30, "1") ITEM(Digit2, 31, "2") ITEM(Digit3, 32, "3") ITEM(Digit4, 33, "4")         \
  ITEM(Digit5, 34, "5") ITEM(Digit6, 35, "6") ITEM(Digit7, 36, "7") ITEM(Digit8, 37, "8")         \
  ITEM(Digit9, 38, "9") ITEM(Digit0, 39, "0")                                                    \
  ITEM(Return, 40, "Return") ITEM(Escape, 41, "Escape") ITEM(Backspace, 42, "Backspace")         \
  ITEM(Tab, 43, "Tab") ITEM(Space, 44, "Space") ITEM(Minus, 45, "-") ITEM(Equals, 46, "=")       \
  ITEM(LeftBracket, 47, "[") ITEM(RightBracket, 48, "]") ITEM(Backslash, 49, "\\")               \
  ITEM(Semicolon, 51, ";") ITEM(Apostrophe, 52, "'") ITEM(Grave, 53, "`") ITEM(Comma, 54, ",")   \
  ITEM(Period, 55, ".") ITEM(Slash, 56, "/") ITEM(CapsLock, 57, "CapsLock")                      \
  ITEM(F1, 58, "F1") ITEM(F2, 59, "F2") ITEM(F3, 60, "F3") ITEM(F4, 61, "F4") ITEM(F5, 62, "F5") \
  ITEM(F6, 63, "F6") ITEM(F7, 64, "F7") ITEM(F8, 65, "F8") ITEM(F9, 66, "F9")                    \
  ITEM(F10, 67, "F10") ITEM(F11, 68, "F11") ITEM(F12, 69, "F12")                                 \
  ITEM(PrintScreen, 70, "PrintScreen") ITEM(ScrollLock, 71, "ScrollLock") ITEM(Pause, 72, "Pause") \
  ITEM(Insert, 73, "Insert") ITEM(Home, 74, "Home") ITEM(PageUp, 75, "PageUp")                   \
  ITEM(Delete, 76, "Delete") ITEM(End, 77, "End") ITEM(PageDown, 78, "PageDown")                 \
  ITEM(Right, 79, "Right") ITEM(Left, 80, "Left") ITEM(Down, 81, "Down") ITEM(Up, 82, "Up")      \
  ITEM(NumLock, 83, "Numlock") ITEM(KeypadDivide, 84, "Keypad /")                                \
  ITEM(KeypadMultiply, 85, "Keypad *") ITEM(KeypadMinus, 86, "Keypad -")                         \
  ITEM(KeypadPlus, 87, "Keypad +") ITEM(KeypadEnter, 88, "Keypad Enter")                         \
  ITEM(Keypad1, 89, "Keypad 1") ITEM(Keypad2, 90, "Keypad 2") ITEM(Keypad3, 91, "Keypad 3")      \
  ITEM(Keypad4, 92, "Keypad 4") ITEM(Keypad5, 93, "Keypad 5") ITEM(Keypad6, 94, "Keypad 6")      \
  ITEM(Keypad7, 95, "Keypad 7") ITEM(Keypad8, 96, "Keypad 8") ITEM(Keypad9, 97, "Keypad 9")      \
  ITEM(Keypad0, 98, "Keypad 0") ITEM(KeypadPeriod, 99, "Keypad .")                               \
  ITEM(Application, 101, "Application") ITEM(KeypadEquals, 103, "Keypad =")                      \
  ITEM(LeftCtrl, 224, "Left Ctrl") ITEM(LeftShift, 225, "Left Shift")                            \
  ITEM(LeftAlt, 226, "Left Alt") ITEM(LeftGui, 227, "Left GUI")                                  \
  ITEM(RightCtrl, 228, "Right Ctrl") ITEM(RightShift, 229, "Right Shift")                        \
  ITEM(RightAlt, 230, "Right Alt") ITEM(RightGui, 231, "Right GUI")

enum class Key : uint16_t {
  Unknown = 0,
#define BG_KEY_VALUE(id, code, name) id = code,
  BG_KEY_LIST(BG_KEY_VALUE)
#undef BG_KEY_VALUE
};
inline constexpr int kKeyCodeCount = 256;  // every Key value is below this

// ITEM(identifier, name)
#define BG_GAMEPAD_AXIS_LIST(ITEM)                                                       \
  ITEM(LeftX, "leftx") ITEM(LeftY, "lefty") ITEM(RightX, "rightx") ITEM(RightY, "righty") \
  ITEM(LeftTrigger, "lefttrigger") ITEM(RightTrigger, "righttrigger")

// Stick values run -1..1 with y growing downwards (as pads report it); triggers run 0..1.
enum class GamepadAxis : uint8_t {
#define BG_PAD_VALUE(id, name) id,
  BG_GAMEPAD_AXIS_LIST(BG_PAD_VALUE)
  Count
};

// ITEM(identifier, name)
#define BG_GAMEPAD_BUTTON_LIST(ITEM)                                                              \
  ITEM(A, "a") ITEM(B, "b") ITEM(X, "x") ITEM(Y, "y") ITEM(Back, "back")             \
  ITEM(Guide, "guide") ITEM(Start, "start") ITEM(LeftStick, "leftstick")                          \
  ITEM(RightStick, "rightstick") ITEM(LeftShoulder, "leftshoulder")                               \
  ITEM(RightShoulder, "rightshoulder") ITEM(DpadUp, "dpup") ITEM(DpadDown, "dpdown")              \
  ITEM(DpadLeft, "dpleft") ITEM(DpadRight, "dpright") ITEM(Misc1, "misc1") ITEM(Paddle1, "paddle1") \
  ITEM(Paddle2, "paddle2") ITEM(Paddle3, "paddle3") ITEM(Paddle4, "paddle4") ITEM(Touchpad, "touchpad")

// Face buttons carry the letters of the common layout: A is the bottom one.
enum class GamepadButton : uint8_t {
  BG_GAMEPAD_BUTTON_LIST(BG_PAD_VALUE)
  Count
};
#undef BG_PAD_VALUE

// The mouse's buttons, numbered as bindings files number them (1 is the left button).
enum class MouseButton : uint8_t { Left = 1, Middle = 2, Right = 3, X1 = 4, X2 = 5 };
inline constexpr int kMouseButtonCount = 8;  // every MouseButton value is below this

// Names as the bindings file writes them; empty for a value with no name.
std::string_view KeyName(Key key);
std::string_view GamepadAxisName(GamepadAxis axis);
std::string_view GamepadButtonName(GamepadButton button);
// The value a name stands for, in any letter case; nullopt for an unknown name.
std::optional<Key> KeyFromName(std::string_view name);
std::optional<GamepadAxis> GamepadAxisFromName(std::string_view name);
std::optional<GamepadButton> GamepadButtonFromName(std::string_view name);

}  // namespace bg
