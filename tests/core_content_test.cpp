#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include <filesystem>
#include <vector>

#include "core/KT_SpeakData.h"
#include "core/SettlementType.h"
#include "platform/audio/audio_clip.h"
#include "platform/scene/assets.h"
#include "platform/log/log.h"
#include "platform/text/string_table.h"

namespace {

const std::string kContent = std::string(BG_SOURCE_DIR) + "/content";

class CoreContent : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(bg::StringTables::LoadFolder(kContent + "/strings")); }
  void TearDown() override { bg::StringTables::Clear(); }
  static bool Has(const std::string& key) { return bg::StringTables::Has("Localization", key); }
};

TEST_F(CoreContent, EveryReportRowAndNoticeHasACaption) {
  for (const auto& row : KT::SettlementRows) EXPECT_TRUE(Has(std::string(row.reportKey))) << row.reportKey;
  EXPECT_TRUE(Has("SAVE_DAMAGED_NEW_GAME"));
}

// Each guided day needs a line for every step it can reach; a short list would leave the captain
// silent mid-guide.
TEST_F(CoreContent, CaptainLinesCoverEveryGuidedStepAndHaveTexts) {
  std::ifstream file(kContent + "/core/captain_lines.json");
  ASSERT_TRUE(file);
  const nlohmann::json lines = nlohmann::json::parse(file, nullptr, false);
  ASSERT_TRUE(lines.is_object());
  const int steps[] = {9, 5, 11, 1, 4, 1};
  for (int d = 1; d <= 6; ++d) {
    const std::string field = "m_CaptainDay" + std::to_string(d);
    ASSERT_TRUE(lines["days"].contains(field)) << field;
    const auto& keys = lines["days"][field];
    EXPECT_EQ(static_cast<int>(keys.size()), steps[d - 1]) << field;
    for (const auto& key : keys) {
      EXPECT_TRUE(Has(key.get<std::string>())) << key;
      EXPECT_NE(bg::StringTables::Get("Localization", key.get<std::string>()), key.get<std::string>());
    }
  }
}

TEST(CoreSpeakData, VoicesBecomeLinesWithTheirClips) {
  const auto path = std::filesystem::temp_directory_path() / "bg_core_voices.json";
  std::ofstream(path) << R"({
    "speakers": { "male": {"suffix": "_M"}, "female": {"suffix": "_F"}, "captain": {"suffix": "_Captain"} },
    "groups": { "survivor": ["male", "female"] },
    "lines": [ {"key": "HELLO", "by": "survivor"}, {"key": "ORDERS", "by": "captain"},
               {"key": "UNVOICED", "by": "captain"}, {"by": "captain"} ]
  })";
  auto clip = [](const char* name, int frames) {
    auto c = bg::AudioClip::FromSamples(name, std::vector<int16_t>(frames), 1, 1000);
    bg::Assets::Register<bg::AudioClip>(name, c);
    return c;
  };
  auto male = clip("HELLO_M", 1000), female = clip("HELLO_F", 1500), captain = clip("ORDERS_Captain", 2500);

  bg::log::SetQuiet(true);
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
  EXPECT_EQ(orders->SpeakClip_Male, captain);
  EXPECT_FLOAT_EQ(orders->MaleClipLength(), 2.5f);
  auto unvoiced = bg::Assets::Get<KT::KT_SpeakData>("UNVOICED");
  ASSERT_TRUE(unvoiced);
  EXPECT_FLOAT_EQ(unvoiced->MaleClipLength(), 0.0f) << "shown silently, timed by its second of grace";

  bg::Assets::Clear<KT::KT_SpeakData>();
  bg::Assets::Clear<bg::AudioClip>();
  std::filesystem::remove(path);
  bg::log::SetQuiet(true);
  EXPECT_EQ(KT::KT_SpeakData::RegisterLines(path.string()), 0) << "a missing file registers nothing";
  bg::log::SetQuiet(false);
}

}  // namespace
