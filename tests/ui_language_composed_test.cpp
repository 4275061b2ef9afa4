// A text put together from several keys with their values is written whole in the language chosen
// at the time it is read, and the values go in as they are.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/KT_ComposedText.h"
#include "platform/storage/prefs.h"
#include "platform/text/string_table.h"

namespace {

using bg::StringTables;
using KT::KT_ComposedText;

class ComposedText : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, since mkdtemp replaces the X's in place with the name of the folder it
    // made.
    char tmpl[] = "/tmp/bg-composed-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_dir = tmpl;
    bg::Prefs::UseFolder(m_dir.string());
    // The tables are static and shared by the whole process, so whatever an earlier test loaded is
    // dropped first.
    StringTables::Clear();
    // The rows carry the edge cases: MOVED uses one mark twice, DARK has no marks, and ONLY_EN
    // leaves its German cell empty.
    ASSERT_TRUE(StringTables::LoadTable("Localization",
                                        "Key,en,de\n"
                                        "DIED,{0} died overnight,{0} über Nacht gestorben\n"
                                        "MOVED,{0} went from {1} to {0},{0} ging von {1} nach {0}\n"
                                        "DARK,No power,Kein Strom\n"
                                        "ONLY_EN,English only,\n"));
    // Every test starts in English, even after one that ended in German.
    StringTables::SetLanguage("en");
  }
  void TearDown() override {
    StringTables::Clear();
    std::filesystem::remove_all(m_dir);
  }
  std::filesystem::path m_dir;
};

TEST_F(ComposedText, ReadsInTheLanguageChosenWhenItIsRead) {
  KT_ComposedText text;
  // Line returns the text itself, so calls chain; Text joins the lines with a newline between them
  // and none at the end.
  text.Line("DIED", {"3"}).Line("DARK");
  EXPECT_EQ(text.Text(), "3 died overnight\nNo power");
  StringTables::SetLanguage("de");
  EXPECT_EQ(text.Text(), "3 über Nacht gestorben\nKein Strom") << "the same lines, written again";
  StringTables::SetLanguage("en");
  EXPECT_EQ(text.Text(), "3 died overnight\nNo power");
  EXPECT_TRUE(KT_ComposedText().empty());
  EXPECT_EQ(KT_ComposedText().Text(), "");
}

// Marks are filled in a single pass over the table's text. Replacing {0} and then {1} over the
// result would turn the values "{1}" and "x" into "x went from x to x".
TEST_F(ComposedText, ValuesGoInAsTheyAre) {
  struct Case {
    const char* what;
    const char* key;
    std::vector<std::string> args;
    const char* want;
  };
  const Case cases[] = {
      {"a mark used twice", "MOVED", {"A", "B"}, "A went from B to A"},
      {"a value holding a mark is not filled again", "MOVED", {"{1}", "x"}, "{1} went from x to {1}"},
      {"a mark with no value stays", "MOVED", {"A"}, "A went from {1} to A"},
      {"no values at all", "DIED", {}, "{0} died overnight"},
      {"more values than marks", "DARK", {"1", "2"}, "No power"},
      {"an unknown key reads as itself", "NO_SUCH_KEY", {"1"}, "NO_SUCH_KEY"},
  };
  for (const Case& c : cases) {
    // A fresh text for each case, as lines add up on the same object.
    KT_ComposedText text;
    text.Line(c.key, c.args);
    EXPECT_EQ(text.Text(), c.want) << c.what;
  }
  StringTables::SetLanguage("de");
  // The fallback is decided key by key, so one missing translation does not pull its neighbours
  // into English.
  EXPECT_EQ(KT_ComposedText().Line("ONLY_EN").Line("MOVED", {"A", "B"}).Text(), "English only\nA ging von B nach A")
      << "a key without German falls back to English, beside one that has it";
}

}  // namespace
