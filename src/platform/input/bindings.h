#pragma once
// Desktop bindings: which keys, mouse buttons and gamepad parts feed which named control.
// Read from content/input/bindings.json so the mapping is tuned without touching code.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/keys.h"

namespace bg {

struct AxisBinding {
  std::string name;
  std::vector<Key> negative, positive;  // keys that push the axis to -1 / +1
  std::optional<GamepadAxis> padAxis;
  bool padInvert = false;   // a pad's stick y grows downwards; "up" axes flip it
  float padScale = 1.0f;    // look axes turn faster than a unit stick value
  char mouse = 0;           // 'x' or 'y': mouse movement while looking
};

struct ButtonBinding {
  std::string name;
  std::vector<Key> keys;
  std::vector<MouseButton> mouseButtons;
  std::vector<GamepadButton> padButtons;
  std::vector<GamepadAxis> padTriggers;  // a trigger pressed past half way
};

struct Bindings {
  std::vector<AxisBinding> axes;
  std::vector<ButtonBinding> buttons;
  float mouseLookScale = 0.0f;     // look value per point of mouse travel per second
  float padDeadZone = 0.0f;
  Key pointerLockKey = Key::Unknown;
  std::optional<MouseButton> lookHoldMouseButton;  // mouse look while it is held (else only when locked)

  // Parses the JSON text; nullopt with a reason in error when it is not a bindings file.
  static std::optional<Bindings> Parse(std::string_view json, std::string& error);
};

}  // namespace bg
