#include "services/AudioManager.h"

#include "platform/log/log.h"
#include "platform/scene/registry.h"

namespace KT {

void AudioManager::PlaySound(const std::string& id) {
  ++m_Played[id];
  bg::log::Debug("AudioManager: %s", id.c_str());
}

void AudioManager::SetMixerVolume(float value, const std::string& MixerControlName) { m_Mixer[MixerControlName] = value; }

float AudioManager::mixerVolume(const std::string& name) const {
  auto it = m_Mixer.find(name);
  return it == m_Mixer.end() ? 0.0f : it->second;
}

int AudioManager::playCount(const std::string& id) const {
  auto it = m_Played.find(id);
  return it == m_Played.end() ? 0 : it->second;
}

BG_REGISTER_COMPONENT(AudioManager);

}  // namespace KT
