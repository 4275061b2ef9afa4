#pragma once
// The game's window with its OpenGL 3.3 core context. Absent in headless runs (Current() is null).
// It polls the system's events each frame and hands every event to its listeners (input), and in
// EndFrame it takes the --screenshot and swaps the buffers, so it is the last thing of a frame.
// What it is made of (SDL's window and context) lives in window_sdl.h, for platform code only.
#include <cstdint>
#include <memory>
#include <string>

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
  // Shows the back buffer (EndFrame does this after taking the screenshot).
  void Present();
  // 1 when --screenshot was asked for and not written.
  int FinishRun() override;

  int width() const { return m_width; }            // in screen points
  int height() const { return m_height; }
  int drawableWidth() const { return m_drawableWidth; }  // in pixels (high-DPI)
  int drawableHeight() const { return m_drawableHeight; }
  float dpiScale() const { return m_width > 0 ? float(m_drawableWidth) / float(m_width) : 1.0f; }
  bool fullscreen() const { return m_fullscreen; }
  void ToggleFullscreen();

  // Writes the current back buffer as a PNG (what --screenshot does after the last frame).
  bool SaveScreenshot(const std::string& path);

  struct Native;  // the system's window, context and event listeners
  Native& native() { return *m_native; }

 private:
  std::unique_ptr<Native> m_native;
  int m_width = 0, m_height = 0, m_drawableWidth = 0, m_drawableHeight = 0;
  bool m_fullscreen = false;
  std::string m_screenshotPath;
  int64_t m_lastFrame = -1;
  bool m_screenshotWritten = false;
};

}  // namespace bg
