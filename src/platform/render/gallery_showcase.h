#pragma once
// The render gallery: every primitive mesh, every procedural texture, skin with scars in all four
// slots, a coat dissolving over a scarred body, a hidden mark under a violet spot, sun, spot and
// point lights with shadows, posed humanoids, a line and a trail. It builds its exhibits on Awake;
// with m_BuildStage it also brings its own camera, lights and scene settings (for runs without a
// scene file).
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace bg {

class GameObject;
class LineRenderer;
class DissolveController;
class Material;

class GalleryShowcase : public Component {
 public:
  bool m_BuildStage = true;
  float m_OrbitRadius = 1.15f;
  float m_OrbitSpeed = 1.6f;         // radians per second
  float m_DissolveAmount = 0.6f;     // how far the coat dissolves
  float m_DissolveCycle = 6.0f;      // seconds between the scanner going on and off; 0 keeps it on
  glm::vec3 m_RevealPoint{3.0f, 1.25f, 2.4f};  // where the violet light lands on the reveal panel
  float m_RevealRadius = 1.1f;
  float m_GreyArea = 0.2f;           // right part of the screen shown at saturation -100

  void Awake() override;
  void Update() override;

 private:
  void BuildStage();
  void BuildPrimitives();
  void BuildSwatches();
  void BuildHumans();
  void BuildReveal();
  void BuildLineAndTrail();

  Ref<GameObject> m_orbiter;
  Ref<LineRenderer> m_line;
  Ref<DissolveController> m_dissolve;
  float m_clock = 0;
};

}  // namespace bg
