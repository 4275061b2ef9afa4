#pragma once
// The central manager of the game scene: starts a new game or continues the saved one, holds the
// money and the day's ledger, owns the save store, and runs the start and the end of every day.
// Panels hear of money, notices, the new game and the day's end through GameEvents.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "core/DailySettlement.h"
#include "core/SettlementType.h"
#include "platform/scene/singleton.h"
#include "platform/time/event.h"

namespace bg {
class AudioSource;
class ColorAdjustments;
}

namespace KT {

class KT_UpgradeItem;

class GameManager : public bg::Singleton<GameManager> {
 public:
  // The save store: save key -> record JSON text.
  struct SaveData {
    std::map<std::string, std::string> m_SaveDic;
  };
  // GameManager's own record.
  struct GameData {
    int SaveMoney = 0;
    void VisitFields(bg::FieldVisitor& v);
  };

  static constexpr int NewGameMoney = 0x5FFFFFF;  // 100,663,295
  static constexpr const char* SaveFileName = "Save.txt";
  // The save before the current one, replaced in the same step that writes a new save.
  static constexpr const char* BackupFileName = "Save.backup.txt";
  // Present only while a save is being loaded: names the file, so a start that dies while loading
  // it sets that file aside on the next start instead of dying again.
  static constexpr const char* LoadingMarkerName = "Save.loading";
  // Starts in a row that must die while loading a save before it is set aside: one death may be the
  // power going, and a good save is not given up for that; the marker's second line counts them.
  static constexpr int LoadStartsBeforeSetAside = 2;

  // What the "GameSave" preference says. Absent with a save on disk means the preferences were
  // lost, and that save is continued; a choice of a new game over a save must write the flag as 0.
  enum class SaveFlag { Absent, No, Yes };
  static SaveFlag ReadSaveFlag();

  void VisitFields(bg::FieldVisitor& v) override;
  void Start() override;
  void Update() override;

  // ---- money -------------------------------------------------------------------------------
  int Money() const { return m_Money; }
  void SetMoney(int money);
  // The one way the game earns and spends: changes the money and books it on the day's ledger.
  // The money stops at the ends of the int range (logged) instead of wrapping round.
  void GiveMoney(SettlementType type, int money, int count);

  // ---- save store --------------------------------------------------------------------------
  std::string GetSaveData(const std::string& key) const;
  void SetSaveData(const std::string& key, const std::string& value);
  // Collects every record and writes the save file. Only the start of a new day calls it.
  void SaveGame();
  void Load();
  void Save();
  // Whether the money record in the store is absent or can be read.
  bool GameRecordReadable() const;
  const SaveData& saveData() const { return m_SaveData; }

  // ---- the day -----------------------------------------------------------------------------
  void LoadGame();
  void NewDay(bool save);
  void EndDay();
  void ResetDay();
  void ResetCharacter();

  // ---- ledger ------------------------------------------------------------------------------
  void ChangeDaily(SettlementType type, int count, int money);
  std::vector<DailySettlement> GetIncome() const;
  std::vector<DailySettlement> GetCost() const;
  const std::map<SettlementType, DailySettlement>& dailySettlements() const { return DailySettlementDic; }

  // ---- screen and sound --------------------------------------------------------------------
  // Saturation of the screen's colour adjustment: -12.5 on foot, -100 in the drone.
  void SetColorAdj(float value);
  float ColorAdjSaturation() const { return m_ColorAdjSaturation; }
  bool PlayBgSound() const { return m_PlayBgSound; }
  void SetPlayBgSound(bool value);
  // Whether the first upgrade (the drone's third weapon) has been bought.
  bool M102Upgrade() const;

  // Reads the save file; nullopt (with the reason) when it is missing or is not a save.
  static std::optional<SaveData> ReadSaveFile(std::string* whyNot = nullptr);
  static std::optional<SaveData> ReadSaveFile(const std::string& fileName, std::string* whyNot);
  // The store's text form inside the file (before enciphering).
  static std::string SaveDataToJson(const SaveData& data);
  static std::optional<SaveData> SaveDataFromJson(const std::string& text);

 private:
  void StartNewGame();
  // Moves a save file that cannot be used to a name nothing writes to; false when it was not there.
  static bool SetAside(const std::string& fileName, const std::string& why);
  void ShowNotice(const char* key);
  // The save in fileName with every record its owner can read, or nullopt (with the reason).
  std::optional<SaveData> ReadUsableSave(const std::string& fileName, std::string& why);
  // Why the records in the store do not make a whole save (a record missing or one its owner
  // cannot read); empty when they do.
  std::string WhyRecordsUnusable() const;
  void ContinueGame(SaveData data, const std::string& fileName);
  // Books again the rows of the day's ledger that the money record kept from its morning.
  void RestoreLedger(const std::string& recordText);
  // Sets aside the file a start died while loading, if the last starts did; true when it did.
  bool RecoverFromInterruptedLoad();

  std::string m_SaveKey;
  bg::Ref<bg::ColorAdjustments> ColorAdjustments;
  std::map<SettlementType, DailySettlement> DailySettlementDic;
  bg::Ref<bg::AudioSource> m_BgSoundDog;
  glm::vec2 m_BgSoundHelicopter{0.0f, 0.0f};
  glm::vec2 m_BgSoundDogRange{0.0f, 0.0f};
  std::vector<bg::Ref<KT_UpgradeItem>> m_UpgradeItems;
  SaveData m_SaveData;
  float m_BgSoundHelicopterTime = 0;
  float m_BgSoundHelicopterIn = 0;
  float m_BgSoundDogTime = 0;
  float m_BgSoundHDogIn = 0;
  float m_BgSoundHDogDu = 10;
  bool m_PlayBgSound = false;
  int m_Money = NewGameMoney;
  float m_ColorAdjSaturation = 0;
  // How long the notice about a damaged save stays up (scene setting).
  float m_DamagedSaveNoticeSeconds = 3;
  // The day's accounts are closed (the bed was used); a new ledger opens them again.
  bool m_DayOver = false;
  // The save the last starts died while loading (empty: none), and how many starts did.
  std::string m_InterruptedLoadFile;
  int m_InterruptedLoadStarts = 0;
};

}  // namespace KT
