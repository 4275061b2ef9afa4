/*
 * Checks text handling against literal inputs: CSV parsing, string tables with language fallback,
 * and JSON both as typed records and as free documents. Records describe themselves through
 * VisitFields, which serves writing and reading alike. The string table tests work on static
 * state, so their fixture moves the preferences to a fresh temporary folder and clears the tables
 * first. JSON output is compared as exact text, which pins key order and number format too.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "platform/storage/prefs.h"
#include "platform/text/csv.h"
#include "platform/text/json.h"
#include "platform/text/json_value.h"
#include "platform/text/string_table.h"

namespace text_test {

// The initial values double as the fallback for absent keys: an element read from {"x":2} keeps
// the name "stand".
struct StandData {
  float x = 0;
  std::string name = "stand";
  void VisitFields(bg::FieldVisitor& v) {
    v.Field("x", x);
    v.Field("name", name);
  }
};

// The strings passed to Field are the keys in the saved text. Renaming one makes an older save's
// value count as unknown, so the member falls back to its initial value here.
struct BaseData {
  int Level = 1;
  bool Unlocked = false;
  std::vector<StandData> Stands;
  std::vector<int> Counts;
  void VisitFields(bg::FieldVisitor& v) {
    v.Field("Level", Level);
    v.Field("Unlocked", Unlocked);
    v.Field("Stands", Stands);
    v.Field("Counts", Counts);
  }
};

}  // namespace text_test

namespace {

using bg::CsvRows;
using bg::StringTables;

// Every row must give exactly these cells and no error. A line break inside quotes is kept but
// normalised, so "x\r\ny" becomes "x\ny". An empty line gives no row, while a line holding just a
// comma gives a row of two empty cells.
TEST(Csv, QuotingLineEndsAndOddInput) {
  struct Row {
    const char* name;
    std::string text;
    CsvRows rows;
  } rows[] = {
      {"plain", "Key,en\nA,b\n", {{"Key", "en"}, {"A", "b"}}},
      {"comma in quotes", "A,\"one, two\"\n", {{"A", "one, two"}}},
      {"doubled quotes", "A,\"say \"\"hi\"\"\"\n", {{"A", "say \"hi\""}}},
      {"line break in quotes", "A,\"two\nlines\"\nB,c", {{"A", "two\nlines"}, {"B", "c"}}},
      {"CRLF everywhere", "A,\"x\r\ny\"\r\nB,c\r\n", {{"A", "x\ny"}, {"B", "c"}}},
      {"BOM", "\xEF\xBB\xBFKey,en\n", {{"Key", "en"}}},
      {"empty cells", "A,,\n,\n", {{"A", "", ""}, {"", ""}}},
      {"blank lines skipped", "A,b\n\n\r\nC,d", {{"A", "b"}, {"C", "d"}}},
      {"quote inside unquoted cell is text", "A,5\" screen\n", {{"A", "5\" screen"}}},
      {"empty quoted cell", "A,\"\",z\n", {{"A", "", "z"}}},
      {"no final line break", "A,b", {{"A", "b"}}},
      {"utf-8 text", "A,\xC3\xA9t\xC3\xA9\n", {{"A", "\xC3\xA9t\xC3\xA9"}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string error;
    EXPECT_EQ(bg::ParseCsv(r.text, &error), r.rows);
    EXPECT_EQ(error, "");
  }
  std::string error;
  EXPECT_EQ(bg::ParseCsv("A,\"never closed\nB,c", &error), (CsvRows{{"A", "never closed\nB,c"}}));
  EXPECT_NE(error.find("line 1"), std::string::npos);
}

class Strings : public ::testing::Test {
 protected:
  std::filesystem::path dir;
  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so this has to be a writable array, not a
    // pointer to a literal.
    char tmpl[] = "/tmp/bg-text-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    // Has to come before any SetLanguage call, which stores the choice in the preferences;
    // otherwise a test would write outside its own folder.
    bg::Prefs::UseFolder(dir.string());
    StringTables::Clear();
  }
  void TearDown() override {
    StringTables::Clear();
    std::filesystem::remove_all(dir);
  }
};

TEST_F(Strings, LookupFallsBackToEnglishThenToTheKey) {
  // The rows differ in how the German text is absent: ONLY_EN has an empty cell, SHORT_ROW has no
  // cell at all, and NO_TEXT is empty in English as well, which leaves just the key to show.
  ASSERT_TRUE(StringTables::LoadTable("Localization",
                                      "Key,en,de\n"
                                      "NOT_ENOUGH_MONEY,Not enough money,Nicht genug Geld\n"
                                      "ONLY_EN,Only English,\n"
                                      "SHORT_ROW,Short\n"
                                      "NO_TEXT,,\n"));
  EXPECT_EQ(StringTables::language(), "en");
  EXPECT_EQ(StringTables::Get("Localization", "NOT_ENOUGH_MONEY"), "Not enough money");
  int changes = 0;
  auto token = StringTables::onLanguageChanged().Subscribe([&] { ++changes; });
  StringTables::SetLanguage("de");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(StringTables::Get("Localization", "NOT_ENOUGH_MONEY"), "Nicht genug Geld");
  EXPECT_EQ(StringTables::Get("Localization", "ONLY_EN"), "Only English");
  EXPECT_EQ(StringTables::Get("Localization", "SHORT_ROW"), "Short");
  EXPECT_EQ(StringTables::Get("Localization", "NO_TEXT"), "NO_TEXT");
  EXPECT_EQ(StringTables::Get("Localization", "MISSING_KEY"), "MISSING_KEY");
  EXPECT_EQ(StringTables::Get("NoSuchTable", "NOT_ENOUGH_MONEY"), "NOT_ENOUGH_MONEY");
  EXPECT_EQ(bg::Prefs::GetString("Language"), "de");  // remembered for the next run
  // Clearing drops the tables but not the language choice, which is still in the preferences.
  StringTables::Clear();
  EXPECT_EQ(StringTables::language(), "de");
  // The event is static and outlives this test, while the listener holds a reference to the local
  // counter. Left subscribed, a later language change would write to a dead variable.
  StringTables::onLanguageChanged().Unsubscribe(token);
}

TEST_F(Strings, TheShippedTableLoadsWithEnglishAndEveryFileBecomesATable) {
  ASSERT_TRUE(StringTables::LoadFolder());
  EXPECT_EQ(StringTables::Get("Localization", "LOADING"), "Loading...");
  EXPECT_EQ(StringTables::languages().front(), "en");

  // The temporary stream closes at the end of the statement, so the text is on disk before
  // LoadFolder reads it. The file name without its extension becomes the table name.
  std::ofstream(dir / "Names.csv") << "\xEF\xBB\xBFKey,en\r\nCITY,\"Port, North\"\r\n";
  std::ofstream(dir / "notes.txt") << "ignored";
  ASSERT_TRUE(StringTables::LoadFolder(dir.string()));
  EXPECT_EQ(StringTables::Get("Names", "CITY"), "Port, North");
  EXPECT_FALSE(StringTables::Has("Localization", "LOADING"));  // a new folder replaces the old tables
}

TEST(Json, RecordsRoundTripAndForgiveOldOrOddSaves) {
  using text_test::BaseData;
  BaseData b;
  b.Level = 3;
  b.Unlocked = true;
  b.Stands = {{1.5f, "north"}, {2.0f, "south"}};
  b.Counts = {4, 5};
  const std::string text = bg::ToJsonText(b);
  // Keys come out sorted, not in visiting order: Level is visited first, yet Counts leads.
  EXPECT_EQ(text, R"({"Counts":[4,5],"Level":3,"Stands":[{"name":"north","x":1.5},{"name":"south","x":2.0}],"Unlocked":true})");
  auto back = bg::FromJsonText<BaseData>(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Level, 3);
  ASSERT_EQ(back->Stands.size(), 2u);
  EXPECT_EQ(back->Stands[1].name, "south");

  auto partial = bg::FromJsonText<BaseData>(R"({"Extra":1,"Stands":[{"x":2}],"Unlocked":true})");
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->Level, 1);  // missing keeps the default, unknown is ignored
  EXPECT_TRUE(partial->Unlocked);
  ASSERT_EQ(partial->Stands.size(), 1u);
  EXPECT_EQ(partial->Stands[0].name, "stand");

  // A member that is there must fit its type and range.
  for (const char* bad : {"", "not json", "[1,2]", "{\"Level\":", "3", "{\"Level\":\"high\"}", "{\"Level\":1e300}"}) {
    SCOPED_TRACE(bad);
    // One bad member rejects the whole record instead of falling back to its default. 1e300 is a
    // valid JSON number but does not fit an int.
    EXPECT_EQ(bg::FromJsonText<BaseData>(bad).has_value(), false);
  }
  EXPECT_EQ(bg::ToJsonText(std::string("\xff")), "\"\xEF\xBF\xBD\"");  // bad bytes never fail a save
}

TEST(Json, ViewsReadMembersWithDefaultsAndNeverThrow) {
  const auto doc = bg::JsonValue::Parse(R"({
    // comments only where asked for
    "name": "Rack", "size": 128.7, "seed": 7, "on": true, "list": [1, "two", 3.5], "tint": {"b": 1, "a": 2}
  })", /*comments=*/true);
  ASSERT_TRUE(doc.has_value());
  // The same kind of comment makes the parse fail when the flag is left out.
  EXPECT_FALSE(bg::JsonValue::Parse(R"({"a": 1 // no
  })").has_value());
  const bg::JsonView v = doc->view();
  EXPECT_EQ(v.value("name", ""), "Rack");
  // The fraction is cut off, not rounded: 128.7 gives 128.
  EXPECT_EQ(v.value("size", 0), 128) << "numbers convert as the default's type";
  EXPECT_EQ(v.value("seed", 1u), 7u);
  EXPECT_EQ(v.value("name", 5), 5) << "a member of another kind gives the default";
  EXPECT_EQ(v.value("size", std::string("none")), "none");
  EXPECT_TRUE(v.value("on", false));
  EXPECT_EQ(v.value("missing", 2.5f), 2.5f);

  // find returns a view even when nothing matches, so lookups can be chained without a check at
  // each step.
  const bg::JsonView missing = v.find("missing");
  EXPECT_FALSE(missing.exists());
  EXPECT_FALSE(missing.is_null()) << "not there is not null";
  EXPECT_EQ(missing.size(), 0u);
  EXPECT_FALSE(missing.find("deeper").exists());
  EXPECT_FALSE(v.find("list")[7].exists());
  EXPECT_EQ(v.find("name").get_string(), "Rack");
  EXPECT_EQ(v.find("seed").get_string(), "");

  std::vector<std::string> elements;
  // dump gives JSON text, so the string element keeps its quotes while get_string would drop them.
  for (bg::JsonView e : v.find("list")) elements.push_back(e.dump());
  EXPECT_EQ(elements, (std::vector<std::string>{"1", "\"two\"", "3.5"}));
  int visited = 0;
  // The object has two members, yet the loop body must not run; ForEachMember below is the way to
  // walk them.
  for (bg::JsonView e : v.find("tint")) visited += e.exists();
  for (bg::JsonView e : missing) visited += e.exists();
  EXPECT_EQ(visited, 0) << "only arrays iterate";
  std::string keys;
  v.find("tint").ForEachMember([&](std::string_view key, bg::JsonView value) { keys += std::string(key) + value.dump(); });
  // Sorted by key again: the source lists b before a.
  EXPECT_EQ(keys, "a2b1");
}

TEST(Json, ValuesBuildDocumentsAndWriteBadBytesReplaced) {
  bg::JsonValue root = bg::JsonValue::Object();
  bg::JsonValue list = bg::JsonValue::Array();
  list.push_back(1);
  // The largest 64-bit unsigned value fits neither a signed integer nor a double exactly, so it
  // shows that the number is stored and written unsigned.
  list.push_back(uint64_t{18446744073709551615ull});
  list.push_back(-2.5f);
  list.push_back(nullptr);
  root.set("list", std::move(list));
  root.set("text", std::string("a\xff"));
  root.set("flag", false);
  EXPECT_EQ(root.dump(), "{\"flag\":false,\"list\":[1,18446744073709551615,-2.5,null],\"text\":\"a\xEF\xBF\xBD\"}");
  const bg::JsonValue copy = root;
  root.set("flag", true);
  EXPECT_FALSE(copy.view().find("flag").get_bool()) << "a copy owns its own value";
  EXPECT_EQ(copy.view().find("list")[1].get_uint64(), 18446744073709551615ull);
}

}  // namespace
