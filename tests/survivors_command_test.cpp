// The --survivors command: one saved survivor per line, repeatable with the same seed.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/text/json_internal.h"
#include "platform/log/log.h"
#include "platform/text/json.h"
#include "survivors/SurvivorRecords.h"
#include "survivors/SurvivorsCommand.h"

namespace {

// std::getline gives no extra entry for the final line feed, and empty text gives an empty list,
// so the size is the number of printed lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::string Command(int day, int count, uint64_t seed, int* code = nullptr) {
  bg::log::SetQuiet(true);
  std::ostringstream out;
  const int rc = KT::RunSurvivorsCommand(day, count, seed, out);
  if (code) *code = rc;
  bg::log::SetQuiet(false);
  return out.str();
}

TEST(SurvivorsCommand, PrintsOneSavedSurvivorPerLine) {
  // Starts at a value that is not success, so the 0 below must have come from the command.
  int code = -1;
  const std::string text = Command(5, 7, 42, &code);
  EXPECT_EQ(code, 0);
  const auto lines = Lines(text);
  ASSERT_EQ(lines.size(), 7u);
  for (const std::string& line : lines) {
    // With exceptions turned off a broken line parses to a discarded value, which fails the object
    // check and is printed instead of aborting the test.
    const auto j = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(j.is_object()) << line;
    EXPECT_TRUE(j.contains("AppearanceDatas") && j.contains("SurvivorData") && j.contains("TakeZombieBaggage"));
    auto s = bg::FromJsonText<KT::SurvivorSaveData>(line);
    ASSERT_TRUE(s.has_value());
    // The sex is stored twice, as a number and as text on the papers, and both must agree.
    EXPECT_EQ(s->SurvivorData.Sex, s->Sex == KT::Sex::Female ? "Female" : "Male");
    EXPECT_FALSE(s->SurvivorData.Name.empty());
    EXPECT_FALSE(s->AppearanceDatas.empty());
  }
  // The same seed gives the same survivors; another seed other ones.
  EXPECT_EQ(Command(5, 7, 42), text);
  EXPECT_NE(Command(5, 7, 43), text);
}

TEST(SurvivorsCommand, DayOneAndDayThree) {
  const auto lines = Lines(Command(1, 3, 9));
  ASSERT_EQ(lines.size(), 3u);
  auto first = bg::FromJsonText<KT::SurvivorSaveData>(lines[0]);
  auto third = bg::FromJsonText<KT::SurvivorSaveData>(lines[2]);
  ASSERT_TRUE(first && third);
  ASSERT_EQ(first->NotInfectorDatas.size(), 1u);
  EXPECT_EQ(first->NotInfectorDatas[0].NotInfector, KT::NotInfector::RedSkin);
  EXPECT_TRUE(third->SurvivorData.IsInfector);
  ASSERT_EQ(third->DefiniteInfectorDatas.size(), 1u);
  EXPECT_EQ(third->DefiniteInfectorDatas[0].DefiniteInfector, KT::DefiniteInfector::BiteMark);
  // Nobody comes on day 3; a bad day is refused.
  int code = -1;
  // A day without survivors is a success with no output, even though four were asked for.
  EXPECT_TRUE(Command(3, 4, 1, &code).empty());
  EXPECT_EQ(code, 0);
  Command(0, 4, 1, &code);
  // The code still held 0 from the call before, so the refusal must have written it.
  EXPECT_NE(code, 0);
}

}  // namespace
