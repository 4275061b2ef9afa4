/*
 * Checks the static helpers of KT_GameHelper and the engine's decibel conversion that its volume
 * settings go through. Money text, the cipher and the random picks run as plain tests because they
 * need no scene. The settings, the auto supply switch and delayed events run in CoreUnitScene,
 * which gives them the mixer, the tablet and the controls and lets a test move time on with
 * Seconds. The cipher tests share the build's save key, and check enciphering and deciphering as a
 * pair.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "platform/audio/audio_mixer.h"

namespace {

using KT::KT_GameHelper;

TEST(CoreMoneyFormat, ColourSignAndMagnitude) {
  struct Case {
    int money;
    const char* want;
  };
  // INT_MIN is the edge case: its magnitude, 2147483648, does not fit an int, so negating the
  // amount as an int before printing would overflow. Zero has a colour of its own and no sign.
  const Case cases[] = {
      {0, "<color=grey>$0</color>"},
      {350, "<color=green>$350</color>"},
      {-150, "<color=red>-$150</color>"},
      {100663295, "<color=green>$100663295</color>"},
      {INT_MIN, "<color=red>-$2147483648</color>"},
  };
  for (const Case& c : cases) EXPECT_EQ(KT_GameHelper::MoneyFormat(c.money), c.want) << c.money;
}

// The settings convert through the engine's one conversion.
TEST(CoreLinearToDecibel, SilenceFullAndHalf) {
  // The conversion follows 20 * log10(level), so 0.5 gives -6.0206 and 0.001 gives -60. Zero has
  // no logarithm and maps to a fixed floor of -144 instead.
  EXPECT_FLOAT_EQ(bg::LinearToDecibel(0.0f), -144.0f);
  EXPECT_FLOAT_EQ(bg::LinearToDecibel(1.0f), 0.0f);
  EXPECT_NEAR(bg::LinearToDecibel(0.5f), -6.0206f, 1e-4);
  EXPECT_NEAR(bg::LinearToDecibel(0.001f), -60.0f, 1e-3) << "small is not silent";
}

// Settings need the preferences and the mixer, so they run in the small scene.
using CoreSettings = core_test::CoreUnitScene;

TEST_F(CoreSettings, DefaultsReadOneAndStoreNothingBack) {
  EXPECT_FLOAT_EQ(KT_GameHelper::Sensitivity(), 1.0f);
  EXPECT_FLOAT_EQ(KT_GameHelper::BGMVolume(), 1.0f);
  EXPECT_FLOAT_EQ(KT_GameHelper::SFXVolume(), 1.0f);
  // Reading a setting must not create its key, so a default can still be told from a stored value.
  for (const char* key : {KT_GameHelper::SensitivityKey, KT_GameHelper::BGMKey, KT_GameHelper::SFXKey})
    EXPECT_FALSE(bg::Prefs::HasKey(key)) << key;
}

TEST_F(CoreSettings, WritesPersistAndVolumesDriveTheirMixerGroup) {
  struct Case {
    void (*set)(float);
    float (*get)();
    const char* pref;
    const char* mixer;  // null: not a volume
  };
  const Case cases[] = {
      {KT_GameHelper::SetSensitivity, KT_GameHelper::Sensitivity, "SensitivityKey", nullptr},
      {KT_GameHelper::SetBGMVolume, KT_GameHelper::BGMVolume, "BGMVolume", "BGMVolume"},
      {KT_GameHelper::SetSFXVolume, KT_GameHelper::SFXVolume, "SFXVolume", "SFXVolume"},
  };
  for (const Case& c : cases) {
    c.set(0.5f);
    // The fallback of -1 is never written here, so a missing key cannot pass for a stored 0.5.
    EXPECT_FLOAT_EQ(bg::Prefs::GetFloat(c.pref, -1), 0.5f) << c.pref;
    KT_GameHelper::ReloadSettings();
    EXPECT_FLOAT_EQ(c.get(), 0.5f) << c.pref << " survives a restart";
    if (!c.mixer) continue;
    EXPECT_NEAR(audio->mixerVolume(c.mixer), -6.0206f, 1e-4) << c.mixer;
    c.set(0.0f);
    EXPECT_FLOAT_EQ(audio->mixerVolume(c.mixer), -144.0f) << c.mixer << " at zero is silent";
  }
  EXPECT_FLOAT_EQ(audio->mixerVolume("BGMVolume"), -144.0f) << "the effects volume left the music alone";
}

TEST_F(CoreSettings, AutoSupplySwitchEchoesOnTabletAndControls) {
  EXPECT_FALSE(KT_GameHelper::AutoSupplyOn());
  KT_GameHelper::SetAutoSupplyOn(true);
  EXPECT_TRUE(tablet->autoSupplyShownOn());
  EXPECT_TRUE(controls->autoSupplyShownOn());
  KT_GameHelper::SetAutoSupplyOn(false);
  EXPECT_FALSE(KT_GameHelper::AutoSupplyOn());
  EXPECT_FALSE(tablet->autoSupplyShownOn());
  EXPECT_FALSE(controls->autoSupplyShownOn());
}

TEST(CoreCipher, RoundTripsUnderTheBuildKey) {
  // The sample holds nested escaped quotes, a negative number and a letter outside ASCII, so the
  // round trip has to keep every byte.
  const std::string plain = R"({"m_SaveDic":{"GameManager":"{\"SaveMoney\":-12}","Name":"Zoë"}})";
  const std::string cipher = KT_GameHelper::EncryptDES(plain, KT_GameHelper::SaveKeyText);
  EXPECT_NE(cipher, plain);
  EXPECT_EQ(cipher.size() % 4, 0u) << "padded Base64";
  EXPECT_EQ(cipher.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
            std::string::npos);
  EXPECT_EQ(KT_GameHelper::DecryptDES(cipher, KT_GameHelper::SaveKeyText), plain);
}

TEST(CoreCipher, FailuresHandTheInputBack) {
  const std::string key = KT_GameHelper::SaveKeyText;
  const std::string cipher = KT_GameHelper::EncryptDES("hello", key);
  struct Case {
    const char* what;
    std::string input;
    std::string key;
  };
  // "hello" fills one 8-byte DES block, which is 12 Base64 characters. Cutting 4 leaves 8
  // characters, or 6 bytes: still valid Base64, but not a whole block.
  const Case cases[] = {
      {"plain JSON", R"({"m_SaveDic":{}})", key},
      {"not Base64", "%%%not base64%%%", key},
      {"truncated", cipher.substr(0, cipher.size() - 4), key},
      {"wrong key", cipher, "Wrongkey"},
      {"key longer than 8 characters", cipher, key + "x"},
      {"empty", "", key},
  };
  // A failed call returns its input unchanged, so a caller can notice the failure only from the
  // text it gets back.
  for (const Case& c : cases) EXPECT_EQ(KT_GameHelper::DecryptDES(c.input, c.key), c.input) << c.what;
  EXPECT_EQ(KT_GameHelper::EncryptDES("hello", "short"), "hello") << "a key of fewer than 8 characters";
  // The two directions treat a long key differently: enciphering cuts it to 8 characters, while
  // deciphering with 9 fails, as in the table above.
  EXPECT_EQ(KT_GameHelper::DecryptDES(KT_GameHelper::EncryptDES("hello", key + "tail"), key), "hello")
      << "enciphering uses only the first 8 characters";
}

TEST(CoreCipher, IvComesFromTheBuildSetting) {
  const std::string hex = BG_SAVE_IV;
  // Two hex digits make one IV byte, so byte 3 comes from digits 6 and 7. The assert stops the
  // test before substr could start past the end of a shorter setting.
  ASSERT_EQ(hex.size(), 16u);
  for (size_t i = 0; i < 8; ++i)
    EXPECT_EQ(KT_GameHelper::Keys[i], std::stoi(hex.substr(2 * i, 2), nullptr, 16)) << i;
  EXPECT_EQ(std::strlen(KT_GameHelper::SaveKeyText), 8u);
}

TEST(CoreRandomPicks, StayInsideTheirRangeAndKeepTheElements) {
  bg::Random::Seed(7);
  const std::vector<int> items = {10, 11, 12, 13, 14, 15};
  for (int i = 0; i < 500; ++i) {
    const int any = KT_GameHelper::Random(items);
    EXPECT_TRUE(any >= 10 && any <= 15);
    // The bounds are indexes, not values: 2 and 4 allow indexes 2 and 3, which hold 12 and 13.
    const int ranged = KT_GameHelper::Random(items, 2, 4);
    EXPECT_TRUE(ranged == 12 || ranged == 13) << "max is exclusive";
    auto [value, index] = KT_GameHelper::RandomIndex(items);
    EXPECT_EQ(items[index], value);
  }
  EXPECT_EQ(KT_GameHelper::Random(std::vector<const char*>{}), nullptr) << "nothing to pick";
  // An empty list yields index -1, so a caller must check the index before using it.
  EXPECT_EQ(KT_GameHelper::RandomIndex(std::vector<int>{}).second, -1);

  std::vector<int> shuffled = items;
  bool moved = false;
  // A fair shuffle of six elements leaves the order as it was once in 720 times, so one unchanged
  // result proves nothing and the loop tries again.
  for (int i = 0; i < 20 && !moved; ++i) {
    KT_GameHelper::Shuffle(shuffled);
    moved = shuffled != items;
  }
  EXPECT_TRUE(moved);
  std::vector<int> sorted = shuffled;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, items);

  std::vector<int> list = {1, 2, 1, 3};
  KT_GameHelper::Remove_KT(list, 1);
  EXPECT_EQ(list, (std::vector<int>{2, 1, 3})) << "only the first occurrence";
  KT_GameHelper::Remove_KT(list, 9);
  EXPECT_EQ(list.size(), 3u);
}

TEST_F(CoreSettings, DelayEventRunsOnceAfterItsTimeAndNotForAGoneOwner) {
  int runs = 0, orphanRuns = 0;
  KT_GameHelper::DelayEvent(0.5f, [&] { ++runs; });
  bg::GameObject* owner = bg::GameObject::Create("owner");
  KT_GameHelper::DelayEvent(0.5f, [&] { ++orphanRuns; }, owner);
  bg::Destroy(owner);
  // The first wait ends at 0.4 s, before the 0.5 s delay; the second reaches 0.6 s, just past it.
  // The last one shows that the event does not repeat.
  Seconds(0.4f);
  EXPECT_EQ(runs, 0);
  Seconds(0.2f);
  EXPECT_EQ(runs, 1);
  Seconds(1.0f);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(orphanRuns, 0);
}

}  // namespace
