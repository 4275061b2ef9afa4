/*
 * Runs a survivor's idle behaviour from timers checked in Update, and plays its lines and moods. A
 * turned survivor takes a separate path with only attacks and screams; a living one goes through
 * sounds, blinks, brows and eyes in turn. Brows and eyes pick a random target now and then and
 * glide towards it frame by frame. Speak works outside that loop: it starts a clip and leaves a
 * delayed event to end the talking state, which a newer line has to cancel.
 */
#include "survivors/KT_Survivor.h"

// What a survivor does by itself every frame (sound signs, blinking, brows and eyes, a turned
// survivor's screams), how it speaks, and its face.
#include <algorithm>

#include "core/GameEvents.h"
#include "core/KT_GameHelper.h"
#include "core/KT_SpeakData.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/time/random.h"
#include "platform/time/time.h"

namespace KT {
namespace {

// Brows and eyes move towards their targets at most this far per second (the values run -1 to 1).
constexpr float kBrowSpeed = 4.0f;
constexpr float kEyeSpeed = 5.0f;

float Toward(float value, float target, float step) {
  // The min and max stop at the target instead of overshooting: from 0.9 towards 1 with a step of
  // 0.2 the result is 1, not 1.1.
  return value < target ? std::min(value + step, target) : std::max(value - step, target);
}

void PlayOne(bg::AudioSource* source, const std::vector<std::shared_ptr<bg::AudioClip>>& clips) {
  if (!source || clips.empty()) return;
  if (const auto& clip = KT_GameHelper::Random(clips)) source->PlayOneShot(clip);
}

}  // namespace

void KT_Survivor::Update() {
  const float now = bg::Time::time;
  if (FallInZombie()) {
    if (now - AttackTime > AttackIn) {
      AttackTime = now;
      if (m_Animator) m_Animator->SetTrigger("Attack");
      PlayOne(m_AudioSource.get(), m_Scream);
    }
    // Nothing below runs for a turned survivor, so it neither blinks nor coughs.
    return;
  }
  if (IsDeath || IsIniting) return;
  SoundSigns();
  Blink();
  const float dt = bg::Time::deltaTime;
  MoveBrows(dt);
  MoveEyes(dt);
}

void KT_Survivor::SoundSigns() {
  const float now = bg::Time::time;
  if (!ShouldSound || now - SoundTime <= SoundIn) return;
  // The wait starts again even if none of the signs below is present. With several signs only the
  // first match is heard: cough before sneeze before hiccups.
  SoundTime = now;
  if (HasSign(PossibleInfector::Cough))
    PlayOne(m_AudioSource.get(), m_Cough);
  else if (HasSign(PossibleInfector::Sneeze))
    PlayOne(m_AudioSource.get(), m_Sneeze);
  else if (HasSign(PossibleInfector::Hiccups))
    PlayOne(m_AudioSource.get(), m_Hiccups);
}

void KT_Survivor::Blink() {
  const float now = bg::Time::time;
  if (now - m_CloseEyeTime <= m_CloseEyeIn) return;
  const float v = bg::Random::Range(0.0f, 1.0f);
  // One blink in 65% of cases, two in 30% and three in 5%; more blinks are followed by a longer
  // range of waiting times.
  if (v < 0.65f) {
    m_CloseCount = 1;
    m_CloseEyeIn = bg::Random::Range(3.0f, 10.0f);
  } else if (v < 0.95f) {
    m_CloseCount = 2;
    m_CloseEyeIn = bg::Random::Range(4.0f, 12.0f);
  } else {
    m_CloseCount = 3;
    m_CloseEyeIn = bg::Random::Range(5.0f, 14.0f);
  }
  m_CloseEyeTime = now;
  for (int i = 0; i < m_CloseCount; ++i)
    KT_GameHelper::DelayEvent(0.05f + 0.5f * static_cast<float>(i), [this] {
      if (m_Animator) m_Animator->SetTrigger("CloseEye");
    }, this);
}

void KT_Survivor::MoveBrows(float dt) {
  const float now = bg::Time::time;
  if (now - m_EyebrowTime > m_EyebrowIn) {
    m_EyebrowTime = now;
    m_EyebrowIn = bg::Random::Range(m_EyebrowInRanage.x, m_EyebrowInRanage.y);
    // From a target away from rest there is a 20% chance of going back to rest; a brow already
    // resting gets a new random target instead.
    if (m_EyebrowHorTarget != 0 && bg::Random::Range(0.0f, 1.0f) < 0.2f) {
      m_EyebrowHorTarget = 0;
      m_EyebrowVerTarget = 0;
    } else {
      // A sick survivor's brows never rise above rest.
      const float top = IsSick() ? 0.0f : 1.0f;
      m_EyebrowHorTarget = bg::Random::Range(-1.0f, top);
      m_EyebrowVerTarget = bg::Random::Range(-1.0f, top);
    }
  }
  // At 4 per second the full way from -1 to 1 takes half a second. The values move on even without
  // an animator.
  m_EyebrowHor = Toward(m_EyebrowHor, m_EyebrowHorTarget, kBrowSpeed * dt);
  m_EyebrowVer = Toward(m_EyebrowVer, m_EyebrowVerTarget, kBrowSpeed * dt);
  if (!m_Animator) return;
  m_Animator->SetFloat("BrowHor", m_EyebrowHor);
  m_Animator->SetFloat("BrowVer", m_EyebrowVer);
}

void KT_Survivor::MoveEyes(float dt) {
  const float now = bg::Time::time;
  if (now - m_EyeballTime > m_EyeballIn) {
    m_EyeballTime = now;
    m_EyeballIn = bg::Random::Range(m_EyeballInRanage.x, m_EyeballInRanage.y);
    if (m_EyeballHorTarget != 0 && bg::Random::Range(0.0f, 1.0f) < 0.2f) {
      m_EyeballHorTarget = 0;
      m_EyeballVerTarget = 0;
    } else {
      m_EyeballHorTarget = bg::Random::Range(-1.0f, 1.0f);
      m_EyeballVerTarget = bg::Random::Range(-1.0f, 1.0f);
    }
  }
  // The eyes cross their full range in 0.4 seconds, a little quicker than the brows.
  m_EyeballHor = Toward(m_EyeballHor, m_EyeballHorTarget, kEyeSpeed * dt);
  m_EyeballVer = Toward(m_EyeballVer, m_EyeballVerTarget, kEyeSpeed * dt);
  if (!m_Animator) return;
  m_Animator->SetFloat("LookHor", m_EyeballHor);
  m_Animator->SetFloat("LookVer", m_EyeballVer);
}

// ---- speech and face ----------------------------------------------------------------------------------

void KT_Survivor::Speak(const KT_SpeakData& line) {
  GameEvents::Get().SpeakShown.Invoke(line, true);
  if (isSpeak) {
    // The previous line's timer must go, or it would end the talking state in the middle of this
    // one.
    m_SpeakTimer.Cancel();
    if (m_AudioSource) m_AudioSource->Stop();
  }
  isSpeak = true;
  const auto& clip = m_Record.Sex == KT::Sex::Female ? line.SpeakClip_Female : line.SpeakClip_Male;
  if (m_AudioSource && clip) {
    m_AudioSource->SetClip(clip);
    m_AudioSource->loop = false;
    m_AudioSource->Play();
  }
  if (m_Animator) m_Animator->SetBool("Speak", true);
  // The delay follows the clip's length even when there is no audio source to play it. Without a
  // clip it is zero, so the talking pose ends almost at once.
  m_SpeakTimer = KT_GameHelper::DelayEvent(clip ? clip->length() : 0.0f, [this] {
    isSpeak = false;
    if (m_Animator) m_Animator->SetBool("Speak", false);
  }, this);
}

void KT_Survivor::SadEmote() {
  if (!m_Animator) return;
  // Sad and Smile exclude each other, so the three mood methods set both flags whichever mood came
  // before.
  m_Animator->SetBool("Sad", true);
  m_Animator->SetBool("Smile", false);
}

void KT_Survivor::NormalEmote() {
  if (!m_Animator) return;
  m_Animator->SetBool("Sad", false);
  m_Animator->SetBool("Smile", false);
}

void KT_Survivor::SmileEmote() {
  if (!m_Animator) return;
  m_Animator->SetBool("Sad", false);
  m_Animator->SetBool("Smile", true);
}

void KT_Survivor::ShowTopHint() {
  // Set before the event goes out, so a listener already finds the hint marked as shown.
  m_TopHintShown = true;
  GameEvents::Get().GuideShown.Invoke(TopHint());
}

}  // namespace KT
