#pragma once
// A viewpoint: perspective (or orthographic) projection, what to clear to, which layers to draw,
// the order among cameras and an optional render target. Left-handed: it looks along +Z.
#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

#include "platform/render/image.h"
#include "platform/render/texture.h"
#include "platform/scene/component.h"

namespace bg {

enum class CameraClear { Sky, SolidColor, DepthOnly, Nothing };

struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0, 0, 1};
};

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.1f;
  float farClipPlane = 400.0f;
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half height in world units
  CameraClear clearFlags = CameraClear::Sky;
  glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  uint32_t cullingMask = 0xffffffffu;  // bit n draws layer n
  float depth = 0;                     // cameras draw from low to high depth
  glm::vec4 rect{0, 0, 1, 1};          // normalised viewport on the screen: x, y, width, height
  std::shared_ptr<RenderTexture> targetTexture;

  // The camera tagged "MainCamera", else the first enabled one that draws to the screen.
  static Camera* Main();

  glm::mat4 ViewMatrix() const;
  glm::mat4 ProjectionMatrix(float aspect) const;
  // Aspect of what it draws into: its target, or its part of the window (16:9 without one).
  float aspect() const;
  // Screen pixels with the origin at the bottom left; z is the distance along the view axis.
  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  Ray ScreenPointToRay(const glm::vec2& pixel) const;
  Ray ViewportPointToRay(const glm::vec2& viewport) const;

  // Renders this camera now into an offscreen target of that size and reads it back
  // (rows from the top). Headless, or without a GPU, it returns a blank image of that size.
  Image RenderToImage(int width, int height);

  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  glm::vec2 ScreenSize() const;
};

}  // namespace bg
