#pragma once
// Named sound effects and the mixer's two volume controls. For now it keeps the mixer values and
// logs the effects it is asked for; the pooled players come with the audio work.
#include <map>
#include <string>

#include "platform/scene/singleton.h"

namespace KT {

class AudioManager : public bg::Singleton<AudioManager> {
 public:
  void PlaySound(const std::string& id);
  // Sets an exposed mixer parameter ("BGMVolume", "SFXVolume") in decibels.
  void SetMixerVolume(float value, const std::string& MixerControlName);

  float mixerVolume(const std::string& name) const;
  int playCount(const std::string& id) const;

 private:
  std::map<std::string, float> m_Mixer;
  std::map<std::string, int> m_Played;
};

}  // namespace KT
