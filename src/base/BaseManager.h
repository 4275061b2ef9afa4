#pragma once
// The base's registry. For now only the Block and Quarantine lists and the day hooks the game flow
// calls; buildings, shelves, balance and the saved survivors come with the base's own work.
#include <string>
#include <utility>
#include <vector>

#include "base/KT_CheckTable.h"
#include "platform/render/camera.h"
#include "platform/scene/singleton.h"

namespace KT {

class KT_CheckTable;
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
  void RemoveQuarantineSurvivor(KT_Survivor* s);
  // A free stand of the Block, now taken, and its index; none and -1 when every stand is taken.
  std::pair<bg::Transform*, int> GetStand();
  void SetStandIndex(int index, bool isTrue);
  // A Block survivor has taken its place in the evacuation queue (the evacuation comes with the
  // base's daily work).
  void CheckEvacuationReadyFinish() {}
  int BlockSurvivorCount() const;
  int QuarantineSurvivorCount() const;
  KT_Survivor* GetQuarantineFirstSurvivor() const;
  // Restocks the shelves by itself when the day's last survivor has left (with the base's work).
  void AutoSupplyItem() {}
  // The tables opened bags are laid on, at the entrance check and at the quarantine check.
  KT_CheckTable* EntranceCheckTable() const { return m_EntranceCheckTable.get(); }
  KT_CheckTable* QuarantineCheckTable() const { return m_QuarantineCheckTable.get(); }
  // Places of the world the base's day work uses (authored in the scene).
  const std::vector<bg::Ref<bg::Transform>>& SurvivorStands() const { return m_SurvivorStand; }
  bg::Transform* CharacterTrans() const { return m_CharacterTrans.get(); }
  bg::Transform* GoodsCartSpawnTrans() const { return m_GoodsCartSpawnTrans.get(); }
  bg::Transform* EvacuationTrans() const { return m_EvacuationTrans.get(); }
  bg::Transform* TruckTrans() const { return m_TruckTrans.get(); }
  bg::Camera* EvacuationCam() const { return m_EvacuationCam.get(); }

 private:
  std::string m_SaveKey;
  bg::Ref<KT_CheckTable> m_EntranceCheckTable;
  bg::Ref<KT_CheckTable> m_QuarantineCheckTable;
  std::vector<bg::Ref<bg::Transform>> m_SurvivorStand;
  std::vector<bool> m_IsStand;
  bg::Ref<bg::Transform> m_CharacterTrans;
  bg::Ref<bg::Transform> m_GoodsCartSpawnTrans;
  bg::Ref<bg::Transform> m_EvacuationTrans;
  bg::Ref<bg::Transform> m_TruckTrans;
  bg::Ref<bg::Camera> m_EvacuationCam;
  std::vector<bg::Ref<KT_Survivor>> m_BlockSurvivors;
  std::vector<bg::Ref<KT_Survivor>> m_QuarantineSurvivors;
};

}  // namespace KT
