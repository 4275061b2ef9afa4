// Hostile saves: damaged, cut short, out of range or simply strange files on disk. Every one goes
// through the real start of the game scene (GameManager's load from the data folder, through the
// cipher) and must end either loaded or set aside with a notice and a new game, with the file's
// bytes still on disk somewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "core/GameEvents.h"
#include "platform/log/log.h"

namespace {

using KT::DayManager;
using KT::GameManager;
using KT::KT_GameHelper;

const std::string kCorpus = std::string(BG_SOURCE_DIR) + "/tests/data/hostile_saves/";

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

std::string Encipher(const std::string& plain) { return KT_GameHelper::EncryptDES(plain, KT_GameHelper::SaveKeyText); }

// A store of the given money and day as the game writes it, in clear.
std::string Store(int money, int savedDay, const std::string& extra = "") {
  return R"({"m_SaveDic":{"GameManager":"{\"SaveMoney\":)" + std::to_string(money) + R"(}","DayManager":"{\"Day\":)" +
         std::to_string(savedDay) + R"(}")" + extra + "}}";
}

class HostileSaves : public core_test::CoreScene {
 protected:
  std::string ReadData(const std::string& name) const { return ReadFile(DataPath(name)); }
  void WriteData(const std::string& name, const std::string& text) {
    std::ofstream(DataPath(name), std::ios::binary) << text;
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(DataPath(name)); }

  // An empty data folder and preferences, and a scene not yet started.
  void Fresh() {
    LeaveScene();
    std::filesystem::remove_all(m_dir / "data");
    std::filesystem::create_directories(m_dir / "data");
    std::filesystem::remove_all(m_dir / "prefs");
    std::filesystem::create_directories(m_dir / "prefs");
    bg::Prefs::UseFolder((m_dir / "prefs").string());
    BuildScene();
  }
  // Replaces the preferences file by this text, as a crash or a hand edit would leave it.
  void WritePrefs(const std::optional<std::string>& text) {
    std::filesystem::remove(m_dir / "prefs" / "prefs.json");
    if (text) std::ofstream(m_dir / "prefs" / "prefs.json", std::ios::binary) << *text;
    bg::Prefs::UseFolder((m_dir / "prefs").string());
  }
  // Enters the game scene with the log captured and quiet.
  std::vector<std::string> Enter() {
    bg::log::SetQuiet(true);
    bg::log::BeginCapture();
    EnterGame();
    auto lines = bg::log::EndCapture();
    bg::log::SetQuiet(false);
    return lines;
  }
  // The next day, which saves.
  void NextDay() {
    bg::log::SetQuiet(true);
    game->EndDay();
    game->NewDay(true);
    bg::log::SetQuiet(false);
  }
  std::string Notice() const { return messages->messageShown() ? messages->messageText() : std::string(); }
  static std::string Text(const char* key) { return KT_GameHelper::GetLocalizedText(key); }
  // The day saved in a file on disk, or 0 when it holds no readable day.
  int SavedDay(const std::string& name) const {
    auto data = GameManager::ReadSaveFile(name, nullptr);
    if (!data) return 0;
    auto it = data->m_SaveDic.find("DayManager");
    if (it == data->m_SaveDic.end()) return 0;
    const nlohmann::json record = nlohmann::json::parse(it->second, nullptr, false);
    return record.is_object() && record.value("Day", nlohmann::json()).is_number_integer() ? record["Day"].get<int>() : 0;
  }

  // Loaded: the saved day and money, the file untouched where it was.
  void ExpectLoaded(const std::string& what, const std::string& bytes, int savedDay, int money) {
    EXPECT_EQ(day->Day(), savedDay) << what;
    EXPECT_EQ(game->Money(), money) << what;
    EXPECT_EQ(ReadData("Save.txt"), bytes) << what << ": the save stays as it was";
    EXPECT_FALSE(Exists("Save.damaged-1.txt")) << what;
    EXPECT_EQ(bg::Prefs::GetInt("GameSave", 0), 1) << what;
    EXPECT_FALSE(Exists(GameManager::LoadingMarkerName)) << what;
  }
  // Set aside: a new game with the notice, no Continue, and the bytes kept under a damaged name.
  void ExpectSetAside(const std::string& what, const std::string& bytes) {
    EXPECT_EQ(day->Day(), 1) << what;
    EXPECT_EQ(game->Money(), GameManager::NewGameMoney) << what;
    EXPECT_EQ(Notice(), Text("SAVE_DAMAGED_NEW_GAME")) << what;
    EXPECT_FALSE(bg::Prefs::HasKey("GameSave")) << what;
    EXPECT_FALSE(Exists("Save.txt")) << what;
    EXPECT_EQ(ReadData("Save.damaged-1.txt"), bytes) << what << ": kept byte for byte";
    EXPECT_FALSE(Exists(GameManager::LoadingMarkerName)) << what;
  }
  // Starts the game with these bytes as Save.txt and the flag set.
  std::vector<std::string> LoadSave(const std::string& bytes) {
    Fresh();
    WriteData("Save.txt", bytes);
    bg::Prefs::SetInt("GameSave", 1);
    return Enter();
  }
  // The save either loads as written or is set aside whole; anything else (a mix, a lost file)
  // fails.
  void ExpectLoadedOrSetAside(const std::string& what, const std::string& bytes, int savedDay, int money) {
    LoadSave(bytes);
    if (day->Day() == 1)
      ExpectSetAside(what, bytes);
    else
      ExpectLoaded(what, bytes, savedDay, money);
  }

  struct CorpusCase {
    const char* file;
    int day;  // 0: the save is set aside
    int money;
  };
  // Every file of the corpus goes in both forms a save may have: enciphered, and in clear.
  template <size_t N>
  void RunCorpus(const CorpusCase (&cases)[N]) {
    for (const CorpusCase& c : cases)
      for (bool encipher : {true, false}) {
        const std::string plain = ReadFile(kCorpus + c.file);
        ASSERT_FALSE(plain.empty()) << c.file;
        const std::string bytes = encipher ? Encipher(plain) : plain;
        const std::string what = std::string(c.file) + (encipher ? " (enciphered)" : " (in clear)");
        LoadSave(bytes);
        if (c.day == 0)
          ExpectSetAside(what, bytes);
        else
          ExpectLoaded(what, bytes, c.day, c.money);
      }
  }
};

TEST_F(HostileSaves, CorpusLoadsOrIsSetAsideWhole) {
  const CorpusCase cases[] = {
      {"good_day5.json", 5, 1234},
      {"good_with_unknown_records.json", 5, 1234},
      {"good_day5_empty_base.json", 5, 1234},
      // A day-3 save holds its morning's support already: it is not paid again on top.
      {"money_int_max_day3.json", 3, INT_MAX},
      {"money_int_min_day4.json", 4, INT_MIN},
      {"day_int_max.json", 0, 0},
      {"day_zero.json", 0, 0},
      {"day_negative.json", 0, 0},
      {"day_wrong_type.json", 0, 0},
      // One record that cannot be read makes the whole save damaged, never day 1 with the saved money.
      {"day_record_cut_short.json", 0, 0},
      {"day_record_not_an_object.json", 0, 0},
      {"money_record_cut_short.json", 0, 0},
      {"weapon_record_cut_short.json", 0, 0},
      {"weapon_count_negative.json", 0, 0},
      {"upgrade_record_garbage.json", 0, 0},
      {"base_record_cut_short.json", 0, 0},
      {"base_survivor_wrong_type.json", 0, 0},
      {"store_is_an_array.json", 0, 0},
      {"store_holds_a_number.json", 0, 0},
      {"store_missing.json", 0, 0},
      {"top_level_null.json", 0, 0},
  };
  RunCorpus(cases);
}

// Numbers too big for the member's type: the record reader's range and type check makes the record,
// and so the save, damaged.
TEST_F(HostileSaves, NumbersTooBigForTheirTypeMakeTheSaveDamaged) {
  const CorpusCase cases[] = {
      {"money_1e300.json", 0, 0},        {"money_3e9.json", 0, 0},         {"money_1e10.json", 0, 0},
      {"money_twenty_nines.json", 0, 0}, {"day_4294967299.json", 0, 0},    {"day_1e300.json", 0, 0},
      {"weapon_count_3e9.json", 0, 0},   {"money_wrong_type.json", 0, 0},
  };
  RunCorpus(cases);
}

TEST_F(HostileSaves, TruncationsAndBitFlipsNeverMixOrLoseTheFile) {
  const std::string plain = Store(1234, 5);
  const std::string good = Encipher(plain);
  for (size_t keep : {size_t{1}, good.size() / 3, good.size() / 2, good.size() - 1, good.size() - 4, good.size() - 12}) {
    const std::string cut = good.substr(0, keep);
    LoadSave(cut);
    ExpectSetAside("enciphered, cut to " + std::to_string(keep), cut);
  }
  for (size_t keep : {size_t{0}, size_t{1}, plain.size() / 2, plain.size() - 1}) {
    const std::string cut = plain.substr(0, keep);
    LoadSave(cut);
    ExpectSetAside("in clear, cut to " + std::to_string(keep), cut);
  }
  // A flipped bit garbles a cipher block; whatever it turns into, the save loads as written or is
  // set aside whole.
  for (size_t at : {size_t{0}, size_t{7}, good.size() / 2, good.size() - 3}) {
    for (int bit : {0, 5}) {
      std::string flipped = good;
      flipped[at] = static_cast<char>(flipped[at] ^ (1 << bit));
      ExpectLoadedOrSetAside("bit " + std::to_string(bit) + " of byte " + std::to_string(at), flipped, 5, 1234);
    }
  }
  for (size_t at : {size_t{2}, plain.find("Day") + 5}) {
    std::string flipped = plain;
    flipped[at] = static_cast<char>(flipped[at] ^ 0x40);
    ExpectLoadedOrSetAside("clear text, byte " + std::to_string(at), flipped, 5, 1234);
  }
}

TEST_F(HostileSaves, DeepNestingAndLongStrings) {
  const int depth = 100000;
  const std::string deep = std::string(depth, '[') + std::string(depth, ']');
  const std::string longText(1 << 20, 'x');
  struct Case {
    std::string what;
    std::string plain;
    int day;  // 0: set aside
  };
  const std::vector<Case> cases = {
      {"the whole file nested", deep, 0},
      {"a nested member beside the store", R"({"deep":)" + deep + R"(,"m_SaveDic":{"GameManager":"{\"SaveMoney\":1234}","DayManager":"{\"Day\":5}"}})", 5},
      {"the day nested", R"({"m_SaveDic":{"GameManager":"{\"SaveMoney\":1234}","DayManager":"{\"Day\":)" + deep + R"(}"}})", 0},
      {"an unknown record nested", Store(1234, 5, R"(,"Future":")" + deep + "\""), 5},
      {"a long unknown record", Store(1234, 5, R"(,"Future":")" + longText + "\""), 5},
      {"a long save key", Store(1234, 5, ",\"" + longText + R"(":"{}")"), 5},
      {"a long member beside the day", R"({"m_SaveDic":{"GameManager":"{\"SaveMoney\":1234}","DayManager":"{\"Day\":5,\"Note\":\")" + longText + R"(\"}"}})", 5},
      {"the day a long text", R"({"m_SaveDic":{"GameManager":"{\"SaveMoney\":1234}","DayManager":"{\"Day\":\")" + longText + R"(\"}"}})", 0},
  };
  for (const Case& c : cases) {
    const std::string bytes = Encipher(c.plain);
    LoadSave(bytes);
    if (c.day == 0)
      ExpectSetAside(c.what, bytes);
    else
      ExpectLoaded(c.what, bytes, c.day, 1234);
  }
  // A record this build does not know is written back whole with the next save.
  LoadSave(Encipher(Store(1234, 5, R"(,"Future":")" + longText + "\"")));
  NextDay();
  auto saved = GameManager::ReadSaveFile(nullptr);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->m_SaveDic["Future"], longText);
}

TEST_F(HostileSaves, EverySaveKeepsThePreviousOneAsTheBackup) {
  Fresh();
  Enter();
  NextDay();
  ASSERT_EQ(SavedDay("Save.txt"), 2);
  EXPECT_FALSE(Exists(GameManager::BackupFileName)) << "the first save has nothing before it";
  const std::string dayTwo = ReadData("Save.txt");
  NextDay();
  EXPECT_EQ(SavedDay("Save.txt"), 3);
  EXPECT_EQ(ReadData(GameManager::BackupFileName), dayTwo);
  NextDay();
  EXPECT_EQ(SavedDay("Save.txt"), 4);
  EXPECT_EQ(SavedDay(GameManager::BackupFileName), 3);
  for (const std::string& f : DataFiles()) EXPECT_EQ(f.find(".tmp"), std::string::npos) << f;
}

TEST_F(HostileSaves, ADamagedOrMissingSaveContinuesFromTheBackup) {
  const std::string current = Encipher(Store(500, 6));
  const std::string backup = Encipher(Store(400, 5));
  const std::string damaged = current.substr(0, current.size() / 2);
  const std::string damagedBackup = "not a save at all";
  struct Case {
    const char* what;
    std::optional<std::string> save, backup;
    int day, money;  // day 1: a new game
    const char* notice;
    std::vector<std::pair<std::string, std::string>> kept;  // file name, the bytes it must hold
  };
  const Case cases[] = {
      {"damaged save, good backup", damaged, backup, 5, 400, "SAVE_DAMAGED_BACKUP_CONTINUED",
       {{"Save.damaged-1.txt", damaged}, {GameManager::BackupFileName, backup}}},
      {"no save, good backup", std::nullopt, backup, 5, 400, "SAVE_MISSING_BACKUP_CONTINUED",
       {{GameManager::BackupFileName, backup}}},
      {"both damaged", damaged, damagedBackup, 1, GameManager::NewGameMoney, "SAVE_DAMAGED_NEW_GAME",
       {{"Save.damaged-1.txt", damaged}, {"Save.damaged-2.txt", damagedBackup}}},
      {"no save, damaged backup", std::nullopt, damagedBackup, 1, GameManager::NewGameMoney, "SAVE_DAMAGED_NEW_GAME",
       {{"Save.damaged-1.txt", damagedBackup}}},
      {"good save, damaged backup", current, damagedBackup, 6, 500, "",
       {{"Save.txt", current}, {GameManager::BackupFileName, damagedBackup}}},
      {"nothing at all", std::nullopt, std::nullopt, 1, GameManager::NewGameMoney, "SAVE_MISSING_NEW_GAME", {}},
  };
  for (const Case& c : cases) {
    Fresh();
    if (c.save) WriteData("Save.txt", *c.save);
    if (c.backup) WriteData(GameManager::BackupFileName, *c.backup);
    bg::Prefs::SetInt("GameSave", 1);
    Enter();
    EXPECT_EQ(day->Day(), c.day) << c.what;
    EXPECT_EQ(game->Money(), c.money) << c.what;
    EXPECT_EQ(Notice(), *c.notice ? Text(c.notice) : "") << c.what;
    EXPECT_EQ(bg::Prefs::HasKey("GameSave"), c.day > 1) << c.what;
    for (const auto& [name, bytes] : c.kept) EXPECT_EQ(ReadData(name), bytes) << c.what << ": " << name;
  }
}

TEST_F(HostileSaves, TheNextSaveAfterTheBackupKeepsEveryEarlierFile) {
  Fresh();
  const std::string backup = Encipher(Store(400, 5));
  WriteData("Save.txt", "cut sho");
  WriteData(GameManager::BackupFileName, backup);
  bg::Prefs::SetInt("GameSave", 1);
  Enter();
  ASSERT_EQ(day->Day(), 5);
  NextDay();
  EXPECT_EQ(SavedDay("Save.txt"), 6);
  EXPECT_EQ(ReadData(GameManager::BackupFileName), backup) << "nothing stood at Save.txt to replace it";
  EXPECT_EQ(ReadData("Save.damaged-1.txt"), "cut sho");
}

// The marker a start leaves while it loads a save says which file, and how many starts in a row
// began loading it without finishing. Two such starts set the save aside (it is what kills the
// start); one is tried again, since a power cut in the loading moment says nothing about the save.
TEST_F(HostileSaves, StartsThatDiedWhileLoadingSetThatSaveAsideOnlyWhenTheyRepeat) {
  const std::string current = Encipher(Store(500, 6));
  const std::string backup = Encipher(Store(400, 5));
  struct Case {
    const char* marker;
    bool setAside;
  };
  const Case cases[] = {
      {"Save.txt", false},  // the one-line marker of earlier builds: one start
      {"Save.txt\n1", false},
      {"Save.txt\n2", true},
      {"Save.txt\n7", true},
      {"Save.txt\nmany", false},  // an unreadable count is one start
  };
  for (const Case& c : cases) {
    Fresh();
    WriteData("Save.txt", current);
    WriteData(GameManager::BackupFileName, backup);
    WriteData(GameManager::LoadingMarkerName, c.marker);
    bg::Prefs::SetInt("GameSave", 1);
    auto lines = Enter();
    const auto logged = [&lines](const char* text) {
      return std::any_of(lines.begin(), lines.end(), [text](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_FALSE(Exists(GameManager::LoadingMarkerName)) << c.marker;
    if (c.setAside) {
      EXPECT_EQ(day->Day(), 5) << c.marker << ": the backup goes on";
      EXPECT_EQ(Notice(), Text("SAVE_DAMAGED_BACKUP_CONTINUED")) << c.marker;
      EXPECT_EQ(ReadData("Save.damaged-1.txt"), current) << c.marker;
      EXPECT_TRUE(logged("stopped while loading Save.txt")) << c.marker;
    } else {
      ExpectLoaded(c.marker, current, 6, 500);
      EXPECT_TRUE(logged("it is tried once more")) << c.marker;
    }
  }

  // The retry's own marker counts the start before it: dying again sets the save aside.
  Fresh();
  WriteData("Save.txt", current);
  WriteData(GameManager::BackupFileName, backup);
  WriteData(GameManager::LoadingMarkerName, "Save.txt");
  bg::Prefs::SetInt("GameSave", 1);
  std::string markerWhileLoading;
  const auto watch = KT::GameEvents::Get().MoneyChange.Subscribe([&](int) {
    if (markerWhileLoading.empty() && Exists(GameManager::LoadingMarkerName))
      markerWhileLoading = ReadData(GameManager::LoadingMarkerName);
  });
  Enter();
  KT::GameEvents::Get().MoneyChange.Unsubscribe(watch);
  EXPECT_EQ(markerWhileLoading, "Save.txt\n2");

  // A marker naming anything else is only removed.
  Fresh();
  WriteData("Save.txt", current);
  WriteData(GameManager::LoadingMarkerName, "../elsewhere");
  bg::Prefs::SetInt("GameSave", 1);
  Enter();
  ExpectLoaded("a stray marker", current, 6, 500);
}

TEST_F(HostileSaves, ALostFlagContinuesTheSaveOnDisk) {
  const std::string save = Encipher(Store(1234, 5));
  struct Case {
    const char* what;
    std::optional<std::string> prefs;  // nullopt: no preferences file
    bool keptAside;                    // a damaged file is kept as prefs.json.corrupt
  };
  const Case cases[] = {
      {"damaged preferences", std::string("{\"SensitivityKey\": 0.5, \"GameSa"), true},
      {"preferences that are not an object", std::string("[1]"), true},
      {"no preferences file", std::nullopt, false},
      {"preferences without the flag", std::string("{\"BGMVolume\": 0.25}"), false},
  };
  for (const Case& c : cases) {
    Fresh();
    WriteData("Save.txt", save);
    WritePrefs(c.prefs);
    Enter();
    EXPECT_EQ(day->Day(), 5) << c.what;
    EXPECT_EQ(game->Money(), 1234) << c.what;
    EXPECT_EQ(Notice(), Text("SAVE_FOUND_CONTINUED")) << c.what;
    EXPECT_EQ(bg::Prefs::GetInt("GameSave", 0), 1) << c.what << ": the flag is back";
    EXPECT_EQ(std::filesystem::exists(m_dir / "prefs" / "prefs.json.corrupt"), c.keptAside) << c.what;
    NextDay();
    EXPECT_EQ(SavedDay("Save.txt"), 6) << c.what;
    EXPECT_EQ(ReadData(GameManager::BackupFileName), save) << c.what << ": the continued save is the backup";
  }
}

TEST_F(HostileSaves, AFlagThatSaysNoStartsANewGameAndKeepsTheOldSave) {
  const std::string save = Encipher(Store(1234, 5));
  const std::string backup = Encipher(Store(1000, 4));
  for (const char* value : {"\"no\"", "null", "0", "false", "\"\""}) {
    Fresh();
    WriteData("Save.txt", save);
    WriteData(GameManager::BackupFileName, backup);
    WritePrefs(std::string("{\"GameSave\": ") + value + "}");
    Enter();
    EXPECT_EQ(day->Day(), 1) << value;
    EXPECT_EQ(game->Money(), GameManager::NewGameMoney) << value;
    EXPECT_EQ(ReadData("Save.txt"), save) << value << ": day 1 writes nothing";
    NextDay();
    EXPECT_EQ(SavedDay("Save.txt"), 2) << value;
    EXPECT_EQ(ReadData("Save.kept-1.txt"), save) << value << ": the other game's save is kept";
    EXPECT_EQ(ReadData("Save.kept-2.txt"), backup) << value << ": and its backup";
    EXPECT_FALSE(Exists(GameManager::BackupFileName)) << value << ": the new game has no backup yet";
    EXPECT_EQ(bg::Prefs::GetInt("GameSave", 0), 1) << value;
  }
}

// The money record keeps the rows its morning booked; rows that cannot be read are left out of
// the day's ledger and the save still loads with its money.
TEST_F(HostileSaves, AMorningLedgerThatCannotBeReadLeavesItsRowsOut) {
  const struct {
    const char* what;
    const char* ledger;  // the record's "Ledger" member, as JSON inside the record's text
    int supportCount, supportMoney, costMoney;
    bool warned;
  } cases[] = {
      {"a good row", R"([{\"Type\":6,\"Count\":1,\"Money\":2000}])", 1, 2000, 0, false},
      {"not a list", R"(\"lots\")", 0, 0, 0, true},
      {"a row of no known type", R"([{\"Type\":16,\"Count\":1,\"Money\":5},{\"Type\":-1,\"Count\":1,\"Money\":5}])", 0, 0, 0, true},
      {"money past an int", R"([{\"Type\":6,\"Count\":1,\"Money\":2147483648}])", 0, 0, 0, true},
      {"money as a fraction", R"([{\"Type\":6,\"Count\":1,\"Money\":1e300}])", 0, 0, 0, true},
      {"a negative count", R"([{\"Type\":6,\"Count\":-3,\"Money\":2000}])", 0, 0, 0, true},
      {"a row that is not an object, beside a good one",
       R"([7,{\"Type\":12,\"Count\":2,\"Money\":-80}])", 0, 0, -80, true},
      {"one row twice, held within an int",
       R"([{\"Type\":6,\"Count\":2147483647,\"Money\":2147483647},{\"Type\":6,\"Count\":5,\"Money\":9}])",
       INT_MAX, INT_MAX, 0, false},
  };
  for (const auto& c : cases) {
    const std::string store = std::string(R"({"m_SaveDic":{"GameManager":"{\"SaveMoney\":4321,\"Ledger\":)") +
                              c.ledger + R"(}","DayManager":"{\"Day\":6}"}})";
    const std::string bytes = Encipher(store);
    const std::vector<std::string> lines = LoadSave(bytes);
    ExpectLoaded(c.what, bytes, 6, 4321);
    const auto& rows = game->dailySettlements();
    EXPECT_EQ(rows.at(KT::SettlementType::SupportGoverment).Count, c.supportCount) << c.what;
    EXPECT_EQ(rows.at(KT::SettlementType::SupportGoverment).Money, c.supportMoney) << c.what;
    EXPECT_EQ(rows.at(KT::SettlementType::ResourcesCost).Money, c.costMoney) << c.what;
    const bool warned = std::any_of(lines.begin(), lines.end(),
                                    [](const std::string& l) { return l.find("morning's ledger") != std::string::npos; });
    EXPECT_EQ(warned, c.warned) << c.what;
  }
}

class HostileMoney : public core_test::CoreUnitScene {};

TEST_F(HostileMoney, MoneyStopsAtTheEndsOfAnInt) {
  struct Case {
    int start, give, expected;
    bool logged;
  };
  const Case cases[] = {
      {INT_MAX - 5, 10, INT_MAX, true},  {INT_MAX, 2000, INT_MAX, true}, {INT_MIN + 5, -10, INT_MIN, true},
      {INT_MIN, -1300, INT_MIN, true},   {INT_MAX, -1, INT_MAX - 1, false}, {100, -150, -50, false},
  };
  game->ResetDay();
  for (const Case& c : cases) {
    game->SetMoney(c.start);
    int raised = 0;
    const auto token = KT::GameEvents::Get().MoneyChange.Subscribe([&](int m) { raised = m; });
    bg::log::SetQuiet(true);
    bg::log::BeginCapture();
    game->GiveMoney(KT::SettlementType::BaseCost, c.give, 1);
    auto lines = bg::log::EndCapture();
    bg::log::SetQuiet(false);
    EXPECT_EQ(game->Money(), c.expected) << c.start << " + " << c.give;
    EXPECT_EQ(raised, c.expected);
    EXPECT_EQ(!lines.empty(), c.logged) << c.start << " + " << c.give;
    KT::GameEvents::Get().MoneyChange.Unsubscribe(token);
  }
}

TEST_F(HostileMoney, TheDayStopsAtTheLastDay) {
  day->SetDay(DayManager::MaxDay - 1);
  day->NewDay(-1);
  EXPECT_EQ(day->Day(), DayManager::MaxDay);
  bg::log::SetQuiet(true);
  day->NewDay(-1);
  EXPECT_EQ(day->Day(), DayManager::MaxDay) << "no day after the last";
  day->NewDay(INT_MAX);
  EXPECT_EQ(day->Day(), DayManager::MaxDay);
  bg::log::SetQuiet(false);
  EXPECT_FALSE(day->IsCorpseTide() && day->IsEvacuationDay());
}

}  // namespace
