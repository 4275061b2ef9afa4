#include "platform/audio/audio_system.h"

#include "platform/app/app.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_mixer.h"
#include "platform/content/content.h"
#include "platform/time/time.h"

namespace bg {

bool Audio::Init(App& app) {
  AudioDevice::Open(app.headless());  // no device is not an error: the game runs silently
  AudioMixer::Main();
  LoadClipsFromFolder(SoundsFolder());
  return true;
}

void Audio::Shutdown() { AudioDevice::Close(); }

// Sound keeps real time: a paused game (time scale 0) still plays its menus' clicks.
void Audio::PostLateUpdate() { AudioDevice::Step(Time::unscaledDeltaTime); }

}  // namespace bg
