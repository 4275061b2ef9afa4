/*
 * Runs the program's life cycle and its frames. Init starts the subsystems in the order they were
 * added, Step advances one frame, Finish gathers exit codes and Shutdown stops the subsystems in
 * reverse. Time passes to game code through the static Time fields, which Step sets differently
 * for fixed steps and for the variable update. Quit and Fail only set flags, so a frame under way
 * still completes.
 */
#include "platform/app/app.h"

#include <algorithm>
#include <chrono>

#include "platform/log/log.h"
#include "platform/scene/world.h"
#include "platform/time/time.h"

namespace bg {
namespace {
App* g_current = nullptr;
constexpr int kMaxFixedStepsPerFrame = 8;
constexpr double kMaxFrameDt = 0.1;  // a long stall (debugger, window drag) is not simulated whole

// A steady clock, so changes to the system time cannot make a frame negative.
double NowSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

App::App(AppOptions options) : m_options(std::move(options)) { g_current = this; }

App::~App() {
  Shutdown();
  // A newer App may have taken the pointer over, and it must keep it.
  if (g_current == this) g_current = nullptr;
}

App* App::Current() { return g_current; }

bool App::Init() {
  if (m_initialised) return true;
  Time::Reset();
  for (auto& s : m_subsystems) {
    if (!s->Init(*this)) {
      log::Error("%s could not start", s->name());
      return false;
    }
  }
  m_initialised = true;
  World::Get().SetRunning(true);
  if (onStart) onStart();
  return true;
}

bool App::Step() {
  if (m_quit) return false;
  // Frame time: fixed when asked (headless default), otherwise measured.
  double dt = m_options.EffectiveDt();
  const double now = NowSeconds();
  // The first measured frame has no predecessor and counts as 1/60 s. Later ones are capped, so a
  // 3 s stall advances 0.1 s; a fixed dt is not capped.
  if (dt <= 0) dt = m_lastTicks < 0 ? 1.0 / 60.0 : std::min(now - m_lastTicks, kMaxFrameDt);
  m_lastTicks = now;

  bool quitRequested = false;
  for (auto& s : m_subsystems) s->PollEvents(quitRequested);
  if (quitRequested) Quit(0);

  Time::unscaledDeltaTime = static_cast<float>(dt);
  Time::unscaledTime += dt;
  const float scaled = static_cast<float>(dt * Time::timeScale);

  World& world = World::Get();
  // With a 0.02 s fixed step, a 0.05 s frame runs two steps and carries 0.01 s over. A time scale
  // of 0 adds nothing.
  m_fixedAccumulator += scaled;
  int steps = 0;
  while (m_fixedAccumulator >= Time::fixedDeltaTime && steps < kMaxFixedStepsPerFrame) {
    Time::inFixedStep = true;
    Time::deltaTime = Time::fixedDeltaTime;
    world.RunFixedUpdate();
    for (auto& s : m_subsystems) s->FixedStep(Time::fixedDeltaTime);
    Time::fixedTime += Time::fixedDeltaTime;
    m_fixedAccumulator -= Time::fixedDeltaTime;
    ++steps;
  }
  // At the step limit, drop all but one step of backlog, or slow frames would pile up ever more
  // work.
  if (steps == kMaxFixedStepsPerFrame) m_fixedAccumulator = std::min(m_fixedAccumulator, 1.0 * Time::fixedDeltaTime);
  Time::inFixedStep = false;

  // Fixed steps left their own step length in deltaTime.
  Time::deltaTime = scaled;
  Time::time += scaled;
  for (auto& s : m_subsystems) s->PreUpdate();
  world.RunUpdate();
  for (auto& s : m_subsystems) s->PostUpdate();
  world.RunLateUpdate();
  for (auto& s : m_subsystems) s->PostLateUpdate();
  for (auto& s : m_subsystems) s->Render();
  for (auto& s : m_subsystems) s->EndFrame();
  world.FlushDestroyed();

  ++Time::frameCount;
  if (m_options.frames > 0 && Time::frameCount >= m_options.frames) m_quit = true;
  return !m_quit;
}

int App::Run() {
  if (!Init()) return 1;
  while (Step()) {
  }
  return Finish();
}

int App::Finish() {
  for (auto& s : m_subsystems)
    if (const int code = s->FinishRun(); code > 0 && m_exitCode == 0) m_exitCode = code;
  Shutdown();
  return m_exitCode;
}

void App::Shutdown() {
  if (!m_initialised) return;
  // Cleared first, so the destructor or a call from onQuit does not shut down twice.
  m_initialised = false;
  if (onQuit) onQuit();
  World::Get().SetRunning(false);
  // The world empties while the subsystems are still up.
  World::Get().Clear();
  for (auto it = m_subsystems.rbegin(); it != m_subsystems.rend(); ++it) (*it)->Shutdown();
}

void App::Quit(int exitCode) {
  m_quit = true;
  m_exitCode = exitCode;
}

void App::Fail(int exitCode, const std::string& what) {
  log::Error("%s", what.c_str());
  m_quit = true;
  if (m_exitCode == 0) m_exitCode = exitCode;
}

}  // namespace bg
