/*
 * Plays whole game days through the managers and panels, then checks what reaches the data folder
 * and the preferences and what a second entry into the scene brings back. Most tests take one
 * path: EnterGame lets start-up run, EndDay followed by NewDay(true) moves to the next day and
 * saves, and Reenter empties the world and loads the scene again. LeaveScene destroys the objects
 * behind the fixture's pointers, so BuildScene must run before those are used again. SaveOnDisk
 * reads the file through OpenSSL and not the game's own cipher code, so the stored format is
 * checked independently.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/app/app.h"
#include "platform/log/log.h"
#include "platform/render/color_adjustments.h"

namespace {

using KT::GameManager;
using KT::KT_GameHelper;

// Deciphers a save file with OpenSSL, knowing only the two build settings.
std::optional<std::string> OpenSslDecipher(const std::string& base64) {
  // The statics load each provider once per process. OpenSSL 3 keeps single DES in the legacy
  // provider, and loading a provider explicitly stops the default one from loading by itself, so
  // both are asked for.
  static OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
  static OSSL_PROVIDER* deflt = OSSL_PROVIDER_load(nullptr, "default");
  // Base64 text comes in groups of four characters, so a text of 10 (10 % 4 = 2) is refused before
  // decoding.
  if (!legacy || !deflt || base64.empty() || base64.size() % 4) return std::nullopt;

  // Decoding turns four characters into three bytes, so a buffer as long as the text is large
  // enough.
  std::vector<unsigned char> raw(base64.size());
  int rawLen = EVP_DecodeBlock(raw.data(), reinterpret_cast<const unsigned char*>(base64.data()),
                               static_cast<int>(base64.size()));
  if (rawLen < 0) return std::nullopt;
  // EVP_DecodeBlock counts the padding as zero bytes, which must come off again. For 24 characters
  // ending in "==" it returns 18; the last other character is at 21, so 24 - 21 - 1 = 2 is
  // subtracted and 16 bytes remain, two whole DES blocks.
  rawLen -= static_cast<int>(base64.size() - base64.find_last_not_of('=') - 1);

  const std::string hex = BG_SAVE_IV;
  unsigned char iv[8];
  // Two hex digits make one byte: i = 3 reads the digits at 6 and 7. The setting has to supply
  // sixteen digits.
  for (int i = 0; i < 8; ++i) iv[i] = static_cast<unsigned char>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
  // OpenSSL reads eight key bytes through the bare pointer and is told no length, so the setting
  // must supply at least that many.
  const std::string key = BG_SAVE_KEY;

  EVP_CIPHER* des = EVP_CIPHER_fetch(nullptr, "DES-CBC", nullptr);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  // Decryption may need room for one block beyond the input; 16 spare bytes cover the 8-byte DES
  // block.
  std::vector<unsigned char> plain(static_cast<size_t>(rawLen) + 16);
  int n = 0, tail = 0;
  // The chain stops at the first failing call. The final call checks the padding and appends its
  // bytes after the n already written, so a cipher text that is not whole blocks ends up as
  // nullopt.
  const bool ok = des && ctx &&
                  EVP_DecryptInit_ex2(ctx, des, reinterpret_cast<const unsigned char*>(key.data()), iv, nullptr) &&
                  EVP_DecryptUpdate(ctx, plain.data(), &n, raw.data(), rawLen) &&
                  EVP_DecryptFinal_ex(ctx, plain.data() + n, &tail);
  // Both are released before the result is looked at, so the failure path frees them too; OpenSSL
  // accepts null here if either was not created.
  EVP_CIPHER_CTX_free(ctx);
  EVP_CIPHER_free(des);
  if (!ok) return std::nullopt;
  return std::string(plain.begin(), plain.begin() + n + tail);
}

// CoreScene's SetUp gives each test an empty data folder and preferences and a loaded scene, but
// no frames have run yet. A test can therefore put files in place before EnterGame and have
// start-up find them.
class CoreFlow : public core_test::CoreScene {
 protected:
  // A new game played through day 1 into day 2, which saves at its start.
  void PlayIntoDayTwo() {
    // EndDay settles the day's accounts before NewDay(true) moves on and saves. A failed ASSERT
    // ends only this helper; the calling test carries on.
    EnterGame();
    ASSERT_EQ(day->Day(), 1);
    game->EndDay();
    game->NewDay(true);
    ASSERT_EQ(day->Day(), 2);
  }
  // Leaves the game scene and enters it again, as quitting and continuing would.
  void Reenter() {
    // The world is emptied first, so that Find cannot pick up objects of the earlier run. The data
    // folder and preferences are left alone, and start-up reads them once EnterGame runs frames.
    LeaveScene();
    BuildScene();
    EnterGame();
  }
  // Binary mode keeps the bytes exact for comparisons. A file that cannot be opened reads as an
  // empty string.
  std::string ReadData(const std::string& name) {
    std::ifstream f(DataPath(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  // Replaces the whole file. The temporary stream closes at the end of the statement, so the text
  // can be read back at once.
  void WriteData(const std::string& name, const std::string& text) {
    std::ofstream(DataPath(name), std::ios::binary) << text;
  }
  // A save of the given day and money as the game would write it, enciphered or in clear.
  void WriteSave(int savedDay, int money, bool encipher = true, const std::string& extra = "") {
    // Each record is JSON text held inside a JSON string, hence the escaped quotes. The extra text
    // is pasted right after the DayManager record, so it must begin with a comma.
    std::string json = R"({"m_SaveDic":{"GameManager":"{\"SaveMoney\":)" + std::to_string(money) +
                       R"(}","DayManager":"{\"Day\":)" + std::to_string(savedDay) + R"(}")" + extra + "}}";
    WriteData("Save.txt", encipher ? KT_GameHelper::EncryptDES(json, KT_GameHelper::SaveKeyText) : json);
    // The file and the flag are set together, as they stand after a successful save by the game.
    bg::Prefs::SetInt("GameSave", 1);
  }
  nlohmann::json SaveOnDisk() {
    auto plain = OpenSslDecipher(ReadData("Save.txt"));
    // EXPECT is used because ASSERT cannot return from a function with a result. A failed decipher
    // becomes JSON null, and unparsable text a discarded value; is_object() is false for both, so
    // callers can test for it.
    EXPECT_TRUE(plain.has_value()) << "Save.txt deciphers under the build settings";
    return nlohmann::json::parse(plain.value_or("null"), nullptr, false);
  }
};

TEST_F(CoreFlow, ANewGameStartsOnDayOneAndLeavesNoSave) {
  EnterGame();
  EXPECT_EQ(day->Day(), 1);
  EXPECT_EQ(game->Money(), 100663295);
  EXPECT_EQ(messages->speakKey(), "CAPTAIN_DAY1_0");
  for (int slot = 0; slot < 5; ++slot) EXPECT_FALSE(controls->WeaponButtonVisible(slot)) << slot;
  EXPECT_FALSE(controls->autoSupplyShown());
  EXPECT_FALSE(info->tabletButtonShown());
  for (int tab : {0, 2, 3, 4}) EXPECT_FALSE(tablet->ButtonInteractable(tab)) << tab;
  EXPECT_TRUE(tablet->ButtonInteractable(1)) << "the symptom guide is always open";
  EXPECT_EQ(game->dailySettlements().size(), 16u);
  EXPECT_FALSE(bg::Prefs::HasKey("GameSave"));
  EXPECT_TRUE(DataFiles().empty()) << "day 1 writes nothing";

  // The changed amount would show up after re-entry if anything of day 1 had been kept.
  game->SetMoney(5);
  Reenter();
  EXPECT_EQ(day->Day(), 1) << "leaving during day 1 and coming back is a new game again";
  EXPECT_EQ(game->Money(), 100663295);
}

TEST_F(CoreFlow, DayTwoIsSavedAsEncipheredJsonOfTheStore) {
  PlayIntoDayTwo();
  EXPECT_EQ(bg::Prefs::GetInt("GameSave", 0), 1);
  const std::string file = ReadData("Save.txt");
  // A brace is not in the Base64 alphabet, so finding none in the file rules out plain JSON.
  EXPECT_EQ(file.find('{'), std::string::npos) << "not in clear";

  nlohmann::json root = SaveOnDisk();
  ASSERT_TRUE(root.is_object());
  ASSERT_TRUE(root.contains("m_SaveDic"));
  const nlohmann::json& dic = root["m_SaveDic"];
  ASSERT_TRUE(dic.is_object());
  // Two layers are checked: every store entry is a string, and that string parses to an object of
  // its own.
  for (auto it = dic.begin(); it != dic.end(); ++it) {
    ASSERT_TRUE(it->is_string()) << it.key() << " holds its record as text";
    EXPECT_TRUE(nlohmann::json::parse(it->get<std::string>(), nullptr, false).is_object()) << it.key();
  }
  // A missing record makes at() throw, which fails the test; operator[] on this const object would
  // require the key to exist.
  auto record = [&](const char* key) { return nlohmann::json::parse(dic.at(key).get<std::string>()); };
  EXPECT_EQ(record("GameManager")["SaveMoney"], 100663295 - 150) << "day 1's base cost was paid";
  EXPECT_EQ(record("DayManager")["Day"], 2);
  EXPECT_EQ(record("Upgrade_M102")["IsUpgrade"], false);
  EXPECT_EQ(record("CharacterWeapon")["RegistryCount"], 1);
  EXPECT_EQ(std::filesystem::exists(DataPath("Save.txt.tmp")), false);
}

TEST_F(CoreFlow, ContinuingDayTwoRestoresMoneyDayAndWhatTheDayAllows) {
  PlayIntoDayTwo();
  Reenter();
  EXPECT_EQ(day->Day(), 2);
  EXPECT_EQ(day->DayStep(), 0) << "a continued day starts its guide afresh";
  EXPECT_EQ(messages->speakKey(), "CAPTAIN_DAY2_0");
  EXPECT_EQ(game->Money(), 100663295 - 150);
  EXPECT_TRUE(tablet->ButtonInteractable(0));
  EXPECT_FALSE(tablet->ButtonInteractable(2));
  EXPECT_FALSE(tablet->ButtonInteractable(3));
  EXPECT_FALSE(controls->autoSupplyShown());
  EXPECT_FALSE(controls->BtnVisible(KT::ETCButtonType::FlashLight));
  for (int slot = 0; slot < 5; ++slot) EXPECT_FALSE(controls->WeaponButtonVisible(slot)) << slot;
  EXPECT_TRUE(game->GetIncome().empty() && game->GetCost().empty()) << "day 2's morning books nothing";
  EXPECT_EQ(weapon->currentWeaponIndex(), -1);
}

// The slots are given out from the first upwards, so one count describes them: slotsGiven 3 on day
// 6 means slots 0 to 2 show and 3 and 4 do not. The day 12 row checks that what day 7 allows still
// holds later.
TEST_F(CoreFlow, ContinuingHandsOutWhatCouldBePickedUpBeforeTheSavedDay) {
  struct Case {
    int day;
    bool flashlight;
    int slotsGiven;
    bool tab0, tab2, tab3, autoSupply;
  };
  const Case cases[] = {
      {2, false, 0, true, false, false, false}, {3, true, 1, true, true, false, true},
      {4, true, 1, true, true, false, true},    {5, true, 2, true, true, false, true},
      {6, true, 3, true, true, true, true},     {7, true, 5, true, true, true, true},
      {12, true, 5, true, true, true, true},
  };
  // Each pass starts from a fresh scene, and the save is written before EnterGame because start-up
  // reads it in those first frames.
  for (const Case& c : cases) {
    LeaveScene();
    BuildScene();
    WriteSave(c.day, 1000);
    EnterGame();
    ASSERT_EQ(day->Day(), c.day);
    EXPECT_EQ(controls->BtnVisible(KT::ETCButtonType::FlashLight), c.flashlight) << "day " << c.day;
    for (int slot = 0; slot < 5; ++slot)
      EXPECT_EQ(controls->WeaponButtonVisible(slot), slot < c.slotsGiven) << "day " << c.day << " slot " << slot;
    EXPECT_EQ(tablet->ButtonInteractable(0), c.tab0) << "day " << c.day;
    EXPECT_EQ(tablet->ButtonInteractable(2), c.tab2) << "day " << c.day;
    EXPECT_EQ(tablet->ButtonInteractable(3), c.tab3) << "day " << c.day;
    EXPECT_EQ(controls->autoSupplyShown(), c.autoSupply) << "day " << c.day;
  }
}

TEST_F(CoreFlow, DayThreesSupportIsPaidOnceHoweverOftenTheDayIsContinued) {
  PlayIntoDayTwo();
  // The debt makes the two morning steps distinguishable: were the support merely added to it, the
  // morning would begin below 2000.
  game->SetMoney(-500);
  game->EndDay();
  game->NewDay(true);
  ASSERT_EQ(day->Day(), 3);
  const int morning = game->Money();
  ASSERT_EQ(morning, 2000) << "the debt is lifted and the support paid";
  // Three rounds show that repeats do not add up; a support paid again on continuing would give
  // 4000 after the first.
  for (int continued = 1; continued <= 3; ++continued) {
    Reenter();
    ASSERT_EQ(day->Day(), 3);
    EXPECT_EQ(game->Money(), morning) << "continued " << continued << " times";
    EXPECT_TRUE(day->IsCorpseTide());
    EXPECT_TRUE(objects["m_Day3AirWall"]->activeSelf());
    EXPECT_TRUE(info->tabletButtonShown()) << "the day's guide rings the tablet";
    EXPECT_TRUE(tablet->ButtonInteractable(2));
    EXPECT_TRUE(controls->autoSupplyShown());
    // The morning's row is on the continued day's ledger, once: the report adds up.
    const auto income = game->GetIncome();
    // ASSERT guards the indexing below, which needs one row to exist.
    ASSERT_EQ(income.size(), 1u);
    EXPECT_EQ(income[0].SettlementType, KT::SettlementType::SupportGoverment);
    EXPECT_EQ(income[0].Count, 1);
    EXPECT_EQ(income[0].Money, 2000);
  }
  // The day's accounts run on from the continued morning into the next save.
  game->EndDay();
  // Taken between the two calls, because EndDay has settled day 3 by now and NewDay writes this
  // amount into the save.
  const int evening = game->Money();
  game->NewDay(true);
  const nlohmann::json money = nlohmann::json::parse(SaveOnDisk()["m_SaveDic"]["GameManager"].get<std::string>());
  EXPECT_EQ(money["SaveMoney"], evening);

  // A day-3 save with no morning rows (made by hand, or by an older build) is taken as it is.
  for (int saved : {-500, 1000}) {
    LeaveScene();
    BuildScene();
    WriteSave(3, saved);
    EnterGame();
    // Continuing neither lifts the debt nor pays the support here: -500 stays -500, and 1000 does
    // not become 3000.
    EXPECT_EQ(game->Money(), saved);
    EXPECT_TRUE(game->GetIncome().empty() && game->GetCost().empty()) << saved;
  }
}

TEST_F(CoreFlow, APlainSaveLoadsAndKeepsWhatThisBuildDoesNotKnow) {
  WriteSave(4, 777, /*encipher=*/false,
            R"(,"Future_Key":"{\"Anything\":[1,2]}","CharacterWeapon":"{\"BombCount\":2,\"Drones\":9}")");
  // The day record also carries a member this build does not know.
  std::string text = ReadData("Save.txt");
  // The search text carries the backslashes because the record sits escaped inside the file. This
  // works only on a save written in clear.
  text.replace(text.find(R"({\"Day\":4})"), std::string(R"({\"Day\":4})").size(), R"({\"Day\":4,\"Weather\":\"rain\"})");
  WriteData("Save.txt", text);
  EnterGame();
  EXPECT_EQ(day->Day(), 4);
  EXPECT_EQ(game->Money(), 777);
  EXPECT_EQ(weapon->Bomb(), 2);
  // The store hands back the record's own text, with the file's outer layer of escaping already
  // removed.
  EXPECT_EQ(game->GetSaveData("Future_Key"), R"({"Anything":[1,2]})");

  game->EndDay();
  game->NewDay(true);
  nlohmann::json saved = SaveOnDisk();
  EXPECT_EQ(saved["m_SaveDic"]["Future_Key"], R"({"Anything":[1,2]})") << "unknown keys go back into the file";
  EXPECT_EQ(nlohmann::json::parse(saved["m_SaveDic"]["DayManager"].get<std::string>())["Day"], 5);
}

TEST_F(CoreFlow, TheSaveFlagIsWrittenOnlyWhenAbsent) {
  PlayIntoDayTwo();
  ASSERT_EQ(bg::Prefs::GetInt("GameSave", 0), 1);
  // If the next save wrote the flag again, this 7 would turn back into 1.
  bg::Prefs::SetInt("GameSave", 7);  // a value only this test writes
  game->EndDay();
  game->NewDay(true);
  EXPECT_EQ(bg::Prefs::GetInt("GameSave", 0), 7);
  EXPECT_EQ(day->Day(), 3);
}

TEST_F(CoreFlow, ARecordThatIsNotUtf8StillSaves) {
  PlayIntoDayTwo();
  // The bytes ff and fe never occur in UTF-8, and nlohmann's dump throws on such text by default.
  // Only the start of the record is compared afterwards, since the bad bytes need not come back
  // unchanged.
  game->SetSaveData("Broken", std::string("name \xff\xfe end"));
  game->EndDay();
  EXPECT_NO_THROW(game->NewDay(true));
  nlohmann::json saved = SaveOnDisk();
  ASSERT_TRUE(saved.is_object());
  EXPECT_EQ(nlohmann::json::parse(saved["m_SaveDic"]["DayManager"].get<std::string>())["Day"], 3);
  EXPECT_TRUE(saved["m_SaveDic"]["Broken"].get<std::string>().starts_with("name "));
}

// No frames run in this test, so the store holds nothing but the test's own key, and writing it
// twice must leave one entry.
TEST_F(CoreFlow, TheStoreAnswersEmptyForUnknownKeysAndKeepsTheLastWrite) {
  EXPECT_EQ(game->GetSaveData("NeverSet"), "");
  game->SetSaveData("Key", "first");
  game->SetSaveData("Key", "second");
  EXPECT_EQ(game->GetSaveData("Key"), "second");
  EXPECT_EQ(game->saveData().m_SaveDic.size(), 1u);
}

TEST_F(CoreFlow, MoneyRecordLoadsOnlyWhenPresent) {
  game->SetMoney(42);
  game->Load();
  EXPECT_EQ(game->Money(), 42) << "no record: unchanged";
  game->Save();
  // Changed after Save, so the following Load has to bring back 42 and not keep the live amount.
  game->SetMoney(-3);
  game->Load();
  EXPECT_EQ(game->Money(), 42) << "the retry's way back to the saved money";
}

// A crash after the new save was written beside the old one but before it replaced it leaves
// exactly that on disk: the old save whole, and the half-finished new one as a temporary file.
TEST_F(CoreFlow, ACrashBeforeTheRenameLeavesTheOldSaveLoadable) {
  PlayIntoDayTwo();
  const std::string old = ReadData("Save.txt");
  const std::string next = KT_GameHelper::EncryptDES(R"({"m_SaveDic":{"DayManager":"{\"Day\":3}"}})",
                                                     KT_GameHelper::SaveKeyText);
  // The interrupted save holds day 3, so picking it up by mistake would show as a day other than
  // 2.
  WriteData("Save.txt.tmp", next.substr(0, next.size() / 2));

  Reenter();
  EXPECT_EQ(day->Day(), 2);
  EXPECT_EQ(game->Money(), 100663295 - 150);
  // Continuing only reads: the save is still the same, byte for byte.
  EXPECT_EQ(ReadData("Save.txt"), old);

  game->EndDay();
  game->NewDay(true);
  EXPECT_EQ(nlohmann::json::parse(SaveOnDisk()["m_SaveDic"]["DayManager"].get<std::string>())["Day"], 3);
  EXPECT_FALSE(std::filesystem::exists(DataPath("Save.txt.tmp"))) << "the leftover was replaced and renamed";
}

TEST_F(CoreFlow, AFailedWriteKeepsThePreviousSave) {
  PlayIntoDayTwo();
  const std::string old = ReadData("Save.txt");
  // A folder where the temporary file would go makes the write fail before anything is replaced.
  std::filesystem::create_directories(m_dir / "data" / "Save.txt.tmp" / "blocker");
  bg::log::SetQuiet(true);
  // The capture brackets just the day change, so the lines searched below come from the failing
  // save.
  bg::log::BeginCapture();
  game->EndDay();
  game->NewDay(true);
  auto lines = bg::log::EndCapture();
  bg::log::SetQuiet(false);
  EXPECT_EQ(ReadData("Save.txt"), old);
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("could not write Save.txt") != std::string::npos; }));
  std::filesystem::remove_all(m_dir / "data" / "Save.txt.tmp");
  Reenter();
  EXPECT_EQ(day->Day(), 2) << "the old save still continues";
}

TEST_F(CoreFlow, AFirstSaveThatFailsOffersNoContinue) {
  EnterGame();
  // The inner folder keeps Save.txt.tmp from being empty, so a plain remove cannot clear it out of
  // the way.
  std::filesystem::create_directories(m_dir / "data" / "Save.txt.tmp" / "blocker");
  bg::log::SetQuiet(true);
  game->EndDay();
  game->NewDay(true);
  bg::log::SetQuiet(false);
  // The flag depends on a successful write; set without a file, it would promise a save that does
  // not exist.
  EXPECT_FALSE(bg::Prefs::HasKey("GameSave"));
  EXPECT_FALSE(std::filesystem::exists(DataPath("Save.txt")));
}

TEST_F(CoreFlow, ABadSaveStartsANewGameAndIsKeptAside) {
  const std::string good = KT_GameHelper::EncryptDES(R"({"m_SaveDic":{"DayManager":"{\"Day\":6}"}})",
                                                     KT_GameHelper::SaveKeyText);
  std::string garbage;
  // Repeatable junk: the values run 11, 84, 157 and so on. As 73 is odd, the first 256 steps hit
  // every byte value once, so 300 bytes include all of them.
  for (int i = 0; i < 300; ++i) garbage.push_back(static_cast<char>((i * 73 + 11) % 256));
  struct Case {
    const char* what;
    std::optional<std::string> file;  // nullopt: no file at all
    const char* reason;
    const char* notice = "SAVE_DAMAGED_NEW_GAME";
  };
  // Taking 5 characters off breaks the Base64 groups of four, while taking 12 off leaves whole
  // groups, so that case gets past a length check and must be caught later. The two JSON rows are
  // well formed but have the wrong shape: an array at the top, and a record that is an object
  // instead of text.
  const Case cases[] = {
      {"truncated", good.substr(0, good.size() - 5), "not a saved game"},
      {"truncated on a Base64 quad", good.substr(0, good.size() - 12), "not a saved game"},
      {"empty", "", "not a saved game"},
      {"not Base64", "Hello, this is not what we wrote.\n", "not a saved game"},
      {"garbage", garbage, "not a saved game"},
      {"JSON of another shape", R"([{"m_SaveDic":{}}])", "not a saved game"},
      {"a store of non-texts", R"({"m_SaveDic":{"DayManager":{"Day":6}}})", "not a saved game"},
      {"missing", std::nullopt, "missing", "SAVE_MISSING_NEW_GAME"},
  };
  for (const Case& c : cases) {
    // The data folder is emptied on every pass so that the copy set aside is number 1 each time.
    // The flag is set anew because the previous pass is expected to have removed it.
    LeaveScene();
    std::filesystem::remove_all(m_dir / "data");
    std::filesystem::create_directories(m_dir / "data");
    BuildScene();
    bg::Prefs::SetInt("GameSave", 1);
    if (c.file) WriteData("Save.txt", *c.file);

    bg::log::SetQuiet(true);
    bg::log::BeginCapture();
    EnterGame();
    auto lines = bg::log::EndCapture();
    bg::log::SetQuiet(false);

    EXPECT_EQ(day->Day(), 1) << c.what;
    EXPECT_EQ(game->Money(), 100663295) << c.what;
    EXPECT_FALSE(bg::Prefs::HasKey("GameSave")) << c.what << ": no Continue for a save that is not there";
    EXPECT_TRUE(messages->messageShown()) << c.what;
    EXPECT_EQ(messages->messageText(), KT_GameHelper::GetLocalizedText(c.notice)) << c.what;
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.find(c.reason) != std::string::npos; }))
        << c.what;
    EXPECT_FALSE(std::filesystem::exists(DataPath("Save.txt"))) << c.what;
    // With no file there is nothing to set aside, so the folder must stay empty.
    if (c.file) {
      EXPECT_EQ(ReadData("Save.damaged-1.txt"), *c.file) << c.what << ": kept byte for byte";
    } else {
      EXPECT_TRUE(DataFiles().empty()) << c.what;
    }
  }
}

// Number 1 is already taken, so the new bad save has to move on to number 2 and leave the first
// untouched.
TEST_F(CoreFlow, AnotherBadSaveNeverOverwritesAnEarlierOne) {
  WriteData("Save.damaged-1.txt", "the first bad save");
  WriteData("Save.txt", "the second bad save");
  bg::Prefs::SetInt("GameSave", 1);
  bg::log::SetQuiet(true);
  EnterGame();
  bg::log::SetQuiet(false);
  EXPECT_EQ(ReadData("Save.damaged-1.txt"), "the first bad save");
  EXPECT_EQ(ReadData("Save.damaged-2.txt"), "the second bad save");
  EXPECT_EQ(day->Day(), 1);
}

TEST_F(CoreFlow, CharacterIsPutBackOnFootEveryDay) {
  EnterGame();
  // Everything the new morning must undo is put out of place first: drone, movement, both panels,
  // the weapon in hand and the screen's saturation.
  movement->InDrone = true;
  movement->SetCanMove(false);
  controls->SetActive(false);
  info->SetActive(false);
  weapon->EquipWeapon(5);
  game->SetColorAdj(-100);
  game->EndDay();
  game->NewDay(true);
  EXPECT_FALSE(movement->InDrone);
  EXPECT_TRUE(movement->CanMove());
  EXPECT_TRUE(controls->isShown());
  EXPECT_TRUE(info->isShown());
  EXPECT_EQ(weapon->currentWeaponIndex(), -1);
  // The manager's value and the camera component are checked separately, since one could be reset
  // without the other.
  EXPECT_FLOAT_EQ(game->ColorAdjSaturation(), -12.5f);
  EXPECT_FLOAT_EQ(Named("Camera")->GetComponent<bg::ColorAdjustments>()->saturation, -12.5f) << "the screen itself";
}

TEST_F(CoreFlow, HelicopterFliesOverTheReportButTheDogWaits) {
  auto* dog = Named("Dog")->GetComponent<bg::AudioSource>();
  ASSERT_TRUE(dog);
  // 8000 samples at 8000 per second make one second of sound. Looping keeps it going, so when the
  // barking ends later it is the game that ended it and not the clip.
  dog->SetClip(bg::AudioClip::FromSamples("Bark", std::vector<int16_t>(8000), 1, 8000));
  dog->loop = true;
  EnterGame();
  report->SetActive(true);
  ASSERT_FALSE(game->PlayBgSound());
  // Counted from here, because the helicopter may already have played during EnterGame.
  const int before = audio->playCount("Helicopter");
  Seconds(61.0f);  // past the longest helicopter and dog intervals of the scene
  EXPECT_GT(audio->playCount("Helicopter"), before) << "the helicopter ignores the report";
  EXPECT_FALSE(dog->isPlaying()) << "the dog keeps quiet while the report is up";

  report->SetActive(false);
  bool barked = false;
  // Waits at most 31 seconds, 31 * 60 = 1860 frames, and stops on the first frame with barking, so
  // the ten seconds below are measured from the start of the bout.
  for (int i = 0; i < 31 * 60 && !barked; ++i) {
    Frames(1);
    barked = dog->isPlaying();
  }
  EXPECT_TRUE(barked);
  // Half a second more than the bout leaves room for frame rounding.
  Seconds(10.5f);
  EXPECT_FALSE(dog->isPlaying()) << "a bout of barking stops after its ten seconds";
  EXPECT_TRUE(dog->isPaused());
}

}  // namespace

namespace {

TEST_F(CoreFlow, TheFirstSceneOpensTheMainMenu) {
  LeaveScene();
  ASSERT_TRUE(bg::SceneManager::LoadSceneNow("Init"));
  // No App runs here, so the scheduler and the scene manager are both stepped by hand. The menu
  // has 120 frames, two seconds, to appear.
  for (int i = 0; i < 120 && bg::SceneManager::activeScene().name != "MainMenu"; ++i) {
    bg::Scheduler::Advance(1.0f / 60.0f);
    bg::SceneManager::Tick();
  }
  EXPECT_EQ(bg::SceneManager::activeScene().name, "MainMenu");
}

}  // namespace

namespace {

// The same start-up in the engine's own main loop, headless: the scene loads in onStart, the
// scheduler runs the timers in its pass after Update.
TEST_F(CoreFlow, ANewGameRunsInTheMainLoop) {
  // The fixture's scene goes first, so the managers found later are those loaded by the app's own
  // onStart.
  LeaveScene();
  bg::AppOptions options;
  options.headless = true;
  bg::App app(options);
  app.AddSubsystem(std::make_unique<bg::SceneManager>());
  app.AddSubsystem(std::make_unique<bg::Scheduler>());
  // A failed ASSERT leaves only the lambda, so the managers are checked again after the steps.
  app.onStart = [] { ASSERT_TRUE(bg::SceneManager::LoadSceneNow("spine")); };
  ASSERT_TRUE(app.Init());
  for (int i = 0; i < 60; ++i) app.Step();
  // Looked up through Instance() because the fixture's pointers still refer to the objects
  // LeaveScene destroyed.
  auto* gm = KT::GameManager::Instance();
  auto* dm = KT::DayManager::Instance();
  ASSERT_TRUE(gm && dm);
  EXPECT_EQ(dm->Day(), 1);
  EXPECT_EQ(gm->Money(), 100663295);
  gm->EndDay();
  gm->NewDay(true);
  EXPECT_TRUE(std::filesystem::exists(DataPath("Save.txt")));
  app.Shutdown();
}

}  // namespace
