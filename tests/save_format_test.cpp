// The saved form of the game's records, checked against saves written by earlier builds
// (tests/data/saves): every fixture loads to the state it was written from, and writing that state
// again gives the same text, byte for byte. Also how forgiving reading is with odd or old saves.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "core_fixture.h"
#include "platform/text/json.h"
#include "platform/text/json_internal.h"
#include "survivors/SurvivorRecords.h"

namespace {

using namespace KT;

// Binary mode keeps line ends as they are on disk, which the byte comparisons need. A file that
// cannot be opened records a failure but does not stop the caller, which then goes on with empty
// text.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(BG_SOURCE_DIR) + "/tests/data/saves/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every member name at every depth ("SurvivorData.Name", "AppearanceDatas[].Index"...).
void MemberNames(const bg::Json& j, const std::string& at, std::set<std::string>& out) {
  // The prefix carries its own trailing dot: under "SurvivorData." the key "Name" is stored as
  // "SurvivorData.Name". Plain values add nothing themselves, since their key was stored by the
  // object around them.
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      out.insert(at + it.key());
      MemberNames(*it, at + it.key() + ".", out);
    }
  } else if (j.is_array()) {
    // Swaps the trailing dot for "[].", so "AppearanceDatas." becomes "AppearanceDatas[]." for
    // every entry. With an empty prefix, size() - 1 wraps to the largest size_t and substr still
    // returns an empty string.
    for (const bg::Json& e : j) MemberNames(e, at.substr(0, at.size() - 1) + "[].", out);
  }
}
// Entries of one list share their names, so the set tells which members exist but not how often or
// in what order. Comparing two sets names a missing or extra member more clearly than two long
// texts do.
std::set<std::string> MemberNames(const std::string& text) {
  std::set<std::string> out;
  MemberNames(bg::Json::parse(text), "", out);
  return out;
}

// The records the fixtures were written from.
SurvivorSaveData FullSurvivor() {
  // These values and survivor_full.json must change together, because the test compares them in
  // both directions: the file read into a record, and this record written as text.
  SurvivorSaveData s;
  s.Sex = Sex::Female;
  s.SurvivorData.Name = "Ines";
  s.SurvivorData.Surname = "Varga";
  s.SurvivorData.Sex = "Female";
  s.SurvivorData.Age = 34;
  s.SurvivorData.City = "Port North";
  s.SurvivorData.Street = "12 Quay Road";
  s.SurvivorData.Temperature = 38.7f;
  s.SurvivorData.Pulse = 112;
  s.SurvivorData.BreathType = BreathType::VirusBreath;
  s.SurvivorData.IsInfector = true;
  s.HairColor = bg::Color(0.31f, 0.2f, 0.12f, 1);
  s.BeardColor = bg::Color(0.5f, 0.5f, 0.5f, 0.75f);
  s.Pos = glm::vec3(12.25f, 0.5f, -3.125f);
  // glm::quat takes w first: w = cos(22.5°) and y = sin(22.5°), a turn of 45° about the y axis.
  // Swapped components would show up as a different rotation after loading.
  s.Rot = glm::quat(0.9238795f, 0, 0.3826834f, 0);
  s.BlockStandIndex = 3;
  s.InQuarantine = true;
  s.StandQuarantineDay = 4;
  s.FallInZombie = true;
  s.IsSick = true;
  s.IsCheckTemperature = true;
  s.IsInBig = true;
  s.TentIndex = 2;
  s.MarkNotInfectors = {NotInfector::Herpes, NotInfector::Weapon};
  s.MarkPossibleInfectors = {PossibleInfector::Cough, PossibleInfector::SkinCuts};
  s.MarkDefiniteInfectors = {DefiniteInfector::BiteMark};
  s.GlassIndex = 1;
  s.BeardTypes = {BeardType::Moustache, BeardType::Goatee};
  s.AppearanceDatas = {{BodyType::Body, 0, 2}, {BodyType::Head, 1, -1}, {BodyType::Shirt, 3, 1}, {BodyType::Hat, 0, -1}};
  // The three scar lists mix entries that have a painting with entries holding std::nullopt, so
  // both written forms of the optional member are covered.
  s.NotInfectorDatas = {
      {NotInfector::Herpes, PaintBodyScarData{ScarType::Herpes, BodyType::Head, 4, glm::vec2(0.5f, -0.25f)}},
      {NotInfector::Weapon, std::nullopt}};
  s.PossibleInfectorDatas = {
      {PossibleInfector::SkinCuts, PaintBodyScarData{ScarType::SkinCuts, BodyType::Body, 2, glm::vec2(-1.5f, 3.0f)}},
      {PossibleInfector::Cough, std::nullopt}};
  s.DefiniteInfectorDatas = {
      {DefiniteInfector::BiteMark, PaintBodyScarData{ScarType::BiteMark, BodyType::Body, 9, glm::vec2(-2.5f, -1.25f)}}};
  s.TakeBaggage = {0, 5};
  s.TakeWeapon = {1, 4};
  s.TakeZombieBaggage = {2};
  return s;
}

// Sets a few members and leaves the rest at their defaults, so the fixture also pins how untouched
// members and empty lists are written.
SurvivorSaveData BareSurvivor() {
  SurvivorSaveData s;
  s.SurvivorData.Name = "Tom";
  s.SurvivorData.Surname = "Reed";
  s.SurvivorData.Sex = "Male";
  s.SurvivorData.Age = 58;
  s.SurvivorData.Temperature = 36.6f;
  s.SurvivorData.Pulse = 72;
  s.AppearanceDatas = {{BodyType::Body, 1, 0}, {BodyType::Head, 0, -1}};
  s.NotInfectorDatas = {{NotInfector::YellowEyes, std::nullopt}};
  return s;
}

// Compares member by member, so a failure names the one that differs. Floats are compared exactly:
// a value such as 38.7f has to come back from its text as the very same float. A member added to
// the record needs its own line here.
void ExpectSameSurvivor(const SurvivorSaveData& got, const SurvivorSaveData& want) {
  EXPECT_EQ(got.Sex, want.Sex);
  EXPECT_EQ(got.SurvivorData.Name, want.SurvivorData.Name);
  EXPECT_EQ(got.SurvivorData.Surname, want.SurvivorData.Surname);
  EXPECT_EQ(got.SurvivorData.Sex, want.SurvivorData.Sex);
  EXPECT_EQ(got.SurvivorData.Age, want.SurvivorData.Age);
  EXPECT_EQ(got.SurvivorData.City, want.SurvivorData.City);
  EXPECT_EQ(got.SurvivorData.Street, want.SurvivorData.Street);
  EXPECT_EQ(got.SurvivorData.Temperature, want.SurvivorData.Temperature);
  EXPECT_EQ(got.SurvivorData.Pulse, want.SurvivorData.Pulse);
  EXPECT_EQ(got.SurvivorData.BreathType, want.SurvivorData.BreathType);
  EXPECT_EQ(got.SurvivorData.HeadPhoto, nullptr) << "the photo is taken again, never loaded";
  EXPECT_EQ(got.SurvivorData.IsInfector, want.SurvivorData.IsInfector);
  EXPECT_EQ(got.HairColor, want.HairColor);
  EXPECT_EQ(got.BeardColor, want.BeardColor);
  EXPECT_EQ(got.Pos, want.Pos);
  EXPECT_EQ(got.Rot, want.Rot);
  EXPECT_EQ(got.BlockStandIndex, want.BlockStandIndex);
  EXPECT_EQ(got.InQuarantine, want.InQuarantine);
  EXPECT_EQ(got.StandQuarantineDay, want.StandQuarantineDay);
  EXPECT_EQ(got.FallInZombie, want.FallInZombie);
  EXPECT_EQ(got.IsSick, want.IsSick);
  EXPECT_EQ(got.IsCheckTemperature, want.IsCheckTemperature);
  EXPECT_EQ(got.IsInBig, want.IsInBig);
  EXPECT_EQ(got.TentIndex, want.TentIndex);
  EXPECT_EQ(got.MarkNotInfectors, want.MarkNotInfectors);
  EXPECT_EQ(got.MarkPossibleInfectors, want.MarkPossibleInfectors);
  EXPECT_EQ(got.MarkDefiniteInfectors, want.MarkDefiniteInfectors);
  EXPECT_EQ(got.GlassIndex, want.GlassIndex);
  EXPECT_EQ(got.BeardTypes, want.BeardTypes);
  EXPECT_EQ(got.AppearanceDatas, want.AppearanceDatas);
  EXPECT_EQ(got.NotInfectorDatas, want.NotInfectorDatas);
  EXPECT_EQ(got.PossibleInfectorDatas, want.PossibleInfectorDatas);
  EXPECT_EQ(got.DefiniteInfectorDatas, want.DefiniteInfectorDatas);
  EXPECT_EQ(got.TakeBaggage, want.TakeBaggage);
  EXPECT_EQ(got.TakeWeapon, want.TakeWeapon);
  EXPECT_EQ(got.TakeZombieBaggage, want.TakeZombieBaggage);
}

// Each case goes from file to record and back to text, and also from the hand-built record to
// text. An ASSERT that fails ends the whole test, so the cases after it do not run.
TEST(SaveFixtures, SurvivorRecordsLoadAsWrittenAndWriteTheSameText) {
  const struct {
    const char* file;
    SurvivorSaveData written;
  } cases[] = {
      {"survivor_full.json", FullSurvivor()},
      {"survivor_bare.json", BareSurvivor()},
      {"survivor_default.json", SurvivorSaveData{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string text = Fixture(c.file);
    const std::optional<SurvivorSaveData> loaded = bg::FromJsonText<SurvivorSaveData>(text);
    ASSERT_TRUE(loaded.has_value());
    ExpectSameSurvivor(*loaded, c.written);
    const std::string again = bg::ToJsonText(*loaded);
    // Checked before the full text so that a renamed, lost or added member is reported by name.
    EXPECT_EQ(MemberNames(again), MemberNames(text));
    EXPECT_EQ(again, text);
    // Writes the record that never went through reading. A mistake in reading that writing happens
    // to undo would pass the line above; this one and the member checks catch it.
    EXPECT_EQ(bg::ToJsonText(c.written), text);
  }
}

TEST(SaveFixtures, SmallRecordsLoadAsWrittenAndWriteTheSameText) {
  // Each case loads its file, checks the values and writes the loaded record again.
  const struct {
    const char* file;
    // Hides the record type, so different records fit in one table. It returns the text written
    // again, or nullopt when the file could not be read. The values are checked with EXPECT
    // because ASSERT works only in functions returning void.
    std::function<std::optional<std::string>(const std::string&)> loadCheckWrite;
  } cases[] = {
      {"day.json",
       [](const std::string& t) -> std::optional<std::string> {
         auto r = bg::FromJsonText<DayManager::DayData>(t);
         if (!r) return std::nullopt;
         EXPECT_EQ(r->Day, 5);
         return bg::ToJsonText(*r);
       }},
      {"game.json",
       [](const std::string& t) -> std::optional<std::string> {
         auto r = bg::FromJsonText<GameManager::GameData>(t);
         if (!r) return std::nullopt;
         // The amount also shows a loss of precision: floats of this size are 8 apart, so passing
         // through one would turn 100663145 into 100663144.
         EXPECT_EQ(r->SaveMoney, 100663145);
         return bg::ToJsonText(*r);
       }},
      {"weapon.json",
       [](const std::string& t) -> std::optional<std::string> {
         auto r = bg::FromJsonText<KT_CharacterWeapon::WeaponData>(t);
         if (!r) return std::nullopt;
         EXPECT_EQ(r->BombCount, 3);
         EXPECT_EQ(r->BaitCount, 2);
         EXPECT_EQ(r->AirStrikeCount, 1);
         EXPECT_EQ(r->RegistryCount, 4);
         return bg::ToJsonText(*r);
       }},
      {"upgrade_item.json",
       [](const std::string& t) -> std::optional<std::string> {
         auto r = bg::FromJsonText<KT_UpgradeItem::UpgradeItemData>(t);
         if (!r) return std::nullopt;
         EXPECT_TRUE(r->IsUpgrade);
         return bg::ToJsonText(*r);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string text = Fixture(c.file);
    const std::optional<std::string> again = c.loadCheckWrite(text);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, text);
  }
}

TEST(SaveFixtures, TheSaveFileReadsAsItsStoreAndIsWrittenBackByteForByte) {
  const std::string file = Fixture("Save.txt");
  const std::string plain = Fixture("Save.plain.json");
  EXPECT_EQ(KT_GameHelper::DecryptDES(file, KT_GameHelper::SaveKeyText), plain);
  // The store maps a record's key to that record's own JSON as a string. The inner JSON is
  // therefore compared as text, and even a change in spacing or member order inside a record
  // counts as a difference.
  const std::optional<GameManager::SaveData> data = GameManager::SaveDataFromJson(plain);
  ASSERT_TRUE(data.has_value());
  const std::map<std::string, std::string> want = {
      {"BaseManager", R"({"BlockSurvivorData":[],"QuarantineSurvivorData":[]})"},
      {"CharacterWeapon", R"({"AirStrikeCount":0,"BaitCount":0,"BombCount":0,"RegistryCount":1})"},
      {"DayManager", R"({"Day":2})"},
      {"GameManager", R"({"SaveMoney":100663145})"},
      {"Upgrade_M102", R"({"IsUpgrade":false})"},
  };
  EXPECT_EQ(data->m_SaveDic, want);
  EXPECT_EQ(GameManager::SaveDataToJson(*data), plain);
  // Equal bytes are possible only while encryption gives the same output for the same text and
  // key. Mixing in anything that varies from run to run would break this line even if the save
  // still loaded.
  EXPECT_EQ(KT_GameHelper::EncryptDES(GameManager::SaveDataToJson(*data), KT_GameHelper::SaveKeyText), file);
}

// The fixture save continued in the game scene: what it restores, and that saving again at once
// writes the very same file.
class SaveFixtureGame : public core_test::CoreScene {};

// The save and the flag are put in place before EnterGame, so the scene starts with something to
// continue. The checks that follow cover the calendar, money, weapon and upgrade records.
TEST_F(SaveFixtureGame, ContinuingTheDayTwoSaveRestoresItAndSavingWritesTheSameFile) {
  const std::string file = Fixture("Save.txt");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the game reads it.
  std::ofstream(DataPath("Save.txt"), std::ios::binary) << file;
  bg::Prefs::SetInt(KT_GameHelper::GameSaveKey, 1);
  EnterGame();
  EXPECT_EQ(day->Day(), 2);
  EXPECT_EQ(game->Money(), 100663145);
  EXPECT_EQ(weapon->registryCount(), 1);
  EXPECT_FALSE(upgrade->IsUpgrade());

  game->SaveGame();
  std::ifstream in(DataPath("Save.txt"), std::ios::binary);
  // Compares the whole file as stored, so a record added, dropped or worded differently by a load
  // and a save fails here.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), file);
}

// The day-2 save as the game wrote it before the base kept its Block and Quarantine: it still
// continues to the same state, and saving again keeps every record it had, word for word, adding
// only the base's (empty) one.
TEST_F(SaveFixtureGame, ASaveFromBeforeTheBaseRecordContinuesAndKeepsItsRecords) {
  const std::string file = Fixture("Save.first.txt");
  const std::optional<GameManager::SaveData> before =
      GameManager::SaveDataFromJson(KT_GameHelper::DecryptDES(file, KT_GameHelper::SaveKeyText));
  ASSERT_TRUE(before.has_value());
  // Guards the fixture itself: if it already held this record, the count of one added record at
  // the end would mean nothing.
  ASSERT_FALSE(before->m_SaveDic.contains("BaseManager"));
  std::ofstream(DataPath("Save.txt"), std::ios::binary) << file;
  bg::Prefs::SetInt(KT_GameHelper::GameSaveKey, 1);
  EnterGame();
  EXPECT_EQ(day->Day(), 2);
  EXPECT_EQ(game->Money(), 100663145);
  EXPECT_EQ(weapon->registryCount(), 1);
  EXPECT_FALSE(upgrade->IsUpgrade());

  game->SaveGame();
  std::ifstream in(DataPath("Save.txt"), std::ios::binary);
  const std::optional<GameManager::SaveData> after = GameManager::SaveDataFromJson(
      KT_GameHelper::DecryptDES(std::string(std::istreambuf_iterator<char>(in), {}), KT_GameHelper::SaveKeyText));
  ASSERT_TRUE(after.has_value());
  // Walks the old records, so a lost or reworded one is reported by its key. New records are not
  // noticed here; the size check after the loop limits them to exactly one, and the last line says
  // which one that is.
  for (const auto& [key, text] : before->m_SaveDic) {
    ASSERT_TRUE(after->m_SaveDic.contains(key)) << key;
    EXPECT_EQ(after->m_SaveDic.at(key), text) << key;
  }
  EXPECT_EQ(after->m_SaveDic.size(), before->m_SaveDic.size() + 1);
  EXPECT_EQ(after->m_SaveDic.at("BaseManager"), R"({"BlockSurvivorData":[],"QuarantineSurvivorData":[]})");
}

// ---- reading what older saves lack, refusing what does not fit ------------------------------------

TEST(SaveRecords, ReadingKeepsDefaultsForWhatIsMissingAndIgnoresWhatIsUnknown) {
  // Every text here must give a record, and each case then checks both the members it names and
  // some it leaves out.
  const struct {
    const char* what;
    const char* text;
    std::function<void(const SurvivorSaveData&)> check;
  } cases[] = {
      {"unknown members are ignored", R"({"TentIndex":3,"Weather":"rain","SurvivorData":{"Name":"Ada","Nickname":"A"}})",
       [](const SurvivorSaveData& s) {
         EXPECT_EQ(s.TentIndex, 3);
         EXPECT_EQ(s.SurvivorData.Name, "Ada");
       }},
      {"missing members keep the defaults", R"({"Sex":1})",
       [](const SurvivorSaveData& s) {
         EXPECT_EQ(s.Sex, Sex::Female);
         // -1 is the default for both indices, so a missing member cannot be mistaken for a saved
         // index 0.
         EXPECT_EQ(s.TentIndex, -1);
         EXPECT_EQ(s.GlassIndex, -1);
         EXPECT_EQ(glm::quat(s.Rot), glm::quat(1, 0, 0, 0));
         EXPECT_TRUE(s.AppearanceDatas.empty());
       }},
      {"null keeps the default", R"({"TentIndex":null,"Rot":null,"SurvivorData":{"Temperature":null}})",
       [](const SurvivorSaveData& s) {
         EXPECT_EQ(s.TentIndex, -1);
         EXPECT_EQ(s.Rot.w, 1.0f);
         EXPECT_EQ(s.SurvivorData.Temperature, 0.0f);
       }},
      {"a painting written as null is no painting",
       R"({"NotInfectorDatas":[{"NotInfector":2,"PaintBodyScarData":null},{"NotInfector":1,"PaintBodyScarData":{"ScarIndex":4}}]})",
       [](const SurvivorSaveData& s) {
         // Stops this check before the entries are indexed. Inside the lambda an ASSERT leaves
         // only the lambda, so the loop still goes on to the next case.
         ASSERT_EQ(s.NotInfectorDatas.size(), 2u);
         EXPECT_EQ(s.NotInfectorDatas[0].NotInfector, NotInfector::Herpes);
         EXPECT_FALSE(s.NotInfectorDatas[0].PaintBodyScarData.has_value());
         ASSERT_TRUE(s.NotInfectorDatas[1].PaintBodyScarData.has_value());
         EXPECT_EQ(s.NotInfectorDatas[1].PaintBodyScarData->ScarIndex, 4);
         // The text gives only ScarIndex, so the scar type comes from the default of the nested
         // record: defaults are kept inside list entries too.
         EXPECT_EQ(s.NotInfectorDatas[1].PaintBodyScarData->ScarType, ScarType::Herpes);
       }},
      {"the head photo is never read", R"({"SurvivorData":{"HeadPhoto":"Checks","Name":"Ada"}})",
       [](const SurvivorSaveData& s) {
         EXPECT_EQ(s.SurvivorData.HeadPhoto, nullptr);
         EXPECT_EQ(s.SurvivorData.Name, "Ada");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<SurvivorSaveData> s = bg::FromJsonText<SurvivorSaveData>(c.text);
    ASSERT_TRUE(s.has_value());
    c.check(*s);
  }
}

// A member that is there but does not fit is damage, never a silent default: the save holding it is
// set aside whole rather than continued as a mix of saved and new values.
TEST(SaveRecords, AMemberThatDoesNotFitMakesTheRecordUnreadable) {
  // Damage at any depth refuses the whole survivor: in [1,"x",3] the good entries are not kept.
  // 3000000000 lies above 2147483647, the largest 32-bit int, and would become -1294967296 if it
  // were allowed to wrap.
  const struct {
    const char* what;
    const char* text;
  } cases[] = {
      {"an int written as text", R"({"TentIndex":"two"})"},
      {"a nested member of the wrong type", R"({"SurvivorData":{"Age":"old"}})"},
      {"a bool written as a number", R"({"IsSick":1})"},
      {"a list where a record belongs", R"({"TakeWeapon":{"a":1}})"},
      {"a list with one bad entry", R"({"TakeBaggage":[1,"x",3]})"},
      {"a record that is not an object", R"({"SurvivorData":"Ada"})"},
      {"a record in a list that is not an object", R"({"AppearanceDatas":[5,{"BodyType":4,"Index":2}]})"},
      {"a painting that is not an object", R"({"NotInfectorDatas":[{"NotInfector":2,"PaintBodyScarData":3}]})"},
      {"an int too big for its type", R"({"TentIndex":3000000000})"},
      {"a fraction where a whole number belongs", R"({"GlassIndex":2.5})"},
      {"an enum name that does not exist", R"({"AppearanceDatas":[{"BodyType":"Cape"}]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(bg::FromJsonText<SurvivorSaveData>(c.text).has_value()) << c.text;
  }
}

// Covers empty text, plain words, other JSON values and an object cut off in the middle. A bare
// null is refused here, although null as the value of a member keeps that member's default.
TEST(SaveRecords, TextThatIsNotAnObjectIsNoRecord) {
  for (const char* bad : {"", "not json", "[1,2]", "3", "\"Day\"", "null", "{\"Day\":"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(bg::FromJsonText<DayManager::DayData>(bad).has_value());
    EXPECT_FALSE(bg::FromJsonText<SurvivorSaveData>(bad).has_value());
  }
  // An empty object is still an object, so it gives a record made of defaults and not a failure.
  EXPECT_EQ(bg::FromJsonText<DayManager::DayData>("{}")->Day, 0);
}

TEST(SaveRecords, EnumsAreWrittenAsNumbersAndReadByNumberOrName) {
  AppearanceData a{BodyType::Coat, 1, 2};
  // Pins the number as well as the form: Coat is written as 6, so inserting an enum value before
  // it would change the meaning of saves already written, and this line would fail.
  EXPECT_EQ(bg::ToJsonText(a), R"({"BodyType":6,"Index":1,"TextureIndex":2})");
  EXPECT_EQ(bg::FromJsonText<AppearanceData>(R"({"BodyType":"Coat"})")->BodyType, BodyType::Coat);
  // An unknown name refuses the record and does not fall back to a default body type.
  EXPECT_FALSE(bg::FromJsonText<AppearanceData>(R"({"BodyType":"Cape"})").has_value());
}

}  // namespace
