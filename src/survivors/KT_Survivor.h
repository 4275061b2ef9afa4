#pragma once
// One survivor: its papers and vital values, the signs it has and the player's marks, its body
// (worn parts, colours, scars, hat and glasses), its bag, and the routine that creates it.
// Everything it saves lives in one SurvivorSaveData record that the class reads and writes, so
// saving is a copy and loading is an assignment plus rebuilding what follows from the record.
// The work is spread by concern: KT_Survivor.cpp (creation, saving), KT_Survivor_walks.cpp,
// KT_Survivor_behaviour.cpp (its own doings and speech),
// KT_Survivor_papers.cpp (papers and marks), KT_Survivor_body.cpp, KT_Survivor_signs.cpp and
// KT_Survivor_bag.cpp.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/color.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/scene/transform.h"
#include "platform/time/event.h"
#include "platform/time/timers.h"
#include "platform/time/tween.h"
#include "survivors/KT_SurvivorCollision.h"
#include "survivors/SurvivorContent.h"
#include "survivors/SurvivorRecords.h"
#include "survivors/SurvivorTypes.h"

namespace bg {
class Animator;
class AudioClip;
class AudioSource;
class Camera;
class Collider;
class NavAgent;
class Rigidbody;
class Material;
class SkinnedMeshRenderer;
class GameObject;
class Texture;
}  // namespace bg

namespace KT {

class KT_Bag;
class KT_Object;
class KT_SpeakData;

class KT_Survivor : public bg::Component {
 public:
  using PaintType = KT::PaintType;
  using ScarData = KT::ScarData;
  using ScarDetailData = KT::ScarDetailData;
  using BodyPart = KT::BodyPart;

  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;

  // ---- papers ------------------------------------------------------------------------------
  KT::Sex Sex() const { return m_Record.Sex; }
  void SetSex(KT::Sex sex) { m_Record.Sex = sex; }
  std::string SexStr() const;
  const SurvivorData& Data() const { return m_Record.SurvivorData; }
  SurvivorData& Data() { return m_Record.SurvivorData; }
  void SetData(const SurvivorData& data) { m_Record.SurvivorData = data; }

  std::string GetFullName() const;
  std::string GetName() const { return Data().Name; }
  std::string GetSurname() const { return Data().Surname; }
  std::string GetSex() const { return Data().Sex; }
  std::string GetCity() const { return Data().City; }
  std::string GetStreet() const { return Data().Street; }
  std::string GetAge() const;
  std::shared_ptr<bg::Texture> GetHeadPhoto() const { return Data().HeadPhoto; }
  // "0.0" and "0" until the thermometer has been used on this survivor.
  std::string GetTemperature() const;
  std::string GetPulse() const;

  // ---- the player's marks --------------------------------------------------------------------
  void AddNotInfector(NotInfector n);
  void AddPossibleInfector(PossibleInfector p);
  void AddDefiniteInfector(DefiniteInfector d);
  void RemoveNotInfector(NotInfector n);
  void RemovePossibleInfector(PossibleInfector p);
  void RemoveDefiniteInfector(DefiniteInfector d);
  const std::vector<NotInfector>& MarkNotInfectors() const { return m_Record.MarkNotInfectors; }
  const std::vector<PossibleInfector>& MarkPossibleInfectors() const { return m_Record.MarkPossibleInfectors; }
  const std::vector<DefiniteInfector>& MarkDefiniteInfectors() const { return m_Record.MarkDefiniteInfectors; }

  // ---- catalogue rules, for the current day ------------------------------------------------------
  static bool CantNext(NotInfector n);
  static bool CantNext(PossibleInfector p);
  static bool CantNext(DefiniteInfector d);
  static bool CheckConflict(PossibleInfector p, const std::vector<NotInfector>& nots);
  static bool CheckConflict(PossibleInfector p, const std::vector<DefiniteInfector>& definites);
  static bool CheckConflict(PossibleInfector p, const std::vector<PossibleInfector>& possibles);
  static bool CheckConflict(DefiniteInfector d, const std::vector<PossibleInfector>& possibles,
                            const std::vector<NotInfector>& nots);
  static bool CheckConflict(NotInfector n, const std::vector<PossibleInfector>& possibles,
                            const std::vector<DefiniteInfector>& definites);

  bool HasSign(NotInfector n) const;
  bool HasSign(PossibleInfector p) const;
  bool HasSign(DefiniteInfector d) const;

  // ---- creation --------------------------------------------------------------------------------
  // Starts the creation routine at that position; InitFinish turns true when it is done.
  void Init(const glm::vec3& position, const SurvivorData& data);
  // The same work without the frames it waits (the --survivors command, benchmarks).
  void InitNow(const glm::vec3& position, const SurvivorData& data);
  // The record the base saves: the survivor's own record, with the place read from its transform.
  SurvivorSaveData Save() const;
  // Takes a saved record as its own and rebuilds from it what it does not hold: the sign lists,
  // the place, the worn parts with their textures and colours, the glasses, the scars and tints
  // of its signs, and the bag's objects.
  void Load(const SurvivorSaveData& saved);
  const SurvivorSaveData& Record() const { return m_Record; }

  // ---- where it is and how it is (kept in the record) --------------------------------------------
  bool IsSick() const { return m_Record.IsSick; }
  void SetIsSick(bool value) { m_Record.IsSick = value; }
  bool IsCheckTemperature() const { return m_Record.IsCheckTemperature; }
  void SetIsCheckTemperature(bool value) { m_Record.IsCheckTemperature = value; }
  bool InQuarantine() const { return m_Record.InQuarantine; }
  void SetInQuarantine(bool value) { m_Record.InQuarantine = value; }
  int StandQuarantineDay() const { return m_Record.StandQuarantineDay; }
  void SetStandQuarantineDay(int day) { m_Record.StandQuarantineDay = day; }
  bool FallInZombie() const { return m_Record.FallInZombie; }
  void SetFallInZombie(bool value) { m_Record.FallInZombie = value; }
  bool IsInBig() const { return m_Record.IsInBig; }
  void SetIsInBig(bool value) { m_Record.IsInBig = value; }
  int TentIndex() const { return m_Record.TentIndex; }
  void SetTentIndex(int index) { m_Record.TentIndex = index; }

  // A fresh, uninitialised survivor with the same body template (candidate parts, scars, bag).
  static KT_Survivor* CopyTemplate(const KT_Survivor& original, bg::Transform* parent = nullptr);

  // ---- body ---------------------------------------------------------------------------------
  // Paints one scar of the kind on a free region of `paintTypes` and records it; false when the
  // kind has no free region or no variant for the worn head.
  bool PaintScar(const ScarData& scarData, std::vector<PaintType>& paintTypes, bool isDefiniteInfector = false,
                 int definiteInfector = -1, bool isPossibleInfector = false, int possibleInfector = -1);
  const ScarData* FindScarData(ScarType type) const;
  // Withdraws the worn clothing from the scanner's dissolve.
  void RemoveMaterial();
  void DropHat();
  void DropGlass();

  const std::map<BodyType, BodyPart>& ActiveParts() const { return m_ActivePartDic; }
  const BodyPart* ActivePart(BodyType type) const;
  // Worn parts in the order they were put on.
  std::vector<BodyType> WornOrder() const;
  int ClothingTextureIndex(BodyType type) const;
  bg::Color HairColor() const { return m_Record.HairColor; }
  bg::Color BeardColor() const { return m_Record.BeardColor; }
  const std::vector<BodyPart>& Candidates(BodyType type) const;
  bg::GameObject* ActiveGlass() const { return m_ActiveGlass.get(); }
  // Scenes: which slots exist, and the glasses models.
  std::vector<BodyPart>& MutableCandidates(BodyType type);
  std::vector<bg::Ref<bg::GameObject>>& GlassParts() { return m_GlassPart; }
  std::vector<TransformData>& GlassTrans() { return m_GlassTrans; }
  std::vector<ScarData>& ScarDatas() { return m_ScarDatas; }
  void SetPhotoCamera(bg::Camera* camera);
  // The violet-light twins of the body and head candidates (same index), and the materials of the
  // ones showing a trace now: the flashlight sets their light position and radius.
  std::vector<bg::Ref<bg::SkinnedMeshRenderer>>& RevealTwins(BodyType type) {
    return type == BodyType::Head ? m_HeadReveal : m_BodyReveal;
  }
  std::vector<std::shared_ptr<bg::Material>> RevealMaterials() const;
  bg::Camera* PhotoCamera() const { return targetCamera.get(); }

  // ---- bag -----------------------------------------------------------------------------------
  KT_Bag* Bag() const { return m_Bag.get(); }
  void SetBag(KT_Bag* bag, bg::Transform* bagParent);
  const std::vector<KT_Object*>& GetBagObject() const;
  void ForfeitObject(KT_Object* object);
  // Fills the bag with 2 to 4 objects drawn from the templates, within the bag's 21 cells.
  void SpawnObject(const std::vector<bg::Ref<KT_Object>>& templates);
  // Rebuilds a saved bag: the templates at those indexes of the type's array.
  void SpawnObject(ObjectType type, const std::vector<int>& indexes);

  // ---- fate (KT_Survivor_fate.cpp) ---------------------------------------------------------------
  // One night in the Quarantine: counts it, fades a harmless red skin on day 2, and turns an
  // infected survivor green after the first night and into a zombie after the second.
  void NextDay();
  // Puts back what the Quarantine nights did to a survivor restored from the save.
  void CheckInQuarantine();
  // Dies: the body falls limp along deathDir, the bag goes, DeathEvent tells the registers and
  // the check, and the body leaves the world 5 s later.
  void Death(const glm::vec3& deathDir);
  // Shot by the player: books the liquidation reward or the kill penalty once, then dies.
  void Bekill(const glm::vec3& deathDir);
  // Killed in the pen by a turned survivor: no money, no death event, the body stays.
  void QuarantineBeKill();
  // How long a dead body lies before it is taken away.
  static constexpr float DeathRemoveSeconds = 5.0f;

  // ---- walks -------------------------------------------------------------------------------------
  // Every walk goes over the navmesh with the agent. A walk that cannot finish (the place is off
  // the navmesh or cut off from it, or the agent makes no headway for a while) ends where it got
  // to, closest to the place, logs one line and goes on as if it had arrived.
  void MoveToWaitCheck(const TransformData& queuePosition, bool isFirst);
  void MoveToCheck();
  void QuarantineMoveToCheck();
  void MoveToBlock();
  void MoveToQuarantine();
  void MoveToLiquidation();
  void MoveToEvacuation(const TransformData& queuePosition, bool isFirst);
  // Walks there without stopping anything else, then runs the callback (truck loading, convoy end).
  void MoveToTarget(const glm::vec3& target, std::function<void()> callback = {});
  void BagToTable();
  void BagBackBody();
  // Walks still under way (tests and the benchmark watch them).
  bool IsWalking() const { return m_Walks > 0; }
  // Walks that ended short of their place since the survivor was made.
  int ShortWalks() const { return m_ShortWalks; }
  // The walk's patience: seconds without headway, the headway that counts, how far from the
  // navmesh a place may lie and still be walked towards, and how far the nearest navmesh point may
  // lie from a place that still counts as reached (scene content).
  void SetWalkPatience(float stuckSeconds, float stuckProgress, float offMeshReach, float offMeshSlack);

  // ---- behaviour ------------------------------------------------------------------------------
  // Sound signs, blinking, brows and eyes, and the turned survivor's screams.
  void Update() override;
  void Speak(const KT_SpeakData& line);
  bool IsSpeaking() const { return isSpeak; }
  void SadEmote();
  void NormalEmote();
  void SmileEmote();
  // Asks for a guide pointer over the survivor (GuideShown).
  void ShowTopHint();
  bool TopHintShown() const { return m_TopHintShown; }
  bg::Transform* TopHint() const { return m_TopHint ? m_TopHint.get() : transform(); }
  void Attack() {}
  int BlockStandIndex() const { return m_Record.BlockStandIndex; }
  void SetBlockStandIndex(int index) { m_Record.BlockStandIndex = index; }
  bg::NavAgent* Agent() const { return m_Agent.get(); }
  bg::AudioSource* Voice() const { return m_AudioSource.get(); }
  KT_SurvivorCollision* SurvivorCollision() const { return m_SurvivorCollision.get(); }
  // Body content set up in code (the templates built from content/survivors/).
  void SetBodyContent(bg::NavAgent* agent, bg::AudioSource* voice, std::vector<bg::Ref<bg::Collider>> initColliders,
                      std::vector<bg::Ref<bg::Collider>> checkColliders, KT_SurvivorCollision* collision);
  void SetClips(std::vector<std::shared_ptr<bg::AudioClip>> scream, std::vector<std::shared_ptr<bg::AudioClip>> sneeze,
                std::vector<std::shared_ptr<bg::AudioClip>> cough, std::vector<std::shared_ptr<bg::AudioClip>> hiccups);
  void SetFacePauses(glm::vec2 eyebrow, glm::vec2 eyeball);
  const std::vector<bg::Ref<bg::Collider>>& InitColliders() const { return m_InitCollider; }
  const std::vector<bg::Ref<bg::Collider>>& CheckColliders() const { return m_CheckCollider; }

  // ---- state ---------------------------------------------------------------------------------
  // The signs it has, in the order of their records (Record().NotInfectorDatas and the others);
  // kept beside the records for the draws and rebuilt from them on Load.
  std::vector<NotInfector> notInfectors;
  std::vector<PossibleInfector> possibleInfectors;
  std::vector<DefiniteInfector> definiteInfectors;

  bg::Event<const std::vector<NotInfector>&> ChangeNot;
  bg::Event<const std::vector<PossibleInfector>&> ChangePossible;
  bg::Event<const std::vector<DefiniteInfector>&> ChangeDefinite;
  bg::Event<KT_Survivor*> DeathEvent;

  bool InEntranceChek = false;
  bool InQuarantineChek = false;
  bool IsDeath = false;
  bool IsMoveToLiquidation = false;
  bool EvacuationReadyFinish = false;
  bool IsIniting = false;
  bool InitFinish = false;
  bool LoadFinish = false;
  bool ShouldSound = false;
  float SoundIn = 20;
  float SoundTime = 0;
  float AttackIn = 15;
  float AttackTime = 0;

 private:
  bg::Routine InitRoutine(glm::vec3 position, SurvivorData data);
  bg::Routine MoveTo(glm::vec3 target, std::function<void()> callback = {});
  void EndWalkShort(const glm::vec3& target, const char* why);
  void TurnTo(const glm::quat& rotation, float seconds);
  bg::Routine WaitCheckRoutine(TransformData place, bool isFirst);
  bg::Routine CheckRoutine();
  bg::Routine QuarantineCheckRoutine();
  bg::Routine LeaveCheck();
  bg::Routine BlockRoutine();
  bg::Routine QuarantineRoutine();
  bg::Routine LiquidationRoutine();
  bg::Routine EvacuationRoutine(TransformData place);
  bg::Routine TargetRoutine(glm::vec3 target, std::function<void()> callback);
  // Day 2's guide: the survivor leaving the check in step 2 says nothing and the tools appear.
  bool LeaveInSilence();
  void SoundSigns();
  void Blink();
  void MoveBrows(float dt);
  void MoveEyes(float dt);
  // The steps of creation, shared by the routine and InitNow.
  void InitBegin();
  void PlaceAt(const glm::vec3& position);
  void ChooseAppearance();
  void ChooseTexture(BodyType type);
  void RegisterClothing(BodyType type);
  void TakePhoto();
  void ChooseHatAndGlasses();
  void DrawSigns();
  void FillBag();
  void InitEnd(const SurvivorData& data);
  void SwitchToCheckColliders();
  // Load's rebuilding steps.
  void RebuildSigns();
  void RebuildBody();
  void RepaintSigns();
  void RebuildBag();
  AppearanceData* Appearance(BodyType type);
  const AppearanceData* Appearance(BodyType type) const;
  void SetAgentEnabled(bool enabled);
  // Fate's steps (KT_Survivor_fate.cpp).
  void FadeRedSkin();
  void TurnGreen();
  void TurnZombie();
  void GoLimp();

  void Wear(const BodyPart& part);
  void ShowPart(BodyType type, bool show);
  void ColourPart(BodyType type, const bg::Color& colour, int materialIndex = -1);
  void TintEyes(const bg::Color& colour);
  void TintHeadSkin(const bg::Color& colour);
  void TintAllSkin(const bg::Color& colour);
  void SetSkinColour(BodyType type, const bg::Color& colour);
  void ApplyScar(const ScarData& scarData, const ScarDetailData& variant, BodyType partType, const glm::vec2& offset);
  void ShowLook(NotInfector n);
  void ShowLook(PossibleInfector p);
  void ShowLook(DefiniteInfector d);
  void MatchFaceToBody();
  bool GiveDefinite(DefiniteInfector d);
  bool GivePossible(PossibleInfector p);
  bool GiveNot(NotInfector n);
  void GiveBaggageSign();
  int Today() const;

  // Template content (the sex is the record's, also set by the template).
  std::vector<BodyPart> m_BodyPart, m_HeadPart, m_HairPart, m_BeardPart, m_HatPart, m_ShirtPart, m_CoatPart,
      m_LegPart, m_ShoePart;
  std::vector<bg::Ref<bg::GameObject>> m_GlassPart;
  std::vector<TransformData> m_GlassTrans;
  std::vector<ScarData> m_ScarDatas;
  std::vector<bg::Ref<bg::SkinnedMeshRenderer>> m_BodyReveal, m_HeadReveal;
  bg::Ref<bg::Camera> targetCamera;
  std::vector<bg::Ref<bg::Collider>> m_InitCollider, m_CheckCollider;
  std::vector<bg::Ref<bg::Rigidbody>> m_CheckRigidbody;
  bg::Ref<bg::NavAgent> m_Agent;
  bg::Ref<KT_Bag> m_Bag;
  bg::Ref<bg::Transform> m_BagParent;
  bg::Ref<bg::Animator> m_Animator;
  bg::Ref<bg::AudioSource> m_AudioSource;
  bg::Ref<bg::Transform> m_TopHint;
  std::vector<std::shared_ptr<bg::AudioClip>> m_Scream, m_Sneeze, m_Cough, m_Hiccups;
  bg::Ref<KT_SurvivorCollision> m_SurvivorCollision;
  glm::vec2 m_EyebrowInRanage{1.5f, 5.0f}, m_EyeballInRanage{0.6f, 2.8f};
  float m_StuckSeconds = 4.0f, m_StuckProgress = 0.3f, m_OffMeshReach = 60.0f, m_OffMeshSlack = 0.5f;

  // Run time. The record holds all that is saved; the rest follows from it or from the template.
  SurvivorSaveData m_Record;
  std::map<BodyType, BodyPart> m_ActivePartDic;
  bg::Ref<bg::GameObject> m_ActiveGlass;
  bool m_TopHintShown = false;
  // Regions already holding a scar: each takes one at most.
  std::vector<PaintType> m_PaintedRegions;
  bool m_GuidedFirst = false;
  bool isSpeak = false;
  bg::TimerHandle m_SpeakTimer;
  bg::Tween m_Turn;
  int m_Walks = 0;
  int m_WalkSerial = 0;
  int m_ShortWalks = 0;
  float m_EyebrowHor = 0, m_EyebrowVer = 0, m_EyeballHor = 0, m_EyeballVer = 0;
  float m_EyebrowHorTarget = 0, m_EyebrowVerTarget = 0, m_EyeballHorTarget = 0, m_EyeballVerTarget = 0;
  float m_EyebrowTime = 0, m_EyebrowIn = 0, m_EyeballTime = 0, m_EyeballIn = 0, m_CloseEyeTime = 0, m_CloseEyeIn = 0;
  int m_CloseCount = 0;
};

}  // namespace KT
