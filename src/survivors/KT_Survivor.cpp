#include "survivors/KT_Survivor.h"

// The survivor's creation, saving and loading, walks and behaviour. Papers and marks, body,
// signs and bag each have a source file of their own beside this one.
#include "base/BaseManager.h"
#include "base/KT_CheckTable.h"
#include "core/DayManager.h"
#include "core/GameEvents.h"
#include "core/KT_GameHelper.h"
#include "core/KT_SpeakData.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/log/log.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/render/texture.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/time/tween.h"

#include <glm/gtc/quaternion.hpp>
#include "survivors/KT_Bag.h"
#include "survivors/SurvivorCopy.h"
#include "survivors/SurvivorManager.h"

namespace KT {

// ---- fields ------------------------------------------------------------------------------------

void KT_Survivor::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_Sex", m_Record.Sex);
  v.Field("m_BodyPart", m_BodyPart);
  v.Field("m_HeadPart", m_HeadPart);
  v.Field("m_HairPart", m_HairPart);
  v.Field("m_BeardPart", m_BeardPart);
  v.Field("m_HatPart", m_HatPart);
  v.Field("m_ShirtPart", m_ShirtPart);
  v.Field("m_CoatPart", m_CoatPart);
  v.Field("m_LegPart", m_LegPart);
  v.Field("m_ShoePart", m_ShoePart);
  v.Field("m_GlassPart", m_GlassPart);
  v.Field("m_GlassTrans", m_GlassTrans);
  v.Field("m_ScarDatas", m_ScarDatas);
  v.Field("m_BodyReveal", m_BodyReveal);
  v.Field("m_HeadReveal", m_HeadReveal);
  v.Field("targetCamera", targetCamera);
  v.Field("m_InitCollider", m_InitCollider);
  v.Field("m_CheckCollider", m_CheckCollider);
  v.Field("m_CheckRigidbody", m_CheckRigidbody);
  v.Field("m_Agent", m_Agent);
  v.Field("m_Bag", m_Bag);
  v.Field("m_BagParent", m_BagParent);
  v.Field("m_Animator", m_Animator);
  v.Field("m_AudioSource", m_AudioSource);
  v.Field("m_TopHint", m_TopHint);
  v.Field("m_Scream", m_Scream);
  v.Field("m_Sneeze", m_Sneeze);
  v.Field("m_Cough", m_Cough);
  v.Field("m_Hiccups", m_Hiccups);
}

void KT_Survivor::Awake() {
  if (!m_Animator) m_Animator = gameObject()->GetComponentInChildren<bg::Animator>(true);
  if (!m_AudioSource) m_AudioSource = gameObject()->GetComponent<bg::AudioSource>();
}

// ---- the day ------------------------------------------------------------------------------------

int KT_Survivor::Today() const {
  DayManager* days = DayManager::Instance();
  return days ? days->Day() : 1;
}

// ---- creation ----------------------------------------------------------------------------------

void KT_Survivor::Init(const glm::vec3& position, const SurvivorData& data) {
  InitFinish = false;
  StartRoutine(InitRoutine(position, data));
}

bg::Routine KT_Survivor::InitRoutine(glm::vec3 position, SurvivorData data) {
  m_Record.SurvivorData = data;
  InitBegin();
  co_await bg::NextFrame();
  SetAgentEnabled(false);
  co_await bg::NextFrame();
  PlaceAt(position);
  co_await bg::NextFrame();
  SetAgentEnabled(true);
  ChooseAppearance();
  co_await bg::NextFrame();
  for (int t = 0; t < BodyTypeCount; ++t) {
    const auto type = static_cast<BodyType>(t);
    if (!m_ActivePartDic.count(type)) continue;
    ChooseTexture(type);
    co_await bg::NextFrame();
    RegisterClothing(type);
  }
  if (targetCamera) targetCamera->gameObject()->SetActive(true);
  co_await bg::NextFrame();
  TakePhoto();
  co_await bg::NextFrame();
  if (targetCamera) targetCamera->gameObject()->SetActive(false);
  ChooseHatAndGlasses();
  DrawSigns();
  FillBag();
  InitEnd(m_Record.SurvivorData);
  co_await bg::NextFrame();
  IsIniting = false;
  InitFinish = true;
}

void KT_Survivor::InitNow(const glm::vec3& position, const SurvivorData& data) {
  InitFinish = false;
  m_Record.SurvivorData = data;
  InitBegin();
  SetAgentEnabled(false);
  PlaceAt(position);
  SetAgentEnabled(true);
  ChooseAppearance();
  for (int t = 0; t < BodyTypeCount; ++t) {
    const auto type = static_cast<BodyType>(t);
    if (!m_ActivePartDic.count(type)) continue;
    ChooseTexture(type);
    RegisterClothing(type);
  }
  TakePhoto();
  ChooseHatAndGlasses();
  DrawSigns();
  FillBag();
  InitEnd(m_Record.SurvivorData);
  IsIniting = false;
  InitFinish = true;
}

void KT_Survivor::InitBegin() {
  bg::log::Info("Survivor Init");
  IsIniting = true;
  // Alive, the limp body's parts follow the animation instead of falling.
  for (auto& body : m_CheckRigidbody)
    if (body) body->isKinematic = true;
  NormalEmote();
  if (m_Animator) m_Animator->speed = 0;
}

void KT_Survivor::PlaceAt(const glm::vec3& position) { transform()->SetPosition(position); }

void KT_Survivor::InitEnd(const SurvivorData& data) {
  m_Record.SurvivorData = data;
  if (m_Animator) m_Animator->speed = 1;
  for (auto& c : m_InitCollider)
    if (c) c->SetEnabled(false);
  for (auto& c : m_CheckCollider)
    if (c) c->SetEnabled(true);
}

void KT_Survivor::SetAgentEnabled(bool enabled) {
  if (m_Agent) m_Agent->SetEnabled(enabled);
}

// ---- saving ------------------------------------------------------------------------------------

SurvivorSaveData KT_Survivor::Save() const {
  SurvivorSaveData saved = m_Record;
  // The transform owns the place; the record takes it when it is written.
  saved.Pos = transform()->position();
  saved.Rot = transform()->rotation();
  return saved;
}

void KT_Survivor::Load(const SurvivorSaveData& saved) {
  m_Record = saved;
  transform()->SetPositionAndRotation(saved.Pos, saved.Rot);
  RebuildSigns();
  RebuildBody();
  RepaintSigns();
  RebuildBag();
  LoadFinish = true;
}

KT_Survivor* KT_Survivor::CopyTemplate(const KT_Survivor& original, bg::Transform* parent) {
  bg::GameObject* copy = CopyWithLooks(original.gameObject(), parent);
  return copy ? copy->GetComponent<KT_Survivor>() : nullptr;
}

// ---- walks -----------------------------------------------------------------------------------------

float KT_Survivor::StartWalk(const glm::vec3& target) {
  constexpr float kWalkSpeed = 1.4f;
  bg::Transform* t = transform();
  const glm::vec3 start = t->position();
  const float length = glm::distance(start, target);
  if (length < 0.01f) return 0.0f;
  const glm::vec3 dir = (target - start) / length;
  if (std::abs(dir.x) + std::abs(dir.z) > 1e-4f)
    t->SetRotation(glm::quatLookAtLH(glm::normalize(glm::vec3(dir.x, 0, dir.z)), glm::vec3(0, 1, 0)));
  if (m_Animator) m_Animator->SetFloat("Speed", 1);
  bg::Tweens::Move(t, target, length / kWalkSpeed);
  return length / kWalkSpeed;
}

void KT_Survivor::EndWalk() {
  if (m_Animator) m_Animator->SetFloat("Speed", 0);
}

void KT_Survivor::MoveToWaitCheck(const TransformData& queuePosition, bool isFirst) {
  StartRoutine(WaitCheckRoutine(queuePosition, isFirst));
}

bg::Routine KT_Survivor::WaitCheckRoutine(TransformData place, bool isFirst) {
  co_await bg::Wait(StartWalk(place.Position));
  EndWalk();
  bg::Tweens::Rotate(transform(), place.Rotation, 0.3f);
  if (!isFirst) co_return;
  const int day = Today();
  if (day == 2) co_return;
  if (day == 1) {
    co_await bg::WaitUntil([] { DayManager* d = DayManager::Instance(); return !d || d->DayStep() == 2; });
    co_await bg::WaitWhile([] { return PanelState::Get().captainSpeaking; });
  }
  SurvivorManager* manager = SurvivorManager::Instance();
  if (manager && !manager->CurrentSurvivor()) GameEvents::Get().NextOneInteractable.Invoke(true);
}

void KT_Survivor::MoveToCheck() {
  StopAllRoutines();
  StartRoutine(CheckRoutine());
}

bg::Routine KT_Survivor::CheckRoutine() {
  if (DayManager* days = DayManager::Instance()) days->Advance(GuideTrigger::SurvivorWalksToCheck);
  InQuarantineChek = false;
  InEntranceChek = true;
  SurvivorManager* manager = SurvivorManager::Instance();
  if (HasSign(NotInfector::Baggage) && manager && manager->PlaceBag()) {
    co_await bg::Wait(StartWalk(manager->PlaceBag()->position()));
    EndWalk();
    BaseManager* base = BaseManager::Instance();
    if (m_Bag && base && base->EntranceCheckTable()) m_Bag->MoveToTable(base->EntranceCheckTable()->PlaceBag());
    co_await bg::Wait(0.5f);
  }
  if (manager && manager->Check()) {
    co_await bg::Wait(StartWalk(manager->Check()->position()));
    EndWalk();
    bg::Tweens::Rotate(transform(), manager->Check()->rotation(), 0.25f);
  }
  GameEvents::Get().SurvivorAtCheck.Invoke(this);
  if (DayManager* days = DayManager::Instance()) {
    if (days->GuideTarget(GuideTrigger::SurvivorAtEntranceCheck) == 4) {
      // The first survivor of the guide waits at the check until the captain has finished.
      co_await bg::WaitWhile([] { return PanelState::Get().captainSpeaking; });
      if (days->Advance(GuideTrigger::SurvivorAtEntranceCheck)) GameEvents::Get().TabletButtonShown.Invoke(true);
      co_return;
    }
    if (days->Advance(GuideTrigger::SurvivorAtEntranceCheck)) co_return;
  }
  if (manager)
    if (auto line = manager->GetInspectionDialog()) Speak(*line);
}

// ---- behaviour -------------------------------------------------------------------------------------

void KT_Survivor::Speak(const KT_SpeakData& line) {
  GameEvents::Get().SpeakShown.Invoke(line, true);
  const auto& clip = m_Record.Sex == KT::Sex::Female ? line.SpeakClip_Female : line.SpeakClip_Male;
  if (m_AudioSource) {
    m_AudioSource->Stop();
    m_AudioSource->SetClip(clip);
    if (clip) m_AudioSource->Play();
  }
  isSpeak = true;
  if (m_Animator) m_Animator->SetBool("Speak", true);
  KT_GameHelper::DelayEvent(
      clip ? clip->length() : 0.0f,
      [this] {
        isSpeak = false;
        if (m_Animator) m_Animator->SetBool("Speak", false);
      },
      this);
}

void KT_Survivor::SadEmote() {
  if (!m_Animator) return;
  m_Animator->SetBool("Sad", true);
  m_Animator->SetBool("Smile", false);
}
void KT_Survivor::NormalEmote() {
  if (!m_Animator) return;
  m_Animator->SetBool("Sad", false);
  m_Animator->SetBool("Smile", false);
}
void KT_Survivor::SmileEmote() {
  if (!m_Animator) return;
  m_Animator->SetBool("Sad", false);
  m_Animator->SetBool("Smile", true);
}

void KT_Survivor::ShowTopHint() {
  m_TopHintShown = true;
  GameEvents::Get().GuideShown.Invoke(TopHint());
}

BG_REGISTER_COMPONENT(KT_Survivor);

}  // namespace KT
