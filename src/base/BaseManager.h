#pragma once
// The base's registry: the Block and the Quarantine with their stands and tents, the two check
// tables, the places the day's work uses, the counts the tablet shows (raised through GameEvents
// after every change) and the saved records of the Block's and the Quarantine's survivors; and
// the base's daily balance: the Quarantine's nights and the Block fed, treated and powered each
// morning, the Block searched each evening, restocking and the evacuation's trucks. The balance
// reads the buildings through BaseBalance.h; the hit points come with the base's later work.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/BaseBalance.h"
#include "base/BaseTypes.h"
#include "base/KT_CheckTable.h"
#include "platform/render/camera.h"
#include "platform/scene/fields.h"
#include "platform/scene/singleton.h"
#include "platform/time/event.h"
#include "platform/time/routine.h"
#include "survivors/SurvivorRecords.h"

namespace KT {

class KT_Base;
class KT_CheckTable;
class KT_Clinic;
class KT_ConsumeBase;
class KT_DiningRoom;
class KT_Generator;
class KT_GoodsCart;
class KT_GoodsShelves;
class KT_SupplyItem;
class KT_Survivor;
class KT_Tents;
class KT_Tower;

class BaseManager : public bg::Singleton<BaseManager> {
 public:
  // What the base saves under its key: the Block's and the Quarantine's survivors, in list order.
  struct BaseMgrData {
    std::vector<SurvivorSaveData> BlockSurvivorData;
    std::vector<SurvivorSaveData> QuarantineSurvivorData;
    void VisitFields(bg::FieldVisitor& v);
  };

  void VisitFields(bg::FieldVisitor& v) override;
  void OnDestroy() override;

  // ---- persistence ---------------------------------------------------------------------------
  // The tents' state, then the saved Block and Quarantine survivors on new bodies.
  void Load();
  void Save();
  // The key of the first record of the base the store holds but cannot read; empty when all can.
  std::string UnreadableRecordKey() const;
  const std::string& SaveKey() const { return m_SaveKey; }

  // The start of a day: the Quarantine's night, and from day 4 the Block fed and treated and the
  // generators' fuel burnt.
  void NewDay();
  // The end of a day: the evacuation settled, contraband missed in the Block fined and infected
  // survivors found in the Block executed.
  void EndDay();

  // ---- the daily balance ----------------------------------------------------------------------
  // Where the balance finds the buildings (the buildings hand themselves in; none by default).
  void SetBuildings(std::function<BaseBuildings()> source) { m_BuildingSource = std::move(source); }
  BaseBuildings Buildings() const;
  int GetEneryConsume() const;
  int GetEneryActualConsume() const;
  int GetEnergySupply() const;
  int GetEnergyActualSupply() const;
  int GetFuelConsume() const;
  int GetFuelActualConsume() const;
  int GetProvisionCount() const;
  int GetMedkitsConsume() const;
  // The stocks of the unlocked buildings, read now.
  int DiningRoomProvision() const;
  int ClinicMedkitsCount() const;
  int GeneratorFuel() const;
  // Cuts every consumer when the generators cannot carry them; on a free unlock connects them.
  void CheckConnect(bool isInit);
  // What the last morning's balance came to (the day's notices tell the player).
  struct MorningBalance {
    int Fed = 0;
    int ProvisionsUsed = 0;
    int MedkitsUsed = 0;
    int FellSick = 0;
    int Died = 0;
    int Cured = 0;
    int FuelBurnt = 0;
    bool Blackout = false;
  };
  const MorningBalance& LastMorning() const { return m_LastMorning; }

  // ---- the evacuation's trucks ------------------------------------------------------------------
  // Takes a Block survivor off the Block onto the blue or the red truck.
  void SelectTruck(KT_Survivor* survivor, bool isBlue);
  const std::vector<bg::Ref<KT_Survivor>>& BlueTruckSurvivors() const { return m_BlueTruckSurvivor; }
  const std::vector<bg::Ref<KT_Survivor>>& RedTruckSurvivors() const { return m_RedTruckSurvivor; }
  int TodayEvacuationCount() const { return m_TodayEvacuationCount; }
  // After a lost tide: the player back at the start, the drone console usable again.
  void ResetTide();
  // The provision and fuel shelves point themselves out.
  void ShowShelveTarget();
  // Orders what the next day will lack onto the shelves and pays for it at once (no money check).
  void AutoSupplyItem();
  // A Block survivor has taken its place in the evacuation queue (the evacuation comes with the
  // base's daily work).
  void CheckEvacuationReadyFinish();

  // ---- the Block and the Quarantine ------------------------------------------------------------
  void AddBlockSurvivor(KT_Survivor* s);
  void RemoveBlockSurvivor(KT_Survivor* s);
  void AddQuarantineSurvivor(KT_Survivor* s);
  void RemoveQuarantineSurvivor(KT_Survivor* s);
  // Removes every Quarantine survivor's body (the purge switch).
  void ClearQuarantine();
  // Every Block survivor dies (giving up after a lost tide).
  void ClearBlock();
  int BlockSurvivorCount() const;
  int QuarantineSurvivorCount() const;
  std::vector<KT_Survivor*> BlockSurvivors() const;
  std::vector<KT_Survivor*> QuarantineSurvivors() const;
  KT_Survivor* GetQuarantineFirstSurvivor() const;
  // Counts the Block's healthy and sick and raises the counts the tablet shows.
  void CheckSurvivor();
  // Beds of the unlocked tents; raises the bed counts and the Block count with them.
  void CheckTents();
  // Block survivors who are not infected, and how many of them are women.
  std::pair<int, int> GetSurvivorCount() const;
  int TentsBedCount() const { return m_TentsBedCount; }

  // ---- stands and tents ------------------------------------------------------------------------
  // A free stand, drawn at random, marked taken. With every stand taken the newcomer is sent to a
  // random one anyway with index -1 (shared, so nobody's leaving frees it), and the player is told.
  std::pair<bg::Transform*, int> GetStand();
  void SetStandIndex(int index, bool isTrue);
  bool IsStandTaken(int index) const;
  // A random unlocked tent that still has a free bed, small tents and big ones alike; none when full.
  KT_Tents* GetRandomTents() const;
  const std::vector<bg::Ref<KT_Tents>>& SmallTents() const { return m_SmallTents; }
  const std::vector<bg::Ref<KT_Tents>>& BigTents() const { return m_BigTents; }

  // ---- check tables and places -------------------------------------------------------------------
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

  // How long the notice that the Block's stands are all taken stays up (scene setting).
  float StandsFullNoticeSeconds() const { return m_StandsFullNoticeSeconds; }

  // ---- the wall and the trucks in a fight (BaseManager_defence.cpp) ----------------------------
  // Writing either stores it and shows it over its maximum on the drone panel's bar.
  float WallHP() const { return m_WallHP; }
  void SetWallHPValue(float value);
  float TruckHP() const { return m_TruckHP; }
  void SetTruckHPValue(float value);
  float WallMaxHP() const { return m_WallMaxHP; }
  float TruckMaxHP() const { return m_TruckMaxHP; }
  // Fill to the maximum as a fight begins.
  void SetWallHP();
  void SetTruckHP();
  // The towers cut what the wall takes (DamageCut); the trucks take every blow whole.
  void WallDamage(float damage);
  void TruckDamage(float damage);

  // ---- buildings, power and supplies (BaseManager_buildings.cpp) ------------------------------
  // Every building in load order: generators, dining rooms, small and big tents, clinics, towers,
  // then the provision, medkit and fuel shelves.
  std::vector<KT_Base*> AllBuildings() const;
  // The consumers in the power check's order: dining rooms, small tents, big tents, clinics, towers.
  std::vector<KT_ConsumeBase*> Consumers() const;
  const std::vector<bg::Ref<KT_Generator>>& Generators() const { return m_Generators; }
  const std::vector<bg::Ref<KT_DiningRoom>>& DiningRooms() const { return m_DiningRooms; }
  const std::vector<bg::Ref<KT_Clinic>>& Clinics() const { return m_Clinics; }
  const std::vector<bg::Ref<KT_Tower>>& Towers() const { return m_Towers; }
  KT_GoodsShelves* ProvisionShelves() const;
  KT_GoodsShelves* MedkitsShelves() const;
  KT_GoodsShelves* FuelShelves() const;
  KT_GoodsCart* GoodsCart() const;
  // What the daily balance reads of the buildings, in array order.
  BaseBuildings CollectBuildings() const;
  // Loads every building (and its drop area), checks the power, parks the cart.
  void LoadBuildings();
  void SaveBuildings();
  // The key of the first building record the store holds but cannot read; empty when all can.
  std::string UnreadableBuildingKey() const;
  // Back to its spawn place (each morning, and on loading).
  void ParkGoodsCart();

  void CheckGenerator();
  void CheckDiningRoom();
  void CheckClinic();
  void CheckTower();
  void CheckDiningRoomProvision();
  void CheckClinicMedkits();
  // Recounts every kind of building and redraws the base map's power lines (after the power check).
  void CheckBuildingsAndLines();
  void CheckDay3();
  int GetProvisionShelves() const;
  int GetMedkitsShelves() const;
  int GetFuelShelves() const;
  // Each shelf refilled to its count plus the number ordered; then the shelf buttons reset.
  void BuySupply(int provision, int medkits, int fuel);
  // A new item of that kind from its template, or null without one.
  KT_SupplyItem* GetSupplyItem(SupplyItemType type);
  // Factor on damage against the wall from the connected towers.
  float DamageCut() const { return m_DamageCut; }
  // The towers' factor set outright (tests and fights that stand without towers).
  void SetDamageCut(float cut) { m_DamageCut = cut; }

  // ---- the evacuation view (BaseManager_defence.cpp) -------------------------------------------
  // From the evacuation console: the Block's survivors line up, then the sorting panel opens.
  void BeginEvacuation();
  // Block survivor i walks to queue place i.
  void UpdateSurvivor(bool isFirst);
  TransformData GetQueuePosition(int index) const;
  int CurrentEvacuationIndex() const { return m_CurrentEvacuationIndex; }
  void SetCurrentEvacuationIndex(int index);
  // Paging over the Block, wrapping round at both ends; nothing with an empty Block.
  void NextSurvivor();
  void ProviousSurvivor();
  // A survivor put on a truck: off the Block (SelectTruck), the rest move up, the page follows.
  void LoadTruck(KT_Survivor* survivor, bool isBlue);
  // The sorting is done: the view ends and the survivors left walk back to their stands.
  void FinishEvacuation();
  bool EvacuationQueueReady() const { return m_EvacuationReady; }

 private:
  struct Member {
    bg::Ref<KT_Survivor> survivor;
    bg::EventToken death;
  };
  static bool Contains(const std::vector<Member>& list, const KT_Survivor* s);
  static std::vector<KT_Survivor*> Live(const std::vector<Member>& list);
  // keepsStand: the survivor's saved stand is already claimed for it.
  void RestoreBlockSurvivor(const SurvivorSaveData& entry, bool keepsStand);
  void RestoreQuarantineSurvivor(const SurvivorSaveData& entry);
  // Both wait, one survivor a frame at least, for the restored survivors to finish loading.
  bg::Routine CheckQuarantineSurvivor();
  bg::Routine CheckBlockSurvivor();
  void RaiseQuarantineCount() const;

  std::string m_SaveKey;
  std::vector<bg::Ref<KT_Tents>> m_SmallTents;
  std::vector<bg::Ref<KT_Tents>> m_BigTents;
  bg::Ref<bg::Transform> m_GoodsCartSpawnTrans;
  std::vector<bg::Ref<bg::Transform>> m_SurvivorStand;
  bg::Ref<bg::Transform> m_EvacuationTrans;
  bg::Ref<bg::Transform> m_TruckTrans;
  bg::Ref<bg::Camera> m_EvacuationCam;
  bg::Ref<bg::Transform> m_CharacterTrans;
  bg::Ref<KT_CheckTable> m_EntranceCheckTable;
  bg::Ref<KT_CheckTable> m_QuarantineCheckTable;
  float m_StandsFullNoticeSeconds = 3;
  float m_WallMaxHP = 1000;
  float m_TruckMaxHP = 500;
  float m_WallHP = 0;
  float m_TruckHP = 0;
  int m_CurrentEvacuationIndex = -1;
  // The survivors sent to the queue: the line-up is ready once they all stand in it.
  std::vector<bg::Ref<KT_Survivor>> m_EvacuationQueue;
  bool m_EvacuationReady = false;
  bool m_InEvacuation = false;

  // Buildings and supplies.
  void VisitBuildingFields(bg::FieldVisitor& v);
  // The tents' draw and the base's totals, after the tents' beds.
  void RaiseTentsEnergy();
  std::vector<bg::Ref<KT_Generator>> m_Generators;
  std::vector<bg::Ref<KT_DiningRoom>> m_DiningRooms;
  std::vector<bg::Ref<KT_Clinic>> m_Clinics;
  std::vector<bg::Ref<KT_Tower>> m_Towers;
  bg::Ref<KT_GoodsShelves> m_ProvisionShelves, m_MedkitsShelves, m_FuelShelves;
  std::vector<bg::PrefabRef> m_SupplyPre;  // indexed by SupplyItemType
  bg::Ref<KT_GoodsCart> m_GoodsCart;
  float m_DamageCut = 1;

  // Run time.
  std::vector<bool> m_IsStand;  // beside m_SurvivorStand
  std::vector<Member> m_BlockSurvivors;
  std::vector<Member> m_QuarantineSurvivors;
  int m_TentsBedCount = 0;
  std::function<BaseBuildings()> m_BuildingSource;
  MorningBalance m_LastMorning;
  std::vector<bg::Ref<KT_Survivor>> m_BlueTruckSurvivor;
  std::vector<bg::Ref<KT_Survivor>> m_RedTruckSurvivor;
  int m_TodayEvacuationCount = 0;
  // How long the morning's shortage notice stays up (scene setting).
  float m_MorningNoticeSeconds = 4;

  void FeedAndHeal(int day);
  void BurnFuel();
  void SettleEvacuation();
  void TellMorning() const;
};

}  // namespace KT
