#pragma once
// Desktop bindings: which keys, mouse buttons and gamepad parts feed which named control.
// Read from content/input/bindings.json so the mapping is tuned without touching code.
#include <SDL2/SDL.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bg {

struct AxisBinding {
  std::string name;
  std::vector<SDL_Scancode> negative, positive;  // keys that push the axis to -1 / +1
  SDL_GameControllerAxis padAxis = SDL_CONTROLLER_AXIS_INVALID;
  bool padInvert = false;   // SDL's stick y grows downwards; "up" axes flip it
  float padScale = 1.0f;    // look axes turn faster than a unit stick value
  char mouse = 0;           // 'x' or 'y': mouse movement while looking
};

struct ButtonBinding {
  std::string name;
  std::vector<SDL_Scancode> keys;
  std::vector<int> mouseButtons;  // SDL_BUTTON_LEFT...
  std::vector<SDL_GameControllerButton> padButtons;
  std::vector<SDL_GameControllerAxis> padTriggers;  // a trigger pressed past half way
};

struct Bindings {
  std::vector<AxisBinding> axes;
  std::vector<ButtonBinding> buttons;
  float mouseLookScale = 0.0f;     // look value per point of mouse travel per second
  float padDeadZone = 0.0f;
  SDL_Scancode pointerLockKey = SDL_SCANCODE_UNKNOWN;
  int lookHoldMouseButton = 0;     // mouse look while this button is held (0: only when locked)

  // Parses the JSON text; nullopt with a reason in error when it is not a bindings file.
  static std::optional<Bindings> Parse(std::string_view json, std::string& error);
};

}  // namespace bg
