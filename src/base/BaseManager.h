#pragma once
// The base's registry. For now only the Block and Quarantine lists and the day hooks the game flow
// calls; buildings, shelves, balance and the saved survivors come with the base's own work.
#include <string>
#include <vector>

#include "platform/scene/singleton.h"

namespace KT {

class KT_Survivor;

class BaseManager : public bg::Singleton<BaseManager> {
 public:
  void VisitFields(bg::FieldVisitor& v) override;

  void Load() {}
  void Save() {}
  void NewDay() {}
  void EndDay() {}
  // The provision and fuel shelves point themselves out (the shelves come with the base work).
  void ShowShelveTarget() {}

  void AddBlockSurvivor(KT_Survivor* s);
  void AddQuarantineSurvivor(KT_Survivor* s);
  int BlockSurvivorCount() const;
  int QuarantineSurvivorCount() const;
  KT_Survivor* GetQuarantineFirstSurvivor() const;

 private:
  std::string m_SaveKey;
  std::vector<bg::Ref<KT_Survivor>> m_BlockSurvivors;
  std::vector<bg::Ref<KT_Survivor>> m_QuarantineSurvivors;
};

}  // namespace KT
