#pragma once
// A sound decoded into 16-bit PCM (from WAV or OGG through libsndfile), played from an OpenAL buffer.
// Clips are shared assets: the game looks them up by name (Assets::Get<AudioClip>("ButtonClick")).
// A clip read from a file keeps only its header until it first plays; then it is decoded straight
// into OpenAL's buffer and our copy of the samples is let go, so the game holds just the sounds it
// has played (once, in OpenAL), not every clip and voice of both languages twice.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/content/content.h"  // SoundsFolder(): where the generated clips are

namespace bg {

class AudioClip {
 public:
  // Reads a file's header; the samples are decoded when the clip first plays. Null, with a log
  // line, when it is missing or not a sound libsndfile can read.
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
  int64_t frames() const { return m_frames; }
  // The interleaved samples: the ones held in memory, or decoded from the file again for a clip
  // that let them go (empty when the file can no longer be read).
  std::vector<int16_t> samples() const;
  // True while our own copy of the samples is in memory (clips made from samples always keep it).
  bool holdsSamples() const { return !m_samples.empty(); }

  // Uploads the samples to OpenAL if a device is open and that has not happened yet, decoding the
  // file first and letting our copy go afterwards. True when the clip can play (also true with no
  // device: the clip then plays silently); false, with a log line, when the file cannot be decoded.
  bool LoadAudioData();
  // The OpenAL buffer, 0 while none exists. Engine internal.
  unsigned alBuffer() const { return m_buffer; }
  // Drops the buffer because the device is closing. Engine internal.
  void ReleaseBuffer();

 private:
  AudioClip() = default;
  // Decodes m_path as the header said it would read; false (and empty) when it cannot.
  bool Decode(std::vector<int16_t>& out) const;
  std::string m_name;
  std::string m_path;  // the file the samples come from; empty for clips made from samples
  std::vector<int16_t> m_samples;
  int64_t m_frames = 0;
  int m_fileChannels = 0;  // the file's own channel count (more than two are folded to mono)
  int m_channels = 0;
  int m_frequency = 0;
  unsigned m_buffer = 0;
  bool m_toldUnreadable = false;
};

// Registers every .wav and .ogg of a folder (the game's is SoundsFolder()) in Assets under its
// file name without extension.
// Returns how many were loaded; a missing folder logs once and loads nothing.
int LoadClipsFromFolder(const std::string& folder);

}  // namespace bg
