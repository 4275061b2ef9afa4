/*
 * Shows or hides an effect's child particles to suit the quality level. Start applies the level in
 * force and the LevelChanged subscription applies later ones, both through Apply, which asks
 * CountAt how many children to show.
 */
#include "services/ParticleSystemLOD.h"

#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/scene/transform.h"
#include "services/AutoQualitySettingsManager.h"

namespace KT {

void ParticleSystemLOD::VisitFields(bg::FieldVisitor& v) {
  v.Field("_particleSystem", _particleSystem);
  v.Field("m_Counts", m_Counts);
}

void ParticleSystemLOD::Awake() {
  // Held from waking to destruction, so an effect taken away still comes back when the level rises.
  m_Token = AutoQualitySettingsManager::LevelChanged().Subscribe([this](int level) { Apply(level); });
}

void ParticleSystemLOD::Start() { Apply(AutoQualitySettingsManager::QualityLevel()); }

// The handler captures this, so it must not outlive the component.
void ParticleSystemLOD::OnDestroy() { AutoQualitySettingsManager::LevelChanged().Unsubscribe(m_Token); }

// With the default list {0}, level 0 gives 0 and levels 1 and 2 give -1, all particles.
int ParticleSystemLOD::CountAt(int level) const {
  if (level < 0 || level >= static_cast<int>(m_Counts.size())) return -1;
  return m_Counts[level] < 0 ? -1 : m_Counts[level];
}

bg::GameObject* ParticleSystemLOD::Effect() const {
  return _particleSystem ? _particleSystem.get() : gameObject();
}

void ParticleSystemLOD::Apply(int level) {
  bg::GameObject* effect = Effect();
  if (!effect || effect->destroyRequested()) return;
  const int count = CountAt(level);
  if (count == 0) {
    // An effect already inactive is not marked, so a rising level won't switch on one that
    // something else put away.
    if (effect->activeSelf()) {
      effect->SetActive(false);
      m_Stripped = true;
    }
    return;
  }
  if (m_Stripped) {
    m_Stripped = false;
    effect->SetActive(true);
  }
  // Children show in their order: a count of 3 with five children leaves the first three on and
  // the last two off.
  int index = 0;
  for (bg::Transform* particle : effect->transform()->children())
    particle->gameObject()->SetActive(count < 0 || index++ < count);
}

BG_REGISTER_COMPONENT(ParticleSystemLOD);

}  // namespace KT
