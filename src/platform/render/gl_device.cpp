// The OpenGL 3.3 core (GLES 3.0 compatible) render device: starting and stopping it, and each
// frame's order of cameras and where each one draws. What it draws with lives in
// gl_resources.cpp, how a camera is drawn in gl_passes.cpp.
#include "platform/render/gl_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/log/log.h"
#include "platform/render/gl_device_impl.h"
#include "platform/render/gpu_handle.h"
#include "platform/render/render_registry.h"
#include "platform/render/shaders.h"
#include "platform/render/window.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/world.h"

namespace bg::gldev {

// Needs a current OpenGL context. The generation is taken before anything is created, because
// Shutdown reads a non-zero m_generation as the sign that there is something to free. Returns
// false when a fullscreen program or the plain lit surface program cannot be made.
bool GLDevice::Init() {
  gpu::NewGeneration();
  m_generation = gpu::Generation();
  const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  m_deviceName = name ? name : "OpenGL";
  glGenVertexArrays(1, &m_emptyVao);
  glGenBuffers(1, &m_instanceVbo);
  glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
  // Counted in matrices, not bytes: 256 of them take 16384 bytes. DrawItems enlarges the buffer
  // when a run is longer.
  m_instanceCapacity = 256;
  glBufferData(GL_ARRAY_BUFFER, m_instanceCapacity * sizeof(glm::mat4), nullptr, GL_STREAM_DRAW);
  m_white = Solid(255, 255, 255, 255, true);
  // Read as a direction, 128, 128, 255 is almost exactly (0, 0, 1), a normal that leaves the
  // surface flat. It is data rather than colour, hence no sRGB.
  m_flatNormal = Solid(128, 128, 255, 255, false);
  m_clear = Solid(0, 0, 0, 0, true);
  // A shadow sampler needs a depth texture bound even when no light casts shadows.
  m_noShadow = MakeShadowMap(1);
  glBindFramebuffer(GL_FRAMEBUFFER, m_noShadow.fbo);
  glClear(GL_DEPTH_BUFFER_BIT);
  m_skyProgram = Link(shaders::kFullscreenVertex, shaders::kSkyFragment, {"FAR_PLANE"});
  // RenderCamera chooses among these four by two independent questions: whether the picture needs
  // edge smoothing, and whether it is exactly as large as its destination.
  m_postProgram = Link(shaders::kFullscreenVertex, shaders::kPostFragment, {});
  m_postSmoothProgram = Link(shaders::kFullscreenVertex, shaders::kPostFragment, {"ANTIALIAS"});
  m_postExactProgram = Link(shaders::kFullscreenVertex, shaders::kPostFragment, {"EXACT_PIXELS"});
  m_postSmoothExactProgram = Link(shaders::kFullscreenVertex, shaders::kPostFragment, {"ANTIALIAS", "EXACT_PIXELS"});
  if (!m_skyProgram.id || !m_postProgram.id || !m_postSmoothProgram.id || !m_postExactProgram.id ||
      !m_postSmoothExactProgram.id)
    return false;
  // Builds one surface variant now, so a driver that rejects the shader fails at start rather than
  // at the first draw.
  if (!SurfaceProgram(kLit)) return false;
  log::Info("Renderer: OpenGL %s on %s", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
            m_deviceName.c_str());
  RestoreState();
  return true;
}

void GLDevice::Shutdown() {
  // The destructor calls this too, so a second call has to do nothing.
  if (!m_generation) return;
  for (auto& [k, p] : m_programs) glDeleteProgram(p.id);
  m_programs.clear();
  glDeleteProgram(m_skyProgram.id);
  glDeleteProgram(m_postProgram.id);
  glDeleteProgram(m_postSmoothProgram.id);
  glDeleteProgram(m_postExactProgram.id);
  glDeleteProgram(m_postSmoothExactProgram.id);
  for (auto& [k, t] : m_targets) FreeTargets(t);
  m_targets.clear();
  FreeShadow(m_sunShadow);
  // Freed before the reset below, which would otherwise lose the GL names. The reset also marks
  // the cached map as invalid.
  FreeShadow(m_sunCache.still);
  m_sunCache = {};
  m_casters.clear();
  FreeShadow(m_spotShadow);
  FreeShadow(m_noShadow);
  for (auto& [rt, fbo] : m_rtFbos) glDeleteFramebuffers(1, &fbo.second);
  m_rtFbos.clear();
  glDeleteVertexArrays(1, &m_emptyVao);
  glDeleteBuffers(1, &m_instanceVbo);
  // DrawRibbons creates these on first use, so they may not exist.
  if (m_lineVao) {
    glDeleteVertexArrays(1, &m_lineVao);
    glDeleteBuffers(1, &m_lineVbo);
    glDeleteBuffers(1, &m_lineEbo);
  }
  m_white.reset();
  m_flatNormal.reset();
  m_clear.reset();
  // Everything still holding names of this context is stale from now on.
  gpu::NewGeneration();
  m_generation = 0;
}

// Cameras are gathered, sorted and drawn one by one. The counters are published only at the end,
// so drawCalls() and triangles() report a finished frame.
void GLDevice::RenderFrame() {
  gpu::FlushDeletes();
  m_drawCalls = 0;
  m_triangles = 0;
  Window* win = Window::Current();
  const int W = win ? win->drawableWidth() : 1280, H = win ? win->drawableHeight() : 720;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, W, H);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  // The whole window is cleared, since the cameras' rectangles need not cover it.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  std::vector<Camera*> cams;
  for (Camera* c : RenderRegistry::cameras)
    if (c->isActiveAndEnabled()) cams.push_back(c);
  // --camera: that viewpoint alone draws to the screen, even when it is switched off in the scene.
  Camera* only = nullptr;
  if (!m_renderer.viewCamera().empty())
    if (GameObject* go = World::Get().Find(m_renderer.viewCamera()))
      if (Camera* c = go->GetComponent<Camera>(); c && !c->targetTexture) {
        only = c;
        if (std::find(cams.begin(), cams.end(), c) == cams.end()) cams.push_back(c);
      }
  // Texture cameras go first, so the screen cameras can show this frame's picture. Among the rest
  // a lower depth draws earlier and ends up underneath; equal depths keep their registry order.
  std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) {
    if (bool(a->targetTexture) != bool(b->targetTexture)) return bool(a->targetTexture);
    return a->depth < b->depth;
  });
  for (Camera* c : cams) {
    if (c->targetTexture) {
      const GLuint fbo = RenderTextureFbo(*c->targetTexture);
      if (fbo) RenderCamera(*c, {fbo, 0, 0, c->targetTexture->width, c->targetTexture->height}, 1.0f);
      continue;
    }
    if (only && c != only) continue;
    // A rect of (0.5, 0, 0.5, 1) in a 1280x720 window gives x 640, y 0, 640 wide and 720 high. The
    // single chosen viewpoint ignores its rect and fills the window.
    const glm::vec4 r = only ? glm::vec4(0, 0, 1, 1) : c->rect;
    Destination d{0, int(std::lround(r.x * W)), int(std::lround(r.y * H)), int(std::lround(r.z * W)),
                  int(std::lround(r.w * H))};
    if (d.w > 0 && d.h > 0) RenderCamera(*c, d, m_renderer.renderScale());
  }
  RestoreState();
  m_lastDrawCalls = m_drawCalls;
  m_lastTriangles = m_triangles;
}

void GLDevice::ClearFrame() {
  Window* win = Window::Current();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, win ? win->drawableWidth() : 1280, win ? win->drawableHeight() : 720);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Draws one camera into a temporary texture and reads it back. With a size of zero or less, or an
// incomplete framebuffer, the image comes back as constructed.
Image GLDevice::RenderCameraToImage(Camera& cam, int width, int height) {
  Image img(width, height);
  if (width <= 0 || height <= 0) return img;
  gpu::FlushDeletes();
  GLuint tex = 0, fbo = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
    // The counters are put back afterwards, so a read-back does not show up in the frame's
    // statistics.
    const int saved = m_drawCalls, savedTriangles = m_triangles;
    // A destination other than framebuffer 0 makes SetupLights draw the sun's shadow whole, so
    // this camera does not shift the cached map.
    RenderCamera(cam, {fbo, 0, 0, width, height}, 1.0f);
    m_drawCalls = saved;
    m_triangles = savedTriangles;
    std::vector<uint8_t> raw(img.pixels.size());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    const size_t row = size_t(width) * 4;
    // OpenGL returns the bottom row first and the image wants the top one first: with height 3,
    // row 0 is copied from raw row 2.
    for (int y = 0; y < height; ++y) std::memcpy(img.at(0, y), raw.data() + (height - 1 - y) * row, row);
  } else {
    log::Error("Renderer: could not make a %dx%d read-back target", width, height);
  }
  glDeleteFramebuffers(1, &fbo);
  glDeleteTextures(1, &tex);
  RestoreState();
  return img;
}

}  // namespace bg::gldev

namespace bg {

std::unique_ptr<RenderDevice> MakeGLDevice(Renderer& renderer) { return std::make_unique<gldev::GLDevice>(renderer); }

}  // namespace bg

