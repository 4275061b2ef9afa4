/*
 * Runs a game from start-up through its days. Start schedules LoadGame, which continues the main
 * save, falls back on the backup, or begins a new game; after that NewDay opens a day and EndDay
 * closes it. Money changes go through GiveMoney, which also books them on a ledger that ResetDay
 * rebuilds each morning. Saving has two stages: every owner first puts its record text into the
 * in-memory store, then SaveGame enciphers the whole store into one file. Loading runs the other
 * way, and the store must be filled before any owner's Load is called.
 */
#include "core/GameManager.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <utility>

#include "base/BaseManager.h"
#include "core/DayManager.h"
#include "core/GameEvents.h"
#include "core/KT_GameHelper.h"
#include "platform/audio/audio_source.h"
#include "platform/log/log.h"
#include "platform/render/color_adjustments.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/kill_point.h"
#include "platform/storage/prefs.h"
#include "platform/text/json.h"
#include "platform/text/json_value.h"
#include "platform/time/time.h"
#include "player/KT_CharacterMovement.h"
#include "player/KT_CharacterWeapon.h"
#include "services/AudioManager.h"
#include "survivors/SurvivorManager.h"
#include "core/ETCButtonType.h"
#include "core/KT_UpgradeItem.h"

namespace KT {

// Save spells this same member name by hand when it writes a ledger beside the money, so the two
// must change together.
void GameManager::GameData::VisitFields(bg::FieldVisitor& v) { v.Field("SaveMoney", SaveMoney); }

namespace {
constexpr int kHandSlots = 5;
float Now() { return static_cast<float>(bg::Time::time); }

// Hand slots whose tools could be picked up before day d began: slot 0 (with the flashlight) on
// day 2, slot 1 on day 4, slot 2 on day 5, slots 3 and 4 on day 6.
int SlotsPickedUpBefore(int d) {
  // The count is for the morning of day d, so tools found during day d are left out: day 6 gives
  // 3, because slots 3 and 4 turn up that day and count from day 7 on.
  if (d >= 7) return 5;
  if (d == 6) return 3;
  if (d == 5) return 2;
  if (d >= 3) return 1;
  return 0;
}
}  // namespace

void GameManager::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_SaveKey", m_SaveKey);
  v.Field("ColorAdjustments", ColorAdjustments, bg::Required);
  v.Field("m_BgSoundDog", m_BgSoundDog, bg::Required);
  v.Field("m_BgSoundHelicopter", m_BgSoundHelicopter);
  v.Field("m_BgSoundDogRange", m_BgSoundDogRange);
  // The order of this list matters: M102Upgrade looks at its first entry.
  v.Field("m_UpgradeItems", m_UpgradeItems, bg::Required);
  v.Field("m_BgSoundHDogDu", m_BgSoundHDogDu);
  v.Field("m_DamagedSaveNoticeSeconds", m_DamagedSaveNoticeSeconds);
}

// ---- money ---------------------------------------------------------------------------------

void GameManager::SetMoney(int money) {
  // Replaces the balance without touching the ledger, so restored money or the starting sum does
  // not show up as the day's income.
  m_Money = money;
  GameEvents::Get().MoneyChange.Invoke(m_Money);
}

void GameManager::GiveMoney(SettlementType type, int money, int count) {
  // Added in 64 bits so the sum itself cannot overflow: 2,147,483,000 plus 1,000 gives
  // 2,147,484,000, which is then held at 2,147,483,647.
  const long long sum = static_cast<long long>(m_Money) + money;
  if (sum > INT_MAX || sum < INT_MIN)
    bg::log::Warn("GameManager: money %d %+d is beyond what can be held; it stops at the limit", m_Money, money);
  m_Money = static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
  GameEvents::Get().MoneyChange.Invoke(m_Money);
  // The ledger gets the full amount asked for, even when the balance stopped at its limit.
  // ChangeDaily takes the count before the money, the reverse of this method; both are ints, so a
  // swap would compile unnoticed.
  ChangeDaily(type, count, money);
}

// ---- save store ----------------------------------------------------------------------------

std::string GameManager::GetSaveData(const std::string& key) const {
  // An unknown key gives an empty text, which Load and GameRecordReadable take to mean that there
  // is no record.
  auto it = m_SaveData.m_SaveDic.find(key);
  return it == m_SaveData.m_SaveDic.end() ? std::string() : it->second;
}

// Changes the store in memory only; nothing reaches the disk until SaveGame writes it.
void GameManager::SetSaveData(const std::string& key, const std::string& value) { m_SaveData.m_SaveDic[key] = value; }

void GameManager::Load() {
  const std::string text = GetSaveData(m_SaveKey);
  if (text.empty()) return;
  auto record = bg::FromJsonText<GameData>(text);
  if (!record) {
    bg::log::Warn("GameManager: the money record under \"%s\" is not readable; money unchanged", m_SaveKey.c_str());
    return;
  }
  SetMoney(record->SaveMoney);
  // SaveMoney already includes what these rows earned or cost, so they go back on the ledger
  // directly and not through GiveMoney, which would count them a second time.
  RestoreLedger(text);
}

// The save is written on a day's morning, after that morning booked its money (day 3's support,
// supplies sent to the buildings): the record keeps those rows, so the day's report and accounts
// hold them in a game continued from it. Rows that cannot be read are left out, with a warning.
void GameManager::RestoreLedger(const std::string& recordText) {
  const std::optional<bg::JsonValue> parsed = bg::JsonValue::Parse(recordText);
  if (!parsed) return;
  const bg::JsonView rows = parsed->view().find("Ledger");
  // Save leaves this member out when nothing was booked, so its absence is normal and gives no
  // warning.
  if (!rows.exists()) return;
  if (!rows.is_array()) {
    bg::log::Warn("GameManager: the morning's ledger in the money record is not a list; the day's report starts empty");
    return;
  }
  // Accepts only whole numbers from lo to hi. Unsigned values are compared as unsigned, because
  // one above the int64 range could turn negative when read as signed; this needs hi to be at
  // least 0, as it is in each call below. A Count of 3,000,000,000 is refused, being above
  // INT_MAX.
  auto whole = [](bg::JsonView v, int64_t lo, int64_t hi, int& out) {
    if (!v.is_number_integer()) return false;
    if (v.is_number_unsigned() ? v.get_uint64() > static_cast<uint64_t>(hi) : (v.get_int64() < lo || v.get_int64() > hi))
      return false;
    out = static_cast<int>(v.get_int64());
    return true;
  };
  int skipped = 0;
  for (bg::JsonView row : rows) {
    int type = 0, count = 0, money = 0;
    // The type is checked against the enum's range before it is cast. A row with one bad member is
    // dropped whole, so no half-read row reaches the ledger.
    if (!row.is_object() || !whole(row.find("Type"), 0, SettlementTypeCount - 1, type) ||
        !whole(row.find("Count"), 0, INT_MAX, count) || !whole(row.find("Money"), INT_MIN, INT_MAX, money)) {
      ++skipped;
      continue;
    }
    auto it = DailySettlementDic.find(static_cast<SettlementType>(type));
    // A valid type for which ResetDay made no row is passed over without being counted as
    // unreadable.
    if (it == DailySettlementDic.end()) continue;
    // A row named twice adds up, held within the int range.
    DailySettlement& r = it->second;
    // The count read is at least 0, so only the upper end needs a limit; money can have either
    // sign and is held at both ends.
    r.Count = static_cast<int>(std::min<long long>(static_cast<long long>(r.Count) + count, INT_MAX));
    r.Money = static_cast<int>(std::clamp<long long>(static_cast<long long>(r.Money) + money, INT_MIN, INT_MAX));
  }
  if (skipped > 0) bg::log::Warn("GameManager: %d rows of the morning's ledger could not be read and were left out", skipped);
}

bool GameManager::GameRecordReadable() const {
  const std::string text = GetSaveData(m_SaveKey);
  // An empty text passes here, so WhyRecordsUnusable checks separately that the record is present.
  // Damaged ledger rows do not fail this test; RestoreLedger merely leaves them out.
  return text.empty() || bg::FromJsonText<GameData>(text).has_value();
}

void GameManager::Save() {
  // The rows booked on the day so far (the save is written on its morning) go beside the money.
  bg::JsonValue ledger = bg::JsonValue::Array();
  bool any = false;
  for (const auto& [type, row] : DailySettlementDic) {
    // Only rows with both values at zero are dropped; one with money but no count is still kept.
    if (row.Count == 0 && row.Money == 0) continue;
    bg::JsonValue r = bg::JsonValue::Object();
    // The type is stored as the enum's number, so renumbering SettlementType would put the rows of
    // existing saves under other types.
    r.set("Type", static_cast<int>(type));
    r.set("Count", row.Count);
    r.set("Money", row.Money);
    ledger.push_back(std::move(r));
    any = true;
  }
  if (!any) {
    // Without ledger rows the record is just the money; Load reads both forms through GameData.
    SetSaveData(m_SaveKey, bg::ToJsonText(GameData{m_Money}));
    return;
  }
  bg::JsonValue record = bg::JsonValue::Object();
  record.set("SaveMoney", m_Money);
  record.set("Ledger", std::move(ledger));
  SetSaveData(m_SaveKey, record.dump());
}

// Each record is itself JSON text and goes in as a string, not as a nested object;
// SaveDataFromJson refuses a record of any other kind.
std::string GameManager::SaveDataToJson(const SaveData& data) {
  bg::JsonValue dic = bg::JsonValue::Object();
  for (const auto& [key, value] : data.m_SaveDic) dic.set(key, value);
  bg::JsonValue root = bg::JsonValue::Object();
  root.set("m_SaveDic", std::move(dic));
  // Bytes that are not UTF-8 in a record are replaced rather than failing the whole save.
  return root.dump();
}

std::optional<GameManager::SaveData> GameManager::SaveDataFromJson(const std::string& text) {
  // A save is an object whose "m_SaveDic" maps keys to record texts; members beside it (from a
  // newer build) are ignored, but anything else is not a save.
  const std::optional<bg::JsonValue> root = bg::JsonValue::Parse(text);
  if (!root) return std::nullopt;
  const bg::JsonView dic = root->view().find("m_SaveDic");
  if (!dic.is_object()) return std::nullopt;
  SaveData data;
  // The callback cannot end the walk early, so a bad record is remembered here and the whole save
  // is refused afterwards. An empty m_SaveDic does pass, and is caught later by WhyRecordsUnusable
  // for lacking the money record.
  bool allText = true;
  dic.ForEachMember([&](std::string_view key, bg::JsonView record) {
    if (record.is_string())
      data.m_SaveDic.emplace(key, record.get_string());
    else
      allText = false;
  });
  if (!allText) return std::nullopt;
  return data;
}

std::optional<GameManager::SaveData> GameManager::ReadSaveFile(std::string* whyNot) {
  return ReadSaveFile(SaveFileName, whyNot);
}

std::optional<GameManager::SaveData> GameManager::ReadSaveFile(const std::string& fileName, std::string* whyNot) {
  // Every failure leaves through here, so the reason always begins with the file's name; whyNot
  // may be null.
  auto fail = [&](const char* why) -> std::optional<SaveData> {
    if (whyNot) *whyNot = fileName + ": " + why;
    return std::nullopt;
  };
  if (!bg::DataFolder::Exists(fileName)) return fail("the save file is missing");
  auto text = bg::DataFolder::ReadText(fileName);
  if (!text) return fail("the save file could not be read");
  // A file that does not decipher comes back unchanged, so a plain JSON save is accepted too.
  auto data = SaveDataFromJson(KT_GameHelper::DecryptDES(*text, KT_GameHelper::SaveKeyText));
  if (!data) return fail("the save file is not a saved game");
  return data;
}

GameManager::SaveFlag GameManager::ReadSaveFlag() {
  // Asked first because the default below would make a lost flag look like No, and LoadGame would
  // then start a new game despite a save on disk.
  if (!bg::Prefs::HasKey(KT_GameHelper::GameSaveKey)) return SaveFlag::Absent;
  // Written as 1; any other number but 0 is taken as yes, and anything else ("no", null) as no.
  return bg::Prefs::GetFloat(KT_GameHelper::GameSaveKey, 0.0f) != 0.0f ? SaveFlag::Yes : SaveFlag::No;
}

void GameManager::SaveGame() {
  // All owners record into the store before anything is written, so the file holds one moment of
  // the game. An owner that is absent is skipped, and any record the store already has for it
  // stays in.
  bg::KillPoint("save: begun");
  Save();
  if (DayManager* day = DayManager::Instance()) day->Save();
  bg::KillPoint("save: money and day recorded");
  if (BaseManager* base = BaseManager::Instance()) base->Save();
  bg::KillPoint("save: the base recorded");
  for (auto& item : m_UpgradeItems)
    if (item) item->Save();
  if (KT_CharacterWeapon* weapon = KT_CharacterWeapon::Instance()) weapon->Save();
  bg::KillPoint("save: every record in the store");

  // Read once, before writing: it decides whether earlier files are moved away, and after the
  // write whether the flag has to be set.
  const bool sameGame = ReadSaveFlag() == SaveFlag::Yes;
  if (!sameGame) {
    // The first save of a new game: a save still on disk belongs to another game, which is kept
    // rather than overwritten, and so is its backup.
    for (const char* file : {SaveFileName, BackupFileName})
      if (bg::DataFolder::Exists(file)) {
        // An empty name means the move failed. Returning then leaves that file where it is and the
        // flag unset, so the next SaveGame tries the move again.
        const std::string kept = bg::DataFolder::MoveAside(file, "Save.kept", ".txt");
        if (kept.empty()) {
          bg::log::Error("GameManager: could not keep the earlier %s; this day is not saved", file);
          return;
        }
        bg::log::Warn("GameManager: a new game begins its saves; the earlier %s was kept as %s", file, kept.c_str());
      }
  }
  const std::string text = KT_GameHelper::EncryptDES(SaveDataToJson(m_SaveData), KT_GameHelper::SaveKeyText);
  // Written beside the old file and renamed over it, so a crash mid-save leaves the old save whole;
  // the old one becomes the backup in the same step.
  if (!bg::DataFolder::WriteTextAtomic(SaveFileName, text, BackupFileName)) {
    bg::log::Error("GameManager: could not write %s; the previous save is kept", SaveFileName);
    return;
  }
  bg::KillPoint("save: written");
  // Only a file that is really there may offer Continue.
  if (!sameGame) bg::Prefs::SetInt(KT_GameHelper::GameSaveKey, 1);
  bg::KillPoint("save: done");
}

// ---- start-up ------------------------------------------------------------------------------

void GameManager::Start() {
  m_BgSoundHelicopterIn = bg::Random::Range(m_BgSoundHelicopter.x, m_BgSoundHelicopter.y);
  m_BgSoundHDogIn = bg::Random::Range(m_BgSoundDogRange.x, m_BgSoundDogRange.y);
  // Update can run before LoadGame does; m_PlayBgSound is still false then, so the dog stays
  // silent until ResetDay turns it on.
  KT_GameHelper::DelayEvent(0.1f, [this] { LoadGame(); }, this);
}

bool GameManager::SetAside(const std::string& fileName, const std::string& why) {
  bg::log::Warn("GameManager: %s", why.c_str());
  // The result says whether the file was there, not whether the move worked; LoadGame uses it to
  // choose between the "damaged" and "missing" notices.
  if (!bg::DataFolder::Exists(fileName)) return false;
  // Kept under a name no save uses, so nothing ever overwrites it.
  const std::string aside = bg::DataFolder::MoveAside(fileName, "Save.damaged", ".txt");
  if (!aside.empty())
    bg::log::Warn("GameManager: the damaged %s was kept as %s", fileName.c_str(), aside.c_str());
  else
    bg::log::Error("GameManager: could not move the damaged %s aside", fileName.c_str());
  return true;
}

void GameManager::ShowNotice(const char* key) {
  GameEvents::Get().Notice.Invoke(KT_GameHelper::GetLocalizedText(key), m_DamagedSaveNoticeSeconds);
}

// Judges whatever m_SaveData holds at the moment, so ReadUsableSave has to put the candidate save
// there first.
std::string GameManager::WhyRecordsUnusable() const {
  auto unreadable = [](const std::string& key) { return "the record under \"" + key + "\" cannot be read"; };
  // Every save is written with the money and the day; a store without them is not a whole save.
  DayManager* day = DayManager::Instance();
  // Presence is tested before readability, since an absent money record would pass
  // GameRecordReadable. Without a DayManager its key is null and is skipped.
  for (const std::string* key : {&m_SaveKey, day ? &day->SaveKey() : nullptr})
    if (key && !m_SaveData.m_SaveDic.contains(*key)) return "it holds no record under \"" + *key + "\"";
  if (!GameRecordReadable()) return unreadable(m_SaveKey);
  if (day && !day->RecordReadable()) return unreadable(day->SaveKey());
  for (const auto& item : m_UpgradeItems)
    if (item && !item->RecordReadable()) return unreadable(item->SaveKey());
  if (KT_CharacterWeapon* weapon = KT_CharacterWeapon::Instance(); weapon && !weapon->RecordReadable())
    return unreadable(weapon->SaveKey());
  if (BaseManager* base = BaseManager::Instance())
    if (const std::string key = base->UnreadableRecordKey(); !key.empty()) return unreadable(key);
  return {};
}

std::optional<GameManager::SaveData> GameManager::ReadUsableSave(const std::string& fileName, std::string& why) {
  auto data = ReadSaveFile(fileName, &why);
  if (!data) return std::nullopt;
  // Every record is tried before any is used: one that cannot be read makes the whole save damaged,
  // never a game made of some saved parts and some new ones.
  m_SaveData = std::move(*data);
  const std::string bad = WhyRecordsUnusable();
  // Hands the records back and empties the store in one step; ContinueGame puts them in again once
  // this save is chosen.
  if (bad.empty()) return std::exchange(m_SaveData, SaveData{});
  // Records of a refused save must not stay behind, or the first SaveGame of a new game would
  // write them into its file.
  m_SaveData = SaveData{};
  why = fileName + ": " + bad;
  return std::nullopt;
}

bool GameManager::RecoverFromInterruptedLoad() {
  m_InterruptedLoadFile.clear();
  m_InterruptedLoadStarts = 0;
  if (!bg::DataFolder::Exists(LoadingMarkerName)) return false;
  // "<file>" or "<file>\n<starts>": the save being loaded, and the starts in a row that began it.
  const std::string text = bg::DataFolder::ReadText(LoadingMarkerName).value_or("");
  // Removed as soon as it is read, so one interrupted load is counted once; ContinueGame writes a
  // new marker if it tries again.
  bg::DataFolder::Remove(LoadingMarkerName);
  const size_t lineEnd = text.find('\n');
  const std::string file = text.substr(0, lineEnd);
  // A marker without a second line, or with a number that cannot be read or is below 1, counts as
  // one start.
  int starts = 1;
  if (lineEnd != std::string::npos) {
    const char* first = text.data() + lineEnd + 1;
    const char* last = text.data() + text.size();
    if (std::from_chars(first, last, starts).ec != std::errc() || starts < 1) starts = 1;
  }
  // Only the two known save names are accepted, so a garbled or empty marker cannot make SetAside
  // move some other file.
  if (file != SaveFileName && file != BackupFileName) return false;
  // With a limit of 2, the first death leaves a marker counting 1, so the file is tried again and
  // ContinueGame writes 2; a second death leaves that 2 behind, and the next start sets the file
  // aside.
  if (starts < LoadStartsBeforeSetAside) {
    bg::log::Warn("GameManager: the last start stopped while loading %s; it is tried once more", file.c_str());
    m_InterruptedLoadFile = file;
    m_InterruptedLoadStarts = starts;
    return false;
  }
  return SetAside(file, "the last " + std::to_string(starts) + " starts stopped while loading " + file);
}

void GameManager::LoadGame() {
  // Must come before the look at the disk below, because it may move one of the files away.
  const bool interrupted = RecoverFromInterruptedLoad();
  const SaveFlag flag = ReadSaveFlag();
  const bool onDisk = bg::DataFolder::Exists(SaveFileName) || bg::DataFolder::Exists(BackupFileName);
  // A No leaves files on disk untouched; SaveGame moves them aside at the new game's first save. A
  // Yes with no files goes on, so the player is told the save is missing.
  if (flag == SaveFlag::No || (flag == SaveFlag::Absent && !onDisk)) {
    StartNewGame();
    return;
  }
  if (flag == SaveFlag::Absent)
    bg::log::Warn("GameManager: the preference \"%s\" is missing but a save is on disk; continuing it",
                  KT_GameHelper::GameSaveKey);

  std::string why;
  if (auto data = ReadUsableSave(SaveFileName, why)) {
    ContinueGame(std::move(*data), SaveFileName);
    if (flag == SaveFlag::Absent) ShowNotice("SAVE_FOUND_CONTINUED");
    return;
  }
  // SetAside stands first on purpose: with the operands swapped, a true interrupted would skip the
  // move. The damaged file would then become the backup at the next save, replacing the one about
  // to be continued.
  const bool damaged = SetAside(SaveFileName, why) || interrupted;
  if (auto data = ReadUsableSave(BackupFileName, why)) {
    bg::log::Warn("GameManager: continuing from %s", BackupFileName);
    ContinueGame(std::move(*data), BackupFileName);
    ShowNotice(damaged ? "SAVE_DAMAGED_BACKUP_CONTINUED" : "SAVE_MISSING_BACKUP_CONTINUED");
    return;
  }
  const bool backupDamaged = SetAside(BackupFileName, why);
  // With the flag deleted, the next SaveGame counts as the first of a new game and sets the flag
  // again once its file is written.
  bg::log::Warn("GameManager: no usable save; starting a new game");
  // The flag says a save exists; without a usable one the main menu must not offer Continue.
  bg::Prefs::DeleteKey(KT_GameHelper::GameSaveKey);
  ShowNotice(damaged || backupDamaged ? "SAVE_DAMAGED_NEW_GAME" : "SAVE_MISSING_NEW_GAME");
  StartNewGame();
}

void GameManager::ContinueGame(SaveData data, const std::string& fileName) {
  m_SaveData = std::move(data);
  // The count goes on only for the file whose load was interrupted; any other file begins at 1.
  const int starts = fileName == m_InterruptedLoadFile ? m_InterruptedLoadStarts + 1 : 1;
  // Written before any record is loaded and removed at the very end, so a crash in between leaves
  // it for the next start to find.
  bg::DataFolder::WriteTextAtomic(LoadingMarkerName, fileName + "\n" + std::to_string(starts));
  // A save that is continued is this game's save from now on, even when the flag was lost.
  if (ReadSaveFlag() != SaveFlag::Yes) bg::Prefs::SetInt(KT_GameHelper::GameSaveKey, 1);

  // Has to precede Load: RestoreLedger adds to the blank rows made here, and would drop its rows
  // if there were none.
  ResetDay();
  Load();
  DayManager* dayManager = DayManager::Instance();
  if (dayManager) dayManager->Load();
  if (BaseManager* base = BaseManager::Instance()) base->Load();
  for (auto& item : m_UpgradeItems)
    if (item) item->Load();
  // The day is loaded, not counted on, but the survivors still get NewDay, after the day and the
  // base have been restored.
  if (SurvivorManager* survivors = SurvivorManager::Instance()) survivors->NewDay();
  KT_CharacterWeapon* weapon = KT_CharacterWeapon::Instance();
  if (weapon) weapon->Load();

  const int d = dayManager ? dayManager->Day() : 1;
  GameEvents& events = GameEvents::Get();
  // These limits open features by day: on day 3 tabs 0 and 2 and the auto supply are on, while tab
  // 3 waits until day 6.
  events.TabletTabInteractable.Invoke(0, d > 1);
  events.TabletTabInteractable.Invoke(2, d > 2);
  events.TabletTabInteractable.Invoke(3, d > 5);
  events.AutoSupplyShown.Invoke(d > 2);

  const int slotsGiven = SlotsPickedUpBefore(d);
  // The flashlight comes with slot 0 on day 2, so it shares that slot's limit of day 3.
  if (d >= 3) events.ButtonShown.Invoke(ETCButtonType::FlashLight, true, "");
  for (int slot = 0; slot < kHandSlots; ++slot) {
    // On day 5, for example, slots 0 and 1 are picked up again and the buttons of slots 2, 3 and 4
    // are hidden.
    if (slot < slotsGiven) {
      if (weapon) weapon->PickUpWeapon(slot);
    } else {
      events.WeaponButtonShown.Invoke(slot, false);
    }
  }
  bg::DataFolder::Remove(LoadingMarkerName);
}

void GameManager::StartNewGame() {
  GameEvents& events = GameEvents::Get();
  for (int slot = 0; slot < kHandSlots; ++slot) events.WeaponButtonShown.Invoke(slot, false);
  events.AutoSupplyShown.Invoke(false);
  events.NewGameStarted.Invoke();
  events.TabletButtonShown.Invoke(false);
  if (BaseManager* base = BaseManager::Instance()) base->Load();
  if (KT_CharacterWeapon* weapon = KT_CharacterWeapon::Instance()) weapon->Load();
  // Passing false keeps the first morning off the disk, so an earlier game's files stay in place
  // until a later NewDay saves.
  KT_GameHelper::DelayEvent(0.2f, [this] { NewDay(false); }, this);
}

// ---- the day -------------------------------------------------------------------------------

void GameManager::NewDay(bool save) {
  bg::KillPoint("new day: begun");
  // The ledger is cleared first, so that money booked by the steps below lands on the new day.
  ResetDay();
  DayManager* dayManager = DayManager::Instance();
  if (dayManager) dayManager->NewDay(-1);
  // Needs the day already counted by the call above.
  if (dayManager && dayManager->Day() == 1) SetMoney(NewGameMoney);
  bg::KillPoint("new day: the day counted");
  if (SurvivorManager* survivors = SurvivorManager::Instance()) survivors->NewDay();
  bg::KillPoint("new day: the arrivals planned");
  if (BaseManager* base = BaseManager::Instance()) base->NewDay();
  bg::KillPoint("new day: the base's morning");
  // Comes last so that the record includes everything the morning booked.
  if (save) SaveGame();
}

void GameManager::EndDay() {
  // A second lie-down the same day would book the upkeep twice.
  if (m_DayOver) {
    bg::log::Info("GameManager: the day is already over");
    return;
  }
  // Set before the first booking; only ResetDay clears it.
  m_DayOver = true;
  bg::KillPoint("day end: begun");
  GameEvents::Get().SpeakHidden.Invoke();
  GiveMoney(SettlementType::BaseCost, KT_GameHelper::Daily_BaseCost, 1);
  BaseManager* base = BaseManager::Instance();
  // Heads are counted before the base ends its day, so changes made there do not alter the bill.
  const int n = base ? base->BlockSurvivorCount() : 0;
  // With 3 survivors this books three times the daily cost and a count of 3; with none, nothing is
  // booked and GetCost shows no such row.
  if (n > 0) GiveMoney(SettlementType::SurvivorCost, KT_GameHelper::Daily_SurvivorCost * n, n);
  const int q = base ? base->QuarantineSurvivorCount() : 0;
  if (q > 0) GiveMoney(SettlementType::QuarantineCost, KT_GameHelper::Daily_QuarantineCost * q, q);
  bg::KillPoint("day end: the upkeep booked");
  if (base) base->EndDay();
  bg::KillPoint("day end: the Block searched");
  // Runs after all upkeep is booked, so the day's figures are complete by then.
  if (DayManager* dayManager = DayManager::Instance()) dayManager->EndDay();
  GameEvents::Get().DayEnded.Invoke();
  bg::KillPoint("day end: the report up");
}

void GameManager::ResetDay() {
  m_DayOver = false;
  DailySettlementDic.clear();
  // ChangeDaily never creates rows, so a type missing from SettlementRows would change the money
  // but not appear on the ledger.
  for (const SettlementRowInfo& row : SettlementRows)
    DailySettlementDic.emplace(row.type, DailySettlement(row.type, std::string(row.reportKey), row.isIncome));
  m_PlayBgSound = true;
  // Starts the helicopter's wait afresh, so the sound is not due the moment a day begins.
  m_BgSoundHelicopterTime = Now();
  ResetCharacter();
}

void GameManager::ResetCharacter() {
  // Undoes the drone's view and controls, so a day always begins on foot with the HUD shown.
  SetColorAdj(-12.5f);
  if (KT_CharacterMovement* movement = KT_CharacterMovement::Instance()) {
    movement->InDrone = false;
    movement->SetCanMove(true);
  }
  GameEvents::Get().HudShown.Invoke(true);
  if (KT_CharacterWeapon* weapon = KT_CharacterWeapon::Instance()) weapon->EquipWeapon(-1);
}

// ---- ledger --------------------------------------------------------------------------------

void GameManager::ChangeDaily(SettlementType type, int count, int money) {
  auto it = DailySettlementDic.find(type);
  if (it != DailySettlementDic.end()) it->second.Change(count, money);
}

// Returns copies in the order of the enum's values. A row with money but a count of 0 is left out.
std::vector<DailySettlement> GameManager::GetIncome() const {
  std::vector<DailySettlement> out;
  for (const auto& [type, row] : DailySettlementDic)
    if (row.IsIncome && row.Count > 0) out.push_back(row);
  return out;
}

std::vector<DailySettlement> GameManager::GetCost() const {
  std::vector<DailySettlement> out;
  for (const auto& [type, row] : DailySettlementDic)
    if (!row.IsIncome && row.Count > 0) out.push_back(row);
  return out;
}

// ---- screen and sound ----------------------------------------------------------------------

void GameManager::SetColorAdj(float value) {
  // Remembered even when there is no ColorAdjustments, so ColorAdjSaturation still answers with
  // the last value set.
  m_ColorAdjSaturation = value;
  if (ColorAdjustments) ColorAdjustments->saturation = value;
}

void GameManager::SetPlayBgSound(bool value) {
  m_PlayBgSound = value;
  m_BgSoundHelicopterTime = Now();
}

bool GameManager::M102Upgrade() const {
  return !m_UpgradeItems.empty() && m_UpgradeItems[0] && m_UpgradeItems[0]->IsUpgrade();
}

void GameManager::Update() {
  const float now = Now();
  // With the last sound at 100 and a wait of 40, it plays on the first frame past 140 and draws a
  // new wait.
  if (now - m_BgSoundHelicopterTime > m_BgSoundHelicopterIn) {
    m_BgSoundHelicopterTime = now;
    m_BgSoundHelicopterIn = bg::Random::Range(m_BgSoundHelicopter.x, m_BgSoundHelicopter.y);
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound("Helicopter");
  }
  if (!m_PlayBgSound) return;
  if (now - m_BgSoundDogTime > m_BgSoundHDogIn) {
    m_BgSoundDogTime = now;
    m_BgSoundHDogIn = bg::Random::Range(m_BgSoundDogRange.x, m_BgSoundDogRange.y);
    if (m_BgSoundDog) m_BgSoundDog->Play();
  }
  // Resetting the clock makes the next wait run from the pause: with a length of 10 and a wait of
  // 30, barking begun at 50 pauses just after 60 and returns just after 90. A wait shorter than
  // the length never gets here, because Play is called again first.
  if (now - m_BgSoundDogTime > m_BgSoundHDogDu && m_BgSoundDog && m_BgSoundDog->isPlaying()) {
    m_BgSoundDogTime = now;
    m_BgSoundDog->Pause();
  }
}

BG_REGISTER_COMPONENT(GameManager);

}  // namespace KT
