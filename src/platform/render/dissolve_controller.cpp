/*
 * Drives one dissolve amount into a set of shared materials. AddMaterial records entries, either
 * under an object or on their own; Update moves the amount toward the target of the current state,
 * and SetAmount writes it to each entry through Apply. RemoveMaterial and OnDestroy go through
 * Restore, which switches the effect off again.
 */
#include "platform/render/dissolve_controller.h"

#include <algorithm>

#include "platform/render/renderer_base.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"
#include "platform/time/time.h"

namespace bg {
BG_ENUM_NAMES(DissolveState, "Disabled", "Enabled");
BG_REGISTER_COMPONENT(DissolveController);

void DissolveController::VisitFields(FieldVisitor& v) {
  v.Field("speed", speed);
  v.Field("enabledAmount", enabledAmount);
  v.Field("edgeColor", edgeColor);
  v.Field("edgeWidth", edgeWidth);
  v.Field("noiseScale", noiseScale);
  v.Field("state", m_state);
}

// Leaves the state alone, so the next Update starts moving from here toward that state's target.
void DissolveController::SetAmount(float a) {
  m_amount = std::clamp(a, 0.0f, 1.0f);
  for (auto& e : m_entries) Apply(*e.material);
}

void DissolveController::AddMaterial(GameObject* object) {
  if (!object) return;
  for (RendererBase* r : object->GetComponentsInChildren<RendererBase>(true))
    for (int i = 0; i < r->materialCount(); ++i) {
      MaterialPtr m = r->sharedMaterial(i);
      if (!m) continue;
      // Duplicates are judged per object: a material shared by two objects gets an entry for each,
      // so withdrawing one object leaves the other's entry in place.
      const bool known = std::any_of(m_entries.begin(), m_entries.end(),
                                     [&](const Entry& e) { return e.material == m && e.key == object; });
      if (known) continue;
      // The owner reference tells whether the object still lives; the raw key is only compared,
      // never dereferenced, so it can outlast the object.
      m_entries.push_back({Ref<GameObject>(object), object, m});
      Apply(*m);
    }
}

void DissolveController::RemoveMaterial(GameObject* object) {
  if (!object) return;
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    if (it->key == object) {
      Restore(*it->material);
      it = m_entries.erase(it);
    } else {
      ++it;
    }
  }
}

void DissolveController::AddMaterial(MaterialPtr material) {
  if (!material) return;
  for (auto& e : m_entries)
    if (e.material == material && !e.key) return;
  m_entries.push_back({{}, nullptr, material});
  Apply(*material);
}

void DissolveController::RemoveMaterial(const MaterialPtr& material) {
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    // Matches only entries without a key; the same material joined through an object stays until
    // that object is withdrawn.
    if (it->material == material && !it->key) {
      Restore(*it->material);
      it = m_entries.erase(it);
    } else {
      ++it;
    }
  }
}

size_t DissolveController::materialCount() const {
  // Skips entries whose object is gone, so the count is right even before Update has dropped them.
  return static_cast<size_t>(std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return !e.key || e.owner; }));
}

void DissolveController::Update() {
  // Objects destroyed without being withdrawn just drop out.
  m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.key && !e.owner; }),
                  m_entries.end());
  const float target = m_state == DissolveState::Enabled ? std::clamp(enabledAmount, 0.0f, 1.0f) : 0.0f;
  if (m_amount == target) return;
  const float step = speed * Time::deltaTime;
  // The min and max stop exactly on the target, which lets the equality test above end the fade.
  // At speed 2.5 and a 0.02 s frame the step is 0.05, so 0.98 goes to 1, not 1.03.
  SetAmount(m_amount < target ? std::min(target, m_amount + step) : std::max(target, m_amount - step));
}

void DissolveController::OnDestroy() {
  for (auto& e : m_entries) Restore(*e.material);
  m_entries.clear();
}

void DissolveController::Apply(Material& m) const {
  // At amount 0 the keyword goes off, so a fully returned material no longer asks for the dissolve
  // variant.
  m.SetKeyword("_DISSOLVE", m_amount > 0.0f);
  m.SetFloat("_DissolveAmount", m_amount);
  m.SetColor("_DissolveEdgeColor", edgeColor);
  m.SetFloat("_DissolveEdgeWidth", edgeWidth);
  m.SetFloat("_DissolveScale", noiseScale);
}

void DissolveController::Restore(Material& m) const {
  m.DisableKeyword("_DISSOLVE");
  m.SetFloat("_DissolveAmount", 0.0f);
}

}  // namespace bg
