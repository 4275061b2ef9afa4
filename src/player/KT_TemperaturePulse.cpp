/*
 * Reads temperature and pulse from the survivor under the interaction ray and turns them into lamp
 * colours, texts and a bar. While in use, HeldUpdate calls Measure at intervals; Measure sorts the
 * true values into bands, colours lamps and texts by band, then adds noise to the numbers shown.
 * The results stay in public members for the display to read. Without a survivor the same path
 * runs with the NoSurvivor band, which resets the display.
 */
#include "player/KT_TemperaturePulse.h"

#include <algorithm>
#include <cstdio>

#include "core/GameEvents.h"
#include "core/KT_GameHelper.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/render/material.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/scene/transform.h"
#include "platform/time/random.h"
#include "platform/time/time.h"
#include "survivors/KT_Survivor.h"

namespace KT {

// Both limits of the elevated band are open: 37 is still normal, 37.1 is elevated.
KT_TemperaturePulse::Band KT_TemperaturePulse::TemperatureBand(float t) {
  if (t > 37 && t < 41) return Band::Elevated;
  // A reading of exactly 41 is past the elevated band: it counts as extreme, not normal.
  if (t >= 41) return Band::Extreme;
  return Band::Normal;
}

// Exactly 120 is normal and exactly 180 is extreme.
KT_TemperaturePulse::Band KT_TemperaturePulse::PulseBand(float p) {
  if (p > 120 && p < 180) return Band::Elevated;
  if (p >= 180) return Band::Extreme;
  return Band::Normal;
}

// The temperature's normal and elevated words are the pulse's.
const char* KT_TemperaturePulse::ResultKey(Band band, bool temperature) {
  switch (band) {
    case Band::NoSurvivor: return "";
    case Band::Normal: return "TOOLS_MULTITOOL_PULSE_NORMAL";
    case Band::Elevated: return "TOOLS_MULTITOOL_PULSE_ELEVATED";
    case Band::Extreme: return temperature ? "VIRUS_EXTREME_TEMP" : "VIRUS_EXTREME_PULSE";
  }
  // Reached only by a value outside the enum; the switch covers each named band.
  return "";
}

void KT_TemperaturePulse::VisitFields(bg::FieldVisitor& v) {
  KT_Weapon::VisitFields(v);
  v.Field("m_TemperatureObj", m_TemperatureObj);
  v.Field("m_PulseObj", m_PulseObj);
  v.Field("m_TemperatureRenderer", m_TemperatureRenderer);
  v.Field("m_PulseRenderer", m_PulseRenderer);
  // The stored name m_TemperatureBar belongs to the fill transform; the member of that name is the
  // computed bar value and is not stored.
  v.Field("m_TemperatureBar", m_TemperatureBarFill);
  v.Field("m_RayCastDis", m_RayCastDis);
  v.Field("m_RayCastLayer", m_RayCastLayer);
  v.Field("m_RenNotHitCol", m_RenNotHitCol);
  v.Field("m_RenNorCol", m_RenNorCol);
  v.Field("m_RenWaringCol", m_RenWaringCol);
  v.Field("m_RenDangerCol", m_RenDangerCol);
  v.Field("m_TxtNotHitCol", m_TxtNotHitCol);
  v.Field("m_TxtNorCol", m_TxtNorCol);
  v.Field("m_TxtWaringCol", m_TxtWaringCol);
  v.Field("m_TxtDangerCol", m_TxtDangerCol);
  v.Field("m_UseClip", m_UseClip);
}

void KT_TemperaturePulse::Awake() {
  KT_Weapon::Awake();
  m_Mask = MaskOf(m_RayCastLayer);
  if (m_TemperatureObj) m_TemperatureObj->SetActive(false);
  if (m_PulseObj) m_PulseObj->SetActive(false);
}

void KT_TemperaturePulse::UseStart() {
  KT_Weapon::UseStart();
  if (m_TemperatureObj) m_TemperatureObj->SetActive(true);
  if (m_PulseObj) m_PulseObj->SetActive(true);
  IsUse = true;
}

void KT_TemperaturePulse::Use() {
  if (bg::AudioSource* source = Source(); source && m_UseClip) source->PlayOneShot(m_UseClip);
}

void KT_TemperaturePulse::UseEnd() {
  KT_Weapon::UseEnd();
  if (m_TemperatureObj) m_TemperatureObj->SetActive(false);
  if (m_PulseObj) m_PulseObj->SetActive(false);
  IsUse = false;
}

void KT_TemperaturePulse::HeldUpdate() {
  // Tied to the global frame count, not to the start of use, so the first reading can come up to
  // 59 frames after UseStart. The interval follows the frame rate: one second at 60 frames per
  // second, two at 30.
  if (IsUse && bg::Time::frameCount % 60 == 0) Measure();
}

glm::vec4 KT_TemperaturePulse::RenCol(Band b) const {
  switch (b) {
    case Band::Normal: return m_RenNorCol;
    case Band::Elevated: return m_RenWaringCol;
    case Band::Extreme: return m_RenDangerCol;
    default: return m_RenNotHitCol;
  }
}

glm::vec4 KT_TemperaturePulse::TxtCol(Band b) const {
  switch (b) {
    case Band::Normal: return m_TxtNorCol;
    case Band::Elevated: return m_TxtWaringCol;
    case Band::Extreme: return m_TxtDangerCol;
    default: return m_TxtNotHitCol;
  }
}

void KT_TemperaturePulse::SetLamp(const bg::Ref<bg::GameObject>& lamp, const glm::vec4& colour) {
  // The lamp gets its own material, so colouring it does not recolour other objects that shared
  // it.
  bg::Material* m = OwnMaterial(lamp, 0);
  if (!m) return;
  m->SetColor("_BaseColor", colour);
  // Emission is twice the base colour, so a green of 0.9 glows at 1.8.
  m->SetColor("_EmissionColor", colour * 2.0f);
}

void KT_TemperaturePulse::Measure() {
  // These values stand when nobody is hit: 35 is the bottom of the bar.
  float t = 35;
  float p = 0;
  KT_Survivor* survivor = AimedSurvivor(m_RayCastDis, m_Mask);
  if (survivor) {
    t = survivor->Data().Temperature;
    p = survivor->Data().Pulse;
    // Runs once per survivor, until the flag is cleared elsewhere. The flag is set before the
    // event, so listeners already see the survivor as measured.
    if (!survivor->IsCheckTemperature()) {
      survivor->SetIsCheckTemperature(true);
      GameEvents::Get().SurvivorMeasured.Invoke(survivor);
    }
  }
  m_TempBand = survivor ? TemperatureBand(t) : Band::NoSurvivor;
  m_PulseBand = survivor ? PulseBand(p) : Band::NoSurvivor;
  SetLamp(m_TemperatureRenderer, RenCol(m_TempBand));
  SetLamp(m_PulseRenderer, RenCol(m_PulseBand));
  m_TemperatureTxtCol = TxtCol(m_TempBand);
  m_PulseTxtCol = TxtCol(m_PulseBand);
  // The band comes from the true value; the display shows it with the instrument's noise.
  if (survivor) {
    // The number shown can fall outside its band: a true 40.9 may show as 41.2 and still be
    // elevated.
    t += bg::Random::Range(-0.45f, 0.45f);
    p += static_cast<float>(bg::Random::Range(-5, 5));
  }
  // The bar spans 35 to 45 degrees, so 38 gives 0.3. The member keeps the raw value, which noise
  // can push below 0; only the scale is clamped, and its floor of 0.001 keeps the fill from
  // collapsing to zero width.
  m_TemperatureBar = (t - 35) / 10;
  if (bg::Transform* fill = m_TemperatureBarFill.get()) {
    glm::vec3 s = fill->localScale();
    s.x = std::max(0.001f, std::min(1.0f, m_TemperatureBar));
    fill->SetLocalScale(s);
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", t);
  // Copied into the string here because the pulse reuses the buffer. With no survivor the
  // temperature text reads 35.00 while the pulse shows dashes.
  m_TemperatureValueTxt = buf;
  std::snprintf(buf, sizeof buf, "%d", static_cast<int>(p));
  m_PulseValueTxt = survivor ? std::string(buf) : std::string("--");
  m_TemperatureResultTxt = survivor ? KT_GameHelper::GetLocalizedText(ResultKey(m_TempBand, true)) : std::string();
  m_PulseResultTxt = survivor ? KT_GameHelper::GetLocalizedText(ResultKey(m_PulseBand, false)) : std::string();
}

BG_REGISTER_COMPONENT(KT_TemperaturePulse);

}  // namespace KT
