/*
 * Opens an SDL window with an OpenGL context, pumps its events and presents each frame, optionally
 * saving one frame as a PNG. Init publishes the window for Current() only after every step has
 * succeeded, and Shutdown takes it back. PollEvents refreshes the sizes that SaveScreenshot reads
 * later in the frame. FinishRun reports a requested screenshot that was not written.
 */
#include "platform/render/window.h"

#include <GL/gl.h>

#include <vector>

#include "platform/app/app.h"
#include "platform/log/log.h"
#include "platform/render/image.h"
#include "platform/render/window_sdl.h"
#include "platform/time/time.h"

namespace bg {
namespace {
Window* g_window = nullptr;
}

Window* Window::Current() { return g_window; }

// Native exists from construction, so listeners can be added before Init, and they stay through
// Shutdown.
Window::Window() : m_native(std::make_unique<Native>()) {}
Window::~Window() { Shutdown(); }

bool Window::Init(App& app) {
  const AppOptions& o = app.options();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    log::Error("Window: SDL video could not start: %s", SDL_GetError());
    return false;
  }
  // SDL reads these attributes when it creates the window and the context, so they must be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);

  const std::string title = std::string("Bastion Gate ") + BG_VERSION;
  m_native->window =
      SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.windowWidth, o.windowHeight,
                       SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!m_native->window) {
    log::Error("Window: could not open a %dx%d window: %s", o.windowWidth, o.windowHeight, SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  m_native->context = SDL_GL_CreateContext(m_native->window);
  if (!m_native->context) {
    log::Error("Window: no OpenGL 3.3 core context: %s", SDL_GetError());
    SDL_DestroyWindow(m_native->window);
    // A non-null window is how the other methods tell that Init succeeded, so it is cleared here
    // and Shutdown then has nothing to undo.
    m_native->window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  SDL_GL_MakeCurrent(m_native->window, m_native->context);
  // Vsync where the driver offers it; a virtual display often does not, which is fine.
  if (SDL_GL_SetSwapInterval(1) != 0) SDL_GL_SetSwapInterval(0);
  SDL_GetWindowSize(m_native->window, &m_width, &m_height);
  SDL_GL_GetDrawableSize(m_native->window, &m_drawableWidth, &m_drawableHeight);
  m_screenshotPath = o.screenshot;
  m_lastFrame = o.frames;
  g_window = this;
  log::Info("Window: %dx%d (%dx%d pixels), %s", m_width, m_height, m_drawableWidth, m_drawableHeight,
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  return true;
}

void Window::Shutdown() {
  if (!m_native->window) return;
  // Another window may have become current since; that one stays published.
  if (g_window == this) g_window = nullptr;
  // The context goes before the window it was made for.
  SDL_GL_DeleteContext(m_native->context);
  SDL_DestroyWindow(m_native->window);
  m_native->context = nullptr;
  m_native->window = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::ToggleFullscreen() {
  if (!m_native->window) return;
  m_fullscreen = !m_fullscreen;
  // Desktop fullscreen keeps the display's mode and resizes the window to fit, so both sizes are
  // read again afterwards.
  SDL_SetWindowFullscreen(m_native->window, m_fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_GetWindowSize(m_native->window, &m_width, &m_height);
  SDL_GL_GetDrawableSize(m_native->window, &m_drawableWidth, &m_drawableHeight);
}

void Window::PollEvents(bool& quitRequested) {
  if (!m_native->window) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) quitRequested = true;
    // SDL_QUIT follows the closing of the last window; with others still open only this event
    // arrives, so the id is checked.
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE &&
        e.window.windowID == SDL_GetWindowID(m_native->window))
      quitRequested = true;
    // Key repeats are skipped, so holding F11 toggles once.
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) ToggleFullscreen();
    // Listeners also get the events handled above.
    for (auto& l : m_native->listeners) l(e);
  }
  SDL_GetWindowSize(m_native->window, &m_width, &m_height);
  SDL_GL_GetDrawableSize(m_native->window, &m_drawableWidth, &m_drawableHeight);
}

bool Window::SaveScreenshot(const std::string& path) {
  if (!m_native->window || m_drawableWidth <= 0 || m_drawableHeight <= 0) return false;
  Image img(m_drawableWidth, m_drawableHeight);
  std::vector<uint8_t> raw(img.pixels.size());
  // Drawing may have left another framebuffer bound or another read buffer chosen, so both are set
  // to the window's back buffer.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  // Rows come without padding, to match the `row` stride used below.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, m_drawableWidth, m_drawableHeight, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  const size_t row = static_cast<size_t>(m_drawableWidth) * 4;
  // GL returns the bottom row first, while the PNG needs the top row first: at height 600, image
  // row 0 comes from raw row 599.
  for (int y = 0; y < m_drawableHeight; ++y)
    std::copy_n(raw.data() + (m_drawableHeight - 1 - y) * row, row, img.pixels.data() + y * row);
  for (size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;  // the window has no alpha
  if (!img.SavePng(path)) return false;
  log::Info("Window: screenshot %s (%dx%d)", path.c_str(), m_drawableWidth, m_drawableHeight);
  return true;
}

int Window::FinishRun() {
  // A run that quits before the chosen frame leaves the flag false and returns 1. Ask before
  // Shutdown: without a native window the answer is 0.
  if (m_screenshotPath.empty() || m_screenshotWritten || !m_native || !m_native->window) return 0;
  log::Error("the screenshot %s was not written", m_screenshotPath.c_str());
  return 1;
}

void Window::EndFrame() {
  if (!m_native->window) return;
  // With a last frame of 10 the capture runs while frameCount is 9. It comes before Present
  // because the back buffer's contents are undefined after a swap.
  if (!m_screenshotPath.empty() && m_lastFrame > 0 && Time::frameCount + 1 == m_lastFrame)
    m_screenshotWritten = SaveScreenshot(m_screenshotPath);
  Present();
}

void Window::Present() {
  if (m_native->window) SDL_GL_SwapWindow(m_native->window);
}

}  // namespace bg
