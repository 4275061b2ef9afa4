// The audio manager: named effects on pooled players through the effects group of the real mixer,
// and the two volume settings reaching the mixer's groups.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/KT_GameHelper.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/assets.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/world.h"
#include "platform/storage/prefs.h"
#include "services/AudioManager.h"

namespace {

namespace fs = std::filesystem;
using KT::AudioManager;
using KT::KT_GameHelper;

constexpr float kDt = 1.0f / 50.0f;
// Ten frames of kDt, the unit in which the tests below wait for an effect to end.
constexpr float kClickSeconds = 0.2f;

std::shared_ptr<bg::AudioClip> Tone(const std::string& name, float seconds) {
  // One channel at 8000 samples a second, so a 0.2 second click has 1600 samples. The constant
  // value is enough, because the tests look at gains and playing state and not at the sound.
  return bg::AudioClip::FromSamples(name, std::vector<int16_t>(static_cast<size_t>(seconds * 8000), 1000), 1, 8000);
}

class AudioManagerTest : public ::testing::Test {
 protected:
  // The device is shared by the whole suite. Its time moves when a test calls Step, so clips end
  // after a known number of frames instead of after real time.
  static void SetUpTestSuite() { bg::AudioDevice::Open(true); }
  static void TearDownTestSuite() { bg::AudioDevice::Close(); }

  void SetUp() override {
    // The process id and the test's name keep the stored volumes of tests that run in parallel
    // apart.
    m_dir = fs::temp_directory_path() / ("bg_audio_manager_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(m_dir);
    bg::Prefs::UseFolder(m_dir.string());
    // KT_GameHelper holds on to the settings it has read, so it must read again after the folder
    // changes or the last test's volumes would carry over.
    KT_GameHelper::ReloadSettings();
    auto mixer = bg::AudioMixer::Main();
    // The mixer also lives on from test to test. Its values are decibels, so 0 is full volume.
    mixer->SetFloat("BGMVolume", 0);
    mixer->SetFloat("SFXVolume", 0);
    for (const char* name : KT::AudioConfig::All)
      bg::Assets::Register<bg::AudioClip>(name, Tone(name, kClickSeconds));
    // Long enough to tell apart from a click, and short enough to end within the looping test's
    // wait if it did not loop.
    bg::Assets::Register<bg::AudioClip>("Alarm", Tone("Alarm", 1.0f));
  }
  void TearDown() override {
    bg::World::Get().Clear();
    KT_GameHelper::ReloadSettings();
    fs::remove_all(m_dir);
  }

  // The world owns the object, so the pointer is good only until TearDown clears the world.
  AudioManager* MakeManager() { return bg::GameObject::Create("AudioManager")->AddComponent<AudioManager>(); }

  // One frame as the app runs it: updates, then the audio step, then deferred destroys.
  void Frames(AudioManager* audio, int n) {
    for (int i = 0; i < n; ++i) {
      audio->Update();
      bg::AudioDevice::Step(kDt);
      bg::World::Get().FlushDestroyed();
    }
  }
  // A player whose destruction has been requested stays in the world's list until the next flush,
  // so it is left out of the count.
  static int PlayerObjects() {
    int n = 0;
    for (auto& go : bg::World::Get().objects())
      if (go->name == "AudioSource (Clone)" && !go->destroyRequested()) ++n;
    return n;
  }

  fs::path m_dir;
};

TEST_F(AudioManagerTest, VolumeSettingsSetTheMixerGroupsAndTheGainOfAnEffect) {
  AudioManager* audio = MakeManager();
  bg::AudioMixerGroup* sfx = bg::AudioMixer::Main()->FindGroup("SFX");
  bg::AudioMixerGroup* bgm = bg::AudioMixer::Main()->FindGroup("BGM");
  ASSERT_TRUE(sfx && bgm);

  KT_GameHelper::SetSFXVolume(0.5f);
  EXPECT_NEAR(sfx->EffectiveGain(), 0.5f, 1e-4);
  // A setting becomes decibels as 20 * log10(volume): 0.5 gives -6.0206, which the group turns
  // back into a gain of 0.5.
  EXPECT_NEAR(audio->mixerVolume("SFXVolume"), -6.0206f, 1e-3);
  audio->PlaySound("ButtonClick");
  ASSERT_EQ(audio->usedCount(), 1);
  bg::AudioSource* player = audio->usedPlayers().front().get();
  Frames(audio, 1);
  EXPECT_NEAR(player->currentGain(), 0.5f, 1e-4) << "the effect plays through the effects group";

  KT_GameHelper::SetBGMVolume(0.0f);
  // The logarithm of 0 has no finite value, so a fixed floor takes its place and the group's gain
  // is exactly 0.
  EXPECT_FLOAT_EQ(audio->mixerVolume("BGMVolume"), -144.0f) << "a volume of 0 is silence";
  EXPECT_FLOAT_EQ(bgm->EffectiveGain(), 0.0f);
  Frames(audio, 1);
  EXPECT_NEAR(player->currentGain(), 0.5f, 1e-4) << "the music volume leaves the effects alone";

  KT_GameHelper::SetSFXVolume(1.0f);
  EXPECT_FLOAT_EQ(audio->mixerVolume("SFXVolume"), 0.0f) << "a volume of 1 is 0 dB";
  Frames(audio, 1);
  EXPECT_NEAR(player->currentGain(), 1.0f, 1e-4);
}

// A player who turned the effects down finds them down after a restart, before touching a slider.
TEST_F(AudioManagerTest, StoredVolumesReachTheMixerWhenTheManagerStarts) {
  // The keys are written straight to the store, not through the setters, and reread before the
  // manager exists, as in a new run. Nothing but adding the component may be needed to bring them
  // to the mixer.
  bg::Prefs::SetFloat(KT_GameHelper::SFXKey, 0.25f);
  bg::Prefs::SetFloat(KT_GameHelper::BGMKey, 0.0f);
  KT_GameHelper::ReloadSettings();
  MakeManager();
  EXPECT_NEAR(bg::AudioMixer::Main()->FindGroup("SFX")->EffectiveGain(), 0.25f, 1e-4);
  EXPECT_FLOAT_EQ(bg::AudioMixer::Main()->FindGroup("BGM")->EffectiveGain(), 0.0f);
}

TEST_F(AudioManagerTest, OneShotsReturnTheirPlayersAndAtMostTwentyStayIdle) {
  AudioManager* audio = MakeManager();
  // Three overloads are tried: the plain one, the one with loop and volume, and the one with a
  // position.
  audio->PlaySound("NoSuchSound");
  audio->PlaySound("NoSuchSound", true, 1.0f);
  audio->PlaySound("NoSuchSound", glm::vec3(1, 2, 3));
  EXPECT_EQ(audio->usedCount(), 0) << "a name that is not registered takes no player";
  EXPECT_EQ(PlayerObjects(), 0);

  for (int i = 0; i < 25; ++i) audio->PlaySound("ButtonClick");
  EXPECT_EQ(audio->usedCount(), 25);
  EXPECT_EQ(PlayerObjects(), 25) << "twenty-five at once need twenty-five players";
  // 0.2 / 0.02 is 10 frames for the clip, plus 3 to spare. Frames() calls Update before the audio
  // step, so a clip that ends in a step can be noticed by Update only one frame later.
  Frames(audio, static_cast<int>(kClickSeconds / kDt) + 3);
  EXPECT_EQ(audio->usedCount(), 0);
  EXPECT_EQ(audio->idleCount(), 20);
  EXPECT_EQ(PlayerObjects(), 20) << "the five beyond the pool's size are destroyed";
  for (const auto& idle : audio->idlePlayers()) EXPECT_FALSE(idle->gameObject()->activeSelf());

  // The next sound takes the player that went idle first.
  const bg::AudioSource* oldest = audio->idlePlayers().front().get();
  // Both pointers are noted before PlaySound takes the front player off the idle list; the second
  // then moves up and is next in turn.
  const bg::AudioSource* second = audio->idlePlayers()[1].get();
  audio->PlaySound("PickUp");
  ASSERT_EQ(audio->usedCount(), 1);
  EXPECT_EQ(audio->usedPlayers().front().get(), oldest);
  EXPECT_TRUE(oldest->gameObject()->activeSelf());
  EXPECT_TRUE(oldest->isPlaying());
  audio->PlaySound("PickUp");
  EXPECT_EQ(audio->usedPlayers()[1].get(), second);
  EXPECT_EQ(PlayerObjects(), 20) << "reused, not made";
}

TEST_F(AudioManagerTest, ALoopingSoundHoldsItsPlayerUntilStopped) {
  AudioManager* audio = MakeManager();
  audio->StopSound("Alarm");  // not playing: nothing happens
  // The same name twice takes two players: a second call neither restarts nor shares the first.
  audio->PlaySound("Alarm", true);
  audio->PlaySound("Alarm", true);
  audio->PlaySound("ButtonClick");
  // 3 seconds are 150 frames, in which the 0.2 second click ends and a one-second alarm would have
  // ended too if it did not loop.
  Frames(audio, static_cast<int>(3.0f / kDt));
  ASSERT_EQ(audio->usedCount(), 2) << "the click went back, both alarms still hold their players";
  bg::AudioSource* first = audio->usedPlayers()[0].get();
  bg::AudioSource* second = audio->usedPlayers()[1].get();
  EXPECT_TRUE(first->isPlaying() && second->isPlaying());

  audio->StopSound("Alarm");
  EXPECT_FALSE(first->isPlaying()) << "stopping silences the first alarm";
  EXPECT_TRUE(second->isPlaying()) << "and only that one";
  EXPECT_EQ(audio->usedCount(), 1);
  audio->StopSound("Alarm");
  EXPECT_EQ(audio->usedCount(), 0);
  // The click's player and the two alarms' players.
  EXPECT_EQ(audio->idleCount(), 3);
}

TEST_F(AudioManagerTest, FlatAndPositionedEffects) {
  AudioManager* audio = MakeManager();
  // Two keys, from full volume at 0 down to silence at 1. The count of keys checked below shows
  // that the manager's curve reached the player.
  audio->curve = bg::RolloffCurve({{0, 1}, {1, 0}});
  audio->PlaySound("Explosion", glm::vec3(4, 0, 9), 100.0f, 0.8f);
  ASSERT_EQ(audio->usedCount(), 1);
  bg::AudioSource* blast = audio->usedPlayers()[0].get();
  EXPECT_FLOAT_EQ(blast->spatialBlend, 1.0f);
  EXPECT_FLOAT_EQ(blast->maxDistance, 100.0f);
  EXPECT_FLOAT_EQ(blast->volume, 0.8f);
  EXPECT_EQ(blast->rolloffMode, bg::AudioRolloffMode::Custom);
  EXPECT_EQ(blast->customRolloff.keys().size(), 2u);
  EXPECT_EQ(blast->transform()->position(), glm::vec3(4, 0, 9));
  Frames(audio, static_cast<int>(kClickSeconds / kDt) + 3);

  // The same player, flat again, back at the manager.
  audio->PlaySound("ButtonClick", false, 0.5f);
  // Only one player has been made so far, so it must be reused, and everything the explosion set
  // has to be undone: the blend goes from 1 to 0, the volume from 0.8 to 0.5, and the position
  // back to the manager's.
  ASSERT_EQ(audio->usedPlayers()[0].get(), blast);
  EXPECT_FLOAT_EQ(blast->spatialBlend, 0.0f);
  EXPECT_FLOAT_EQ(blast->volume, 0.5f);
  EXPECT_EQ(blast->transform()->position(), audio->transform()->position());

  // A number straight after the name is a delay in seconds; after the loop flag, as in the call
  // before, it is a volume.
  audio->PlaySound("ButtonClick", 0.5f);
  EXPECT_TRUE(audio->usedPlayers()[1]->isPlaying()) << "a delayed sound counts as playing while it waits";
  // After 20 frames, 0.4 seconds, the first click of 0.2 seconds is over while the delayed one
  // still has 0.1 seconds to wait, so the one player in use is the waiting one.
  Frames(audio, static_cast<int>(0.4f / kDt));
  EXPECT_EQ(audio->usedCount(), 1) << "and keeps its player until it has been heard";
}

}  // namespace
