#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "core/SettlementType.h"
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

}  // namespace
