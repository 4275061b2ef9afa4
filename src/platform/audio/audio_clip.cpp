/*
 * Turns sound files or ready-made samples into clips that OpenAL can play. Loading a file reads
 * just its header; the first LoadAudioData with a device open decodes the samples, hands them to
 * an OpenAL buffer and registers the clip with AudioDevice, which takes the buffer back when it
 * closes. A clip made from samples keeps them in memory, while one from a file decodes again
 * whenever its samples are needed. The channel count and rate noted at load time must still match
 * then.
 */
#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <AL/al.h>
#include <sndfile.h>

#include "platform/audio/audio_device.h"
#include "platform/log/log.h"
#include "platform/scene/assets.h"

namespace bg {

// Rejects formats that OpenAL's mono and stereo buffers cannot hold. The zero-channel case must go
// before the modulo and division below.
std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<int16_t> interleaved, int channels,
                                                  int frequency) {
  if (channels < 1 || channels > 2 || frequency <= 0) {
    log::Error("Audio: clip \"%s\" has %d channels at %d Hz; only mono or stereo can play", name.c_str(), channels,
               frequency);
    return nullptr;
  }
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->m_name = std::move(name);
  clip->m_channels = channels;
  clip->m_frequency = frequency;
  clip->m_samples = std::move(interleaved);
  // Drops a trailing partial frame: 7 stereo samples become 6, which makes 3 frames.
  clip->m_samples.resize(clip->m_samples.size() - clip->m_samples.size() % channels);
  clip->m_frames = static_cast<int64_t>(clip->m_samples.size()) / channels;
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path, std::string name) {
  if (name.empty()) name = std::filesystem::path(path).stem().string();
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    log::Error("Audio: cannot read sound file %s: %s", path.c_str(), sf_strerror(nullptr));
    return nullptr;
  }
  sf_close(file);
  // Surround files are folded to mono when decoded: the game only ever positions mono sounds.
  const int channels = info.channels > 2 ? 1 : info.channels;
  // Passing no samples reuses the format checks and leaves m_samples empty, which together with a
  // set m_path marks the clip as one to decode later.
  auto clip = FromSamples(std::move(name), {}, channels, info.samplerate);
  if (!clip) return nullptr;
  // A file too long for one OpenAL buffer stays an empty clip, as it always has.
  if (info.channels > 0 && info.frames > 0 && info.frames < (int64_t{1} << 31) / info.channels) {
    clip->m_path = path;
    // Taken from the header so that length() is right before anything is decoded.
    clip->m_frames = info.frames;
    clip->m_fileChannels = info.channels;
  }
  return clip;
}

// Opens the file anew on each call and refuses it if its channels or rate differ from what Load
// recorded, since length and format were derived from those.
bool AudioClip::Decode(std::vector<int16_t>& out) const {
  out.clear();
  SF_INFO info{};
  SNDFILE* file = sf_open(m_path.c_str(), SFM_READ, &info);
  if (!file) return false;
  if (info.channels != m_fileChannels || info.samplerate != m_frequency) {
    sf_close(file);
    return false;
  }
  // Read as floats in -1..1 whatever the file holds (PCM, float, Vorbis), then round to 16-bit, a
  // block at a time so that no second full-length copy is ever made.
  out.reserve(static_cast<size_t>(m_frames) * m_channels);
  constexpr sf_count_t kBlock = 4096;
  std::vector<float> raw(static_cast<size_t>(kBlock) * info.channels);
  for (int64_t done = 0; done < m_frames;) {
    // The last block is cut to what remains, so a file that has grown never yields more than
    // m_frames frames.
    const sf_count_t got = sf_readf_float(file, raw.data(), std::min<sf_count_t>(kBlock, m_frames - done));
    if (got <= 0) break;
    for (sf_count_t f = 0; f < got; ++f) {
      const float* frame = &raw[static_cast<size_t>(f) * info.channels];
      // Clamping first keeps loud float files from wrapping: 1.5 becomes 32767, 0.5 becomes 16384
      // and -1 becomes -32767.
      auto round = [](float v) { return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)); };
      if (info.channels <= 2) {
        for (int c = 0; c < info.channels; ++c) out.push_back(round(frame[c]));
      } else {
        // Summed as int because several loud channels overflow 16 bits: six at 32767 add up to
        // 196602, and the average is 32767 again.
        int sum = 0;
        for (int c = 0; c < info.channels; ++c) sum += round(frame[c]);
        out.push_back(static_cast<int16_t>(sum / info.channels));
      }
    }
    done += got;
  }
  sf_close(file);
  // A file cut short since its header was read still plays for the length the game was told.
  out.resize(static_cast<size_t>(m_frames) * m_channels, 0);
  return true;
}

std::vector<int16_t> AudioClip::samples() const {
  if (!m_samples.empty() || m_path.empty()) return m_samples;
  std::vector<int16_t> decoded;
  // A failed decode leaves the vector empty, so the result can be ignored. Nothing is cached; each
  // call for a file clip decodes it all again.
  Decode(decoded);
  return decoded;
}

AudioClip::~AudioClip() { ReleaseBuffer(); }

bool AudioClip::LoadAudioData() {
  if (m_buffer || !AudioDevice::isOpen()) return true;
  std::vector<int16_t> decoded;
  const bool fromFile = m_samples.empty() && !m_path.empty();
  if (fromFile && !Decode(decoded)) {
    // Logged once per clip, though each later call tries the file again.
    if (!m_toldUnreadable) log::Error("Audio: cannot decode clip \"%s\" from %s", m_name.c_str(), m_path.c_str());
    m_toldUnreadable = true;
    return false;
  }
  const std::vector<int16_t>& data = fromFile ? decoded : m_samples;
  // OpenAL keeps an error until it is read, so an old one is cleared here to keep it from being
  // blamed on alGenBuffers.
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  if (alGetError() != AL_NO_ERROR) {
    log::Error("Audio: no OpenAL buffer for clip \"%s\"", m_name.c_str());
    return false;
  }
  const ALenum format = m_channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  // OpenAL copies the data, so the decoded vector may go when this returns. The size is in bytes:
  // one second of stereo at 44100 Hz is 176400.
  alBufferData(buffer, format, data.data(), static_cast<ALsizei>(data.size() * sizeof(int16_t)), m_frequency);
  if (alGetError() != AL_NO_ERROR) {
    log::Error("Audio: OpenAL refused the samples of clip \"%s\"", m_name.c_str());
    alDeleteBuffers(1, &buffer);
    return false;
  }
  m_buffer = buffer;
  // Lets AudioDevice::Close find this buffer and release it while the context still exists.
  AudioDevice::TrackClip(this);
  return true;
}

// Leaves the clip reusable: with m_buffer back at 0, LoadAudioData can upload it again to a device
// opened later.
void AudioClip::ReleaseBuffer() {
  if (!m_buffer) return;
  AudioDevice::UntrackClip(this);
  if (AudioDevice::isOpen()) alDeleteBuffers(1, &m_buffer);
  m_buffer = 0;
}

int LoadClipsFromFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    log::Warn("Audio: no sounds folder at %s; every clip will be missing", folder.c_str());
    return 0;
  }
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::string ext = entry.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (entry.is_regular_file(ec) && (ext == ".wav" || ext == ".ogg")) files.push_back(entry.path());
  }
  // Directory order is unspecified; sorting makes clips register in the same order on each run.
  std::sort(files.begin(), files.end());
  int loaded = 0;
  for (const auto& path : files) {
    if (auto clip = AudioClip::Load(path.string())) {
      Assets::Register<AudioClip>(clip->name(), clip);
      ++loaded;
    }
  }
  log::Info("Audio: %d clips from %s", loaded, folder.c_str());
  return loaded;
}

}  // namespace bg
