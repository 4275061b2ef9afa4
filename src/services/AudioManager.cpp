/*
 * Plays named sound effects on a pool of audio sources and passes the stored volume settings to
 * the mixer. A PlaySound call looks its name up in audioClipDict, fills a Request and hands it to
 * Play, which takes a source from UnusedToUsed and starts it. Update polls the one-shot sources
 * and gives stopped ones back through UsedToUnused, while looping ones wait for StopSound. Sources
 * move between the idle and in-use lists, and m_ReturnWhenDone marks those that come back by
 * themselves. Awake must build the clip table before any name can be found.
 */
#include "services/AudioManager.h"

#include <algorithm>

#include "core/KT_GameHelper.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/log/log.h"
#include "platform/scene/assets.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/ui/widgets/button.h"

namespace KT {
namespace {

using PlayerList = std::vector<bg::Ref<bg::AudioSource>>;

// Erases the first match; the result tells UsedToUnused whether the player really was in use.
bool Remove(PlayerList& list, const bg::AudioSource* player) {
  auto it = std::find_if(list.begin(), list.end(), [player](const auto& p) { return p.get() == player; });
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

bool Contains(const PlayerList& list, const bg::AudioSource* player) {
  return std::any_of(list.begin(), list.end(), [player](const auto& p) { return p.get() == player; });
}

}  // namespace

void AudioClipC::VisitFields(bg::FieldVisitor& v) {
  v.Field("ClipName", ClipName);
  v.Field("audioClip", audioClip);
}

void AudioManager::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_AudioMixer", m_AudioMixer);
  v.Field("m_SoundGroup", m_SoundGroup);
  v.Field("curve", curve);
  v.Field("AudioClipC", AudioClipC);
  v.Field("poolCount", poolCount);
}

void AudioManager::Awake() {
  Singleton::Awake();
  // Only the first manager is the game's; it lives through every scene change.
  if (StoredInstance() != this) return;
  bg::DontDestroyOnLoad(gameObject());
  if (!m_AudioMixer) m_AudioMixer = bg::AudioMixer::Main();
  // The group pointer shares ownership of the mixer, so holding m_SoundGroup also keeps the mixer
  // alive. The mixer fallback has to come first, since the group is looked up in it.
  if (!m_SoundGroup && m_AudioMixer)
    if (bg::AudioMixerGroup* sfx = m_AudioMixer->FindGroup("SFX"))
      m_SoundGroup = std::shared_ptr<bg::AudioMixerGroup>(m_AudioMixer, sfx);
  BuildClipTable();
  musicVolume = KT_GameHelper::BGMVolume();
  soundVolume = KT_GameHelper::SFXVolume();
  // The stored settings reach the mixer at start-up too, not only when the player moves a slider.
  SetMixerVolume(bg::LinearToDecibel(*musicVolume), "BGMVolume");
  SetMixerVolume(bg::LinearToDecibel(*soundVolume), "SFXVolume");
  // Every tap on a button of any panel clicks first.
  bg::Button::SetClickHook([] {
    // The instance is looked up at each tap instead of being captured, so a tap without a manager
    // does nothing.
    if (AudioManager* audio = StoredInstance()) audio->PlaySound(AudioConfig::ButtonClick);
  });
}

void AudioManager::OnDestroy() {
  // A duplicate manager going away must leave the first one's click hook in place.
  if (StoredInstance() == this) bg::Button::SetClickHook(nullptr);
}

// A manager the game made by itself (no scene content) knows every effect by its own clip name.
void AudioManager::BuildClipTable() {
  if (AudioClipC.empty())
    for (const char* name : AudioConfig::All) AudioClipC.push_back({name, bg::Assets::Get<bg::AudioClip>(name)});
  // Inside the class AudioClipC names the member vector, so the entry type needs its KT:: prefix.
  for (const KT::AudioClipC& entry : AudioClipC) {
    if (entry.ClipName.empty() || !entry.audioClip) continue;
    // emplace never overwrites, so of two entries with one name the first stays and the second is
    // just logged.
    if (!audioClipDict.emplace(entry.ClipName, entry.audioClip).second)
      bg::log::Error("AudioManager: the effect \"%s\" is listed twice", entry.ClipName.c_str());
  }
}

void AudioManager::Update() {
  for (size_t i = 0; i < m_ReturnWhenDone.size();) {
    bg::AudioSource* player = m_ReturnWhenDone[i].get();
    if (player && player->isPlaying()) {
      ++i;
      continue;
    }
    // Erased here because a player that no longer exists never reaches UsedToUnused. The index
    // stays put, as the next entry slides into this place.
    m_ReturnWhenDone.erase(m_ReturnWhenDone.begin() + static_cast<std::ptrdiff_t>(i));
    if (player) UsedToUnused(player);
  }
}

// On a miss clip is left untouched; the overload below starts from null, so its callers can test
// the result.
bool AudioManager::GetAudioClip(const std::string& id, std::shared_ptr<bg::AudioClip>& clip) const {
  auto it = audioClipDict.find(id);
  if (it == audioClipDict.end()) return false;
  clip = it->second;
  return true;
}

std::shared_ptr<bg::AudioClip> AudioManager::GetAudioClip(const std::string& id, bool /*isSound*/) const {
  std::shared_ptr<bg::AudioClip> clip;
  GetAudioClip(id, clip);
  return clip;
}

bg::AudioSource* AudioManager::UnusedToUsed() {
  while (!unusedSoundAudioSourceList.empty()) {
    // Copied before the erase, which would otherwise leave a reference into the vector dangling.
    bg::Ref<bg::AudioSource> player = unusedSoundAudioSourceList.front();
    unusedSoundAudioSourceList.erase(unusedSoundAudioSourceList.begin());
    if (!player) continue;  // destroyed behind our back
    usedSoundAudioSourceList.push_back(player);
    player->gameObject()->SetActive(true);
    return player.get();
  }
  // The pool starts empty and grows here on demand. Roll-off mode and output are set once, because
  // Play never changes them on a reused player.
  bg::GameObject* go = bg::GameObject::Create("AudioSource (Clone)", transform());
  auto* player = go->AddComponent<bg::AudioSource>();
  player->rolloffMode = bg::AudioRolloffMode::Custom;
  player->output = m_SoundGroup;
  usedSoundAudioSourceList.emplace_back(player);
  return player;
}

void AudioManager::UsedToUnused(bg::AudioSource* player) {
  if (!player) return;
  Remove(m_ReturnWhenDone, player);
  if (Remove(usedSoundAudioSourceList, player)) player->gameObject()->SetActive(false);
  // poolCount caps the idle players, not the playing ones. With 20, a player coming back to 19
  // idle ones is parked as the twentieth; the next one to come back is destroyed.
  if (static_cast<int>(unusedSoundAudioSourceList.size()) >= poolCount) {
    Remove(unusedSoundAudioSourceList, player);
    bg::Destroy(player->gameObject());
  } else if (!Contains(unusedSoundAudioSourceList, player)) {
    // The check keeps a player given back twice from being listed twice, which would hand it to
    // two sounds at once.
    unusedSoundAudioSourceList.emplace_back(player);
  }
}

void AudioManager::Play(const std::shared_ptr<bg::AudioClip>& clip, const Request& request) {
  bg::AudioSource* player = UnusedToUsed();
  player->SetClip(clip);
  clip->LoadAudioData();
  player->loop = request.loop;
  player->volume = request.volume;
  // A reused player still carries the last sound's settings, so both branches set the blend and
  // the position; a flat sound after a positioned one would otherwise stay in the world.
  if (request.pos) {
    player->spatialBlend = 1;
    player->customRolloff = curve;
    player->maxDistance = request.dis;
    player->transform()->SetPosition(*request.pos);
  } else {
    player->spatialBlend = 0;
    player->transform()->SetLocalPosition(glm::vec3(0));
  }
  if (request.delay > 0)
    player->PlayDelayed(request.delay);
  else
    player->Play();
  if (!request.loop) m_ReturnWhenDone.emplace_back(player);
}

// The bool picks the looping overload; a float in second place would be taken as a delay.
void AudioManager::PlaySound(const std::string& id) { PlaySound(id, false, 1.0f); }

void AudioManager::PlaySound(const std::string& id, float delay) {
  ++m_Played[id];
  if (auto clip = GetAudioClip(id, true)) {
    Request request;
    request.delay = delay;
    Play(clip, request);
  }
}

// A name that is not registered plays nothing here too: a typo must not take a player with no clip.
void AudioManager::PlaySound(const std::string& id, bool loop, float volume) {
  ++m_Played[id];
  if (auto clip = GetAudioClip(id, true)) {
    Request request;
    request.loop = loop;
    request.volume = volume;
    Play(clip, request);
  }
}

void AudioManager::PlaySound(const std::string& id, glm::vec3 pos, float dis, float volume, bool loop) {
  ++m_Played[id];
  if (auto clip = GetAudioClip(id, true)) {
    Request request;
    request.loop = loop;
    request.volume = volume;
    request.pos = pos;
    request.dis = dis;
    Play(clip, request);
  }
}

void AudioManager::StopSound(const std::string& id) {
  auto clip = GetAudioClip(id, true);
  if (!clip) return;
  // Clips are compared, not names, so two names sharing a clip stop alike. The return must follow
  // at once: UsedToUnused erases from the list being walked.
  for (const auto& player : usedSoundAudioSourceList)
    if (player && player->clip() == clip) {
      UsedToUnused(player.get());
      return;
    }
}

void AudioManager::SetMixerVolume(float value, const std::string& MixerControlName) {
  std::shared_ptr<bg::AudioMixer> mixer = m_AudioMixer ? m_AudioMixer : bg::AudioMixer::Main();
  if (!mixer->SetFloat(MixerControlName, value))
    bg::log::Warn("AudioManager: the mixer has no volume \"%s\"", MixerControlName.c_str());
}

float AudioManager::mixerVolume(const std::string& name) const {
  std::shared_ptr<bg::AudioMixer> mixer = m_AudioMixer ? m_AudioMixer : bg::AudioMixer::Main();
  float dB = 0;
  return mixer->GetFloat(name, dB) ? dB : 0.0f;
}

int AudioManager::playCount(const std::string& id) const {
  auto it = m_Played.find(id);
  return it == m_Played.end() ? 0 : it->second;
}

BG_REGISTER_COMPONENT(AudioManager);

}  // namespace KT
