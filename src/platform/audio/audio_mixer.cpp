/*
 * Builds a tree of volume groups and turns their decibel settings into the gain that sources
 * apply. Main reads the layout from the content folder, falls back to the built-in one, and
 * registers the mixer and its groups as assets. Exposed names map to groups, so SetFloat changes a
 * group's volume, and sources pick it up the next time they ask for EffectiveGain. Groups live
 * inside their mixer, and shared pointers to them keep the whole mixer alive.
 */
#include "platform/audio/audio_mixer.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/content/content.h"
#include "platform/log/log.h"
#include "platform/scene/assets.h"

namespace bg {

float DecibelToLinear(float dB) {
  if (!(dB > kSilentDecibels)) return 0.0f;  // also catches NaN
  // 0 dB gives 1, 20 dB gives 10 and -6 dB gives about 0.5.
  return std::pow(10.0f, dB / 20.0f);
}

float LinearToDecibel(float linear) {
  if (!(linear > 0.0f)) return kSilentDecibels;
  // Very small values stop at the floor: 0.5 gives about -6 dB, while 1e-8 would be -160 and
  // becomes -144.
  return std::max(kSilentDecibels, 20.0f * std::log10(linear));
}

// Multiplies up the parent chain: -6 dB under a master at -6 dB gives about 0.25. One silent group
// on the way silences the result.
float AudioMixerGroup::EffectiveGain() const {
  float gain = DecibelToLinear(m_volumeDb);
  for (const AudioMixerGroup* p = m_parent; p; p = p->m_parent) gain *= DecibelToLinear(p->m_volumeDb);
  return gain;
}

AudioMixerGroup* AudioMixer::AddGroup(const std::string& name, AudioMixerGroup* parent) {
  m_groups.push_back(std::make_unique<AudioMixerGroup>(name, parent));
  // The pointer stays valid as the vector grows, because each group has its own allocation.
  return m_groups.back().get();
}

std::shared_ptr<AudioMixer> AudioMixer::Default() {
  auto mixer = std::make_shared<AudioMixer>();
  // Must be added first, since master() returns the front group.
  AudioMixerGroup* master = mixer->AddGroup("Master", nullptr);
  mixer->m_exposed["BGMVolume"] = mixer->AddGroup("BGM", master);
  mixer->m_exposed["SFXVolume"] = mixer->AddGroup("SFX", master);
  return mixer;
}

std::shared_ptr<AudioMixer> AudioMixer::FromJson(std::string_view text, std::string_view origin) {
  // The false turns exceptions off; bad text comes back as a discarded value, which is tested
  // next.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("groups") || !doc["groups"].is_array() ||
      doc["groups"].empty()) {
    log::Error("Audio: mixer file %.*s is not a valid mixer (needs a non-empty \"groups\" list)",
               static_cast<int>(origin.size()), origin.data());
    return nullptr;
  }
  auto mixer = std::make_shared<AudioMixer>();
  for (const auto& g : doc["groups"]) {
    // Gives an empty string for a missing or non-string key and for an entry that is not an
    // object, so such an entry fails the name check below.
    auto text = [&g](const char* key) {
      auto it = g.is_object() ? g.find(key) : g.end();
      return g.is_object() && it != g.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const std::string name = text("name");
    const std::string parentName = text("parent");
    if (name.empty() || mixer->FindGroup(name)) {
      log::Error("Audio: mixer file %.*s has a group without a name or a name given twice",
                 static_cast<int>(origin.size()), origin.data());
      return nullptr;
    }
    AudioMixerGroup* parent = nullptr;
    if (mixer->m_groups.empty()) {
      if (!parentName.empty()) log::Warn("Audio: the first mixer group \"%s\" is the master; its parent is ignored", name.c_str());
    } else {
      // Only groups already added can be found, so a parent must be listed before its children.
      // That also rules out cycles, which would keep EffectiveGain looping forever.
      parent = parentName.empty() ? mixer->master() : mixer->FindGroup(parentName);
      if (!parent) {
        log::Error("Audio: mixer group \"%s\" names an unknown parent \"%s\"", name.c_str(), parentName.c_str());
        return nullptr;
      }
    }
    AudioMixerGroup* group = mixer->AddGroup(name, parent);
    const auto volume = g.find("volume");
    // A missing or non-numeric volume means 0 dB, which leaves the sound unchanged.
    group->SetVolumeDecibels(volume != g.end() && volume->is_number() ? volume->get<float>() : 0.0f);
  }
  if (doc.contains("exposed") && doc["exposed"].is_object()) {
    // The "exposed" object is optional, but one bad entry in it rejects the whole mixer.
    for (const auto& [param, groupName] : doc["exposed"].items()) {
      AudioMixerGroup* group = groupName.is_string() ? mixer->FindGroup(groupName.get<std::string>()) : nullptr;
      if (!group) {
        log::Error("Audio: exposed mixer parameter \"%s\" names an unknown group", param.c_str());
        return nullptr;
      }
      mixer->m_exposed[param] = group;
    }
  }
  return mixer;
}

std::shared_ptr<AudioMixer> AudioMixer::LoadNamedAsset(std::string_view name) {
  return name == "Main" ? Main() : nullptr;
}

std::shared_ptr<AudioMixerGroup> AudioMixerGroup::LoadNamedAsset(std::string_view name) {
  std::shared_ptr<AudioMixer> mixer = AudioMixer::Main();
  AudioMixerGroup* group = mixer->FindGroup(name);
  // The pointer shares ownership of the mixer while pointing at the group, so holding a group
  // keeps its parents alive too.
  return group ? std::shared_ptr<AudioMixerGroup>(mixer, group) : nullptr;
}

std::shared_ptr<AudioMixer> AudioMixer::Main() {
  static ContentStamp stamp;  // the root the registered mixer was read from
  if (auto existing = Assets::Get<AudioMixer>("Main"); existing && !stamp.Stale()) return existing;
  // Marked before reading, so a missing or rejected file settles on the built-in layout instead of
  // being read again on each call.
  stamp.Mark();
  std::shared_ptr<AudioMixer> mixer;
  const std::string path = ContentPath("audio/mixer.json");
  std::ifstream in(path);
  if (in) {
    std::stringstream ss;
    ss << in.rdbuf();
    mixer = FromJson(ss.str(), path);
  } else {
    log::Warn("Audio: no mixer file at %s; using the built-in Master/BGM/SFX layout", path.c_str());
  }
  // Covers both a missing file and one that FromJson rejected, so Main never returns null.
  if (!mixer) mixer = Default();
  Assets::Register<AudioMixer>("Main", mixer);
  for (auto& g : mixer->m_groups) {
    // Groups are owned by the mixer; the asset table shares its lifetime through an aliasing pointer.
    Assets::Register<AudioMixerGroup>(g->name(), std::shared_ptr<AudioMixerGroup>(mixer, g.get()));
  }
  return mixer;
}

bool AudioMixer::SetFloat(std::string_view exposedName, float dB) {
  auto it = m_exposed.find(exposedName);
  if (it == m_exposed.end()) {
    log::Warn("Audio: the mixer has no exposed parameter \"%.*s\"", static_cast<int>(exposedName.size()),
              exposedName.data());
    return false;
  }
  if (std::isnan(dB)) return false;
  // Only the lower end is limited: -200 is stored as -144, while positive values pass and amplify.
  it->second->SetVolumeDecibels(std::max(dB, kSilentDecibels));
  return true;
}

// Leaves dB untouched when the name is unknown.
bool AudioMixer::GetFloat(std::string_view exposedName, float& dB) const {
  auto it = m_exposed.find(exposedName);
  if (it == m_exposed.end()) return false;
  dB = it->second->volumeDecibels();
  return true;
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) const {
  for (auto& g : m_groups)
    if (g->name() == name) return g.get();
  return nullptr;
}

std::vector<std::string> AudioMixer::exposedParameters() const {
  std::vector<std::string> out;
  // Names come out in the map's sorted order, not in file order.
  for (auto& [k, g] : m_exposed) out.push_back(k);
  return out;
}

}  // namespace bg
