#pragma once
// What the window is made of: SDL's window, its GL context and the listeners that see every SDL
// event it polls. For the platform's own sources and the engine tests only; game code never
// includes it.
#include <SDL2/SDL.h>

#include <functional>
#include <vector>

#include "platform/render/window.h"

namespace bg {

struct Window::Native {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::vector<std::function<void(const SDL_Event&)>> listeners;
};

namespace sdl {

using EventListener = std::function<void(const SDL_Event&)>;
inline void AddEventListener(Window& w, EventListener listener) { w.native().listeners.push_back(std::move(listener)); }
inline SDL_Window* WindowOf(Window& w) { return w.native().window; }

}  // namespace sdl
}  // namespace bg
