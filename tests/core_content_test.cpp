/*
 * Checks the game's own content against the classes that read it: captions, two manager prefabs,
 * the captain's and survivors' lines with their voice clips, and both languages of the string
 * table. The fixture's tests have the string tables loaded around them, while the speech tests
 * fill the global asset registry by themselves. There the clips are registered before the lines,
 * because a line finds its clips by name, made of its key and the speaker's suffix. Tests that
 * fill the registry empty it at their end, so that no line or clip carries over into the next.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>
#include <nlohmann/json.hpp>
#include <string>

#include <filesystem>
#include <vector>

#include "core/DayManager.h"
#include "core/GameManager.h"
#include "core/KT_SpeakData.h"
#include "core/SettlementType.h"
#include "platform/audio/audio_clip.h"
#include "platform/scene/assets.h"
#include "platform/scene/prefab.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/log/log.h"
#include "platform/text/csv.h"
#include "platform/text/string_table.h"

namespace {

const std::string kContent = std::string(BG_SOURCE_DIR) + "/content";

class CoreContent : public ::testing::Test {
 protected:
  // An ASSERT that fails in SetUp keeps the test body from running, so unreadable strings give one
  // failure here and not one for every key.
  void SetUp() override { ASSERT_TRUE(bg::StringTables::LoadFolder(kContent + "/strings")); }
  void TearDown() override { bg::StringTables::Clear(); }
  static bool Has(const std::string& key) { return bg::StringTables::Has("Localization", key); }
};

TEST_F(CoreContent, EveryReportRowAndNoticeHasACaption) {
  // Walks the game's own table of rows, so a row added there needs a caption before this passes
  // again.
  for (const auto& row : KT::SettlementRows) EXPECT_TRUE(Has(std::string(row.reportKey))) << row.reportKey;
  EXPECT_TRUE(Has("SAVE_DAMAGED_NEW_GAME"));
}

// The guide's prefab must give every guided day a captain's line for each step it can reach, each
// with a text and a voice entry; a short list would leave the captain silent mid-guide.
TEST_F(CoreContent, TheGuidesPrefabHasALineForEveryGuidedStep) {
  // The spoken lines, as the game registers them at start-up (without voices here).
  ASSERT_GT(KT::KT_SpeakData::RegisterLines(kContent + "/audio/voices.json"), 0);
  // Prefabs are fetched by bare name, so the root has to be set before the lookup.
  bg::SceneManager::SetContentRoot(kContent);
  std::string error;
  bg::PrefabRef prefab = bg::Prefabs::Get("DayManager", &error);
  ASSERT_TRUE(prefab) << error;
  bg::World::Get().SetRunning(true);
  bg::GameObject* copy = bg::Instantiate(prefab);
  ASSERT_TRUE(copy);
  auto* day = copy->GetComponent<KT::DayManager>();
  ASSERT_TRUE(day);
  // Lines expected on days 1 to 6, read as steps[d - 1]: day 3 has 11, for steps 0 to 10. A step
  // added to the guide needs its line in the prefab and a new count here.
  const int steps[] = {9, 5, 11, 1, 4, 1};
  for (int d = 1; d <= 6; ++d) {
    const auto* lines = day->CaptainLines(d);
    ASSERT_TRUE(lines);
    EXPECT_EQ(static_cast<int>(lines->size()), steps[d - 1]) << "day " << d;
    for (int s = 0; s < static_cast<int>(lines->size()); ++s) {
      // Stops the test before the next line would follow a null pointer.
      ASSERT_TRUE((*lines)[s]) << "day " << d << " step " << s;
      const std::string& key = (*lines)[s]->SpeakStr;
      // The place in the list is the step, so two swapped lines fail even though both exist: day 2
      // step 3 must be CAPTAIN_DAY2_3.
      EXPECT_EQ(key, "CAPTAIN_DAY" + std::to_string(d) + "_" + std::to_string(s));
      EXPECT_TRUE((*lines)[s]->IsTu) << key << " is spoken in the captain's voice";
      EXPECT_TRUE(Has(key)) << key;
      // A text equal to its own key would pass the check above, yet the player would read the bare
      // key.
      EXPECT_NE(bg::StringTables::Get("Localization", key), key);
    }
  }
  bg::World::Get().Clear();
  bg::World::Get().SetRunning(false);
  bg::Assets::Clear<KT::KT_SpeakData>();
}

// The save dictionary has one value for each key, so a manager saving under "DayManager" would
// replace the day's record. One call to Save must leave exactly one entry, with a key that is
// neither empty nor that one.
TEST_F(CoreContent, TheGameManagersPrefabSavesUnderItsOwnKey) {
  bg::SceneManager::SetContentRoot(kContent);
  std::string error;
  bg::PrefabRef prefab = bg::Prefabs::Get("GameManager", &error);
  ASSERT_TRUE(prefab) << error;
  bg::World::Get().SetRunning(true);
  auto* game = bg::Instantiate(prefab)->GetComponent<KT::GameManager>();
  ASSERT_TRUE(game);
  game->Save();
  EXPECT_EQ(game->saveData().m_SaveDic.size(), 1u);
  EXPECT_FALSE(game->saveData().m_SaveDic.begin()->first.empty());
  EXPECT_NE(game->saveData().m_SaveDic.begin()->first, "DayManager");
  bg::World::Get().Clear();
  bg::World::Get().SetRunning(false);
}

// A line's clips are named by key plus suffix. HELLO is spoken by the survivor group and so takes
// HELLO_M and HELLO_F; ORDERS has one speaker and takes ORDERS_Captain.
TEST(CoreSpeakData, VoicesBecomeLinesWithTheirClips) {
  const auto path = std::filesystem::temp_directory_path() / ("bg_core_voices_" + std::to_string(::getpid()) + ".json");
  std::ofstream(path) << R"({
    "speakers": { "male": {"suffix": "_M"}, "female": {"suffix": "_F"}, "captain": {"suffix": "_Captain"} },
    "groups": { "survivor": ["male", "female"] },
    "lines": [ {"key": "HELLO", "by": "survivor"}, {"key": "ORDERS", "by": "captain"},
               {"key": "UNVOICED", "by": "captain"}, {"by": "captain"} ]
  })";
  // Silent samples in one channel at 1000 a second, so the frame count is the length in
  // milliseconds: 2500 frames last 2.5 seconds. The clip is returned so that the checks below can
  // compare the very object and not just its name.
  auto clip = [](const char* name, int frames) {
    auto c = bg::AudioClip::FromSamples(name, std::vector<int16_t>(frames), 1, 1000);
    bg::Assets::Register<bg::AudioClip>(name, c);
    return c;
  };
  auto male = clip("HELLO_M", 1000), female = clip("HELLO_F", 1500), captain = clip("ORDERS_Captain", 2500);

  bg::log::SetQuiet(true);
  // Four entries give three lines. UNVOICED counts although it has no clip, since a line needs a
  // key but not a voice.
  EXPECT_EQ(KT::KT_SpeakData::RegisterLines(path.string()), 3) << "the line without a key is skipped";
  bg::log::SetQuiet(false);
  auto hello = bg::Assets::Get<KT::KT_SpeakData>("HELLO");
  ASSERT_TRUE(hello);
  EXPECT_FALSE(hello->IsTu);
  EXPECT_EQ(hello->SpeakStr, "HELLO");
  EXPECT_EQ(hello->SpeakClip_Male, male);
  EXPECT_EQ(hello->SpeakClip_Female, female);
  auto orders = bg::Assets::Get<KT::KT_SpeakData>("ORDERS");
  ASSERT_TRUE(orders);
  EXPECT_TRUE(orders->IsTu);
  // A lone speaker's clip sits in the male slot, which is why the captain's length is asked
  // through MaleClipLength.
  EXPECT_EQ(orders->SpeakClip_Male, captain);
  EXPECT_FLOAT_EQ(orders->MaleClipLength(), 2.5f);
  auto unvoiced = bg::Assets::Get<KT::KT_SpeakData>("UNVOICED");
  ASSERT_TRUE(unvoiced);
  EXPECT_FLOAT_EQ(unvoiced->MaleClipLength(), 0.0f) << "shown silently, timed by its second of grace";

  bg::Assets::Clear<KT::KT_SpeakData>();
  bg::Assets::Clear<bg::AudioClip>();
  // The file goes before the last call, which uses the same path to stand for a missing file.
  std::filesystem::remove(path);
  bg::log::SetQuiet(true);
  EXPECT_EQ(KT::KT_SpeakData::RegisterLines(path.string()), 0) << "a missing file registers nothing";
  bg::log::SetQuiet(false);
}

}  // namespace

namespace {

// The lines find the voices the build generated, under the names the generator gives them.
TEST(CoreSpeakData, TheCaptainSpeaksWithTheGeneratedVoice) {
  ASSERT_GT(bg::LoadClipsFromFolder(bg::SoundsFolder()), 0) << "the build generates the sounds";
  bg::log::SetQuiet(true);
  ASSERT_GT(KT::KT_SpeakData::RegisterLines(kContent + "/audio/voices.json"), 0);
  bg::log::SetQuiet(false);
  for (const char* key : {"CAPTAIN_DAY1_0", "CAPTAIN_DAY3_7", "CAPTAIN_DAY6_0"}) {
    auto line = bg::Assets::Get<KT::KT_SpeakData>(key);
    ASSERT_TRUE(line) << key;
    EXPECT_TRUE(line->IsTu) << key;
    // A line without a clip has length 0, so more than a second shows that a generated clip was
    // found under the expected name.
    EXPECT_GT(line->MaleClipLength(), 1.0f) << key << " has its voice";
    // The captain's one voice fills both slots, so it makes no difference which of them is played.
    EXPECT_EQ(line->SpeakClip_Female, line->SpeakClip_Male) << key;
  }
  bg::Assets::Clear<KT::KT_SpeakData>();
  bg::Assets::Clear<bg::AudioClip>();
}

// The same line objects (which scenes hold) speak German once German is chosen, and English again
// after; a voice the language lacks stays in English rather than falling silent.
TEST(CoreSpeakData, TheLinesSpeakTheChosenLanguage) {
  ASSERT_GT(bg::LoadClipsFromFolder(bg::SoundsFolder()), 0) << "the build generates the sounds";
  bg::log::SetQuiet(true);
  ASSERT_GT(KT::KT_SpeakData::RegisterLines(kContent + "/audio/voices.json"), 0);
  bg::log::SetQuiet(false);
  auto captain = bg::Assets::Get<KT::KT_SpeakData>("CAPTAIN_DAY1_0");
  auto survivor = bg::Assets::Get<KT::KT_SpeakData>("SURVIVOR_ALLOWED_1");
  ASSERT_TRUE(captain && survivor);
  // Kept before the switch, because UseLanguage changes the clips inside these same line objects.
  const auto englishCaptain = captain->SpeakClip_Male, englishFemale = survivor->SpeakClip_Female;
  // One German clip is gone: that voice keeps its English clip.
  bg::Assets::Register<bg::AudioClip>("SURVIVOR_ALLOWED_1_F_de", nullptr);
  // The language is a further suffix on the clip's name: CAPTAIN_DAY1_0_Captain becomes
  // CAPTAIN_DAY1_0_Captain_de.
  KT::KT_SpeakData::UseLanguage("de");
  EXPECT_EQ(captain->SpeakClip_Male, bg::Assets::Get<bg::AudioClip>("CAPTAIN_DAY1_0_Captain_de"));
  EXPECT_NE(captain->SpeakClip_Male, englishCaptain);
  EXPECT_EQ(survivor->SpeakClip_Male, bg::Assets::Get<bg::AudioClip>("SURVIVOR_ALLOWED_1_M_de"));
  // The fallback works clip by clip: this line now has a German male voice beside an English
  // female one.
  EXPECT_EQ(survivor->SpeakClip_Female, englishFemale);
  KT::KT_SpeakData::UseLanguage("en");
  EXPECT_EQ(captain->SpeakClip_Male, englishCaptain);
  bg::Assets::Clear<KT::KT_SpeakData>();
  bg::Assets::Clear<bg::AudioClip>();
}

}  // namespace

namespace {

// The game speaks English and German: every key of the string table has a text in both, so no
// German player meets an English line (or a bare key) by accident.
TEST(CoreStrings, EveryKeyHasAnEnglishAndAGermanText) {
  // Binary mode hands the parser the file's bytes unchanged, line ends included. A file that
  // cannot be opened gives an empty text, which the row count below catches.
  std::ifstream in(kContent + "/strings/Localization.csv", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  const bg::CsvRows rows = bg::ParseCsv(text, &error);
  EXPECT_EQ(error, "");
  ASSERT_GE(rows.size(), 2u);
  ASSERT_GE(rows[0].size(), 3u);
  EXPECT_EQ(rows[0][1], "en");
  EXPECT_EQ(rows[0][2], "de");
  // Gathered and reported once, so a batch of untranslated keys gives one message with their
  // number and the first of them.
  std::vector<std::string> untranslated;
  for (size_t r = 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    ASSERT_FALSE(row.empty());
    // A row may be shorter than the header, so its size is tested before the column is read; a
    // missing column counts as an empty text.
    EXPECT_TRUE(row.size() >= 2 && !row[1].empty()) << row[0] << " has no English text";
    if (row.size() < 3 || row[2].empty()) untranslated.push_back(row[0]);
  }
  EXPECT_TRUE(untranslated.empty()) << untranslated.size() << " keys have no German text, the first "
                                    << (untranslated.empty() ? "" : untranslated.front());
}

}  // namespace
