/*
 * Adds a listener to the end of the device's list when enabled and removes it when disabled or
 * destroyed.
 */
#include "platform/audio/audio_listener.h"

#include "platform/audio/audio_device.h"
#include "platform/scene/registry.h"

namespace bg {

AudioListener::~AudioListener() { AudioDevice::ClearListener(this); }
void AudioListener::OnEnable() { AudioDevice::SetListener(this); }
void AudioListener::OnDisable() { AudioDevice::ClearListener(this); }

}  // namespace bg

using bg::AudioListener;
BG_REGISTER_COMPONENT(AudioListener);
