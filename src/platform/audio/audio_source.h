#pragma once
// A sound player on an object: one clip at a time (Play, Pause, Stop) plus any number of
// overlapping one-shots. Flat (spatialBlend 0) or positioned (1) with a roll-off we compute each
// frame from the listener distance, routed through a mixer group ("BGM" or "SFX").
#include <memory>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/audio/rolloff_curve.h"
#include "platform/scene/component.h"

namespace bg {

class AudioClip;
class AudioMixerGroup;

class AudioSource : public Component {
 public:
  ~AudioSource() override;

  const std::shared_ptr<AudioClip>& clip() const { return m_clip; }
  // Changing the clip stops what the source plays (one-shots go on); the same clip changes nothing.
  void SetClip(std::shared_ptr<AudioClip> clip);
  std::shared_ptr<AudioMixerGroup> output;  // null plays straight into the master group
  bool loop = false;
  bool playOnAwake = false;  // starts the clip each time the object becomes active
  bool mute = false;
  float volume = 1.0f;
  float pitch = 1.0f;
  float spatialBlend = 0.0f;  // 0 flat, 1 fully positioned
  float minDistance = 1.0f;
  float maxDistance = 500.0f;
  AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
  RolloffCurve customRolloff = RolloffCurve::LinearFade();

  // Picks the mixer group by name from the main mixer ("BGM", "SFX"); false when there is none.
  bool SetOutput(const std::string& groupName);

  // Starts the clip from the beginning (restarting it if it plays).
  void Play();
  // Starts the clip after a delay in seconds of audio time.
  void PlayDelayed(float delay);
  // Pause holds the clip and every one-shot where they are; UnPause carries on from there.
  void Pause();
  void UnPause();
  // Stops the clip and every one-shot; the position goes back to 0.
  void Stop();
  // Plays a clip over whatever this source is playing, at volume × the source's volume.
  void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);

  // The clip or a one-shot is sounding (false while paused).
  bool isPlaying() const;
  bool isPaused() const { return m_paused; }
  // Position in the clip in seconds.
  float time() const { return static_cast<float>(m_time); }
  void SetTime(float seconds);

  // The gain the source had at the last audio step: volume, group and roll-off together.
  float currentGain() const { return m_gain; }
  // The clips sounding now: the source's own clip while it plays, then every one-shot. Kept from
  // the logical state, so it reads the same with the null output or no device at all.
  std::vector<const AudioClip*> SoundingClips() const;

  // Scene files: "clip" and "output" by name, "loop", "playOnAwake", "mute", "volume", "pitch",
  // "spatialBlend", "minDistance", "maxDistance", "rolloffMode" ("Logarithmic", "Linear",
  // "Custom") and "customRolloff" ({"keys": [{"time": 0, "value": 1}, ...]}).
  void VisitFields(FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // Engine internal: one audio step of dt seconds heard from `ears`.
  void AdvanceAudio(float dt, const ListenerPose& ears);
  // Engine internal: the device is closing, drop the OpenAL voices (the logical state stays).
  void ReleaseAl();

 private:
  enum class State { Stopped, Delayed, Playing, Paused };
  struct OneShot {
    std::shared_ptr<AudioClip> clip;
    float volume = 1;
    double time = 0;
    bool fresh = true;  // started this frame: its time starts counting next frame
    unsigned al = 0;
  };
  float ComputeGain(const ListenerPose& ears, float groupGain) const;
  void PushToAl(unsigned al, float gain, const ListenerPose& ears) const;
  void StartAl();

  std::shared_ptr<AudioClip> m_clip;
  State m_state = State::Stopped;
  State m_pausedFrom = State::Stopped;
  double m_time = 0;  // double: thousands of small steps must still land on the clip's end
  double m_delay = 0;
  bool m_fresh = false;
  bool m_paused = false;  // also holds the one-shots
  float m_gain = 0;
  unsigned m_al = 0;
  std::vector<OneShot> m_oneShots;
  bool m_registered = false;
};

}  // namespace bg
