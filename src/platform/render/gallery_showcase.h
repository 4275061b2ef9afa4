#pragma once
// The render gallery: every primitive mesh, every procedural texture, skin with scars in all four
// slots, a coat dissolving over a scarred body, a hidden mark under a violet spot, sun, spot and
// point lights with shadows, posed humanoids, a line and a trail. The scene file
// (content/scenes/gallery.json) places the camera, lights, settings and the plain props; this
// component adds what needs code on Awake: the swatches, the people, the scarred skin, the hidden
// marks, and it animates the line, the trail and the scanner.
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
  Ref<Transform> m_VioletLight;     // turned to look at m_RevealPoint
  glm::vec3 m_SwatchStart{-5.0f, 2.75f, 4.76f};
  float m_SwatchSpacing = 1.0f;
  float m_OrbitRadius = 1.15f;
  float m_OrbitSpeed = 1.6f;         // radians per second
  float m_DissolveAmount = 0.6f;     // how far the coat dissolves
  float m_DissolveCycle = 0.0f;      // seconds between the scanner going on and off; 0 keeps it on
  glm::vec3 m_RevealPoint{3.0f, 1.25f, 2.4f};  // where the violet light lands on the reveal panel
  float m_RevealRadius = 1.1f;
  // Where the exhibits made in code stand: x, y, z and the turn about Y in degrees.
  glm::vec4 m_ManPlace{-0.85f, 0.0f, 0.4f, 166.0f};
  glm::vec4 m_WomanPlace{0.95f, 0.0f, 0.9f, 192.0f};
  glm::vec4 m_SitterPlace{-2.3f, 0.02f, 3.2f, 208.0f};
  glm::vec4 m_IdlePlace{0.1f, 0.0f, 3.1f, 170.0f};
  glm::vec4 m_SamplerPlace{-1.55f, 0.75f, -0.9f, 200.0f};

  void VisitFields(FieldVisitor& v) override;
  void Awake() override;
  void Update() override;

 private:
  void BuildScarSampler();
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
