#pragma once
// Plans and brings the day's survivors: how many come and which are infected, their papers, the
// spawn routine, the waiting queue and its places, the survivor at a check, the survivors' lines
// and the scanner's dissolve of their clothes.
#include <memory>
#include <vector>

#include "platform/scene/color.h"
#include "platform/scene/object.h"
#include "platform/scene/singleton.h"
#include "platform/time/event.h"
#include "survivors/SurvivorRecords.h"

namespace bg {
class DissolveController;
class GameObject;
class Material;
class Transform;
}  // namespace bg

namespace KT {

class KT_Object;
class KT_SpeakData;
class KT_Survivor;

class SurvivorManager : public bg::Singleton<SurvivorManager> {
 public:
  static constexpr int m_SurvivorMin = 2;
  static constexpr int m_SurvivorMax = 4;
  static constexpr int m_InfectorMin = 1;
  static constexpr int m_InfectorMax = 4;
  static constexpr int m_CountMin = 3;
  static constexpr int m_CountMax = 6;
  // Queue places stand this far apart, behind the head of the queue.
  static constexpr float QueueSpacing = 1.5f;

  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;

  // The captain's line shown last is still being spoken (survivors wait for it to end).
  bool CaptainSpeaking() const;

  // Plans the day and starts the arrivals.
  void NewDay();
  // Plans the day's papers only (the first half of NewDay, without spawning).
  void PlanDay(int day);
  KT_Survivor* CreateSurvivor();
  // The same, with the creation done at once instead of over frames (the --survivors command,
  // benchmarks).
  KT_Survivor* CreateSurvivorNow();
  // A new, uninitialised body of that sex (female template 0, male template 1).
  KT_Survivor* GetSurvivor(KT::Sex sex);

  TransformData GetQueuePosition(int index) const;
  void AddWaitQueue(KT_Survivor* s);
  void ExitWaitQueue(KT_Survivor* s);
  void UpdateQueue();
  void NextSurvivor();
  void SetCheckSurvivor(KT_Survivor* s);
  void SurvivorExit(KT_Survivor* s);

  std::shared_ptr<KT_SpeakData> GetInspectionDialog() const;
  std::shared_ptr<KT_SpeakData> GetLiquidationDialog() const;
  std::shared_ptr<KT_SpeakData> GetAllowedDialog() const;
  std::shared_ptr<KT_SpeakData> GetConfiscationDialog() const;
  std::shared_ptr<KT_SpeakData> GetQuarantineDialog() const;
  void SpeakConfiscation();

  void AddMaterial(bg::GameObject* part);
  void RemoveMaterial(bg::GameObject* part);

  // Exposed content.
  const std::vector<bg::Ref<KT_Object>>& NormalPre() const { return m_NormalPre; }
  const std::vector<bg::Ref<KT_Object>>& WeaponPre() const { return m_WeaponPre; }
  const std::vector<bg::Ref<KT_Object>>& ZombiePre() const { return m_ZombiePre; }
  const std::vector<bg::Ref<KT_Object>>& Pre(ObjectType type) const;
  std::shared_ptr<bg::Material> AlphaMat() const { return m_AlphaMat; }
  bg::Transform* PlaceBag() const { return m_PlaceBagTrans.get(); }
  bg::Transform* Check() const { return m_CheckTrans.get(); }
  bg::Transform* QuarantinePlaceBag() const { return m_QuarantinePlaceBagTrans.get(); }
  bg::Transform* QuarantineCheck() const { return m_QuarantineCheckTrans.get(); }
  bg::Transform* Quarantine() const { return m_QuarantineTrans.get(); }
  bg::Transform* Liquidation() const { return m_LiquidationTrans.get(); }
  bg::Color YellowEye() const { return m_YellowEye; }
  bg::Color RedEye() const { return m_RedEye; }
  bg::Color ConjunctivitisEye() const { return m_ConjunctivitisEye; }
  bg::Color RedSkin() const { return m_RedSkin; }
  bg::Color PaleSkin() const { return m_PaleSkin; }
  bg::Color GreenSkin() const { return m_GreenSkin; }
  // A random entry of the hair colours, on every read.
  bg::Color HairColor() const;
  int SurvivorCount() const;
  KT_Survivor* CurrentSurvivor() const { return m_CurrentCheckSurvivor.get(); }
  bool SurvivorNeedClear() const { return NeedClearCount > 0; }
  bg::DissolveController* Controller() const { return m_Controller.get(); }

  int TodayCount() const { return m_TodayCount; }
  int CreateCount() const { return m_CreateCount; }
  const std::vector<SurvivorData>& TodayData() const { return m_TodayData; }
  std::vector<KT_Survivor*> Queue() const;
  const std::vector<bg::Ref<KT_Survivor>>& AllSurvivors() const { return m_AllSurvivors; }

  // Content set up in code (the body templates and bag objects built from content/survivors/).
  void SetTemplates(std::vector<bg::Ref<KT_Survivor>> templates) { m_AllSurvivors = std::move(templates); }
  void SetObjectTemplates(ObjectType type, std::vector<bg::Ref<KT_Object>> templates);
  using Lines = std::vector<std::shared_ptr<KT_SpeakData>>;
  // Fills the lines the scene left empty.
  void SetDialogs(Lines inspection, Lines liquidation, Lines allowed, Lines confiscation, Lines quarantine);
  void SetAlphaMat(std::shared_ptr<bg::Material> m) { m_AlphaMat = std::move(m); }
  void SetController(bg::DissolveController* c);
  void SetSpawnPlaces(std::vector<bg::Ref<bg::Transform>> places) { m_SpawnTrans = std::move(places); }
  void SetStandTrans(bg::Transform* t) { m_StandTrans = t; }
  // Tints from the content files; the hair list only when the scene gave none.
  void SetContentColours(const std::vector<bg::Color>& hair, bg::Color yellowEye, bg::Color redEye,
                         bg::Color conjunctivitisEye, bg::Color redSkin, bg::Color paleSkin, bg::Color greenSkin);

  // Raised when the last survivor of an evacuation day has left: the evacuation console may be used.
  bg::Event<> EvacuationArmed;

  // The next survivor initialised becomes the guided first survivor (day 1).
  bool IsFirst = false;
  // Today's first survivor has been created (the guide of day 3 sets it too, to open the bed).
  bool BeginCreate = false;
  int NeedClearCount = 0;

 private:
  bg::Routine SpawnRoutine();
  KT_Survivor* CreateCopy(SurvivorData& data, glm::vec3& position);
  void OnCurrentDeath(KT_Survivor* s);
  void WatchDeath(KT_Survivor* s);
  void StopWatchingDeath();
  std::shared_ptr<KT_SpeakData> RandomLine(const std::vector<std::shared_ptr<KT_SpeakData>>& lines) const;

  std::vector<std::shared_ptr<KT_SpeakData>> m_InspectionDialogs, m_LiquidationDialogs, m_AllowedDialogs,
      m_ConfiscationDialogs, m_QuarantineDialogs;
  bg::Ref<bg::Transform> m_StandTrans, m_PlaceBagTrans, m_CheckTrans, m_QuarantinePlaceBagTrans, m_QuarantineCheckTrans,
      m_QuarantineTrans, m_LiquidationTrans;
  std::vector<bg::Ref<bg::Transform>> m_SpawnTrans;
  std::vector<bg::Ref<KT_Survivor>> m_AllSurvivors;
  bg::Color m_YellowEye{0.85f, 0.75f, 0.2f, 1}, m_RedEye{0.75f, 0.05f, 0.05f, 1}, m_ConjunctivitisEye{0.95f, 0.6f, 0.6f, 1},
      m_RedSkin{0.95f, 0.55f, 0.5f, 1}, m_PaleSkin{0.92f, 0.92f, 0.88f, 1}, m_GreenSkin{0.55f, 0.75f, 0.5f, 1};
  std::vector<bg::Color> m_HairColor;
  bg::Ref<bg::DissolveController> m_Controller;
  std::vector<bg::Ref<KT_Object>> m_NormalPre, m_WeaponPre, m_ZombiePre;
  std::shared_ptr<bg::Material> m_AlphaMat;

  int m_TodayCount = 0;
  int m_CreateCount = 0;
  std::vector<bg::Ref<KT_Survivor>> m_Survivors;
  std::vector<SurvivorData> m_TodayData;
  bg::Ref<KT_Survivor> m_CurrentCheckSurvivor;
  bg::Event<KT_Survivor*>::Token m_DeathToken{};
  bg::Ref<KT_Survivor> m_DeathWatched;
  // The survivor the spawn routine is waiting for.
  bg::Ref<KT_Survivor> m_Spawning;
  bg::EventToken m_SpeakToken{};
  double m_CaptainUntil = -1;
};

}  // namespace KT
