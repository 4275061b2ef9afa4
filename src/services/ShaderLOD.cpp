/*
 * Switches shared materials between two shaders and records what it switched, so that Restore puts
 * back those and no others. Start delays the first pass; from then on each level change goes to
 * Apply, which picks Switch or Restore. The lists materials and m_Kept run in parallel: entry i of
 * one belongs to entry i of the other.
 */
#include "services/ShaderLOD.h"

#include <algorithm>

#include "platform/log/log.h"
#include "platform/render/renderer_base.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/scene/world.h"
#include "platform/time/timers.h"
#include "services/AutoQualitySettingsManager.h"

namespace KT {
namespace {
constexpr const char* kMarkMaps[] = {"_DetailMap0", "_DetailMap1", "_DetailMap2", "_DetailMap3"};
}  // namespace

void ShaderLOD::VisitFields(bg::FieldVisitor& v) {
  v.Field("lowShader", lowShader);
  v.Field("m_StandardShader", m_StandardShader);
  v.Field("m_LowUpTo", m_LowUpTo);
  v.Field("m_Delay", m_Delay);
}

void ShaderLOD::Awake() {
  m_Token = AutoQualitySettingsManager::LevelChanged().Subscribe([this](int level) {
    // A change before the first pass can be ignored, because the delayed call reads the level
    // current at that time.
    if (m_Ready) Apply(level);
  });
}

void ShaderLOD::Start() {
  bg::DelayCall(m_Delay, [this] {
    m_Ready = true;
    Apply(AutoQualitySettingsManager::QualityLevel());
  }, this);
}

void ShaderLOD::OnDestroy() {
  AutoQualitySettingsManager::LevelChanged().Unsubscribe(m_Token);
  Restore();
}

// The shader must match by name, and a single mark map or the dissolve keyword is enough to rule
// the material out.
bool ShaderLOD::Switchable(const bg::Material& m) const {
  if (m.shader != m_StandardShader || m.IsKeywordEnabled("_DISSOLVE")) return false;
  return std::none_of(std::begin(kMarkMaps), std::end(kMarkMaps),
                      [&](const char* map) { return m.GetTexture(map) != nullptr; });
}

void ShaderLOD::Apply(int level) {
  m_Ready = true;
  if (level <= m_LowUpTo)
    Switch();
  else
    Restore();
}

void ShaderLOD::Switch() {
  // Renderers made since the last pass (today's survivors, pooled effects) are taken in too.
  const size_t before = materials.size();
  for (bg::RendererBase* r : bg::FindObjectsOfType<bg::RendererBase>(true)) {
    for (const bg::MaterialPtr& m : r->materials) {
      if (!m || !Switchable(*m)) continue;
      // A switched material normally fails Switchable already. This catches one that other code
      // has set back to the standard shader, which would otherwise be listed twice.
      if (std::find(materials.begin(), materials.end(), m) != materials.end()) continue;
      // The keyword has to be read before it is disabled below, or Restore could not tell which
      // materials had normal maps.
      m_Kept.push_back({m->IsKeywordEnabled("_NORMALMAP")});
      materials.push_back(m);
      m->SetShader(lowShader);
      m->DisableKeyword("_NORMALMAP");
    }
  }
  if (materials.size() != before)
    bg::log::Info("quality: %zu materials on the low shader \"%s\"", materials.size(), lowShader.c_str());
}

void ShaderLOD::Restore() {
  for (size_t i = 0; i < materials.size(); ++i) {
    const bg::MaterialPtr& m = materials[i];
    if (m->shader != lowShader) continue;  // someone else changed it since: theirs stands
    m->SetShader(m_StandardShader);
    if (m_Kept[i].normalMap) m->EnableKeyword("_NORMALMAP");
  }
  // Both lists are cleared together to stay in step, and a second Restore then does nothing.
  materials.clear();
  m_Kept.clear();
}

BG_REGISTER_COMPONENT(ShaderLOD);

}  // namespace KT
