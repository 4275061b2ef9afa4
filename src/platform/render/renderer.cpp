#include "platform/render/renderer.h"

#include "platform/app/app.h"
#include "platform/log/log.h"
#include "platform/render/gl_device.h"
#include "platform/render/window.h"

namespace bg {
namespace {
Renderer* g_renderer = nullptr;

// Shadow map size, MSAA samples, render scale, shadow distance, local lights.
constexpr QualityPreset kPresets[3] = {
    {1024, 1, 0.75f, 30.0f, 4},
    {2048, 2, 1.0f, 50.0f, 6},
    {2048, 4, 1.0f, 70.0f, 8},
};
}  // namespace

Renderer* Renderer::Current() { return g_renderer; }

Renderer::Renderer() = default;
Renderer::~Renderer() {
  Shutdown();
  if (g_renderer == this) g_renderer = nullptr;
}

const QualityPreset& Renderer::Preset(QualityLevel level) {
  const int i = std::clamp(static_cast<int>(level), 0, 2);
  return kPresets[i];
}

void Renderer::SetQuality(QualityLevel level) {
  m_quality = static_cast<QualityLevel>(std::clamp(static_cast<int>(level), 0, 2));
}

void Renderer::SetQualityLevel(int level) { SetQuality(static_cast<QualityLevel>(std::clamp(level, 0, 2))); }

bool Renderer::Init(App& app) {
  const AppOptions& o = app.options();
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
  if (!m_device) m_device = std::make_unique<RenderDevice>();
  g_renderer = this;
  return true;
}

void Renderer::Shutdown() {
  if (m_device) {
    m_device->Shutdown();
    m_device.reset();
  }
  if (g_renderer == this) g_renderer = nullptr;
}

void Renderer::Render() {
  if (m_device) m_device->RenderFrame();
}

Image Renderer::RenderCameraToImage(Camera& camera, int width, int height) {
  if (!m_device) return Image(width, height);
  return m_device->RenderCameraToImage(camera, width, height);
}

}  // namespace bg
