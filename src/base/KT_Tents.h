#pragma once
// A tent of the Block: its beds per level and the admitted survivors sleeping in it. Tents are
// addressed by their index in the base's small or big tent array, which is what a saved survivor
// keeps. A tent whose unlock price is 0 stands unlocked at level 0 from the first day; the others
// are bought and raised on their building card.
#include <algorithm>
#include <string>
#include <vector>

#include "base/KT_ConsumeBase.h"

namespace KT {

class KT_Survivor;

class KT_Tents : public KT_ConsumeBase {
 public:
  KT_Tents() { m_BaseType = BaseType::Tents; }
  void VisitFields(bg::FieldVisitor& v) override;
  void OnDestroy() override;

  bool IsBig() const { return m_IsBig; }
  int Index() const { return m_Index; }
  int LevelCount() const override { return std::max(1, static_cast<int>(m_BedCount.size())); }

  // Beds at the current level (the first level's while locked).
  int CurrentBed() const { return LevelValue(m_BedCount); }
  // Another sleeper fits.
  bool CanLiveIn() const;
  int CurrentSurvivor() const { return static_cast<int>(SurvivorList.size()); }
  // A sleeper leaves its tent only by dying.
  void AddSurvivor(KT_Survivor* s);
  void RemoveSurvivor(KT_Survivor* s);
  std::vector<int> GetPropertyValue() const override { return {CurrentBed(), CurrentConsumeEnergy()}; }

  std::vector<bg::Ref<KT_Survivor>> SurvivorList;

 protected:
  void RunBaseCheck() override;

 private:
  void DropSleepers();

  bool m_IsBig = false;
  int m_Index = 0;
  std::vector<int> m_BedCount;
  std::vector<bg::EventToken> m_DeathTokens;  // beside SurvivorList, same order
};

}  // namespace KT
