#pragma once
// The renderer subsystem: each frame it draws every camera (targets first, then the screen by
// depth), with the sun's shadow map, spot and point lights, sky, fog, instancing of repeated
// meshes and the colour adjustment pass. Headless it keeps a null device: nothing is drawn and
// read-backs are blank, but every component works the same.
//
// After Render() the GL state is left clean for the UI's own 2D pass: framebuffer 0, viewport the
// whole window, depth test and face culling off, scissor off, blending on with
// (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), no program, vertex array or texture bound.
#include <memory>
#include <string>
#include <vector>

#include "platform/app/subsystem.h"
#include "platform/render/image.h"

namespace bg {

class Camera;

enum class QualityLevel { Low = 0, Medium = 1, High = 2 };

struct QualityPreset {
  int shadowMapSize;
  int msaa;           // samples; 1 is off
  float renderScale;  // of the window's pixels
  float shadowDistance;
  int maxLights;      // spot and point lights per frame
  // Edges smoothed in the post pass from the finished picture: a fraction of what multisampling
  // costs on a CPU rasteriser, which shades every sample.
  bool postAntiAlias;
  // Cheaper lighting: no normal maps and a single filtered shadow tap.
  bool simpleShading;
  // Objects whose box spans fewer pixels on screen than this are not drawn, and shadow casters
  // spanning fewer texels of the sun's shadow map cast none (0 draws everything). Set from
  // content/render/quality.json.
  float smallestPixels = 0;
  float smallestCasterTexels = 0;
};

class RenderDevice {
 public:
  virtual ~RenderDevice() = default;
  virtual bool Init() { return true; }
  virtual void Shutdown() {}
  virtual void RenderFrame() {}
  virtual Image RenderCameraToImage(Camera&, int width, int height) { return Image(width, height); }
  virtual std::string deviceName() const { return "Null"; }
  virtual bool supportsInstancing() const { return true; }
  virtual int drawCalls() const { return 0; }
  virtual int triangles() const { return 0; }
  // A frame with nothing in it: the screen cleared, no camera drawn (the floor of the frame time).
  virtual void ClearFrame() {}
};

class Renderer : public Subsystem {
 public:
  static Renderer* Current();

  Renderer();
  ~Renderer() override;
  const char* name() const override { return "renderer"; }
  bool Init(App& app) override;
  void Shutdown() override;
  void Render() override;

  static const QualityPreset& Preset(QualityLevel level);
  // The culling sizes of a preset (content/render/quality.json); negative values count as 0.
  static void SetCulling(QualityLevel level, float smallestPixels, float smallestCasterTexels);
  void SetQuality(QualityLevel level);
  QualityLevel quality() const { return m_quality; }
  // The platform's quality index (0 low, 1 medium, 2 high); out-of-range values are clamped.
  void SetQualityLevel(int level);
  int qualityLevel() const { return static_cast<int>(m_quality); }
  const QualityPreset& preset() const { return Preset(m_quality); }
  // Scales the 3D picture (a lower design resolution on slow devices); 1 is the window's pixels.
  void SetRenderScale(float scale) { m_renderScaleOverride = scale; }
  float renderScale() const { return m_renderScaleOverride > 0 ? m_renderScaleOverride : preset().renderScale; }
  // The 3D picture's size in pixels (the device tier's design resolution); the window keeps its
  // size and the picture is scaled up to it. Zero or less goes back to the quality preset's scale.
  void SetRenderResolution(int width, int height);

  // Draw calls of the last frame (shadow passes, sky and post included).
  int drawCalls() const { return m_device ? m_device->drawCalls() : 0; }
  // Triangles sent by those draw calls (instances counted one by one).
  int triangles() const { return m_device ? m_device->triangles() : 0; }
  std::string graphicsDeviceName() const { return m_device ? m_device->deviceName() : "Null"; }
  bool supportsInstancing() const { return m_device ? m_device->supportsInstancing() : true; }
  bool headless() const { return m_headless; }
  // The --camera option: only that object's camera draws to the screen.
  const std::string& viewCamera() const { return m_viewCamera; }
  void SetViewCamera(std::string name) { m_viewCamera = std::move(name); }
  // 2 when --camera named a viewpoint that no scene of the run had.
  int FinishRun() override;

  Image RenderCameraToImage(Camera& camera, int width, int height);

 private:
  // The median of cleared-and-swapped frames, in seconds: what the machine costs per frame with
  // nothing drawn, so frame times compare across machines as ratios.
  double MeasureEmptyFrame(int frames);
  void LogStats(double emptyFrame) const;

  std::unique_ptr<RenderDevice> m_device;
  // BG_RENDER_STATS=1: frame intervals are kept and summed up at shutdown (bench/gallery_frame_time.sh).
  bool m_stats = false;
  double m_lastFrameStart = -1, m_lastFrameCpu = -1;
  std::vector<double> m_frameTimes;
  // CPU time of the whole process per frame (the GL driver's own threads included): on a machine
  // shared with other work it varies far less than the wall-clock frame.
  std::vector<double> m_frameCpu;
  int m_statsDrawCalls = 0;
  int m_statsTriangles = 0;
  QualityLevel m_quality = QualityLevel::High;
  float m_renderScaleOverride = 0;
  bool m_headless = true;
  std::string m_viewCamera;
  bool m_viewCameraFound = false;
};

// Named meshes, textures and materials from content/render (once per content root; safe headless).
void LoadRenderContent();

}  // namespace bg
