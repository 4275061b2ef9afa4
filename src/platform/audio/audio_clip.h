#pragma once
// A sound decoded into 16-bit PCM (from WAV or OGG through libsndfile), played from an OpenAL buffer.
// Clips are shared assets: the game looks them up by name (Assets::Get<AudioClip>("ButtonClick")).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/content/content.h"  // SoundsFolder(): where the generated clips are

namespace bg {

class AudioClip {
 public:
  // Decodes a file. Null, with a log line, when it is missing or not a sound libsndfile can read.
  static std::shared_ptr<AudioClip> Load(const std::string& path, std::string name = "");
  // A clip from interleaved samples already in memory (tests, generated tones).
  static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<int16_t> interleaved, int channels,
                                                int frequency);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& name() const { return m_name; }
  float length() const { return m_frequency > 0 ? static_cast<float>(frames()) / m_frequency : 0.0f; }
  int channels() const { return m_channels; }
  int frequency() const { return m_frequency; }
  int64_t frames() const { return m_channels > 0 ? static_cast<int64_t>(m_samples.size()) / m_channels : 0; }
  const std::vector<int16_t>& samples() const { return m_samples; }

  // Uploads the samples to OpenAL if a device is open and that has not happened yet. True when the
  // clip can play (also true with no device: the clip then plays silently).
  bool LoadAudioData();
  // The OpenAL buffer, 0 while none exists. Engine internal.
  unsigned alBuffer() const { return m_buffer; }
  // Drops the buffer because the device is closing. Engine internal.
  void ReleaseBuffer();

 private:
  AudioClip() = default;
  std::string m_name;
  std::vector<int16_t> m_samples;
  int m_channels = 0;
  int m_frequency = 0;
  unsigned m_buffer = 0;
};

// Registers every .wav and .ogg of a folder (the game's is SoundsFolder()) in Assets under its
// file name without extension.
// Returns how many were loaded; a missing folder logs once and loads nothing.
int LoadClipsFromFolder(const std::string& folder);

}  // namespace bg
