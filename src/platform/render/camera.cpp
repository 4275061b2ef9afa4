/*
 * Turns the camera's settings and Transform into view and projection matrices, and converts points
 * between world, screen and viewport with them. ScreenSize picks the pixel size and aspect derives
 * the ratio from it; both directions of conversion use that same pair, so they agree with each
 * other. OnEnable and OnDisable keep the camera in the registry list that Main searches.
 */
#include "platform/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/render_registry.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"

namespace bg {
BG_ENUM_NAMES(CameraClear, "Sky", "SolidColor", "DepthOnly", "Nothing");
BG_REGISTER_COMPONENT(Camera);

void Camera::VisitFields(FieldVisitor& v) {
  v.Field("fieldOfView", fieldOfView);
  v.Field("nearClipPlane", nearClipPlane);
  v.Field("farClipPlane", farClipPlane);
  v.Field("orthographic", orthographic);
  v.Field("orthographicSize", orthographicSize);
  v.Field("clearFlags", clearFlags);
  v.Field("backgroundColor", backgroundColor);
  v.Field("cullingMask", cullingMask);
  v.Field("depth", depth);
  v.Field("rect", rect);
}

Camera* Camera::Main() {
  Camera* first = nullptr;
  // A tagged camera wins at once, even one with a render target; the fallback must have none. The
  // result is null when neither exists.
  for (Camera* c : RenderRegistry::cameras) {
    if (c->gameObject()->CompareTag("MainCamera")) return c;
    if (!first && !c->targetTexture) first = c;
  }
  return first;
}

glm::mat4 Camera::ViewMatrix() const {
  const Transform* t = transform();
  const glm::vec3 eye = t->position();
  return glm::lookAtLH(eye, eye + t->forward(), t->up());
}

glm::mat4 Camera::ProjectionMatrix(float a) const {
  if (orthographic) {
    // Half width follows from half height: 5 at an aspect of 1.6 gives 8, a view 16 by 10 units.
    const float h = orthographicSize, w = h * a;
    return glm::orthoLH_NO(-w, w, -h, h, nearClipPlane, farClipPlane);
  }
  return glm::perspectiveLH_NO(glm::radians(fieldOfView), a, nearClipPlane, farClipPlane);
}

glm::vec2 Camera::ScreenSize() const {
  if (targetTexture) return {targetTexture->width, targetTexture->height};
  if (Window* w = Window::Current()) return {w->drawableWidth() * rect.z, w->drawableHeight() * rect.w};
  return {1280.0f * rect.z, 720.0f * rect.w};
}

float Camera::aspect() const {
  const glm::vec2 s = ScreenSize();
  return s.y > 0 ? s.x / s.y : 16.0f / 9.0f;
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  const glm::vec2 size = ScreenSize();
  const glm::vec4 clip = ProjectionMatrix(aspect()) * ViewMatrix() * glm::vec4(world, 1.0f);
  const glm::vec3 local = transform()->InverseTransformPoint(world);
  // In perspective, w is 0 on the plane through the eye, where the divide below has no usable
  // result.
  if (std::abs(clip.w) < 1e-9f) return {0, 0, local.z};
  const glm::vec2 ndc = glm::vec2(clip) / clip.w;
  // Maps -1..1 to pixels: ndc.x of 0.5 on a 1280 wide screen gives 0.75 * 1280 = 960.
  return {(ndc.x * 0.5f + 0.5f) * size.x, (ndc.y * 0.5f + 0.5f) * size.y, local.z};
}

Ray Camera::ViewportPointToRay(const glm::vec2& vp) const {
  const glm::mat4 inv = glm::inverse(ProjectionMatrix(aspect()) * ViewMatrix());
  const glm::vec2 ndc = vp * 2.0f - 1.0f;
  // Depth -1 is the near plane and 1 the far plane, as in the NO projections, so the ray starts on
  // the near plane and not at the eye.
  glm::vec4 a = inv * glm::vec4(ndc, -1, 1), b = inv * glm::vec4(ndc, 1, 1);
  a /= a.w;
  b /= b.w;
  return {glm::vec3(a), glm::normalize(glm::vec3(b - a))};
}

Ray Camera::ScreenPointToRay(const glm::vec2& pixel) const {
  const glm::vec2 size = ScreenSize();
  // The floor of 1 avoids a division by zero when the screen has no size.
  return ViewportPointToRay(pixel / glm::max(size, glm::vec2(1.0f)));
}

Image Camera::RenderToImage(int width, int height) {
  if (Renderer* r = Renderer::Current()) return r->RenderCameraToImage(*this, width, height);
  return Image(width, height);
}

void Camera::OnEnable() { RenderRegistry::Add(RenderRegistry::cameras, this); }
void Camera::OnDisable() { RenderRegistry::Remove(RenderRegistry::cameras, this); }

}  // namespace bg
