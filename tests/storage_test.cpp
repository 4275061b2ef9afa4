/*
 * Runs the preference store and the data folder against real files in a new temporary folder,
 * including files that are cut short, malformed or left by a crash. Both stores are process-wide,
 * so the fixture points them at the folder before each test, and Restart() makes the preferences
 * forget their values so that the next read comes from disk. Tests write damaged files with Put,
 * restart, and compare what is left byte for byte through Slurp. The data folder sits one level
 * below the preferences, which gives the tests something outside it to protect.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/log/log.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/prefs.h"

namespace {

namespace fs = std::filesystem;
using bg::DataFolder;
using bg::Prefs;

// A missing file reads as an empty string, the same as an empty file.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Put(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

class Storage : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/bg-storage-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    Prefs::UseFolder(dir.string());
    DataFolder::UseFolder((dir / "data").string());
    bg::log::SetQuiet(true);
  }
  void TearDown() override {
    bg::log::SetQuiet(false);
    fs::remove_all(dir);
  }
  // A fresh run: the store forgets what it holds and reads the file again.
  void Restart() { Prefs::UseFolder(dir.string()); }
  fs::path prefsFile() const { return dir / "prefs.json"; }
};

TEST_F(Storage, PreferencesSurviveARestartWithTheirTypes) {
  EXPECT_FALSE(Prefs::HasKey("GameSave"));
  EXPECT_EQ(Prefs::GetFloat("SensitivityKey", 1.0f), 1.0f);
  EXPECT_FALSE(fs::exists(prefsFile()));  // reading a default stores nothing
  Prefs::SetInt("GameSave", 1);
  Prefs::SetFloat("BGMVolume", 0.25f);
  Prefs::SetFloat("SFXVolume", 1.0f);
  Prefs::SetString("Language", "de");
  Restart();
  EXPECT_EQ(Prefs::GetInt("GameSave"), 1);
  EXPECT_EQ(Prefs::GetFloat("BGMVolume"), 0.25f);
  EXPECT_EQ(Prefs::GetFloat("SFXVolume", 7), 1.0f);  // a whole float stays a float
  // A value of another type counts as absent and gives the caller's default, here for a float read
  // as an int and below for an int read as a string.
  EXPECT_EQ(Prefs::GetInt("SFXVolume", -1), -1);
  EXPECT_EQ(Prefs::GetString("Language"), "de");
  EXPECT_EQ(Prefs::GetString("GameSave", "none"), "none");
  Prefs::DeleteKey("GameSave");
  Restart();
  EXPECT_FALSE(Prefs::HasKey("GameSave"));
  EXPECT_TRUE(Prefs::HasKey("Language"));
}

TEST_F(Storage, PreferencesNestedTooDeepAreKeptAsideAndStillWritable) {
  // Well-formed JSON, but 100000 arrays deep: code that calls itself once per level could run out
  // of stack.
  const std::string deep = "{\"GameSave\": 1, \"x\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
  Put(prefsFile(), deep);
  Restart();
  EXPECT_FALSE(Prefs::HasKey("GameSave")) << "a file the game did not write is not trusted";
  Prefs::SetFloat("BGMVolume", 0.5f);  // writing it back must not walk the nesting
  EXPECT_EQ(Slurp(dir / "prefs.json.corrupt"), deep);
  Restart();
  EXPECT_EQ(Prefs::GetFloat("BGMVolume"), 0.5f);
}

TEST_F(Storage, AStrayTempFileFromACrashLeavesTheOldPreferencesReadable) {
  Prefs::SetFloat("BGMVolume", 0.5f);
  // A crash after the temporary was written, before the rename: half a file beside the real one.
  Put(dir / "prefs.json.tmp", "{\"BGMVolume\": 0.9, \"trunc");
  Restart();
  // Not the 0.9 of the temporary, which must not be read.
  EXPECT_EQ(Prefs::GetFloat("BGMVolume"), 0.5f);
  Prefs::SetInt("GameSave", 1);  // the next write replaces the stray temporary
  Restart();
  EXPECT_EQ(Prefs::GetFloat("BGMVolume"), 0.5f);
  EXPECT_EQ(Prefs::GetInt("GameSave"), 1);
  EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp"));
}

TEST_F(Storage, ACorruptPreferencesFileIsKeptAsideNeverOverwritten) {
  // An object that is cut off, valid JSON whose top level is an array, and bytes that are not
  // UTF-8.
  const char* bad[] = {"{\"BGMVolume\": 0.5", "[1, 2, 3]", "\xff\xfe garbage"};
  // The folder is not emptied between rounds, so each damaged file needs a free name of its own
  // and the earlier ones stay.
  std::vector<std::string> asides = {"prefs.json.corrupt", "prefs.json.corrupt.1", "prefs.json.corrupt.2"};
  for (size_t i = 0; i < std::size(bad); ++i) {
    SCOPED_TRACE(bad[i]);
    Put(prefsFile(), bad[i]);
    Restart();
    // Capture starts after Restart, and the one line arrives with the read that follows: the file
    // is loaded on first use, not when the folder is set.
    bg::log::BeginCapture();
    EXPECT_EQ(Prefs::GetFloat("BGMVolume", 1.0f), 1.0f);
    auto lines = bg::log::EndCapture();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("corrupt"), std::string::npos);
    EXPECT_EQ(Slurp(dir / asides[i]), bad[i]);
    // The damaged file is moved, not copied, so the write after the loop begins a new one.
    EXPECT_FALSE(fs::exists(prefsFile()));
  }
  Prefs::SetFloat("BGMVolume", 0.3f);
  Restart();
  EXPECT_EQ(Prefs::GetFloat("BGMVolume"), 0.3f);
}

TEST_F(Storage, DataFolderReadsAndReplacesWholeFiles) {
  // A missing file gives nullopt, which callers can tell from an empty text.
  EXPECT_EQ(DataFolder::ReadText("Save.txt"), std::nullopt);
  EXPECT_FALSE(DataFolder::Exists("Save.txt"));
  ASSERT_TRUE(DataFolder::WriteTextAtomic("Save.txt", "first"));
  ASSERT_TRUE(DataFolder::WriteTextAtomic("Save.txt", "second\nline"));
  EXPECT_EQ(DataFolder::ReadText("Save.txt"), "second\nline");
  EXPECT_TRUE(fs::exists(dir / "data" / "Save.txt"));
  EXPECT_FALSE(fs::exists(dir / "data" / "Save.txt.tmp"));
  EXPECT_TRUE(DataFolder::Rename("Save.txt", "Save.old"));
  EXPECT_EQ(DataFolder::ReadText("Save.old"), "second\nline");
  EXPECT_TRUE(DataFolder::Remove("Save.old"));
  EXPECT_FALSE(DataFolder::Exists("Save.old"));
  EXPECT_FALSE(DataFolder::Remove("Save.old"));
}

TEST_F(Storage, NamesThatLeaveTheFolderAreRefused) {
  // Directly above the data folder, where the first name in the list would lead.
  Put(dir / "outside.txt", "secret");
  const std::string names[] = {"../outside.txt", "..", ".", "", "a/b", "/etc/passwd", "..\\x",
                               std::string("Save\0.txt", 9), std::string(300, 'a')};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    bg::log::BeginCapture();
    EXPECT_EQ(DataFolder::ReadText(name), std::nullopt);
    EXPECT_FALSE(DataFolder::WriteTextAtomic(name, "x"));
    EXPECT_FALSE(DataFolder::Rename("Save.txt", name));
    EXPECT_FALSE(DataFolder::Remove(name));
    // A refusal must also leave a line in the log.
    EXPECT_FALSE(bg::log::EndCapture().empty());
  }
  EXPECT_EQ(Slurp(dir / "outside.txt"), "secret");
  EXPECT_TRUE(DataFolder::IsPlainName("Save.txt"));
  // A leading dot alone is no reason to refuse; only the names "." and ".." are special.
  EXPECT_TRUE(DataFolder::IsPlainName(".hidden"));
}

}  // namespace
