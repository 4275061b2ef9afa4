#pragma once
// A tent of the Block: its beds per level and the admitted survivors sleeping in it. Tents are
// addressed by their index in the base's small or big tent array, which is what a saved survivor
// keeps. Unlocking and upgrading with money come with the building panels; a tent whose unlock
// price is 0 stands unlocked at level 0 from the first day.
#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/time/event.h"

namespace KT {

class KT_Survivor;

class KT_Tents : public bg::Component {
 public:
  // What a tent saves under its key.
  struct BaseData {
    bool IsUnlock = false;
    int Level = 0;
    void VisitFields(bg::FieldVisitor& v);
  };

  void VisitFields(bg::FieldVisitor& v) override;
  void OnDestroy() override;

  const std::string& SaveKey() const { return m_SaveKey; }
  bool IsBig() const { return m_IsBig; }
  int Index() const { return m_Index; }
  bool IsUnlock() const { return m_IsUnlock; }
  // Shows or hides the tent's body with it.
  void SetIsUnlock(bool value);
  int CurrentLevel() const { return m_CurrentLevel; }
  void SetCurrentLevel(int level);
  int LevelCount() const { return static_cast<int>(m_BedCount.size()); }

  // Beds at the current level (the first level's while locked).
  int CurrentBed() const;
  // Another sleeper fits.
  bool CanLiveIn() const;
  int CurrentSurvivor() const { return static_cast<int>(SurvivorList.size()); }
  // A sleeper leaves its tent only by dying.
  void AddSurvivor(KT_Survivor* s);
  void RemoveSurvivor(KT_Survivor* s);

  // The saved state, or the new-game state without one (free tents open at level 0).
  void Load();
  void Save() const;
  void Init();
  // Whether the record under its key is absent or can be read.
  bool RecordReadable() const;

  std::vector<bg::Ref<KT_Survivor>> SurvivorList;

 private:
  void DropSleepers();

  std::string m_SaveKey;
  int m_UnlockMoney = 0;
  bg::Ref<bg::GameObject> m_BaseObj;
  bool m_IsBig = false;
  int m_Index = 0;
  std::vector<int> m_BedCount;
  bool m_IsUnlock = false;
  int m_CurrentLevel = -1;
  std::vector<bg::EventToken> m_DeathTokens;  // beside SurvivorList, same order
};

}  // namespace KT
