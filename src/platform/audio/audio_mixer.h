#pragma once
// Mixer groups ("Master", "BGM", "SFX") with volumes in decibels, and the exposed parameters
// ("BGMVolume", "SFXVolume") that the settings write. The layout comes from content/audio/mixer.json.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bg {

// Anything at or below this is silence (a linear volume of 0 maps here).
inline constexpr float kSilentDecibels = -144.0f;

// 10^(dB/20); 0 at or below kSilentDecibels.
float DecibelToLinear(float dB);
// 20*log10(v); kSilentDecibels for v <= 0 (and never lower than that).
float LinearToDecibel(float linear);

class AudioMixerGroup {
 public:
  AudioMixerGroup(std::string name, AudioMixerGroup* parent) : m_name(std::move(name)), m_parent(parent) {}
  const std::string& name() const { return m_name; }
  AudioMixerGroup* parent() const { return m_parent; }
  float volumeDecibels() const { return m_volumeDb; }
  void SetVolumeDecibels(float dB) { m_volumeDb = dB; }
  // Gain of this group times every parent's, as a linear factor.
  float EffectiveGain() const;
  // A scene naming a group of the game's mixer loads that mixer if nothing has yet.
  static std::shared_ptr<AudioMixerGroup> LoadNamedAsset(std::string_view name);

 private:
  std::string m_name;
  AudioMixerGroup* m_parent;
  float m_volumeDb = 0;
};

class AudioMixer {
 public:
  // The game's mixer: loaded from content/audio/mixer.json on first use and again after the content
  // root changes (a built-in Master/BGM/SFX layout when the file is missing or broken), and
  // registered in Assets as "Main".
  static std::shared_ptr<AudioMixer> Main();
  // "Main" names the game's mixer in scene files; other names are not loaded on demand.
  static std::shared_ptr<AudioMixer> LoadNamedAsset(std::string_view name);
  // Builds a mixer from the text of a mixer file; null (and a log line) when it cannot be read.
  static std::shared_ptr<AudioMixer> FromJson(std::string_view text, std::string_view origin);
  // The built-in layout: Master with BGM and SFX under it, exposing BGMVolume and SFXVolume.
  static std::shared_ptr<AudioMixer> Default();

  // Sets an exposed parameter in decibels. False (nothing changes) for an unknown name or NaN.
  bool SetFloat(std::string_view exposedName, float dB);
  // Reads an exposed parameter; false for an unknown name.
  bool GetFloat(std::string_view exposedName, float& dB) const;

  AudioMixerGroup* FindGroup(std::string_view name) const;
  AudioMixerGroup* master() const { return m_groups.empty() ? nullptr : m_groups.front().get(); }
  std::vector<std::string> exposedParameters() const;

 private:
  AudioMixerGroup* AddGroup(const std::string& name, AudioMixerGroup* parent);
  std::vector<std::unique_ptr<AudioMixerGroup>> m_groups;  // the first one is the master
  std::map<std::string, AudioMixerGroup*, std::less<>> m_exposed;
};

}  // namespace bg
