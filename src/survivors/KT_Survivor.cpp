/*
 * This brings a survivor into being, either drawn fresh from a template or restored from a save.
 * Init spreads the creation steps over several frames, while InitNow runs the same steps in one
 * call; both write their results into m_Record and finish by raising InitFinish. Save returns a
 * copy of that record with the current place, and Load takes one over, rebuilds signs, body and
 * bag from it and raises LoadFinish. The steps build on each other, so their order matters in each
 * of these paths.
 */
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
#include "platform/time/random.h"
#include "platform/time/tween.h"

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
  v.Field("m_SurvivorCollision", m_SurvivorCollision);
  v.Field("m_EyebrowInRanage", m_EyebrowInRanage);
  v.Field("m_EyeballInRanage", m_EyeballInRanage);
  v.Field("m_StuckSeconds", m_StuckSeconds);
  v.Field("m_StuckProgress", m_StuckProgress);
  v.Field("m_OffMeshReach", m_OffMeshReach);
  v.Field("m_OffMeshSlack", m_OffMeshSlack);
}

void KT_Survivor::Awake() {
  // References that are already set are kept; the lookups fill just the empty ones.
  if (!m_Animator) m_Animator = gameObject()->GetComponentInChildren<bg::Animator>(true);
  if (!m_AudioSource) m_AudioSource = gameObject()->GetComponent<bg::AudioSource>();
  if (!m_Agent) m_Agent = gameObject()->GetComponent<bg::NavAgent>();
  // The walks turn the body themselves, smoothly towards where it goes.
  if (m_Agent) m_Agent->updateRotation = false;
  // The first pauses are drawn here from the ranges as they stand now. A later SetFacePauses
  // changes the ranges but not these two values.
  m_EyebrowIn = bg::Random::Range(m_EyebrowInRanage.x, m_EyebrowInRanage.y);
  m_EyeballIn = bg::Random::Range(m_EyeballInRanage.x, m_EyeballInRanage.y);
}

void KT_Survivor::SetBodyContent(bg::NavAgent* agent, bg::AudioSource* voice,
                                 std::vector<bg::Ref<bg::Collider>> initColliders,
                                 std::vector<bg::Ref<bg::Collider>> checkColliders, KT_SurvivorCollision* collision) {
  m_Agent = agent;
  m_AudioSource = voice;
  m_InitCollider = std::move(initColliders);
  m_CheckCollider = std::move(checkColliders);
  m_SurvivorCollision = collision;
}

void KT_Survivor::SetClips(std::vector<std::shared_ptr<bg::AudioClip>> scream,
                           std::vector<std::shared_ptr<bg::AudioClip>> sneeze,
                           std::vector<std::shared_ptr<bg::AudioClip>> cough,
                           std::vector<std::shared_ptr<bg::AudioClip>> hiccups) {
  m_Scream = std::move(scream);
  m_Sneeze = std::move(sneeze);
  m_Cough = std::move(cough);
  m_Hiccups = std::move(hiccups);
}

void KT_Survivor::SetFacePauses(glm::vec2 eyebrow, glm::vec2 eyeball) {
  m_EyebrowInRanage = eyebrow;
  m_EyeballInRanage = eyeball;
}

void KT_Survivor::SetWalkPatience(float stuckSeconds, float stuckProgress, float offMeshReach, float offMeshSlack) {
  m_StuckSeconds = stuckSeconds;
  m_StuckProgress = stuckProgress;
  m_OffMeshReach = offMeshReach;
  m_OffMeshSlack = offMeshSlack;
}

// ---- the day ------------------------------------------------------------------------------------

int KT_Survivor::Today() const {
  // Without a DayManager the survivor behaves as on day 1.
  DayManager* days = DayManager::Instance();
  return days ? days->Day() : 1;
}

// ---- creation ----------------------------------------------------------------------------------

void KT_Survivor::Init(const glm::vec3& position, const SurvivorData& data) {
  // Cleared before the routine starts, so code waiting on the flag can't take an earlier creation
  // for this one.
  InitFinish = false;
  StartRoutine(InitRoutine(position, data));
}

// The parameters are taken by value because the routine outlives the call to Init: after the first
// wait, references to the caller's objects could dangle.
bg::Routine KT_Survivor::InitRoutine(glm::vec3 position, SurvivorData data) {
  m_Record.SurvivorData = data;
  InitBegin();
  co_await bg::NextFrame();
  // The agent is off while the transform is moved, so the two don't compete over the position, and
  // it comes back on at the new place. The frames in between let each change take hold.
  SetAgentEnabled(false);
  co_await bg::NextFrame();
  PlaceAt(position);
  co_await bg::NextFrame();
  SetAgentEnabled(true);
  ChooseAppearance();
  co_await bg::NextFrame();
  for (int t = 0; t < BodyTypeCount; ++t) {
    const auto type = static_cast<BodyType>(t);
    // Body types for which nothing is worn are skipped; the map has entries for the chosen parts
    // alone.
    if (!m_ActivePartDic.count(type)) continue;
    ChooseTexture(type);
    co_await bg::NextFrame();
    RegisterClothing(type);
  }
  // The photo camera is switched on a frame before the picture and off a frame after it, so it is
  // active just around the shot.
  if (targetCamera) targetCamera->gameObject()->SetActive(true);
  co_await bg::NextFrame();
  TakePhoto();
  co_await bg::NextFrame();
  if (targetCamera) targetCamera->gameObject()->SetActive(false);
  // Hat and glasses come after the photo, which therefore shows the survivor without them.
  ChooseHatAndGlasses();
  DrawSigns();
  FillBag();
  // The record's own data is passed, not the `data` parameter: InitEnd assigns what it gets, so
  // the parameter would overwrite anything the steps above stored there.
  InitEnd(m_Record.SurvivorData);
  co_await bg::NextFrame();
  IsIniting = false;
  InitFinish = true;
}

// Keep the order of steps here equal to InitRoutine's, or the two ways of creating a survivor will
// differ. The camera object isn't switched on or off around the photo here.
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
  // Speed 0 freezes the pose while the body is put together and photographed; InitEnd sets it
  // running again.
  if (m_Animator) m_Animator->speed = 0;
}

void KT_Survivor::PlaceAt(const glm::vec3& position) { transform()->SetPosition(position); }

void KT_Survivor::InitEnd(const SurvivorData& data) {
  m_Record.SurvivorData = data;
  if (m_Animator) m_Animator->speed = 1;
  SwitchToCheckColliders();
}

// Swaps the creation colliders for those used in play. Enabling comes second, so a collider in
// both lists ends up enabled, and repeating the call changes nothing.
void KT_Survivor::SwitchToCheckColliders() {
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
  // The place is written into the copy, so m_Record keeps its older Pos and Rot; read a current
  // place from the transform or from Save, not from Record().
  SurvivorSaveData saved = m_Record;
  // The transform owns the place; the record takes it when it is written.
  saved.Pos = transform()->position();
  saved.Rot = transform()->rotation();
  return saved;
}

void KT_Survivor::Load(const SurvivorSaveData& saved) {
  bg::log::Info("Survivor Init");
  // The record goes in first because the rebuilding steps below read from it. Signs and body both
  // come before RepaintSigns, which needs the list of signs and the worn parts to paint them on.
  m_Record = saved;
  transform()->SetPositionAndRotation(saved.Pos, saved.Rot);
  RebuildSigns();
  RebuildBody();
  RepaintSigns();
  RebuildBag();
  // The papers' photo is taken again, without the hat as at creation.
  const BodyPart* hat = ActivePart(BodyType::Hat);
  // The pointer serves as a flag for whether a hat is worn. Hat and hair are shown in turn: the
  // hair comes out for the photo and is hidden again under the hat. Without a hat, neither is
  // touched.
  if (hat) {
    ShowPart(BodyType::Hat, false);
    ShowPart(BodyType::Hair, true);
  }
  TakePhoto();
  if (hat) {
    ShowPart(BodyType::Hat, true);
    ShowPart(BodyType::Hair, false);
  }
  // Mood and Quarantine effects follow the rebuild, since they change a body that must already be
  // wearing its parts.
  if (IsSick()) SadEmote();
  if (InQuarantine()) CheckInQuarantine();
  // A restored body stands where it was saved, ready to walk and to be touched.
  SetAgentEnabled(true);
  SwitchToCheckColliders();
  // Raised last, once everything is restored. Load leaves InitFinish alone, so a restored survivor
  // is recognised by LoadFinish.
  LoadFinish = true;
}

// Copies the whole game object and returns the survivor on it, or null if no copy was made. The
// result still has to go through Init, InitNow or Load before use.
KT_Survivor* KT_Survivor::CopyTemplate(const KT_Survivor& original, bg::Transform* parent) {
  bg::GameObject* copy = CopyWithLooks(original.gameObject(), parent);
  return copy ? copy->GetComponent<KT_Survivor>() : nullptr;
}

BG_REGISTER_COMPONENT(KT_Survivor);

}  // namespace KT
