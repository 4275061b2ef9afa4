/*
 * Runs the renderer around a RenderDevice: Init loads the content and starts OpenGL, Render draws
 * one frame, and Shutdown reports statistics and releases the device. Without a window, or when
 * OpenGL fails to start, a plain RenderDevice takes its place, so the rest of the code can call it
 * the same way. The quality presets are a table shared by the whole program, which SetCulling
 * changes in place.
 */
#include "platform/render/renderer.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>

#include "platform/app/app.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/gl_device.h"
#include "platform/render/window.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/world.h"

namespace bg {
namespace {
Renderer* g_renderer = nullptr;

// Shadow map size, MSAA samples, render scale, shadow distance, local lights, post-pass edge
// smoothing, simple shading.
QualityPreset kPresets[3] = {
    {1024, 1, 0.75f, 30.0f, 4, false, true},
    {2048, 1, 1.0f, 50.0f, 6, true, false},
    {2048, 4, 1.0f, 70.0f, 8, false, false},
};
}  // namespace

Renderer* Renderer::Current() { return g_renderer; }

Renderer::Renderer() = default;
Renderer::~Renderer() {
  Shutdown();
  if (g_renderer == this) g_renderer = nullptr;
}

// Returns a reference into the live table, so a later SetCulling shows through it. Levels out of
// range are clamped.
const QualityPreset& Renderer::Preset(QualityLevel level) {
  const int i = std::clamp(static_cast<int>(level), 0, 2);
  return kPresets[i];
}

void Renderer::SetCulling(QualityLevel level, float smallestPixels, float smallestCasterTexels) {
  QualityPreset& p = kPresets[std::clamp(static_cast<int>(level), 0, 2)];
  p.smallestPixels = std::max(0.0f, smallestPixels);
  p.smallestCasterTexels = std::max(0.0f, smallestCasterTexels);
}

void Renderer::SetQuality(QualityLevel level) {
  m_quality = static_cast<QualityLevel>(std::clamp(static_cast<int>(level), 0, 2));
}

void Renderer::SetQualityLevel(int level) { SetQuality(static_cast<QualityLevel>(std::clamp(level, 0, 2))); }

void Renderer::SetRenderResolution(int width, int height) {
  const Window* w = Window::Current();
  const int full = w ? w->drawableWidth() : 1280;
  if (width <= 0 || height <= 0 || full <= 0) {
    m_renderScaleOverride = 0;
    return;
  }
  m_renderScaleOverride = std::clamp(float(width) / float(full), 0.25f, 1.0f);
}

bool Renderer::Init(App& app) {
  const AppOptions& o = app.options();
  // Any other word, including an empty one, means medium.
  if (o.quality == "low") m_quality = QualityLevel::Low;
  else if (o.quality == "high") m_quality = QualityLevel::High;
  else m_quality = QualityLevel::Medium;
  m_viewCamera = o.camera;
  LoadRenderContent();
  m_headless = app.headless() || !Window::Current();
  if (!m_headless) {
    m_device = MakeGLDevice(*this);
    if (!m_device->Init()) {
      log::Error("Renderer: the OpenGL device did not start; nothing will be drawn");
      m_device->Shutdown();
      m_device.reset();
      m_headless = true;
    }
  }
  // Covers both a run without a window and a failed start, so m_device is set whenever Init
  // returns.
  if (!m_device) m_device = std::make_unique<RenderDevice>();
  if (m_headless && !o.screenshot.empty()) log::Warn("Renderer: no window in this run, so no screenshot is written");
  const char* stats = std::getenv("BG_RENDER_STATS");
  // Unset, empty or starting with 0 means off.
  m_stats = stats && *stats && *stats != '0';
  g_renderer = this;
  return true;
}

void Renderer::Shutdown() {
  // Must come before the device is released, because measuring the empty frame still draws with
  // it.
  if (m_stats) LogStats(m_headless ? 0.0 : MeasureEmptyFrame(60));
  // The destructor calls Shutdown again; clearing the flag keeps the statistics from being logged
  // twice.
  m_stats = false;
  if (m_device) {
    m_device->Shutdown();
    m_device.reset();
  }
  if (g_renderer == this) g_renderer = nullptr;
}

void Renderer::Render() {
  if (m_stats) {
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    // Measures from one frame's start to the next, so waiting and the work between frames count
    // too. The first frame has nothing to compare with.
    if (m_lastFrameStart >= 0) m_frameTimes.push_back(now - m_lastFrameStart);
    m_lastFrameStart = now;
    timespec ts{};
    // Processor time of the whole process, summed over its threads, so it can exceed the frame
    // time.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    const double cpu = double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
    if (m_lastFrameCpu >= 0) m_frameCpu.push_back(cpu - m_lastFrameCpu);
    m_lastFrameCpu = cpu;
  }
  // Looked for every frame until found, since the scene that holds it may load later. A camera
  // that draws into a texture does not count as a viewpoint.
  if (!m_viewCamera.empty() && !m_viewCameraFound)
    if (GameObject* go = World::Get().Find(m_viewCamera))
      if (Camera* c = go->GetComponent<Camera>(); c && !c->targetTexture) m_viewCameraFound = true;
  if (m_device) m_device->RenderFrame();
  if (m_stats) {
    // Kept from the last real frame, because measuring the empty frame draws more before the log
    // is written.
    m_statsDrawCalls = drawCalls();
    m_statsTriangles = triangles();
  }
}

// Times clearing and presenting alone, in seconds, as a floor to compare real frames with. The
// median keeps a single slow swap from distorting it. Returns 0 without a window or device.
double Renderer::MeasureEmptyFrame(int frames) {
  Window* w = Window::Current();
  if (!w || !m_device) return 0;
  std::vector<double> t;
  auto now = [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); };
  // A few first swaps settle the driver's queue; they are not counted.
  for (int i = 0; i < frames + 5; ++i) {
    const double start = now();
    m_device->ClearFrame();
    w->Present();
    if (i >= 5) t.push_back(now() - start);
  }
  std::sort(t.begin(), t.end());
  return t.empty() ? 0 : t[t.size() / 2];
}

// Gives the exit code of the run: 0 when no camera was asked for or it was found, otherwise 2.
int Renderer::FinishRun() {
  if (m_viewCamera.empty() || m_viewCameraFound) return 0;
  log::Error("--camera: no scene of this run has a viewpoint named \"%s\"", m_viewCamera.c_str());
  return 2;
}

void Renderer::LogStats(double emptyFrame) const {
  // The first frames build shaders and upload everything; they are not what a player sees.
  const size_t skip = std::min<size_t>(m_frameTimes.size() / 4, 30);
  // Drops the first quarter of the frames but at most 30: a run of 40 loses 10, a run of 400 loses
  // 30.
  std::vector<double> t(m_frameTimes.begin() + static_cast<long>(skip), m_frameTimes.end());
  if (t.empty()) {
    log::Info("Renderer stats: not enough frames");
    return;
  }
  std::sort(t.begin(), t.end());
  // Read from the sorted times: with 100 frames the median is entry 50 and p90 is entry 90.
  const double median = t[t.size() / 2] * 1000.0, p90 = t[std::min(t.size() - 1, t.size() * 9 / 10)] * 1000.0;
  std::vector<double> c(m_frameCpu.begin() + static_cast<long>(std::min(skip, m_frameCpu.size())), m_frameCpu.end());
  std::sort(c.begin(), c.end());
  const double cpu = c.empty() ? 0.0 : c[c.size() / 2] * 1000.0;
  log::Info(
      "Renderer stats: %zu frames, median frame %.2f ms, p90 %.2f ms, %d draw calls, %d triangles, empty frame %.2f ms, "
      "CPU %.1f ms per frame, quality %d, %s",
      t.size(), median, p90, m_statsDrawCalls, m_statsTriangles, emptyFrame * 1000.0, cpu, qualityLevel(),
      graphicsDeviceName().c_str());
}

Image Renderer::RenderCameraToImage(Camera& camera, int width, int height) {
  // Without a device the caller still gets an image of the size it asked for, with no scene drawn
  // in it.
  if (!m_device) return Image(width, height);
  return m_device->RenderCameraToImage(camera, width, height);
}

}  // namespace bg
