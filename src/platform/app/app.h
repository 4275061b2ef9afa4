#pragma once
// The main loop: input, fixed steps, Update, routines/timers/tweens, LateUpdate, audio, render, UI.
#include <functional>
#include <string>
#include <memory>
#include <vector>

#include "platform/app/options.h"
#include "platform/app/subsystem.h"

namespace bg {

class App {
 public:
  explicit App(AppOptions options);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The app whose loop is running (or was created last); null when none exists.
  static App* Current();

  const AppOptions& options() const { return m_options; }
  bool headless() const { return m_options.headless; }

  template <class T>
  T* AddSubsystem(std::unique_ptr<T> s) {
    T* raw = s.get();
    m_subsystems.push_back(std::move(s));
    return raw;
  }
  template <class T>
  T* GetSubsystem() const {
    for (auto& s : m_subsystems)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }

  // Runs once after every subsystem started, before the first frame (loads the first scene).
  std::function<void()> onStart;
  // Runs after the last frame, before the subsystems shut down.
  std::function<void()> onQuit;

  // Initialises the subsystems; false when one of them failed.
  bool Init();
  // One whole frame. False once the app should stop (quit asked or --frames reached).
  bool Step();
  // Init, frames until the end, shutdown. Returns the exit code.
  int Run();
  // What Run does after the last frame, for a caller that steps the frames itself: the
  // subsystems' end-of-run work (the screenshot), shutdown, the exit code.
  int Finish();
  void Shutdown();

  void Quit(int exitCode = 0);
  // Ends the run because something it was asked to do failed: logs what as one error line and
  // quits with exitCode, unless an earlier failure already set one.
  void Fail(int exitCode, const std::string& what);
  bool quitting() const { return m_quit; }
  int exitCode() const { return m_exitCode; }

 private:
  AppOptions m_options;
  std::vector<std::unique_ptr<Subsystem>> m_subsystems;
  double m_fixedAccumulator = 0;
  double m_lastTicks = -1;
  bool m_initialised = false;
  bool m_quit = false;
  int m_exitCode = 0;
};

}  // namespace bg
