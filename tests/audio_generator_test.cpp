/*
 * Runs the sound generator as a separate process and judges it by its exit code, its printed text
 * and the wav files it leaves behind. Generate builds the command and waits for it; Wavs, Bytes
 * and Inspect then read the output folder back as clip names, raw bytes and measured audio. Checks
 * on real speech depend on espeak-ng being on PATH and are relaxed or skipped without it. The
 * fixture gives each test an empty temp folder and removes it afterwards.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>
#include <sndfile.h>

namespace {

namespace fs = std::filesystem;

// BG_BINARY_DIR and BG_SOURCE_DIR have to be string literals, since they are joined to the text
// after them at compile time.
const std::string kGenerator = BG_BINARY_DIR "/tools/bg_sfxgen";
const std::string kData = BG_SOURCE_DIR "/tests/data/audio";
const std::string kContent = BG_SOURCE_DIR "/content/audio";

// exitCode is -1 when the tool could not be started or did not exit normally, for example when a
// signal ended it. output holds stdout and stderr together.
struct GenRun {
  int exitCode;
  std::string output;
};

GenRun Generate(const fs::path& out, const std::string& sounds, const std::string& extra = "",
               const std::string& voices = kData + "/voices.json") {
  // Paths are put in single quotes for the shell, so spaces in them are fine but a single quote is
  // not. extra goes in unquoted so that it can carry an option together with its value. The final
  // 2>&1 brings error messages into the text the tests search.
  const std::string cmd = "'" + kGenerator + "' --out '" + out.string() + "' --sounds '" + sounds + "' --voices '" + voices +
                          "' --strings '" + kData + "/Localization.csv' --jobs 2 " + extra + " 2>&1";
  GenRun r{-1, ""};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  // A line longer than the buffer arrives in pieces, and appending them joins it again.
  char buf[512];
  while (fgets(buf, sizeof buf, p)) r.output += buf;
  // pclose waits for the tool to finish, so its files are complete when Generate returns.
  const int status = pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Opened in binary mode so that the comparison of two runs sees the exact bytes.
std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Names come without folder and extension, ready to compare with clip names. Subfolders are not
// searched and other file types are left out.
std::set<std::string> Wavs(const fs::path& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".wav") out.insert(e.path().stem().string());
  return out;
}

// A file that cannot be opened leaves these at 0, which then fails the checks on rate and length.
// peak is the largest absolute sample, with 1.0 as full scale.
struct WavInfo {
  int channels = 0, rate = 0, format = 0;
  double seconds = 0, peak = 0;
};

WavInfo Inspect(const fs::path& p) {
  WavInfo w;
  SF_INFO info{};
  SNDFILE* f = sf_open(p.c_str(), SFM_READ, &info);
  if (!f) return w;
  std::vector<float> s(static_cast<size_t>(info.frames) * info.channels);
  sf_readf_float(f, s.data(), info.frames);
  sf_close(f);
  w.channels = info.channels;
  w.rate = info.samplerate;
  w.format = info.format;
  w.seconds = static_cast<double>(info.frames) / info.samplerate;
  for (float x : s) w.peak = std::max(w.peak, static_cast<double>(std::abs(x)));
  return w;
}

// Looks through PATH for an executable espeak-ng, as a shell would. An unset PATH counts as not
// installed.
bool HaveEspeak() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string d; std::getline(dirs, d, ':');)
    if (!d.empty() && ::access((d + "/espeak-ng").c_str(), X_OK) == 0) return true;
  return false;
}

class SoundGenerator : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kGenerator)) << "build the bg_sfxgen target first";
    dir = fs::temp_directory_path() /
          ("bg_sfxgen_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids come round again, so a folder left by a run that was cut short is cleared first;
    // old clips in it would upset the exact list of names.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(SoundGenerator, WritesEveryClipIdenticallyOnEachRun) {
  // Two full runs into separate folders, with two jobs each, so output that depended on the order
  // in which jobs finish would show up as differing bytes.
  const GenRun a = Generate(dir / "a", kContent + "/sounds.json");
  const GenRun b = Generate(dir / "b", kContent + "/sounds.json");
  ASSERT_EQ(a.exitCode, 0) << a.output;
  ASSERT_EQ(b.exitCode, 0) << b.output;

  std::ifstream in(kContent + "/sounds.json");
  const nlohmann::json sounds = nlohmann::json::parse(in);
  std::set<std::string> want;
  std::map<std::string, bool> loops;
  for (const auto& c : sounds["clips"]) {
    want.insert(c["name"].get<std::string>());
    loops[c["name"]] = c.value("loop", false);
  }
  // Everything the game plays by name must be there.
  for (const char* name : {"ButtonClick", "TabletSelect", "FlashLight", "ChangeWeapon", "PickUp", "Switch", "Alarm",
                           "Helicopter", "Explosion", "ZombieBekill", "BattleZombie"})
    EXPECT_TRUE(want.count(name)) << name;
  // Survivor lines in both voices, captain lines in the captain's; the row without text and the
  // key that tried to leave the folder give nothing.
  std::set<std::string> voices;
  for (const char* name : {"SURVIVOR_INSPECTION_1_M", "SURVIVOR_INSPECTION_1_F", "SURVIVOR_CONFISCATION_1_M",
                           "SURVIVOR_CONFISCATION_1_F", "CAPTAIN_DAY1_0_Captain", "CAPTAIN_DAY1_1_Captain"}) {
    want.insert(name);
    voices.insert(name);
  }
  const bool espeak = HaveEspeak();
  // The sets must be equal, so a clip too many fails just as a missing one does.
  EXPECT_EQ(Wavs(dir / "a"), want);
  // Looks beside the output folder, one level up, where a key with a path in it would have landed.
  EXPECT_FALSE(fs::exists(dir / "ESCAPE_Captain.wav"));
  EXPECT_NE(a.output.find("MISSING_FROM_TABLE"), std::string::npos) << "a line without text is reported";

  for (const std::string& name : want) {
    SCOPED_TRACE(name);
    const fs::path file = dir / "a" / (name + ".wav");
    EXPECT_EQ(Bytes(file), Bytes(dir / "b" / (name + ".wav"))) << "not deterministic";
    const WavInfo w = Inspect(file);
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.rate, 22050);
    EXPECT_EQ(w.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_GT(w.seconds, 0.03);
    // Loops may last about a minute, other clips 12 s. Voice names are not in the map, and looking
    // them up gives false, the shorter limit.
    EXPECT_LT(w.seconds, loops[name] ? 61.0 : 12.0);
    // Normalised to -3 dBFS peak: loud enough, never clipping (voices are silent without espeak).
    if (espeak || !voices.count(name)) {
      // -3 dBFS is a peak of about 0.708. The lower bound of 1e-9 keeps the logarithm finite for a
      // silent file, which then fails by a wide margin.
      EXPECT_NEAR(20 * std::log10(std::max(w.peak, 1e-9)), -3.0, 0.2);
    }
  }
  // Loops last exactly their musical length.
  EXPECT_NEAR(Inspect(dir / "a" / "HeartbeatNormal.wav").seconds, 4 * 60.0 / 72, 1e-3);
  // 16 bars of 4 beats at 104 beats a minute are 16 * 4 * 60 / 104 = 36.92 s. A loop even slightly
  // off would stumble at the point where it repeats.
  EXPECT_NEAR(Inspect(dir / "a" / "BattleZombie.wav").seconds, 16 * 4 * 60.0 / 104, 1e-3);
  const double battle = Inspect(dir / "a" / "BattleZombie.wav").seconds;
  EXPECT_GE(battle, 30.0);
  EXPECT_LE(battle, 60.0);
  // Spoken lines are long enough to be speech, not an empty file.
  if (!espeak) GTEST_SKIP() << "espeak-ng is not installed: the voices were placeholders";
  EXPECT_GT(Inspect(dir / "a" / "SURVIVOR_INSPECTION_1_M.wav").seconds, 1.5);
}

TEST_F(SoundGenerator, WithoutEspeakVoicesAreSilentPlaceholders) {
  // A path that does not exist forces the fallback even on machines that have espeak-ng installed.
  const GenRun r = Generate(dir / "out", kData + "/sounds_small.json", "--espeak /nonexistent/espeak-ng");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("espeak-ng not found"), std::string::npos) << r.output;
  const WavInfo voice = Inspect(dir / "out" / "CAPTAIN_DAY1_0_Captain.wav");
  EXPECT_EQ(voice.rate, 22050);
  EXPECT_GT(voice.seconds, 1.0) << "as long as the line would take to say";
  // Compared with exactly 0: the placeholder is pure silence, not quiet noise.
  EXPECT_EQ(voice.peak, 0.0);
  EXPECT_NEAR(20 * std::log10(Inspect(dir / "out" / "ButtonClick.wav").peak), -3.0, 0.2) << "effects still made";
}

TEST_F(SoundGenerator, TidiesOnlyItsOwnFolder) {
  // A folder someone else filled keeps its files.
  fs::create_directories(dir / "theirs");
  // The folder exists and holds a file before the tool first sees it, which is what makes it
  // someone else's. The stream is a temporary, closed at the end of the statement, so the text is
  // on disk before the tool starts.
  std::ofstream(dir / "theirs" / "Keep.wav") << "not ours";
  ASSERT_EQ(Generate(dir / "theirs", kData + "/sounds_small.json", "--espeak /nonexistent/espeak-ng").exitCode, 0);
  EXPECT_TRUE(fs::exists(dir / "theirs" / "Keep.wav"));
  // In its own folder, a clip that is no longer listed goes away.
  ASSERT_EQ(Generate(dir / "ours", kData + "/sounds_small.json", "--espeak /nonexistent/espeak-ng").exitCode, 0);
  // The run before this one created the folder, so the tool may remove a wav here that its list
  // does not name.
  std::ofstream(dir / "ours" / "Dropped.wav") << "stale";
  ASSERT_EQ(Generate(dir / "ours", kData + "/sounds_small.json", "--espeak /nonexistent/espeak-ng").exitCode, 0);
  EXPECT_FALSE(fs::exists(dir / "ours" / "Dropped.wav"));
  EXPECT_TRUE(fs::exists(dir / "ours" / "ButtonClick.wav"));
}

// A further language of the voices file is spoken from its own column of the table, in its own
// voices, into clips that carry its suffix; one the table lacks is only reported.
TEST_F(SoundGenerator, EachFurtherLanguageIsSpokenFromItsColumn) {
  std::ifstream in(kData + "/voices.json");
  // The last argument lets the parser skip comments in the voices file.
  nlohmann::json voices = nlohmann::json::parse(in, nullptr, true, true);
  // German gets a male and a captain voice but no female one, and its female clip is still
  // expected below. French has a suffix but no column in the table, so it must be reported and
  // produce no clips.
  voices["languages"] = {{"de", {{"suffix", "_de"}, {"voices", {{"male", "de+m3"}, {"captain", "de+m1"}}}}},
                         {"fr", {{"suffix", "_fr"}}}};
  // The changed voices go to a copy in the temp folder, so the shared test data stays as it is.
  std::ofstream(dir / "voices.json") << voices.dump(2);
  const GenRun r = Generate(dir / "out", kData + "/sounds_small.json", "", (dir / "voices.json").string());
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("no \"Key\" and \"fr\" columns"), std::string::npos) << r.output;
  const std::set<std::string> clips = Wavs(dir / "out");
  for (const char* name : {"SURVIVOR_INSPECTION_1_M", "SURVIVOR_CONFISCATION_1_F", "CAPTAIN_DAY1_0_Captain"}) {
    EXPECT_TRUE(clips.count(name)) << name;
    EXPECT_TRUE(clips.count(std::string(name) + "_de")) << name << " in German";
    EXPECT_FALSE(clips.count(std::string(name) + "_fr")) << name;
  }
  if (!HaveEspeak()) GTEST_SKIP() << "espeak-ng is not installed: the voices were placeholders";
  // "Bitte lassen Sie mich rein." is a shorter line than the English one, in another voice.
  const double english = Inspect(dir / "out" / "SURVIVOR_INSPECTION_1_M.wav").seconds;
  const double german = Inspect(dir / "out" / "SURVIVOR_INSPECTION_1_M_de.wav").seconds;
  // The lower bound rules out an empty clip; the upper one would fail if the English text had been
  // spoken again at the same length.
  EXPECT_GT(german, 0.8);
  EXPECT_LT(german, english);
}

TEST_F(SoundGenerator, BadContentFailsLoudly) {
  // Valid JSON that asks for an unknown recipe, next to a file that does not parse at all: the two
  // fail at different stages.
  std::ofstream(dir / "bad.json") << R"({"clips":[{"name":"X","recipe":"no_such_recipe"}]})";
  std::ofstream(dir / "broken.json") << "{ not json";
  for (const char* file : {"bad.json", "broken.json"}) {
    const GenRun r = Generate(dir / "out", (dir / file).string());
    // Exactly 1, the tool's own error exit. A crash would give another value, such as the -1 from
    // Generate.
    EXPECT_EQ(r.exitCode, 1) << file << ": " << r.output;
    EXPECT_NE(r.output.find("error"), std::string::npos) << r.output;
  }
}

}  // namespace
