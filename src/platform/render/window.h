#pragma once
// The SDL2 window with its OpenGL 3.3 core context. Absent in headless runs (Current() is null).
// It polls SDL's events each frame and hands every event to its listeners (input, UI), and in
// EndFrame it takes the --screenshot and swaps the buffers, so it is the last thing of a frame.
#include <functional>
#include <string>

#include <SDL2/SDL.h>

#include "platform/app/subsystem.h"

namespace bg {

class Window : public Subsystem {
 public:
  static Window* Current();

  Window();
  ~Window() override;
  const char* name() const override { return "window"; }
  bool Init(App& app) override;
  void Shutdown() override;
  void PollEvents(bool& quitRequested) override;
  void EndFrame() override;
  // 1 when --screenshot was asked for and not written.
  int FinishRun() override;

  int width() const { return m_width; }            // in screen points
  int height() const { return m_height; }
  int drawableWidth() const { return m_drawableWidth; }  // in pixels (high-DPI)
  int drawableHeight() const { return m_drawableHeight; }
  float dpiScale() const { return m_width > 0 ? float(m_drawableWidth) / float(m_width) : 1.0f; }
  SDL_Window* sdl() const { return m_window; }
  bool fullscreen() const { return m_fullscreen; }
  void ToggleFullscreen();

  using EventListener = std::function<void(const SDL_Event&)>;
  void AddEventListener(EventListener listener) { m_listeners.push_back(std::move(listener)); }

  // Writes the current back buffer as a PNG (what --screenshot does after the last frame).
  bool SaveScreenshot(const std::string& path);

 private:
  SDL_Window* m_window = nullptr;
  SDL_GLContext m_context = nullptr;
  int m_width = 0, m_height = 0, m_drawableWidth = 0, m_drawableHeight = 0;
  bool m_fullscreen = false;
  std::string m_screenshotPath;
  int64_t m_lastFrame = -1;
  bool m_screenshotWritten = false;
  std::vector<EventListener> m_listeners;
};

}  // namespace bg
