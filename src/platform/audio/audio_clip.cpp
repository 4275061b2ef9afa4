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
  clip->m_samples.resize(clip->m_samples.size() - clip->m_samples.size() % channels);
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
  // Read as floats in -1..1 whatever the file holds (PCM, float, Vorbis), then round to 16-bit.
  std::vector<int16_t> samples;
  if (info.channels > 0 && info.frames > 0 && info.frames < (int64_t{1} << 31) / info.channels) {
    std::vector<float> raw(static_cast<size_t>(info.frames) * info.channels);
    const sf_count_t got = sf_readf_float(file, raw.data(), info.frames);
    raw.resize(static_cast<size_t>(std::max<sf_count_t>(got, 0)) * info.channels);
    samples.resize(raw.size());
    for (size_t i = 0; i < raw.size(); ++i)
      samples[i] = static_cast<int16_t>(std::lround(std::clamp(raw[i], -1.0f, 1.0f) * 32767.0f));
  }
  sf_close(file);
  if (info.channels > 2) {
    // Surround files are folded to mono: the game only ever positions mono sounds.
    std::vector<int16_t> mono(samples.size() / info.channels);
    for (size_t f = 0; f < mono.size(); ++f) {
      int sum = 0;
      for (int c = 0; c < info.channels; ++c) sum += samples[f * info.channels + c];
      mono[f] = static_cast<int16_t>(sum / info.channels);
    }
    samples = std::move(mono);
    info.channels = 1;
  }
  return FromSamples(std::move(name), std::move(samples), info.channels, info.samplerate);
}

AudioClip::~AudioClip() { ReleaseBuffer(); }

bool AudioClip::LoadAudioData() {
  if (m_buffer || !AudioDevice::isOpen()) return true;
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  if (alGetError() != AL_NO_ERROR) {
    log::Error("Audio: no OpenAL buffer for clip \"%s\"", m_name.c_str());
    return false;
  }
  const ALenum format = m_channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  alBufferData(buffer, format, m_samples.data(), static_cast<ALsizei>(m_samples.size() * sizeof(int16_t)), m_frequency);
  if (alGetError() != AL_NO_ERROR) {
    log::Error("Audio: OpenAL refused the samples of clip \"%s\"", m_name.c_str());
    alDeleteBuffers(1, &buffer);
    return false;
  }
  m_buffer = buffer;
  AudioDevice::TrackClip(this);
  return true;
}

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
