/*
 * Plays the breath of the survivor under the interaction ray and drives a PulseWave line from the
 * same breath type. UseStart and UseEnd only set the state and show or hide the display;
 * HeldUpdate does the rest each frame, choosing clip, strength and speed and then pushing the
 * line. UseTime restarts with each use, so the pulse begins at the start of its curve.
 */
#include "player/KT_Stethoscope.h"

#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/time/time.h"
#include "player/PulseWave.h"
#include "survivors/KT_Survivor.h"

namespace KT {

void KT_Stethoscope::VisitFields(bg::FieldVisitor& v) {
  KT_Weapon::VisitFields(v);
  v.Field("m_BreatheRen", m_BreatheRen);
  v.Field("m_PulseWave", m_PulseWave);
  v.Field("m_RayCastDis", m_RayCastDis);
  v.Field("m_RayCastLayer", m_RayCastLayer);
  v.Field("pulseCurve", pulseCurve);
  v.Field("m_Normal", m_Normal);
  v.Field("m_Sick", m_Sick);
  v.Field("m_Virus", m_Virus);
}

void KT_Stethoscope::Awake() {
  KT_Weapon::Awake();
  m_Mask = MaskOf(m_RayCastLayer);
  if (m_BreatheRen) m_BreatheRen->SetActive(false);
}

void KT_Stethoscope::UseStart() {
  KT_Weapon::UseStart();
  if (m_BreatheRen) m_BreatheRen->SetActive(true);
  IsUsing = true;
  UseTime = 0;
}

void KT_Stethoscope::UseEnd() {
  KT_Weapon::UseEnd();
  if (m_BreatheRen) m_BreatheRen->SetActive(false);
  IsUsing = false;
  StopSound();
}

void KT_Stethoscope::StopSound() {
  if (bg::AudioSource* source = Source(); source && source->isPlaying()) source->Stop();
}

const bg::AudioClip* KT_Stethoscope::Playing() const {
  const bg::AudioSource* source = Source();
  return source && source->isPlaying() ? source->clip().get() : nullptr;
}

void KT_Stethoscope::HeldUpdate() {
  // The line is left alone while idle; only the sound is stopped.
  if (!IsUsing) {
    StopSound();
    return;
  }
  const KT_Survivor* survivor = AimedSurvivor(m_RayCastDis, m_Mask);
  float mult = 0, speed = 0.5f;
  if (survivor) {
    const std::shared_ptr<bg::AudioClip>* clip = &m_Normal;
    switch (survivor->Data().BreathType) {
      case BreathType::Normal: clip = &m_Normal, mult = 0.005f, speed = 0.5f; break;
      case BreathType::Sick: clip = &m_Sick, mult = 0.018f, speed = 0.75f; break;
      case BreathType::VirusBreath: clip = &m_Virus, mult = 0.025f, speed = 1.0f; break;
    }
    if (bg::AudioSource* source = Source()) {
      source->SetClip(*clip);
      // Play is called only when the source is silent, so a running breath is not restarted every
      // frame.
      if (!source->isPlaying()) source->Play();
    }
  } else {
    StopSound();
  }
  UseTime += speed * bg::Time::deltaTime;
  // Only the fraction of UseTime counts, so the curve repeats: 2.3 reads it at 0.3.
  const float phase = UseTime - std::floor(UseTime);
  PulseWave* wave = m_PulseWave.get();
  if (survivor) {
    const float c = SampleCurve(pulseCurve, phase);
    // A sick breath with the curve at 0.5 gives height 0.018 * 0.5 = 0.009 and wave speed 0.025.
    targetTmp = mult * c;
    if (wave) wave->waveSpeed = c * 0.05f;
  } else {
    // With nobody aimed at, phase stays below 1, so the height stays under 0.00085: a nearly flat,
    // still line.
    targetTmp = 0.001f * std::sin(phase);
    if (wave) wave->waveSpeed = 0;
  }
  if (wave) {
    wave->amplitude = targetTmp;
    wave->UpdatePoint();
  }
}

BG_REGISTER_COMPONENT(KT_Stethoscope);

}  // namespace KT
