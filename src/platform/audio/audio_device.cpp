/*
 * Owns the OpenAL device and context and keeps lists of the sources, listeners and clips that
 * depend on them. Sources register when they first play, and Step then advances them all against
 * one listener pose. Clips are tracked while they hold a buffer, so Close can free voices, buffers
 * and context in that order. The lists outlive the context, which lets the sources' clocks run
 * with no device.
 */
#include "platform/audio/audio_device.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <AL/al.h>
#include <AL/alc.h>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/log/log.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/object.h"

namespace bg {
namespace {

// The source and clip pointers are not owned; each object removes itself in its destructor.
struct DeviceState {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::vector<AudioSource*> sources;
  std::vector<AudioClip*> clips;  // clips holding an OpenAL buffer
  std::vector<Ref<AudioListener>> listeners;  // most recently enabled last
  bool toldSilent = false;
  bool toldOutOfSources = false;
};

// Never destroyed: clips held by static asset tables may be released after main returns.
DeviceState& S() {
  static DeviceState* s = new DeviceState;
  return *s;
}

}  // namespace

bool AudioDevice::Open(bool headless) {
  DeviceState& s = S();
  if (s.context) return true;
  // The null output still mixes in real time, so headless runs exercise the same code as a
  // desktop with speakers, without touching the sound card.
  if (headless) setenv("ALSOFT_DRIVERS", "null", 1);
  // The driver variable must be set before this call, because OpenAL Soft reads it when it starts
  // up.
  s.device = alcOpenDevice(nullptr);
  if (s.device) {
    s.context = alcCreateContext(s.device, nullptr);
    if (!s.context || !alcMakeContextCurrent(s.context)) {
      // A half-opened device is fully undone, so the context pointer alone tells whether audio is
      // open.
      if (s.context) alcDestroyContext(s.context);
      s.context = nullptr;
      alcCloseDevice(s.device);
      s.device = nullptr;
    }
  }
  if (!s.context) {
    if (!s.toldSilent) log::Warn("Audio: no output device; the game runs silently");
    s.toldSilent = true;
    return false;
  }
  // Distance attenuation is ours (EvaluateRolloff): OpenAL only pans.
  alDistanceModel(AL_NONE);
  const ALCchar* name = alcGetString(s.device, ALC_DEVICE_SPECIFIER);
  log::Info("Audio: output \"%s\"", name ? name : "?");
  return true;
}

void AudioDevice::Close() {
  DeviceState& s = S();
  if (!s.context) return;
  // Sources first (they hold buffers), then the buffers, then the context.
  for (AudioSource* src : std::vector<AudioSource*>(s.sources)) src->ReleaseAl();
  // Walks a copy because ReleaseBuffer calls UntrackClip, which erases from s.clips.
  for (AudioClip* clip : std::vector<AudioClip*>(s.clips)) clip->ReleaseBuffer();
  s.clips.clear();
  // A context must not be current when it is destroyed, and a device closes only once its contexts
  // are gone.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(s.context);
  alcCloseDevice(s.device);
  s.context = nullptr;
  s.device = nullptr;
}

bool AudioDevice::isOpen() { return S().context != nullptr; }

void AudioDevice::Step(float dt) {
  const ListenerPose ears = CurrentListener();
  // Walks a copy, so a source that registers during the pass waits for the next step.
  for (AudioSource* src : std::vector<AudioSource*>(S().sources)) src->AdvanceAudio(dt, ears);
}

// Prunes dead references before using the last entry. With no listener left, the default pose at
// the origin is returned.
ListenerPose AudioDevice::CurrentListener() {
  auto& ls = S().listeners;
  ls.erase(std::remove_if(ls.begin(), ls.end(), [](const Ref<AudioListener>& l) { return !l; }), ls.end());
  ListenerPose pose;
  if (!ls.empty()) {
    const Transform* t = ls.back()->transform();
    pose.position = t->position();
    pose.rotation = t->rotation();
  }
  return pose;
}

std::vector<const AudioSource*> AudioDevice::Sources() {
  const auto& v = S().sources;
  return std::vector<const AudioSource*>(v.begin(), v.end());
}

void AudioDevice::Register(AudioSource* source) {
  auto& v = S().sources;
  if (std::find(v.begin(), v.end(), source) == v.end()) v.push_back(source);
}

void AudioDevice::Unregister(AudioSource* source) {
  auto& v = S().sources;
  v.erase(std::remove(v.begin(), v.end(), source), v.end());
}

void AudioDevice::SetListener(AudioListener* listener) {
  // Removing it first moves a re-enabled listener to the end: with A, B listed, enabling A gives
  // B, A and A is heard. Disabling A then hands the ears back to B.
  ClearListener(listener);
  S().listeners.emplace_back(listener);
}

void AudioDevice::ClearListener(AudioListener* listener) {
  auto& ls = S().listeners;
  ls.erase(std::remove_if(ls.begin(), ls.end(), [&](const Ref<AudioListener>& l) { return !l || l.get() == listener; }),
           ls.end());
}

void AudioDevice::TrackClip(AudioClip* clip) { S().clips.push_back(clip); }

void AudioDevice::UntrackClip(AudioClip* clip) {
  auto& v = S().clips;
  v.erase(std::remove(v.begin(), v.end(), clip), v.end());
}

// Returns 0 instead of failing, and callers treat 0 as a silent voice whose clock still runs.
unsigned AudioDevice::NewAlSource() {
  DeviceState& s = S();
  if (!s.context) return 0;
  alGetError();
  ALuint id = 0;
  alGenSources(1, &id);
  if (alGetError() != AL_NO_ERROR) {
    if (!s.toldOutOfSources) log::Warn("Audio: OpenAL has no more voices; extra sounds play silently");
    s.toldOutOfSources = true;
    return 0;
  }
  // Positions are pushed already relative to the ears, so OpenAL must not subtract a listener
  // position of its own.
  alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcef(id, AL_ROLLOFF_FACTOR, 0.0f);
  // OpenAL's default ceiling is 1, which would cut off any boost from the mixer; 16 allows about
  // +24 dB.
  alSourcef(id, AL_MAX_GAIN, 16.0f);
  return id;
}

void AudioDevice::DeleteAlSource(unsigned& source) {
  if (!source) return;
  if (S().context) {
    alSourceStop(source);
    // A buffer cannot be deleted while a source still uses it, so it is detached here.
    alSourcei(source, AL_BUFFER, 0);
    alDeleteSources(1, &source);
  }
  // Clearing the caller's id makes a second call harmless.
  source = 0;
}

}  // namespace bg
