// Runs that cannot do what they were asked end with one line saying what failed and a non-zero
// exit: 2 for an option value that names nothing, 1 for a run that could not be carried out.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game_main.h"
#include "platform/app/options.h"
#include "platform/log/log.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/prefs.h"

namespace {

namespace fs = std::filesystem;

const std::string kGame = BG_BINARY_DIR "/bastion-gate";

struct Outcome {
  int code = -1;
  std::string output;
};

// The built game as a subprocess with its own data and settings folders; stderr with stdout.
Outcome RunGameProcess(const std::string& args, const std::string& wrapper = "") {
  const fs::path home = fs::path(::testing::TempDir()) / ("bg_cli_home_" + std::to_string(getpid()));
  fs::create_directories(home);
  const std::string cmd = "XDG_DATA_HOME='" + (home / "data").string() + "' XDG_CONFIG_HOME='" +
                          (home / "config").string() + "' ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy " + wrapper + " '" +
                          kGame + "' " + args + " 2>&1";
  Outcome run;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return run;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) run.output.append(buf, n);
  const int status = pclose(p);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

bool HasLine(const std::string& output, const std::string& part) {
  size_t start = 0;
  while (start < output.size()) {
    const size_t end = std::min(output.find('\n', start), output.size());
    const std::string line = output.substr(start, end - start);
    if (line.find("[error]") != std::string::npos && line.find(part) != std::string::npos) return true;
    start = end + 1;
  }
  return false;
}

TEST(CommandLine, NamesThatNameNothingEndTheRunWithTwo) {
  ASSERT_TRUE(fs::exists(kGame)) << kGame;
  struct Case {
    const char* what;
    std::string args;
    int code;
    std::string line;  // in an error line of the output; empty for a run that succeeds
  };
  const Case cases[] = {
      {"an unknown viewpoint", "--headless --frames 5 --camera 'No Such Viewpoint'", 2, "No Such Viewpoint"},
      {"an unknown viewpoint in the gallery", "--headless --frames 5 --scene gallery --camera Nowhere", 2, "--camera"},
      {"an unknown page", "--headless --frames 5 --page nosuchpage", 2, "nosuchpage"},
      {"a viewpoint the gallery has", "--headless --frames 5 --scene gallery --camera 'Closeup People'", 0, ""},
      {"the interface page", "--headless --frames 5 --page ui", 0, ""},
      {"a plain run", "--headless --frames 5", 0, ""},
  };
  for (const Case& c : cases) {
    const Outcome run = RunGameProcess(c.args);
    EXPECT_EQ(run.code, c.code) << c.what << "\n" << run.output;
    if (!c.line.empty()) {
      EXPECT_TRUE(HasLine(run.output, c.line)) << c.what << "\n" << run.output;
    }
  }
}

// Without an option the main menu waits for the player, also under --frames; --new-game and
// --continue press its buttons.
TEST(CommandLine, PlayStartsFromTheMenuOnlyWhenTheCommandLineAsks) {
  ASSERT_TRUE(fs::exists(kGame)) << kGame;
  struct Case {
    const char* what;
    std::string args;
    int code;
    bool city;         // the city was entered
    std::string line;  // in an error line of the output, or empty
  };
  const Case cases[] = {
      {"no option", "--headless --frames 150", 0, false, ""},
      {"a new game", "--headless --frames 240 --new-game", 0, true, ""},
      {"continue with nothing saved", "--headless --frames 240 --continue", 1, false, "--continue"},
      {"both at once", "--headless --frames 5 --new-game --continue", 2, false, ""},
      {"a new game in another scene", "--headless --frames 5 --new-game --scene gallery", 2, false, ""},
  };
  for (const Case& c : cases) {
    const Outcome run = RunGameProcess(c.args);
    EXPECT_EQ(run.code, c.code) << c.what << "\n" << run.output;
    EXPECT_EQ(run.output.find("scene \"city\" loaded") != std::string::npos, c.city) << c.what << "\n" << run.output;
    if (c.code == 0) {
      EXPECT_NE(run.output.find("scene \"MainMenu\" loaded"), std::string::npos) << c.what << "\n" << run.output;
    }
    if (!c.line.empty()) {
      EXPECT_TRUE(HasLine(run.output, c.line)) << c.what << "\n" << run.output;
    }
  }
}

TEST(CommandLine, AScreenshotThatCannotBeWrittenEndsTheRunWithOne) {
  ASSERT_TRUE(fs::exists(kGame)) << kGame;
  // Mesa keeps a few allocations to the end, which LeakSanitizer can only report as "unknown
  // module"; the windowed runs check the exit code, so leak checking is off for them. The run uses
  // the display the suite has, or a virtual one of its own (several "xvfb-run -a" started at the
  // same moment can pick the same display number).
  std::string display = "ASAN_OPTIONS=detect_leaks=0";
  if (!std::getenv("DISPLAY")) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no display and no xvfb-run";
    display += " xvfb-run -a -s '-screen 0 1280x720x24'";
  }
  const Outcome bad = RunGameProcess("--frames 3 --screenshot /nonexistent-folder/shot.png", display);
  EXPECT_EQ(bad.code, 1) << bad.output;
  EXPECT_TRUE(HasLine(bad.output, "/nonexistent-folder/shot.png")) << bad.output;

  const fs::path shot = fs::path(::testing::TempDir()) / ("bg_cli_shot_" + std::to_string(getpid()) + ".png");
  fs::remove(shot);
  const Outcome good = RunGameProcess("--frames 3 --screenshot '" + shot.string() + "'", display);
  EXPECT_EQ(good.code, 0) << good.output;
  EXPECT_TRUE(fs::exists(shot));
  fs::remove(shot);
}

// Broken content in a copy of the content folder, run through the game's own start (RunGame) the
// way main runs it, headless with a frame limit.
class BrokenContent : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::path(::testing::TempDir()) /
            ("bg_broken_" + std::to_string(getpid()) + "_" +
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir / "data");
    fs::copy(std::string(BG_SOURCE_DIR) + "/content", m_dir / "content", fs::copy_options::recursive);
    bg::DataFolder::UseFolder((m_dir / "data").string());
    bg::Prefs::UseFolder((m_dir / "prefs").string());
  }
  void TearDown() override {
    bg::log::OpenFile("");  // the run opened its log in the folder that goes now
    bg::SceneManager::SetContentRoot(std::string(BG_SOURCE_DIR) + "/content");
    fs::remove_all(m_dir);
  }
  void Break(const std::string& relative, const std::string& text) {
    std::ofstream(m_dir / "content" / relative, std::ios::binary | std::ios::trunc) << text;
  }
  Outcome RunHeadless(int frames) {
    bg::SceneManager::SetContentRoot((m_dir / "content").string());
    bg::AppOptions options;
    options.headless = true;
    options.frames = frames;
    options.seed = 1;
    options.newGame = true;
    bg::log::SetQuiet(true);
    bg::log::BeginCapture();
    Outcome run;
    run.code = RunGame(options);
    for (const std::string& line : bg::log::EndCapture()) run.output += line + "\n";
    bg::log::SetQuiet(false);
    return run;
  }
  fs::path m_dir;
};

TEST_F(BrokenContent, ARunThatCannotLoadItsContentEndsWithOne) {
  struct Case {
    const char* what;
    const char* file;
    const char* text;
    std::vector<std::string> line;  // all in one line of the log
  };
  std::ifstream cityFile(std::string(BG_SOURCE_DIR) + "/content/scenes/city.json", std::ios::binary);
  std::string city(std::istreambuf_iterator<char>(cityFile), {});
  const size_t objects = city.find("\"objects\": [");
  ASSERT_NE(objects, std::string::npos);
  const std::string strayWall = city.substr(0, objects + 12) +
                                R"({"name": "Stray Wall", "transform": {"position": [1e30, 0, 0]}},)" +
                                city.substr(objects + 12);
  const Case cases[] = {
      {"a wall at x = 1e30", "scenes/city.json", strayWall.c_str(),
       {"city.json", "object 'Stray Wall'", "transform.position", "out of range"}},
      {"a city scene cut short", "scenes/city.json", R"({"objects": [ {"name": "Gate", )", {"scene \"city\" could not be loaded"}},
      {"a prefab the city uses", "prefabs/Barrel.json", "not json", {"Barrel"}},
      {"a voice list of the wrong shape", "audio/voices.json", R"({"lines": {"key": "X"}})", {"spoken lines", "voices.json"}},
      {"a voice list that is not JSON", "audio/voices.json", "[", {"spoken lines"}},
  };
  for (const Case& c : cases) {
    SetUp();
    Break(c.file, c.text);
    const Outcome run = RunHeadless(240);
    EXPECT_EQ(run.code, 1) << c.what << "\n" << run.output;
    bool found = false;
    size_t start = 0;
    while (start < run.output.size() && !found) {
      const size_t end = std::min(run.output.find('\n', start), run.output.size());
      const std::string line = run.output.substr(start, end - start);
      found = std::all_of(c.line.begin(), c.line.end(), [&](const std::string& p) { return line.find(p) != std::string::npos; });
      start = end + 1;
    }
    EXPECT_TRUE(found) << c.what << "\n" << run.output;
    TearDown();
  }
}

}  // namespace
