/*
 * Drives the audio engine through its public calls: clips, sources, mixer groups, distance
 * rolloff, scene fields and the subsystem that runs them inside an app. Most tests open OpenAL
 * Soft's null output once for the suite, put a source on a game object and move time by hand in
 * 0.02 s steps, so positions and end times can be checked against frame counts. The first step
 * after a Play is the frame the sound starts in and adds no time, hence the many Steps(1 + n).
 * Device, mixer, assets, world and log settings are shared by the process, so tests put back what
 * would disturb the next one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <AL/al.h>
#include <sndfile.h>

#include "platform/text/json_internal.h"
#include "platform/app/app.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/rolloff_curve.h"
#include "platform/log/log.h"
#include "platform/scene/assets.h"
#include "platform/scene/fields.h"
#include "platform/scene/world.h"

namespace {

namespace fs = std::filesystem;
using bg::AudioClip;
using bg::AudioSource;
using bg::GameObject;

// One frame is 0.02 s, and the tone lengths below are multiples of it: 0.5 s is 25 frames, 0.3 s
// is 15. That is what lets a test name the exact frame a sound ends in.
constexpr float kDt = 1.0f / 50.0f;

// Writes a sine of `seconds` at `rate` Hz with libsndfile, the same way a content tool would.
std::string WriteWav(const fs::path& path, double seconds, int rate, int channels, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) {
  // libsndfile wants this struct zeroed first; frames, sections and seekable stay 0 and only the
  // layout is set.
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  // A failed open marks the test as failed but still returns the path, so the caller goes on to
  // its own checks instead of writing through a null handle.
  EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
  if (!f) return path.string();
  // Rounded to whole frames: 1.25 s at 22050 Hz is 27562.5, written as 27563. The half frame is
  // far below the 1 ms tolerance the length checks use.
  const auto frames = static_cast<sf_count_t>(std::llround(seconds * rate));
  std::vector<float> buf(static_cast<size_t>(frames) * channels);
  // Samples are interleaved, and the channels of one frame get the same value. Folding the
  // channels into one by averaging therefore leaves the peak where it was, which the four-channel
  // case relies on.
  for (sf_count_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) buf[i * channels + c] = 0.5f * std::sin(2 * M_PI * 440.0 * i / rate);
  // This call counts frames, not single samples, so the channel count must not be multiplied in
  // here.
  sf_writef_float(f, buf.data(), frames);
  // Closing completes the file, header included, so it has to happen before the path is handed to
  // a loader.
  sf_close(f);
  return path.string();
}

// A clip built in memory, with no file behind it: mono, every sample 1000. Only its length matters
// to the tests that use it, and that is the sample count over the rate, so 0.5 s gives 11025
// samples.
std::shared_ptr<AudioClip> Tone(float seconds, int rate = 22050) {
  return AudioClip::FromSamples("tone", std::vector<int16_t>(static_cast<size_t>(seconds * rate), 1000), 1, rate);
}

// Every test runs against OpenAL Soft's null output, so the OpenAL calls are real.
class AudioEngine : public ::testing::Test {
 protected:
  // Opened once for the whole suite, so a test that closes the device has to open it again before
  // it ends.
  static void SetUpTestSuite() { bg::AudioDevice::Open(true); }
  static void TearDownTestSuite() { bg::AudioDevice::Close(); }
  void SetUp() override {
    // Process id and test name together keep runs that go on side by side out of each other's
    // files.
    dir = fs::temp_directory_path() / ("bg_audio_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    // The main mixer outlives a single test, and some tests leave a group muted. Setting both
    // volumes to 0 dB, a gain of 1, makes the gains checked later depend only on what the test
    // itself sets.
    auto mixer = bg::AudioMixer::Main();
    mixer->SetFloat("BGMVolume", 0);
    mixer->SetFloat("SFXVolume", 0);
  }
  void TearDown() override {
    // The objects go before the folder their clips may have been read from.
    bg::World::Get().Clear();
    fs::remove_all(dir);
  }
  // A null clip is allowed: such a source has nothing for Play but can still carry one-shots,
  // which bring their own clip. The world owns the object, so the returned pointer is good only
  // until the world is cleared.
  AudioSource* MakeSource(std::shared_ptr<AudioClip> clip, const glm::vec3& at = glm::vec3(0)) {
    GameObject* go = GameObject::Create("speaker");
    go->transform()->SetPosition(at);
    auto* s = go->AddComponent<AudioSource>();
    s->SetClip(std::move(clip));
    return s;
  }
  // Audio frames of kDt, as the app's PostLateUpdate does them.
  static void Steps(int n) {
    for (int i = 0; i < n; ++i) bg::AudioDevice::Step(kDt);
  }
  fs::path dir;
};

// The suite setup drops the result of Open, so a device that failed to open is reported here.
TEST_F(AudioEngine, DeviceOpensOnTheNullOutput) { EXPECT_TRUE(bg::AudioDevice::isOpen()); }

TEST_F(AudioEngine, ClipFromFileHasItsLengthChannelsAndRate) {
  struct Case {
    const char* file;
    double seconds;
    int rate, channels, format;
  };
  const Case cases[] = {
      {"mono.wav", 1.25, 22050, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
      {"stereo.wav", 0.5, 44100, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
      {"float.wav", 2.0, 48000, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
      {"voice.ogg", 0.75, 22050, 1, SF_FORMAT_OGG | SF_FORMAT_VORBIS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto clip = AudioClip::Load(WriteWav(dir / c.file, c.seconds, c.rate, c.channels, c.format));
    ASSERT_NE(clip, nullptr);
    // Lengths are compared within 1 ms, which leaves room for rounding to whole frames.
    EXPECT_NEAR(clip->length(), c.seconds, 1e-3);
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->frequency(), c.rate);
    EXPECT_EQ(clip->name(), fs::path(c.file).stem().string());
    // Decoded to 16-bit: the 0.5 sine peaks near half scale, not at 0 or full scale.
    int16_t peak = 0;
    for (int16_t s : clip->samples()) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(s)));
    // Half of the 16-bit scale is 0.5 * 32768 = 16384. The margin of 1200 leaves room for Vorbis,
    // which is lossy and does not give back the exact peak.
    EXPECT_NEAR(peak, 16384, 1200);
    EXPECT_TRUE(clip->LoadAudioData());
    EXPECT_NE(clip->alBuffer(), 0u);
  }
}

TEST_F(AudioEngine, MissingOrBrokenFileLogsAndGivesNull) {
  std::FILE* f = std::fopen((dir / "junk.wav").c_str(), "wb");
  std::fputs("this is not a sound", f);
  std::fclose(f);
  // Quiet mode and capture are independent: the lines checked below are still recorded while quiet
  // is on.
  bg::log::SetQuiet(true);
  bg::log::BeginCapture();
  EXPECT_EQ(AudioClip::Load((dir / "nope.wav").string()), nullptr);
  EXPECT_EQ(AudioClip::Load((dir / "junk.wav").string()), nullptr);
  const auto lines = bg::log::EndCapture();
  bg::log::SetQuiet(false);
  // Exactly one line for each failed load, in the order of the calls, so the indexes below match
  // the two files.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("nope.wav"), std::string::npos);
  EXPECT_NE(lines[1].find("junk.wav"), std::string::npos);

  // A folder with one good and one broken file registers the good one only.
  WriteWav(dir / "Good.wav", 0.1, 22050, 1);
  bg::log::SetQuiet(true);
  // junk.wav from above is still in the folder, so the count of 1 shows that one bad file does not
  // stop the scan. A folder that does not exist counts as 0 clips.
  EXPECT_EQ(bg::LoadClipsFromFolder(dir.string()), 1);
  EXPECT_EQ(bg::LoadClipsFromFolder((dir / "absent").string()), 0);
  bg::log::SetQuiet(false);
  EXPECT_NE(bg::Assets::Get<AudioClip>("Good"), nullptr);
  EXPECT_EQ(bg::Assets::Get<AudioClip>("junk"), nullptr);
  // The asset registry is not part of the fixture's teardown, so the clips registered here are
  // dropped by hand.
  bg::Assets::Clear<AudioClip>();

  // A source given no clip plays nothing and does not crash.
  AudioSource* s = MakeSource(nullptr);
  s->Play();
  s->PlayOneShot(nullptr);
  Steps(3);
  EXPECT_FALSE(s->isPlaying());
}

// A clip read from a file holds its samples only in OpenAL, and only once it has played: the
// game's hundreds of clips and voices would otherwise sit in memory twice from the start.
TEST_F(AudioEngine, AFileClipDecodesOnFirstPlayIntoOpenAlAloneAndUploadsAgainAfterTheDeviceReopens) {
  struct Case {
    const char* file;
    int fileChannels, channels;
  };
  // One and two channels are kept as they are, while four are folded down to one, so the clip's
  // channel count can differ from the file's.
  const Case cases[] = {{"mono.wav", 1, 1}, {"stereo.wav", 2, 2}, {"surround.wav", 4, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto clip = AudioClip::Load(WriteWav(dir / c.file, 0.4, 22050, c.fileChannels));
    ASSERT_NE(clip, nullptr);
    EXPECT_FALSE(clip->holdsSamples()) << "nothing is decoded before the clip plays";
    EXPECT_EQ(clip->channels(), c.channels);
    // 0.4 s at 22050 Hz is 8820 frames. The count is known before anything has been decoded.
    EXPECT_EQ(clip->frames(), 8820);

    AudioSource* s = MakeSource(clip);
    // This first Play is what triggers the decoding and the upload; the buffer id is checked
    // straight after it, before a step has run.
    s->Play();
    ASSERT_NE(clip->alBuffer(), 0u);
    EXPECT_FALSE(clip->holdsSamples()) << "our copy is let go once OpenAL has the buffer";
    ALint size = 0, channels = 0;
    alGetBufferi(clip->alBuffer(), AL_SIZE, &size);
    alGetBufferi(clip->alBuffer(), AL_CHANNELS, &channels);
    // Bytes are frames times channels times 2 for 16-bit samples: 17640 for the mono clips and
    // 35280 for stereo. The surround file lands on the mono figure, which shows the fold happened
    // before the upload.
    EXPECT_EQ(size, 8820 * c.channels * 2);
    EXPECT_EQ(channels, c.channels);
    // One starting frame and ten counted ones, 10 * 0.02 = 0.2 s, half of the clip.
    Steps(1 + 10);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.2f, 1e-3);

    // Still readable, from the file: the 0.5 sine (every channel the same) peaks near half scale.
    const std::vector<int16_t> samples = clip->samples();
    ASSERT_EQ(samples.size(), static_cast<size_t>(8820 * c.channels));
    int16_t peak = 0;
    for (int16_t v : samples) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(v)));
    EXPECT_NEAR(peak, 16384, 1200);

    // A device that closes takes the buffers with it; the clip decodes again for the next one.
    bg::AudioDevice::Close();
    EXPECT_EQ(clip->alBuffer(), 0u);
    // Needed for the rest of this test and also for the tests after it, since the suite opens the
    // device only once.
    ASSERT_TRUE(bg::AudioDevice::Open(true));
    s->Play();
    ASSERT_NE(clip->alBuffer(), 0u);
    alGetBufferi(clip->alBuffer(), AL_SIZE, &size);
    EXPECT_EQ(size, 8820 * c.channels * 2);
    EXPECT_FALSE(clip->holdsSamples());
    // Ends this case's sound before the loop makes a source for the next file.
    s->Stop();
  }
}

TEST_F(AudioEngine, AClipWhoseFileWentAwayBeforeItPlayedSaysSoOnceAndKeepsItsTimeSilently) {
  auto clip = AudioClip::Load(WriteWav(dir / "gone.wav", 0.2, 22050, 1));
  ASSERT_NE(clip, nullptr);
  // The file must still be there for Load and be gone before Play, because the samples are read
  // only at the first play.
  fs::remove(dir / "gone.wav");
  bg::log::SetQuiet(true);
  bg::log::BeginCapture();
  AudioSource* s = MakeSource(clip);
  s->Play();
  Steps(1 + 5);
  EXPECT_TRUE(s->isPlaying()) << "the player keeps the clip's time, as one with no device does";
  // The second Play restarts the clip from 0 and tries the missing file again without adding a
  // second log line.
  s->Play();
  const auto lines = bg::log::EndCapture();
  bg::log::SetQuiet(false);
  EXPECT_EQ(clip->alBuffer(), 0u);
  ASSERT_EQ(lines.size(), 1u) << "said once, not on every play";
  EXPECT_NE(lines[0].find("gone.wav"), std::string::npos);
  // 0.2 s is 10 frames, counted from the restart above and not from the first Play.
  Steps(1 + 10);
  EXPECT_FALSE(s->isPlaying()) << "it ends after its length like any other";
}

TEST_F(AudioEngine, OneShotStopsExactlyWhenItsLengthHasPassed) {
  auto clip = Tone(0.5f);  // 25 frames of kDt
  AudioSource* player = MakeSource(clip);
  player->Play();
  // This source has no clip of its own, so its isPlaying depends on the one-shot alone.
  AudioSource* shooter = MakeSource(nullptr);
  shooter->PlayOneShot(clip, 0.8f);
  Steps(1);  // the frame it started in
  // Frames 1 to 24 must still be sounding. Checking each one catches an end that comes even a
  // single frame early.
  for (int frame = 1; frame < 25; ++frame) {
    Steps(1);
    ASSERT_TRUE(player->isPlaying()) << "frame " << frame;
    ASSERT_TRUE(shooter->isPlaying()) << "frame " << frame;
  }
  // 24 frames are 0.48 s, one frame short of the end. The next step reaches 0.5 s, stops both
  // sources and puts the player's time back to 0.
  EXPECT_NEAR(player->time(), 24 * kDt, 1e-4);
  Steps(1);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_FALSE(shooter->isPlaying());
  EXPECT_FLOAT_EQ(player->time(), 0.0f);
}

TEST_F(AudioEngine, DelayedPlayEndsAfterTheDelayAndTheLength) {
  AudioSource* s = MakeSource(Tone(0.2f));
  // The 0.1 s delay takes 5 frames and the 0.2 s clip another 10, so the sound ends on the 15th
  // frame after the starting one.
  s->PlayDelayed(0.1f);
  EXPECT_TRUE(s->isPlaying()) << "waiting counts as playing, so a pool does not take it back";
  Steps(1 + 5);
  EXPECT_FLOAT_EQ(s->time(), 0.0f) << "the clip starts once the delay has passed";
  // Nine of the clip's ten frames, 9 * 0.02 = 0.18 s. The single step after that finishes it.
  Steps(9);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.18f, 1e-4);
  Steps(1);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioEngine, LoopKeepsPlayingAndWrapsItsTime) {
  AudioSource* s = MakeSource(Tone(0.3f));
  s->loop = true;
  s->Play();
  // 0.8 s holds two full passes of 0.3 s, which leaves the position at 0.2 s into the third.
  Steps(1 + 40);  // 0.8 s of a 0.3 s clip
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), std::fmod(0.8f, 0.3f), 1e-3);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioEngine, PauseHoldsThePositionAndUnPauseResumesFromIt) {
  AudioSource* s = MakeSource(Tone(1.0f));
  AudioSource* shots = MakeSource(nullptr);
  s->Play();
  shots->PlayOneShot(Tone(0.5f));
  // Both have now played 0.2 s: 0.8 s remain of the player's clip and 0.3 s, or 15 frames, of the
  // one-shot.
  Steps(1 + 10);
  s->Pause();
  shots->Pause();
  EXPECT_FALSE(shots->isPlaying()) << "a paused one-shot is not playing";
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(s->isPaused());
  // Two seconds go by here. If a pause only hid the state while time ran on, both sounds would be
  // over when they are resumed.
  Steps(100);  // far past the clip's end
  EXPECT_NEAR(s->time(), 0.2f, 1e-4);
  s->UnPause();
  shots->UnPause();
  EXPECT_TRUE(s->isPlaying());
  // 14 of the one-shot's remaining 15 frames, so it must end on the very next step.
  Steps(14);
  EXPECT_TRUE(shots->isPlaying()) << "the one-shot kept its place too";
  Steps(1);
  EXPECT_FALSE(shots->isPlaying());
  // The player stands at 0.2 + 15 * 0.02 = 0.5 s before these steps and at 0.98 s after them, one
  // frame from its end.
  Steps(24);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.98f, 1e-4);
  Steps(1);
  EXPECT_FALSE(s->isPlaying());
  // UnPause on a stopped source does not start it; Play restarts from 0.
  s->UnPause();
  EXPECT_FALSE(s->isPlaying());
}

// The stethoscope swaps the breath clip on its source and plays it only if nothing plays: a new
// clip must stop the old one, or the old breath would go on under the new survivor.
TEST_F(AudioEngine, ChangingTheClipStopsThePlayer) {
  auto breath = Tone(2.0f), wheeze = Tone(3.0f);
  AudioSource* s = MakeSource(breath);
  // With looping on, the breath would not end by itself, so only the clip change can account for
  // its stopping.
  s->loop = true;
  s->Play();
  s->PlayOneShot(Tone(1.0f));
  // The starting frame is included in these ten, which is why the time below is 9 * kDt.
  Steps(10);
  s->SetClip(breath);
  EXPECT_NEAR(s->time(), 9 * kDt, 1e-4) << "the same clip changes nothing";
  s->SetClip(wheeze);
  EXPECT_FLOAT_EQ(s->time(), 0.0f);
  EXPECT_TRUE(s->isPlaying()) << "the one-shot still sounds";
  // The one-shot lasts 50 frames and has used 9, so 60 more are enough to end it. Silence after
  // that shows that SetClip stopped the old clip without starting the new one.
  Steps(60);
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  Steps(1 + 100);
  EXPECT_TRUE(s->isPlaying()) << "plays the new, longer clip";
}

TEST_F(AudioEngine, DisablingTheObjectSilencesItsSource) {
  AudioSource* s = MakeSource(Tone(1.0f));
  s->loop = true;
  s->Play();
  // The looping player and a one-shot run together, so isPlaying turns false below only if
  // deactivating the object stops both.
  s->PlayOneShot(Tone(1.0f));
  Steps(2);
  s->gameObject()->SetActive(false);
  EXPECT_FALSE(s->isPlaying());
  bg::log::SetQuiet(true);
  s->Play();  // refused while inactive
  bg::log::SetQuiet(false);
  EXPECT_FALSE(s->isPlaying());
  s->gameObject()->SetActive(true);
  // An object that was switched off is not left mute: a new Play works once it is active again.
  s->Play();
  EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioEngine, DecibelsAndLinearGain) {
  struct Case {
    float dB, gain;
  };
  // The gain is 10^(dB / 20), so -20 dB gives 0.1 and -6.0206 dB gives 0.5. -144 dB is the floor
  // that stands for silence, and anything lower is silent as well.
  const Case cases[] = {{0, 1}, {-6.0206f, 0.5f}, {-20, 0.1f}, {-40, 0.01f}, {6.0206f, 2}, {-144, 0}, {-200, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dB);
    EXPECT_NEAR(bg::DecibelToLinear(c.dB), c.gain, 1e-4);
    // The way back is skipped for a gain of 0, because it returns the floor: -200 dB would come
    // back as -144.
    if (c.gain > 0) {
      EXPECT_NEAR(bg::LinearToDecibel(c.gain), c.dB, 1e-3);
    }
  }
  EXPECT_FLOAT_EQ(bg::LinearToDecibel(0), -144);
  EXPECT_FLOAT_EQ(bg::LinearToDecibel(-1), -144);
  // 1e-12 would be -240 dB by the formula and is raised to the floor.
  EXPECT_FLOAT_EQ(bg::LinearToDecibel(1e-12f), -144) << "never below the silent floor";
}

TEST_F(AudioEngine, MixerGroupVolumeScalesOnlyItsSources) {
  auto mixer = bg::AudioMixer::Main();
  AudioSource* music = MakeSource(Tone(2));
  AudioSource* effect = MakeSource(Tone(2));
  ASSERT_TRUE(music->SetOutput("BGM"));
  ASSERT_TRUE(effect->SetOutput("SFX"));
  music->volume = 0.5f;
  music->Play();
  effect->Play();

  // A linear 0 has no finite decibel value; it becomes -144, which the mixer stores and reads back
  // below.
  ASSERT_TRUE(mixer->SetFloat("BGMVolume", bg::LinearToDecibel(0)));
  Steps(2);
  EXPECT_FLOAT_EQ(music->currentGain(), 0.0f);
  EXPECT_FLOAT_EQ(effect->currentGain(), 1.0f);
  float dB = 1;
  ASSERT_TRUE(mixer->GetFloat("BGMVolume", dB));
  EXPECT_FLOAT_EQ(dB, -144);

  mixer->SetFloat("BGMVolume", bg::LinearToDecibel(0.5f));
  // The two groups swap roles here: music is audible at source volume 0.5 times group gain 0.5,
  // which is 0.25, while effects fall silent.
  mixer->SetFloat("SFXVolume", -144);
  Steps(1);
  EXPECT_NEAR(music->currentGain(), 0.25f, 1e-4);
  EXPECT_FLOAT_EQ(effect->currentGain(), 0.0f);

  // Unknown names are reported by a false result; quiet mode keeps the expected messages out of
  // the test output.
  bg::log::SetQuiet(true);
  EXPECT_FALSE(mixer->SetFloat("NoSuchVolume", 0));
  EXPECT_FALSE(mixer->GetFloat("NoSuchVolume", dB));
  EXPECT_FALSE(music->SetOutput("NoSuchGroup"));
  bg::log::SetQuiet(false);
  EXPECT_FALSE(mixer->SetFloat("BGMVolume", NAN));
  ASSERT_TRUE(mixer->GetFloat("BGMVolume", dB));
  EXPECT_NEAR(dB, -6.0206f, 1e-3) << "a NaN leaves the volume as it was";
}

TEST_F(AudioEngine, MixerFileLayout) {
  auto mixer = bg::AudioMixer::FromJson(
      R"({"groups":[{"name":"Master","volume":-6.0206},{"name":"BGM"},{"name":"Drums","parent":"BGM","volume":-6.0206}],
          "exposed":{"DrumVolume":"Drums"}})",
      "test");
  ASSERT_NE(mixer, nullptr);
  // Drums and Master are at -6.0206 dB, half gain each, and BGM has no volume and counts as 1, so
  // 0.5 * 1 * 0.5 = 0.25. BGM names no parent, yet Master's half is in the result, so it hangs
  // under Master.
  EXPECT_NEAR(mixer->FindGroup("Drums")->EffectiveGain(), 0.25f, 1e-4) << "a group's gain includes its parents'";
  float dB = 0;
  EXPECT_TRUE(mixer->GetFloat("DrumVolume", dB));
  bg::log::SetQuiet(true);
  // Besides text without any groups, these cover a duplicate group name, a parent that is not
  // defined and an exposed parameter that points at no group. A single such error rejects the
  // whole mixer.
  for (const char* bad : {"", "{}", R"({"groups":[]})", R"({"groups":[{"name":"A"},{"name":"A"}]})",
                          R"({"groups":[{"name":"A"},{"name":"B","parent":"C"}]})",
                          R"({"groups":[{"name":"A"}],"exposed":{"V":"Q"}})"}) {
    EXPECT_EQ(bg::AudioMixer::FromJson(bad, "test"), nullptr) << bad;
  }
  bg::log::SetQuiet(false);
  // The game's own mixer file exposes both settings.
  EXPECT_TRUE(bg::AudioMixer::Main()->GetFloat("BGMVolume", dB));
  EXPECT_TRUE(bg::AudioMixer::Main()->GetFloat("SFXVolume", dB));
}

TEST_F(AudioEngine, RolloffAtMinMidAndMaxDistance) {
  // Points are (distance / max distance, gain) with straight lines between them, so this curve
  // gives 0.75 at 0.25.
  const bg::RolloffCurve fade({{0, 1}, {0.5f, 0.5f}, {1, 0}});
  const bg::RolloffCurve steps({{0, 1}, {0.2f, 0.8f}, {1, 0.1f}});
  struct Case {
    bg::AudioRolloffMode mode;
    const bg::RolloffCurve* curve;
    float distance, want;
  };
  using M = bg::AudioRolloffMode;
  // Linear falls from 1 at min to 0 at max: at 6 it is (10 - 6) / (10 - 2) = 0.5. Logarithmic is
  // min / distance, so 2 / 4 = 0.5, and it holds its value from max onwards, 2 / 10 = 0.2 even at
  // 40. Closer than min both give 1.
  const Case cases[] = {
      // min 2, max 10
      {M::Linear, nullptr, 0, 1},      {M::Linear, nullptr, 2, 1},    {M::Linear, nullptr, 6, 0.5f},
      {M::Linear, nullptr, 10, 0},     {M::Linear, nullptr, 50, 0},   {M::Logarithmic, nullptr, 1, 1},
      {M::Logarithmic, nullptr, 2, 1}, {M::Logarithmic, nullptr, 4, 0.5f}, {M::Logarithmic, nullptr, 10, 0.2f},
      {M::Logarithmic, nullptr, 40, 0.2f},
      // custom curves use distance / max distance
      {M::Custom, &fade, 0, 1},        {M::Custom, &fade, 5, 0.5f},   {M::Custom, &fade, 2.5f, 0.75f},
      {M::Custom, &fade, 10, 0},       {M::Custom, &fade, 99, 0},     {M::Custom, &steps, 2, 0.8f},
      {M::Custom, &steps, 10, 0.1f},
  };
  // The modes without a curve still need one to pass by reference; this empty one fills the slot.
  const bg::RolloffCurve none;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(c.mode) << " at " << c.distance);
    EXPECT_NEAR(bg::EvaluateRolloff(c.mode, c.curve ? *c.curve : none, c.distance, 2, 10), c.want, 1e-4);
  }
}

TEST_F(AudioEngine, PositionedSourceFollowsTheListenerDistance) {
  GameObject* ears = GameObject::Create("camera");
  ears->AddComponent<bg::AudioListener>();
  AudioSource* s = MakeSource(Tone(5), glm::vec3(0, 0, 50));
  s->spatialBlend = 1;
  // With a fade to zero over 100 units, the source 50 units from the listener is at half gain.
  s->maxDistance = 100;
  s->rolloffMode = bg::AudioRolloffMode::Custom;
  s->customRolloff = bg::RolloffCurve::LinearFade();
  s->Play();
  Steps(1);
  EXPECT_NEAR(s->currentGain(), 0.5f, 1e-4);
  // The listener now stands on the source, so the distance is 0. The gain is read after a step
  // because that is when positions are taken in.
  ears->transform()->SetPosition(glm::vec3(0, 0, 50));
  Steps(1);
  EXPECT_NEAR(s->currentGain(), 1.0f, 1e-4);
  // The source is now 150 units away, past the maximum, and the curve stays at its last value of
  // 0.
  ears->transform()->SetPosition(glm::vec3(0, 0, -100));
  Steps(1);
  EXPECT_NEAR(s->currentGain(), 0.0f, 1e-4);
  // Flat sounds ignore distance altogether.
  s->spatialBlend = 0;
  Steps(1);
  EXPECT_NEAR(s->currentGain(), 1.0f, 1e-4);
}

// With no device the sources still keep time, so the game's timers behave the same.
TEST(AudioWithoutDevice, SourcesKeepLogicalTime) {
  // Closes whatever an earlier test left open, so the result does not depend on the order tests
  // run in.
  bg::AudioDevice::Close();
  ASSERT_FALSE(bg::AudioDevice::isOpen());
  GameObject* go = GameObject::Create("speaker");
  auto* s = go->AddComponent<AudioSource>();
  s->SetClip(Tone(0.1f));
  // Loading reports success even without a device, since the samples are there and only the upload
  // has no place to go.
  EXPECT_TRUE(s->clip()->LoadAudioData());
  s->Play();
  // The starting frame plus four counted ones, 0.08 s of a 0.1 s clip. The step after the loop
  // completes the fifth and ends it.
  for (int i = 0; i < 5; ++i) bg::AudioDevice::Step(kDt);
  EXPECT_TRUE(s->isPlaying());
  bg::AudioDevice::Step(kDt);
  EXPECT_FALSE(s->isPlaying());
  // This test has no fixture, so it clears the world itself.
  bg::World::Get().Clear();
}

}  // namespace

namespace {

// The whole chain as the game runs it: the subsystem opens the null output when headless, loads
// the generated clips, and steps sources once per frame of the app's fixed dt.
TEST(AudioSubsystem, HeadlessAppLoadsGeneratedClipsAndTimesThem) {
  bg::AppOptions options;
  options.headless = true;
  options.dt = 0.02;
  bg::App app(options);
  app.AddSubsystem(std::make_unique<bg::Audio>());
  // Init has to come before the lookups below, since it is what opens the device and loads the
  // generated clips.
  ASSERT_TRUE(app.Init());
  EXPECT_TRUE(bg::AudioDevice::isOpen());
  auto click = bg::Assets::Get<AudioClip>("ButtonClick");
  ASSERT_NE(click, nullptr) << "the build generates " << bg::SoundsFolder() << "/ButtonClick.wav";
  EXPECT_EQ(click->channels(), 1);
  EXPECT_EQ(click->frequency(), 22050);
  ASSERT_NE(bg::Assets::Get<AudioClip>("BattleZombie"), nullptr);

  GameObject* go = GameObject::Create("ui");
  auto* s = go->AddComponent<AudioSource>();
  ASSERT_TRUE(s->SetOutput("SFX"));
  s->PlayOneShot(click);
  // The expected count is the starting frame plus the length rounded up to whole frames: a 0.05 s
  // clip would take 1 + 3 = 4. The small 1e-6 taken off there keeps a length that is an exact
  // multiple of 0.02 from being rounded up by floating-point error. The limit of 100 frames turns
  // a sound that does not end into a failure instead of a hang.
  int frames = 0;
  while (s->isPlaying() && frames < 100) {
    app.Step();
    ++frames;
  }
  // Heard for the frame it started in plus its length in whole frames.
  EXPECT_EQ(frames, 1 + static_cast<int>(std::ceil(click->length() / 0.02 - 1e-6)));
  app.Shutdown();
  EXPECT_FALSE(bg::AudioDevice::isOpen());
  bg::Assets::Clear<AudioClip>();
}

}  // namespace

namespace {

// Scene files name clips by their asset name and set the source's settings by field.
TEST_F(AudioEngine, SourceReadsItsFieldsFromASceneEntry) {
  // The clip must be registered before the fields are read, because the scene entry holds only its
  // name and the read resolves it.
  bg::Assets::Register<AudioClip>("FieldTone", Tone(0.5f));
  GameObject* go = GameObject::Create("dog");
  auto* s = go->AddComponent<AudioSource>();
  bg::FieldReadContext ctx;
  ASSERT_TRUE(bg::ReadFields(*s, bg::View(nlohmann::json::parse(R"({"clip": "FieldTone", "loop": true, "volume": 0.4,
      "spatialBlend": 1, "maxDistance": 30, "rolloffMode": "Linear"})")), ctx))
      << ctx.error();
  ASSERT_NE(s->clip(), nullptr);
  EXPECT_FLOAT_EQ(s->clip()->length(), 0.5f);
  EXPECT_TRUE(s->loop);
  EXPECT_FLOAT_EQ(s->volume, 0.4f);
  EXPECT_FLOAT_EQ(s->maxDistance, 30.0f);
  EXPECT_EQ(s->rolloffMode, bg::AudioRolloffMode::Linear);

  // A fresh context, so that the error text checked below can only come from this second read.
  bg::FieldReadContext unknown;
  EXPECT_FALSE(bg::ReadFields(*s, bg::View(nlohmann::json::parse(R"({"clip": "NoSuchClip"})")), unknown));
  EXPECT_NE(unknown.error().find("NoSuchClip"), std::string::npos) << unknown.error();
  bg::Assets::Register<AudioClip>("FieldTone", nullptr);
}

}  // namespace
