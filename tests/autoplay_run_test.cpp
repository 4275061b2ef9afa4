// The autoplay bot as a player runs it: `bastion-gate --autoplay`, headless, in a process of its
// own with its own data folder. Its day lines are read back as the soak and kill scripts read them:
// the money carried from one day to the next, survivors handled, careful play judging none wrong,
// sloppy play slipping the same way for the same seed, and the stuck exit when play cannot move.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/app/options.h"
#include "platform/text/json_value.h"

namespace {

namespace fs = std::filesystem;

const std::string kGame = BG_BINARY_DIR "/bastion-gate";

struct Outcome {
  int code = -1;
  std::string out, err;
};

// The game in a process of its own, in a fresh data and settings folder; stdout and stderr apart.
Outcome Autoplay(const std::string& args, const std::string& name) {
  const fs::path home = fs::path(::testing::TempDir()) / ("bg_autoplay_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(home);
  fs::create_directories(home);
  const fs::path err = home / "stderr.txt";
  const std::string cmd = "XDG_DATA_HOME='" + (home / "data").string() + "' XDG_CONFIG_HOME='" + (home / "config").string() +
                          "' ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy '" + kGame + "' " + args + " 2>'" + err.string() +
                          "'";
  Outcome run;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return run;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) run.out.append(buf, n);
  const int status = pclose(p);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(err);
  run.err.assign(std::istreambuf_iterator<char>(in), {});
  fs::remove_all(home);
  return run;
}

struct DayLine {
  int day = 0, moneyStart = 0, moneyEnd = 0, income = 0, cost = 0, block = 0, quarantine = 0, handled = 0, wrong = 0;
  long long saveBytes = 0;
};

// Every line of stdout that is a day's report; a line that does not parse fails the test.
std::vector<DayLine> DayLines(const std::string& out) {
  std::vector<DayLine> lines;
  size_t start = 0;
  while (start < out.size()) {
    const size_t end = std::min(out.find('\n', start), out.size());
    const std::string text = out.substr(start, end - start);
    start = end + 1;
    if (text.rfind("{\"day\":", 0) != 0) continue;
    const auto parsed = bg::JsonValue::Parse(text);
    if (!parsed) {
      ADD_FAILURE() << "not JSON: " << text;
      continue;
    }
    const bg::JsonView j = parsed->view();
    for (const char* key : {"day", "money_start", "money_end", "income", "cost", "block", "quarantine", "handled", "wrong",
                            "zombies_killed", "wall_hp", "save_bytes"})
      EXPECT_TRUE(j.contains(key)) << key << " missing from " << text;
    DayLine d;
    d.day = j.value("day", 0);
    d.moneyStart = j.value("money_start", 0);
    d.moneyEnd = j.value("money_end", 0);
    d.income = j.value("income", 0);
    d.cost = j.value("cost", 0);
    d.block = j.value("block", 0);
    d.quarantine = j.value("quarantine", 0);
    d.handled = j.value("handled", 0);
    d.wrong = j.value("wrong", 0);
    d.saveBytes = j.value("save_bytes", 0LL);
    lines.push_back(d);
  }
  return lines;
}

// What holds for every run's lines: one per day in order, each day's money the last one's, each
// day's end its start plus its ledger, and the morning's save on disk.
void ExpectAccountsHold(const std::vector<DayLine>& lines, int days) {
  ASSERT_EQ(static_cast<int>(lines.size()), days);
  for (size_t i = 0; i < lines.size(); ++i) {
    const DayLine& d = lines[i];
    SCOPED_TRACE("day " + std::to_string(d.day));
    EXPECT_EQ(d.day, static_cast<int>(i) + 1);
    EXPECT_EQ(d.moneyEnd, d.moneyStart + d.income - d.cost) << "the ledger accounts for the day's money";
    if (i > 0) {
      EXPECT_EQ(d.moneyStart, lines[i - 1].moneyEnd) << "a day starts with what the last one left";
    }
    EXPECT_GT(d.handled, 0) << "survivors came to the check and were sent on";
    EXPECT_GT(d.saveBytes, 0) << "the next morning was saved";
  }
}

TEST(AutoplayRun, CarefulPlayGoesThroughDaysOneAndTwoWithoutAWrongCall) {
  const Outcome run = Autoplay("--headless --autoplay --days 2 --policy careful --seed 1", "careful");
  ASSERT_EQ(run.code, 0) << run.err;
  const auto lines = DayLines(run.out);
  ASSERT_NO_FATAL_FAILURE(ExpectAccountsHold(lines, 2));
  for (const DayLine& d : lines) EXPECT_EQ(d.wrong, 0) << "day " << d.day << ": careful play goes by the guide";
  EXPECT_GE(lines[0].quarantine, 1) << "day 1's guide holds the first survivor in the Quarantine";
  EXPECT_EQ(run.err.find("autoplay stuck"), std::string::npos) << run.err;
}

// Six days of play take minutes a day in the Debug sanitizer build: there the ASan soak
// (bench/soak.sh --asan) plays these days and more, and this test runs in the other builds.
#if !defined(__SANITIZE_ADDRESS__)
// Through the days the tools come, sound signs begin (4), bags come (5) and the analyzer is laid
// out (6): careful play makes no wrong call the guide could have spared it, because it hears the
// coughs, opens the bags and goes by the guide. The one call the guide cannot settle is a doubtful
// survivor with every Quarantine place taken and no analyzer charge to spend: the guide's rule
// admits them, and an infected one among them counts wrong (the log names each such call).
TEST(AutoplayRun, CarefulPlayThroughTheFirstSixDaysMakesNoAvoidableWrongCall) {
  const Outcome run = Autoplay("--headless --autoplay --days 6 --policy careful --seed 1", "careful6");
  ASSERT_EQ(run.code, 0) << run.err;
  const auto lines = DayLines(run.out);
  ASSERT_EQ(lines.size(), 6u);
  int wrong = 0;
  for (const DayLine& d : lines) {
    wrong += d.wrong;
    if (d.day != 3) {
      EXPECT_GT(d.handled, 0) << "day " << d.day;  // no survivors come on day 3
    }
  }
  int forced = 0;
  for (size_t at = run.err.find("autoplay: a wrong call: "); at != std::string::npos;
       at = run.err.find("autoplay: a wrong call: ", at + 1)) {
    const std::string call = run.err.substr(at, run.err.find('\n', at) - at);
    EXPECT_NE(call.find("to the Block from the entrance check, quarantine full"), std::string::npos) << call;
    EXPECT_EQ(call.find("(analyzer used)"), std::string::npos) << call;
    ++forced;
  }
  EXPECT_EQ(wrong, forced) << "every wrong call is one the Quarantine had no place for";
  EXPECT_LE(wrong, 3) << "a full Quarantine forces a call now and then, not every day";
  for (const char* sense : {"autoplay: heard ", "autoplay: a bag lies on the counter", "autoplay: taking out a weapon",
                            "autoplay: taking the Registry Analyzer from the shelf"})
    EXPECT_NE(run.err.find(sense), std::string::npos) << "the log never says \"" << sense << "\"";
  EXPECT_EQ(run.err.find("autoplay stuck"), std::string::npos);
}
#endif

TEST(AutoplayRun, SloppyPlaySlipsAndSlipsTheSameWayForTheSameSeed) {
  const Outcome first = Autoplay("--headless --autoplay --days 2 --policy sloppy --seed 7", "sloppy_a");
  ASSERT_EQ(first.code, 0) << first.err;
  const auto lines = DayLines(first.out);
  ASSERT_NO_FATAL_FAILURE(ExpectAccountsHold(lines, 2));
  int wrong = 0;
  for (const DayLine& d : lines) wrong += d.wrong;
  EXPECT_GT(wrong, 0) << "sloppy play judged nobody wrong in two days";
  const Outcome again = Autoplay("--headless --autoplay --days 2 --policy sloppy --seed 7", "sloppy_b");
  ASSERT_EQ(again.code, 0) << again.err;
#if defined(__SANITIZE_ADDRESS__)
  // Scenes load within a time budget per frame, so on the sanitizer build's slow frames the city
  // can take a different number of frames to come up and the later days drift: the first day holds.
  EXPECT_EQ(again.out.substr(0, again.out.find('\n')), first.out.substr(0, first.out.find('\n')))
      << "the same seed plays the same first day";
#else
  EXPECT_EQ(again.out, first.out) << "the same seed plays the same days";
#endif
}

// A game whose start-up never reaches the main menu: nothing the bot can tap moves play on, and
// the watchdog gives up after the game time its tuning allows.
TEST(AutoplayRun, PlayThatCannotMoveEndsAsStuckWithTheReason) {
  const fs::path content = fs::path(::testing::TempDir()) / ("bg_autoplay_stuck_content_" + std::to_string(::getpid()));
  fs::remove_all(content);
  fs::copy(BG_SOURCE_DIR "/content", content, fs::copy_options::recursive);
  {
    std::ofstream(content / "scenes/scenes.json") << R"({"startup": "gallery", "order": ["gallery"]})";
    std::ofstream(content / "autoplay.json") << R"({"stuckGameSeconds": 5})";
  }
  const Outcome run = Autoplay("--headless --autoplay --days 1 --content '" + content.string() + "'", "stuck");
  fs::remove_all(content);
  EXPECT_EQ(run.code, 1) << run.out << run.err;
  EXPECT_NE(run.err.find("autoplay stuck: waiting for the main menu (no progress in 5 s of game time)"), std::string::npos)
      << run.err;
  EXPECT_TRUE(DayLines(run.out).empty());
}

TEST(AutoplayOptions, TheCommandLineTable) {
  struct Case {
    std::vector<const char*> argv;
    bg::ParseOutcome outcome;
    bool autoplay;
    int days;
    const char* policy;
    const char* error;  // a part of the error line; empty when none
  };
  const Case cases[] = {
      {{"--headless"}, bg::ParseOutcome::Run, false, 1, "careful", ""},
      {{"--autoplay"}, bg::ParseOutcome::Run, true, 1, "careful", ""},
      {{"--autoplay", "--days", "6", "--policy", "sloppy", "--seed", "3"}, bg::ParseOutcome::Run, true, 6, "sloppy", ""},
      {{"--policy", "careful", "--autoplay", "--days", "100"}, bg::ParseOutcome::Run, true, 100, "careful", ""},
      {{"--autoplay", "--new-game"}, bg::ParseOutcome::Run, true, 1, "careful", ""},
      {{"--autoplay", "--days", "0"}, bg::ParseOutcome::ExitUsage, true, 1, "careful", "bad value for --days"},
      {{"--autoplay", "--days", "-2"}, bg::ParseOutcome::ExitUsage, true, 1, "careful", "bad value for --days"},
      {{"--autoplay", "--days", "two"}, bg::ParseOutcome::ExitUsage, true, 1, "careful", "bad value for --days"},
      {{"--autoplay", "--days"}, bg::ParseOutcome::ExitUsage, true, 1, "careful", "--days needs a value"},
      {{"--autoplay", "--policy", "reckless"}, bg::ParseOutcome::ExitUsage, true, 1, "careful", "careful or sloppy"},
      {{"--days", "3"}, bg::ParseOutcome::ExitUsage, false, 3, "careful", "--days is for --autoplay"},
      {{"--policy", "sloppy"}, bg::ParseOutcome::ExitUsage, false, 1, "sloppy", "--policy is for --autoplay"},
      {{"--autoplay", "--scene", "gallery"}, bg::ParseOutcome::ExitUsage, true, 1, "careful", "cannot be given with --scene"},
      {{"--autoplay", "--survivors", "1", "3"}, bg::ParseOutcome::ExitUsage, true, 1, "careful", "--survivors"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"bastion-gate"};
    std::string joined;
    for (const char* a : c.argv) {
      argv.push_back(a);
      joined += std::string(a) + " ";
    }
    SCOPED_TRACE(joined);
    bg::AppOptions o;
    std::string out, error;
    EXPECT_EQ(bg::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), o, out, error), c.outcome);
    EXPECT_EQ(o.autoplay, c.autoplay);
    EXPECT_EQ(o.autoplayDays, c.days);
    EXPECT_EQ(o.autoplayPolicy, c.policy);
    if (*c.error)
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    else
      EXPECT_TRUE(error.empty()) << error;
  }
  EXPECT_NE(bg::UsageText().find("--autoplay"), std::string::npos);
  EXPECT_NE(bg::UsageText().find("--policy"), std::string::npos);
}

// A wrong option ends the run with 2 and one line, like every other option.
TEST(AutoplayOptions, ABadValueEndsTheRunWithTwo) {
  const Outcome run = Autoplay("--autoplay --policy reckless", "badpolicy");
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("bad value for --policy: 'reckless'"), std::string::npos) << run.err;
}

}  // namespace
