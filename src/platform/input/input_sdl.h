#pragma once
// SDL's side of input, for the platform's own sources and the engine tests only: game code never
// includes it. Converts SDL's key, pad and mouse numbers to the engine's, and feeds SDL events in.
#include <SDL2/SDL.h>

#include <optional>

#include "platform/input/keys.h"

namespace bg::sdl {

Key KeyFromScancode(SDL_Scancode scancode);  // Key::Unknown for a key the engine does not name
SDL_Scancode ScancodeOf(Key key);
std::optional<GamepadAxis> GamepadAxisFromSdl(int sdlAxis);
std::optional<GamepadButton> GamepadButtonFromSdl(int sdlButton);
std::optional<MouseButton> MouseButtonFromSdl(int sdlButton);

// Feeds one SDL event (from the window, an event watch, or made up by a test) to Input. It is
// queued and applied at the next frame start.
void HandleInputEvent(const SDL_Event& e);

}  // namespace bg::sdl
