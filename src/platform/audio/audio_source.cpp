/*
 * Plays one main clip plus any number of overlapping one-shots for a game object. The source keeps
 * its own clock and state, and OpenAL voices merely follow them, so a sound without a device or a
 * free voice still runs and ends on time. Play and PlayOneShot register the source with
 * AudioDevice, whose Step calls AdvanceAudio to move the clocks, push gain and position, and
 * retire finished sounds. Pausing holds the main clip and the one-shots together.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include <AL/al.h>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/log/log.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"

namespace bg {
namespace {
// A clip counts as finished once its last sample is reached, which absorbs the rounding of
// thousands of frame steps added together.
double HalfSample(const AudioClip& c) { return 0.5 / c.frequency(); }
}  // namespace

AudioSource::~AudioSource() {
  // Voices go first, while their ids are still known; unregistering then keeps Step from reaching
  // a dead source.
  ReleaseAl();
  AudioDevice::Unregister(this);
}

bool AudioSource::SetOutput(const std::string& groupName) {
  AudioMixerGroup* group = AudioMixer::Main()->FindGroup(groupName);
  if (!group) {
    log::Warn("Audio: no mixer group \"%s\"", groupName.c_str());
    return false;
  }
  // Shares ownership of the mixer, so the group cannot vanish while this source uses it.
  output = std::shared_ptr<AudioMixerGroup>(AudioMixer::Main(), group);
  return true;
}

// Setting the same clip again leaves it playing. A different one ends the main sound but not the
// one-shots, and does not start by itself.
void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  if (clip == m_clip) return;
  if (m_state != State::Stopped) {
    m_state = State::Stopped;
    m_time = 0;
    m_delay = 0;
    if (m_al) alSourceStop(m_al);
  }
  m_clip = std::move(clip);
}

void AudioSource::Awake() {}

void AudioSource::OnEnable() {
  // Disabling stops the source, so enabling it again plays from the beginning.
  if (playOnAwake && m_clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

// Restarts the main clip from zero even if it is already playing, and leaves one-shots alone. A
// refused call changes no state.
void AudioSource::Play() {
  if (!gameObject() || !gameObject()->activeInHierarchy() || !enabled()) {
    log::Warn("Audio: cannot play a disabled sound source on \"%s\"", gameObject() ? name().c_str() : "?");
    return;
  }
  if (!m_registered) AudioDevice::Register(this);
  m_registered = true;
  m_state = State::Playing;
  m_paused = false;
  m_time = 0;
  m_delay = 0;
  m_fresh = true;
  if (!m_clip) return;  // plays nothing, like an empty player
  // The result is not needed: if decoding fails, the clip has no buffer and its clock runs in
  // silence.
  m_clip->LoadAudioData();
  StartAl();
}

void AudioSource::PlayDelayed(float delay) {
  // Play does the checks, registration and upload; its voice is then stopped until the delay runs
  // out in AdvanceAudio.
  Play();
  if (m_state != State::Playing) return;
  if (delay > 0) {
    m_state = State::Delayed;
    m_delay = delay;
    if (m_al) alSourceStop(m_al);
  }
}

void AudioSource::StartAl() {
  if (!m_clip || !AudioDevice::isOpen()) return;
  if (!m_al) m_al = AudioDevice::NewAlSource();
  if (!m_al) return;
  // OpenAL refuses a new buffer on a playing or paused source, so the voice is stopped first.
  alSourceStop(m_al);
  alSourcei(m_al, AL_BUFFER, static_cast<ALint>(m_clip->alBuffer()));
  alSourcei(m_al, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  alSourcef(m_al, AL_PITCH, std::clamp(pitch, 0.01f, 4.0f));
  // Starts at the logical time, which is above zero after a pause or a delay that ended mid-frame.
  alSourcef(m_al, AL_SEC_OFFSET, std::clamp(static_cast<float>(m_time), 0.0f, m_clip->length()));
  // Gain and position are set before playing, so the first samples do not sound at the old volume
  // or place.
  PushToAl(m_al, ComputeGain(AudioDevice::CurrentListener(), output ? output->EffectiveGain() : 1.0f),
           AudioDevice::CurrentListener());
  alSourcePlay(m_al);
}

void AudioSource::Pause() {
  if (m_paused) return;
  // Set even when no main clip is playing, so that one-shots added later wait for UnPause.
  m_paused = true;
  if (m_state == State::Playing || m_state == State::Delayed) {
    // Remembers whether to resume a sound or a countdown.
    m_pausedFrom = m_state;
    m_state = State::Paused;
    if (m_al) alSourcePause(m_al);
  }
  for (auto& shot : m_oneShots)
    if (shot.al) alSourcePause(shot.al);
}

void AudioSource::UnPause() {
  if (!m_paused) return;
  m_paused = false;
  for (auto& shot : m_oneShots)
    if (shot.al) alSourcePlay(shot.al);
  if (m_state != State::Paused) return;
  m_state = m_pausedFrom;
  // A source paused during its delay gets no voice here; AdvanceAudio goes on counting down.
  if (m_state == State::Playing) StartAl();  // resumes at the logical position
}

void AudioSource::Stop() {
  m_state = State::Stopped;
  m_paused = false;
  m_time = 0;
  m_delay = 0;
  if (m_al) alSourceStop(m_al);
  for (auto& shot : m_oneShots) AudioDevice::DeleteAlSource(shot.al);
  m_oneShots.clear();
}

// Each call gets its own voice and clock, so repeated sounds overlap instead of cutting each other
// off.
void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
  if (!oneShot) return;
  if (!gameObject() || !gameObject()->activeInHierarchy() || !enabled()) {
    log::Warn("Audio: cannot play a disabled sound source on \"%s\"", gameObject() ? name().c_str() : "?");
    return;
  }
  if (!m_registered) AudioDevice::Register(this);
  m_registered = true;
  OneShot shot;
  shot.clip = oneShot;
  shot.volume = volumeScale;
  oneShot->LoadAudioData();
  if (AudioDevice::isOpen() && oneShot->alBuffer()) {
    shot.al = AudioDevice::NewAlSource();
    if (shot.al) {
      alSourcei(shot.al, AL_BUFFER, static_cast<ALint>(oneShot->alBuffer()));
      alSourcef(shot.al, AL_PITCH, std::clamp(pitch, 0.01f, 4.0f));
      const ListenerPose ears = AudioDevice::CurrentListener();
      PushToAl(shot.al, ComputeGain(ears, output ? output->EffectiveGain() : 1.0f) * volumeScale, ears);
      if (!m_paused) alSourcePlay(shot.al);  // a paused source starts it on UnPause
    }
  }
  // Kept even without a voice, so isPlaying reports it until its length has passed.
  m_oneShots.push_back(std::move(shot));
}

bool AudioSource::isPlaying() const {
  return (m_state == State::Playing && m_clip) || m_state == State::Delayed || (!m_oneShots.empty() && !m_paused);
}

std::vector<const AudioClip*> AudioSource::SoundingClips() const {
  std::vector<const AudioClip*> out;
  if (m_paused) return out;
  if (m_state == State::Playing && m_clip) out.push_back(m_clip.get());
  for (const OneShot& shot : m_oneShots) out.push_back(shot.clip.get());
  return out;
}

void AudioSource::SetTime(float seconds) {
  const float len = m_clip ? m_clip->length() : 0.0f;
  m_time = std::clamp(seconds, 0.0f, len);
  if (m_al && m_state == State::Playing) alSourcef(m_al, AL_SEC_OFFSET, static_cast<float>(m_time));
}

float AudioSource::ComputeGain(const ListenerPose& ears, float groupGain) const {
  if (mute) return 0.0f;
  float g = std::max(volume, 0.0f) * groupGain;
  const float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
  if (blend > 0.0f && transform()) {
    const float d = glm::length(transform()->position() - ears.position);
    const float r = EvaluateRolloff(rolloffMode, customRolloff, d, minDistance, maxDistance);
    // Blends flat and distance-based volume: a blend of 0.5 with a rolloff of 0.2 gives 0.5 + 0.1
    // = 0.6.
    g *= (1.0f - blend) + blend * r;
  }
  return g;
}

void AudioSource::PushToAl(unsigned al, float gain, const ListenerPose& ears) const {
  alSourcef(al, AL_GAIN, gain);
  alSourcef(al, AL_PITCH, std::clamp(pitch, 0.01f, 4.0f));
  glm::vec3 rel(0.0f);
  const float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
  // Turns the offset into the listener's own axes and shrinks it by the blend; at blend 0 the
  // sound sits at the ears and is not panned.
  if (blend > 0.0f && transform()) rel = glm::inverse(ears.rotation) * (transform()->position() - ears.position) * blend;
  // Our +Z is forward; OpenAL looks down -Z.
  alSource3f(al, AL_POSITION, rel.x, rel.y, -rel.z);
}

// Moves the delay or the main clip forward, then the one-shots. The gain is worked out once and
// shared by all of this source's voices.
void AudioSource::AdvanceAudio(float dt, const ListenerPose& ears) {
  const float groupGain = output ? output->EffectiveGain() : 1.0f;
  // A negative pitch counts as 0, so the clock stands still rather than running backwards.
  const float rate = std::max(pitch, 0.0f);
  m_gain = ComputeGain(ears, groupGain);

  if (m_state == State::Delayed) {
    if (m_fresh) {
      m_fresh = false;  // like Play: the wait starts counting after the frame it was asked in
    } else {
      m_delay -= static_cast<double>(dt);
      if (m_delay <= 1e-6) {
        // The clip started part-way through this frame: it is already that far in.
        m_state = State::Playing;
        // With a delay of 0.1 and steps of 0.03, the fourth counted step leaves -0.02, so the clip
        // starts 0.02 seconds in.
        m_time = std::max(0.0, -m_delay);
        m_delay = 0;
        if (m_clip) StartAl();
      }
    }
  } else if (m_state == State::Playing && m_clip) {
    if (m_fresh) {
      m_fresh = false;  // the frame it started in does not count: it began at the end of it
    } else {
      m_time += static_cast<double>(dt) * rate;
      const double len = m_clip->length();
      if (len <= 0) {
        Stop();
      } else if (m_time >= len - HalfSample(*m_clip)) {
        if (loop) {
          // Keeps the overshoot: at 2.3 in a 2-second clip the time becomes 0.3. Adding half a
          // sample makes a time just short of the end wrap too, and the line below lifts a tiny
          // negative result to 0.
          m_time = std::fmod(m_time + HalfSample(*m_clip), len) - HalfSample(*m_clip);
          m_time = std::max(m_time, 0.0);
        } else {
          m_state = State::Stopped;
          m_time = 0;
          if (m_al) alSourceStop(m_al);
        }
      }
    }
  }
  // Pushed on each step, so changes to loop, volume, pitch or position are heard while the clip
  // plays.
  if (m_al && m_state == State::Playing) {
    alSourcei(m_al, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    PushToAl(m_al, m_gain, ears);
  }

  // One-shot clocks stop here during a pause, in step with their paused voices.
  if (m_paused) return;
  for (auto& shot : m_oneShots) {
    if (shot.fresh) {
      shot.fresh = false;
    } else {
      shot.time += static_cast<double>(dt) * rate;
    }
    if (shot.al) PushToAl(shot.al, m_gain * shot.volume, ears);
  }
  auto done = [](OneShot& s) {
    if (s.time < s.clip->length() - HalfSample(*s.clip)) return false;
    // The voice must be freed before the entry is erased, since nothing else holds its id.
    AudioDevice::DeleteAlSource(s.al);
    return true;
  };
  m_oneShots.erase(std::remove_if(m_oneShots.begin(), m_oneShots.end(), done), m_oneShots.end());
}

// Frees the voices but keeps state and time, so sounds go on logically after the device closes.
void AudioSource::ReleaseAl() {
  AudioDevice::DeleteAlSource(m_al);
  for (auto& shot : m_oneShots) AudioDevice::DeleteAlSource(shot.al);
}

}  // namespace bg

using bg::AudioSource;
BG_REGISTER_COMPONENT(AudioSource);
