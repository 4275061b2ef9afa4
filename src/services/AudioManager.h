#pragma once
// The game's named sound effects and the mixer's two volume controls. Effects play on pooled
// players: a sound takes an idle player (or makes one) and gives it back when it has finished, so
// a burst of clicks or explosions allocates nothing once the pool has grown. Kept across scene loads.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/audio/rolloff_curve.h"
#include "platform/scene/object.h"
#include "platform/scene/singleton.h"

namespace bg {
class AudioClip;
class AudioMixer;
class AudioMixerGroup;
class AudioSource;
class FieldVisitor;
}  // namespace bg

namespace KT {

// One named clip of the effect table.
struct AudioClipC {
  std::string ClipName;
  std::shared_ptr<bg::AudioClip> audioClip;
  void VisitFields(bg::FieldVisitor& v);
};

// The effect names the game plays; each is also the name of its clip.
namespace AudioConfig {
inline constexpr const char* FlashLight = "FlashLight";
inline constexpr const char* Explosion = "Explosion";
inline constexpr const char* ChangeWeapon = "ChangeWeapon";
inline constexpr const char* PickUp = "PickUp";
inline constexpr const char* Switch = "Switch";
inline constexpr const char* Alarm = "Alarm";
inline constexpr const char* BattleZombie = "BattleZombie";
inline constexpr const char* Helicopter = "Helicopter";
inline constexpr const char* ZombieBekill = "ZombieBekill";
inline constexpr const char* TabletSelect = "TabletSelect";
inline constexpr const char* ButtonClick = "ButtonClick";
inline constexpr const char* All[] = {FlashLight, Explosion,  ChangeWeapon, PickUp,       Switch,     Alarm,
                                      BattleZombie, Helicopter, ZombieBekill, TabletSelect, ButtonClick};
}  // namespace AudioConfig

class AudioManager : public bg::Singleton<AudioManager> {
 public:
  // A one-shot, flat effect at volume 1; a name that is not registered plays nothing.
  void PlaySound(const std::string& id);
  // The same, starting after delay seconds.
  void PlaySound(const std::string& id, float delay);
  // Flat, at volume, looping when loop (a looping sound keeps its player until StopSound).
  void PlaySound(const std::string& id, bool loop, float volume = 1.0f);
  // Positioned at a world point, heard up to dis metres along the roll-off curve.
  void PlaySound(const std::string& id, glm::vec3 pos, float dis = 500.0f, float volume = 1.0f, bool loop = false);
  // Stops one player of that name's clip (the first in use); others of the same clip go on.
  void StopSound(const std::string& id);

  // Sets an exposed mixer parameter ("BGMVolume", "SFXVolume") in decibels.
  void SetMixerVolume(float value, const std::string& MixerControlName);

  bool GetAudioClip(const std::string& id, std::shared_ptr<bg::AudioClip>& clip) const;
  std::shared_ptr<bg::AudioClip> GetAudioClip(const std::string& id, bool isSound) const;

  // The pool: an idle player (oldest first) or a new one, moved to the in-use list; and back.
  bg::AudioSource* UnusedToUsed();
  void UsedToUnused(bg::AudioSource* player);

  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  // What the mixer holds for an exposed parameter now (dB); 0 for an unknown name.
  float mixerVolume(const std::string& name) const;
  // How many times an effect was asked for (also when its clip is missing from this build's content).
  int playCount(const std::string& id) const;
  int idleCount() const { return static_cast<int>(unusedSoundAudioSourceList.size()); }
  int usedCount() const { return static_cast<int>(usedSoundAudioSourceList.size()); }
  const std::vector<bg::Ref<bg::AudioSource>>& idlePlayers() const { return unusedSoundAudioSourceList; }
  const std::vector<bg::Ref<bg::AudioSource>>& usedPlayers() const { return usedSoundAudioSourceList; }

  std::shared_ptr<bg::AudioMixer> m_AudioMixer;
  std::shared_ptr<bg::AudioMixerGroup> m_SoundGroup;
  bg::RolloffCurve curve = bg::RolloffCurve::LinearFade();
  std::vector<KT::AudioClipC> AudioClipC;
  int poolCount = 20;

 private:
  struct Request {
    bool loop = false;
    float volume = 1;
    float delay = 0;
    std::optional<glm::vec3> pos;
    float dis = 500;
  };
  void Play(const std::shared_ptr<bg::AudioClip>& clip, const Request& request);
  void BuildClipTable();

  std::map<std::string, std::shared_ptr<bg::AudioClip>> audioClipDict;
  std::vector<bg::Ref<bg::AudioSource>> unusedSoundAudioSourceList;
  std::vector<bg::Ref<bg::AudioSource>> usedSoundAudioSourceList;
  // Used players that go back to the pool by themselves once they stop (not the looping ones).
  std::vector<bg::Ref<bg::AudioSource>> m_ReturnWhenDone;
  std::optional<float> musicVolume, soundVolume;
  std::map<std::string, int> m_Played;
};

}  // namespace KT
