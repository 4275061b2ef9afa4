#pragma once
// The scanner's see-through effect on clothing. Materials registered here dissolve with a noise
// threshold as one amount runs from 0 to 1 while the state is Enabled, and come back when Disabled.
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/material.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace bg {

class GameObject;

enum class DissolveState { Disabled = 0, Enabled = 1 };

class DissolveController : public Component {
 public:
  float speed = 2.5f;          // amount per second
  float enabledAmount = 1.0f;  // how far the clothing goes while Enabled (1: gone)
  glm::vec4 edgeColor{0.35f, 0.9f, 1.0f, 1.0f};
  float edgeWidth = 0.06f;
  float noiseScale = 6.0f;

  void SetState(DissolveState s) { m_state = s; }
  DissolveState state() const { return m_state; }
  float amount() const { return m_amount; }
  // Jumps straight to an amount (tests, the gallery).
  void SetAmount(float a);

  // Every material of the object's renderers (children included) joins or leaves the effect.
  void AddMaterial(GameObject* object);
  void RemoveMaterial(GameObject* object);
  void AddMaterial(MaterialPtr material);
  void RemoveMaterial(const MaterialPtr& material);
  size_t materialCount() const;

  void VisitFields(FieldVisitor& v) override;
  void Update() override;
  void OnDestroy() override;

 private:
  struct Entry {
    Ref<GameObject> owner;  // null for materials added directly
    const GameObject* key = nullptr;
    MaterialPtr material;
  };
  void Apply(Material& m) const;
  void Restore(Material& m) const;
  std::vector<Entry> m_entries;
  DissolveState m_state = DissolveState::Disabled;
  float m_amount = 0;
};

}  // namespace bg
