#include "survivors/KT_Survivor.h"

#include <algorithm>
#include <cstdio>

#include "core/DayManager.h"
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
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/render/texture.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/time/random.h"
#include "platform/time/tween.h"

#include <glm/gtc/quaternion.hpp>
#include "survivors/KT_Bag.h"
#include "survivors/KT_Object.h"
#include "survivors/SignCatalogue.h"
#include "survivors/SurvivorCopy.h"
#include "survivors/SurvivorManager.h"
#include "base/BaseManager.h"
#include "base/KT_CheckTable.h"
#include "ui/KT_ControllerPanel.h"
#include "ui/KT_MessagePanel.h"
#include "ui/KT_TabletPanel.h"
#include "ui/KT_TargetIcon.h"
#include "ui/KT_TargetIconPanel.h"

namespace KT {
namespace {

constexpr int kMaxAttempts = 10000;
constexpr int kPhotoSize = 512;
// Day-1 bite variants that would land on the torso or a leg.
constexpr int kDay1BiteExcluded[] = {0, 1, 2, 4, 6, 7};
constexpr BodyType kClothing[] = {BodyType::Shirt, BodyType::Coat, BodyType::Leg, BodyType::Shoe};

template <class E>
bool Contains(const std::vector<E>& list, E value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// Appends once and tells the listeners; false when it was already marked.
template <class E>
void AddMark(std::vector<E>& list, E value, const bg::Event<const std::vector<E>&>& changed) {
  if (Contains(list, value)) return;
  list.push_back(value);
  changed.Invoke(list);
}
template <class E>
void RemoveMark(std::vector<E>& list, E value, const bg::Event<const std::vector<E>&>& changed) {
  auto it = std::find(list.begin(), list.end(), value);
  if (it == list.end()) return;
  list.erase(it);
  changed.Invoke(list);
}

bool IsClothing(BodyType t) { return std::find(std::begin(kClothing), std::end(kClothing), t) != std::end(kClothing); }

bg::GameObject* PartObject(const BodyPart& part) { return part.Skinned ? part.Skinned->gameObject() : nullptr; }

}  // namespace

// ---- fields ------------------------------------------------------------------------------------

void KT_Survivor::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_Sex", m_Sex);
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

// ---- papers ------------------------------------------------------------------------------------

std::string KT_Survivor::SexStr() const { return std::string(NameOf(m_Sex)); }
std::string KT_Survivor::GetFullName() const { return m_Data.Name + " " + m_Data.Surname; }
std::string KT_Survivor::GetAge() const { return std::to_string(m_Data.Age); }

std::string KT_Survivor::GetTemperature() const {
  if (!IsCheckTemperature) return "0.0";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(m_Data.Temperature));
  return buf;
}

std::string KT_Survivor::GetPulse() const {
  if (!IsCheckTemperature) return "0";
  return std::to_string(static_cast<int>(std::lround(m_Data.Pulse)));
}

// ---- marks -------------------------------------------------------------------------------------

void KT_Survivor::AddNotInfector(NotInfector n) { AddMark(markNotInfectors, n, ChangeNot); }
void KT_Survivor::AddPossibleInfector(PossibleInfector p) { AddMark(markPossibleInfectors, p, ChangePossible); }
void KT_Survivor::AddDefiniteInfector(DefiniteInfector d) { AddMark(markDefiniteInfectors, d, ChangeDefinite); }
void KT_Survivor::RemoveNotInfector(NotInfector n) { RemoveMark(markNotInfectors, n, ChangeNot); }
void KT_Survivor::RemovePossibleInfector(PossibleInfector p) { RemoveMark(markPossibleInfectors, p, ChangePossible); }
void KT_Survivor::RemoveDefiniteInfector(DefiniteInfector d) { RemoveMark(markDefiniteInfectors, d, ChangeDefinite); }

// ---- catalogue -----------------------------------------------------------------------------------

int KT_Survivor::Today() const {
  DayManager* days = DayManager::Instance();
  return days ? days->Day() : 1;
}

bool KT_Survivor::CantNext(NotInfector n) {
  DayManager* days = DayManager::Instance();
  return SignCatalogue::CantNext(n, days ? days->Day() : 1);
}
bool KT_Survivor::CantNext(PossibleInfector p) {
  DayManager* days = DayManager::Instance();
  return SignCatalogue::CantNext(p, days ? days->Day() : 1);
}
bool KT_Survivor::CantNext(DefiniteInfector d) {
  DayManager* days = DayManager::Instance();
  return SignCatalogue::CantNext(d, days ? days->Day() : 1);
}
bool KT_Survivor::CheckConflict(PossibleInfector p, const std::vector<NotInfector>& nots) {
  return SignCatalogue::CheckConflict(p, nots);
}
bool KT_Survivor::CheckConflict(PossibleInfector p, const std::vector<DefiniteInfector>& definites) {
  return SignCatalogue::CheckConflict(p, definites);
}
bool KT_Survivor::CheckConflict(PossibleInfector p, const std::vector<PossibleInfector>& possibles) {
  return SignCatalogue::CheckConflict(p, possibles);
}
bool KT_Survivor::CheckConflict(DefiniteInfector d, const std::vector<PossibleInfector>& possibles,
                                const std::vector<NotInfector>& nots) {
  return SignCatalogue::CheckConflict(d, possibles, nots);
}
bool KT_Survivor::CheckConflict(NotInfector n, const std::vector<PossibleInfector>& possibles,
                                const std::vector<DefiniteInfector>& definites) {
  return SignCatalogue::CheckConflict(n, possibles, definites);
}

bool KT_Survivor::HasSign(NotInfector n) const { return Contains(notInfectors, n); }
bool KT_Survivor::HasSign(PossibleInfector p) const { return Contains(possibleInfectors, p); }
bool KT_Survivor::HasSign(DefiniteInfector d) const { return Contains(definiteInfectors, d); }

// ---- creation ----------------------------------------------------------------------------------

void KT_Survivor::Init(const glm::vec3& position, const SurvivorData& data) {
  InitFinish = false;
  StartRoutine(InitRoutine(position, data));
}

bg::Routine KT_Survivor::InitRoutine(glm::vec3 position, SurvivorData data) {
  m_Data = data;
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
  InitEnd(m_Data);
  co_await bg::NextFrame();
  IsIniting = false;
  InitFinish = true;
}

void KT_Survivor::InitNow(const glm::vec3& position, const SurvivorData& data) {
  InitFinish = false;
  m_Data = data;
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
  InitEnd(m_Data);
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
  m_Data = data;
  if (m_Animator) m_Animator->speed = 1;
  for (auto& c : m_InitCollider)
    if (c) c->SetEnabled(false);
  for (auto& c : m_CheckCollider)
    if (c) c->SetEnabled(true);
}

void KT_Survivor::SetAgentEnabled(bool enabled) {
  if (m_Agent) m_Agent->SetEnabled(enabled);
}

void KT_Survivor::Wear(const BodyPart& part) {
  if (!m_ActivePartDic.count(part.BodyType)) m_WornOrder.push_back(part.BodyType);
  m_ActivePartDic[part.BodyType] = part;
}

const BodyPart* KT_Survivor::ActivePart(BodyType type) const {
  auto it = m_ActivePartDic.find(type);
  return it == m_ActivePartDic.end() ? nullptr : &it->second;
}

int KT_Survivor::ClothingTextureIndex(BodyType type) const {
  auto it = m_ClothingTxtIndex.find(type);
  return it == m_ClothingTxtIndex.end() ? -1 : it->second;
}

std::vector<BodyPart>& KT_Survivor::MutableCandidates(BodyType type) {
  switch (type) {
    case BodyType::Body: return m_BodyPart;
    case BodyType::Head: return m_HeadPart;
    case BodyType::Hair: return m_HairPart;
    case BodyType::Beard: return m_BeardPart;
    case BodyType::Hat: return m_HatPart;
    case BodyType::Shirt: return m_ShirtPart;
    case BodyType::Coat: return m_CoatPart;
    case BodyType::Leg: return m_LegPart;
    case BodyType::Shoe: break;
  }
  return m_ShoePart;
}
const std::vector<BodyPart>& KT_Survivor::Candidates(BodyType type) const {
  return const_cast<KT_Survivor*>(this)->MutableCandidates(type);
}

void KT_Survivor::ShowPart(BodyType type, bool show) {
  if (const BodyPart* p = ActivePart(type))
    if (bg::GameObject* go = PartObject(*p)) go->SetActive(show);
}

void KT_Survivor::ColourPart(BodyType type, const bg::Color& colour, int materialIndex) {
  const BodyPart* p = ActivePart(type);
  if (!p || !p->Skinned) return;
  bg::SkinnedMeshRenderer* r = p->Skinned.get();
  for (int i = 0; i < r->materialCount(); ++i)
    if (materialIndex < 0 || i == materialIndex)
      if (auto m = r->material(i)) m->SetColor("_BaseColor", colour);
}

void KT_Survivor::SetSkinColour(BodyType type, const bg::Color& colour) {
  const BodyPart* p = ActivePart(type);
  if (!p || !p->Skinned || p->SkinIndex < 0) return;
  if (auto m = p->Skinned->material(p->SkinIndex)) m->SetColor("_BaseColor", colour);
}

void KT_Survivor::TintEyes(const bg::Color& colour) {
  const BodyPart* head = ActivePart(BodyType::Head);
  if (!head || !head->Skinned || head->EyeIndex < 0) return;
  if (auto m = head->Skinned->material(head->EyeIndex)) m->SetColor("_BaseColor", colour);
}

void KT_Survivor::TintHeadSkin(const bg::Color& colour) { SetSkinColour(BodyType::Head, colour); }

void KT_Survivor::TintAllSkin(const bg::Color& colour) {
  for (const auto& [type, part] : m_ActivePartDic) SetSkinColour(type, colour);
}

void KT_Survivor::ChooseAppearance() {
  SurvivorManager* manager = SurvivorManager::Instance();
  m_ActivePartDic.clear();
  m_WornOrder.clear();
  m_ClothingTxtIndex.clear();
  if (!m_BodyPart.empty()) Wear(KT_GameHelper::Random(m_BodyPart));
  if (!m_HeadPart.empty()) Wear(KT_GameHelper::Random(m_HeadPart));
  const BodyPart head = m_ActivePartDic.count(BodyType::Head) ? m_ActivePartDic[BodyType::Head] : BodyPart{};

  HairColor = manager ? manager->HairColor() : bg::Color(0, 0, 0, 1);
  BeardColor = bg::Color(0, 0, 0, 1);
  if (m_Data.Age > 50) {
    const float g = 1.0f - (65.0f - static_cast<float>(m_Data.Age)) / 15.0f;
    HairColor = BeardColor = bg::Color(g, g, g, 1);
  }

  // One man in ten is bald.
  const bool hasHair = bg::Random::Value() > 0.1f || m_Sex == KT::Sex::Female;
  if (hasHair && !m_HairPart.empty()) {
    Wear(KT_GameHelper::Random(m_HairPart, head.HairRange.x, head.HairRange.y));
    ColourPart(BodyType::Hair, HairColor);
  }

  if (m_Sex == KT::Sex::Male && (m_Data.Age > 40 || (m_Data.Age > 30 && bg::Random::Value() > 0.5f)) &&
      !m_BeardPart.empty()) {
    Wear(KT_GameHelper::Random(m_BeardPart, head.BeardRange.x, head.BeardRange.y));
    ColourPart(BodyType::Beard, BeardColor);
    std::vector<BeardType> hidden;
    for (int piece = 0; piece < BeardTypeCount; ++piece)
      if (bg::Random::Value() < 0.33f) hidden.push_back(static_cast<BeardType>(piece));
    if (hidden.empty()) hidden.push_back(static_cast<BeardType>(bg::Random::Range(0, BeardTypeCount)));
    const BodyPart* beard = ActivePart(BodyType::Beard);
    for (BeardType piece : hidden) {
      if (beard && beard->Skinned && manager && manager->AlphaMat())
        beard->Skinned->SetMaterial(static_cast<int>(piece), manager->AlphaMat());
      BeardTypes.push_back(piece);
    }
  }

  if (!m_ShirtPart.empty()) Wear(KT_GameHelper::Random(m_ShirtPart));
  const BodyPart* shirt = ActivePart(BodyType::Shirt);
  // Short sleeves always come with a coat over them; long ones now and then.
  const bool shortShirt = shirt && shirt->IsShortShirt;
  if ((shortShirt || bg::Random::Value() < 0.2f) && !m_CoatPart.empty()) Wear(KT_GameHelper::Random(m_CoatPart));
  if (!m_LegPart.empty()) Wear(KT_GameHelper::Random(m_LegPart));
  if (!m_ShoePart.empty()) Wear(KT_GameHelper::Random(m_ShoePart));

  // The face wears the same skin as the body it sits on.
  const BodyPart* body = ActivePart(BodyType::Body);
  const BodyPart* worn = ActivePart(BodyType::Head);
  if (body && worn && body->Skinned && worn->Skinned && body->SkinIndex >= 0 && worn->SkinIndex >= 0) {
    auto from = body->Skinned->sharedMaterial(body->SkinIndex);
    auto to = worn->Skinned->material(worn->SkinIndex);
    if (from && to) {
      to->SetTexture("_BaseMap", from->GetTexture("_BaseMap"));
      to->SetColor("_BaseColor", from->GetColor("_BaseColor"));
    }
  }

  for (const auto& [type, part] : m_ActivePartDic)
    if (bg::GameObject* go = PartObject(part)) go->SetActive(true);
}

void KT_Survivor::ChooseTexture(BodyType type) {
  const BodyPart* p = ActivePart(type);
  if (!p || p->Textures.empty()) return;
  auto [texture, index] = KT_GameHelper::RandomIndex(p->Textures);
  m_ClothingTxtIndex[type] = index;
  if (p->Skinned)
    if (auto m = p->Skinned->material(0)) m->SetTexture("_BaseMap", texture);
}

void KT_Survivor::RegisterClothing(BodyType type) {
  if (!IsClothing(type)) return;
  const BodyPart* p = ActivePart(type);
  SurvivorManager* manager = SurvivorManager::Instance();
  if (p && manager)
    if (bg::GameObject* go = PartObject(*p)) manager->AddMaterial(go);
}

void KT_Survivor::SetPhotoCamera(bg::Camera* camera) { targetCamera = camera; }

std::vector<std::shared_ptr<bg::Material>> KT_Survivor::RevealMaterials() const {
  std::vector<std::shared_ptr<bg::Material>> out;
  for (const auto* list : {&m_BodyReveal, &m_HeadReveal})
    for (const auto& twin : *list)
      if (twin && twin->gameObject()->activeSelf())
        if (auto m = twin->sharedMaterial(0)) out.push_back(m);
  return out;
}

void KT_Survivor::TakePhoto() {
  if (!targetCamera) return;
  bg::Image image = targetCamera->RenderToImage(kPhotoSize, kPhotoSize);
  auto photo = bg::Texture::FromImage(image);
  photo->mipmaps = false;
  photo->name = "HeadPhoto";
  m_Data.HeadPhoto = photo;
}

void KT_Survivor::ChooseHatAndGlasses() {
  const BodyPart* head = ActivePart(BodyType::Head);
  if (bg::Random::Value() < 0.2f && !m_HatPart.empty() && head) {
    Wear(KT_GameHelper::Random(m_HatPart, head->HatRange.x, head->HatRange.y));
    ShowPart(BodyType::Hat, true);
    ColourPart(BodyType::Hat, HairColor, 1);
    ShowPart(BodyType::Hair, false);
  }
  head = ActivePart(BodyType::Head);
  if (bg::Random::Value() < 0.2f && !m_GlassPart.empty()) {
    auto [glass, index] = KT_GameHelper::RandomIndex(m_GlassPart);
    GlassIndex = index;
    m_ActiveGlass = glass;
    if (bg::GameObject* go = glass.get()) {
      go->SetActive(true);
      const int headIndex = head ? head->Index : 0;
      if (headIndex >= 0 && headIndex < static_cast<int>(m_GlassTrans.size()))
        go->transform()->SetLocalPosition(m_GlassTrans[headIndex].Position),
            go->transform()->SetLocalRotation(m_GlassTrans[headIndex].Rotation);
    }
  }
}

// ---- signs -------------------------------------------------------------------------------------

const ScarData* KT_Survivor::FindScarData(ScarType type) const {
  for (const ScarData& s : m_ScarDatas)
    if (s.ScarType == type) return &s;
  return nullptr;
}

void KT_Survivor::GiveBaggageSign() {
  if (HasSign(NotInfector::Baggage)) return;
  notInfectors.push_back(NotInfector::Baggage);
  notInfectorDatas.push_back({NotInfector::Baggage, std::nullopt});
}

bool KT_Survivor::GiveDefinite(DefiniteInfector d) {
  SurvivorManager* manager = SurvivorManager::Instance();
  if (auto scar = SignCatalogue::ScarOf(d)) {
    const ScarData* data = FindScarData(*scar);
    return data && PaintScar(*data, m_PaintedRegions, true, static_cast<int>(d));
  }
  switch (d) {
    case DefiniteInfector::RedEyes:
      if (manager) TintEyes(manager->RedEye());
      break;
    case DefiniteInfector::GreenSkin:
      if (manager) TintAllSkin(manager->GreenSkin());
      break;
    case DefiniteInfector::HighTemp: m_Data.Temperature = bg::Random::Range(41.5f, 44.5f); break;
    case DefiniteInfector::ExtremePulse: m_Data.Pulse = static_cast<float>(bg::Random::Range(185, 195)); break;
    case DefiniteInfector::VirusBreath: m_Data.BreathType = BreathType::VirusBreath; break;
    case DefiniteInfector::ZombieBaggage: GiveBaggageSign(); break;
    default: break;
  }
  definiteInfectorDatas.push_back({d, std::nullopt});
  return true;
}

bool KT_Survivor::GivePossible(PossibleInfector p) {
  SurvivorManager* manager = SurvivorManager::Instance();
  if (auto scar = SignCatalogue::ScarOf(p)) {
    const ScarData* data = FindScarData(*scar);
    return data && PaintScar(*data, m_PaintedRegions, false, -1, true, static_cast<int>(p));
  }
  switch (p) {
    case PossibleInfector::Conjunctivitis:
      if (manager) TintEyes(manager->ConjunctivitisEye());
      break;
    case PossibleInfector::PaleSkin:
      if (manager) TintAllSkin(manager->PaleSkin());
      break;
    case PossibleInfector::ElevatedTemp: m_Data.Temperature = bg::Random::Range(37.5f, 40.5f); break;
    case PossibleInfector::ElevatedPulse: m_Data.Pulse = static_cast<float>(bg::Random::Range(125, 175)); break;
    case PossibleInfector::SickBreath: m_Data.BreathType = BreathType::Sick; break;
    case PossibleInfector::Sneeze:
    case PossibleInfector::Hiccups:
    case PossibleInfector::Cough: ShouldSound = true; break;
    default: break;
  }
  possibleInfectorDatas.push_back({p, std::nullopt});
  return true;
}

bool KT_Survivor::GiveNot(NotInfector n) {
  SurvivorManager* manager = SurvivorManager::Instance();
  if (auto scar = SignCatalogue::ScarOf(n)) {
    const ScarData* data = FindScarData(*scar);
    return data && PaintScar(*data, m_PaintedRegions);
  }
  switch (n) {
    case NotInfector::YellowEyes:
      if (manager) TintEyes(manager->YellowEye());
      break;
    case NotInfector::RedSkin:
      if (manager) TintHeadSkin(manager->RedSkin());
      break;
    case NotInfector::Weapon: GiveBaggageSign(); break;
    default: break;
  }
  notInfectorDatas.push_back({n, std::nullopt});
  return true;
}

void KT_Survivor::DrawSigns() {
  SurvivorManager* manager = SurvivorManager::Instance();
  m_PaintedRegions.clear();
  if (manager && manager->IsFirst) {
    // The guided first survivor shows one thing only: a flushed face.
    TintHeadSkin(manager->RedSkin());
    notInfectors.push_back(NotInfector::RedSkin);
    notInfectorDatas.push_back({NotInfector::RedSkin, std::nullopt});
    manager->IsFirst = false;
    m_GuidedFirst = true;
    return;
  }
  const int day = Today();

  int count = bg::Random::Range(1, 3);
  if (m_Data.IsInfector && (bg::Random::Value() < 0.5f || day == 1)) {
    if (day == 1) count = 1;
    for (int i = 0; i < count; ++i) {
      auto candidate = day == 1 ? DefiniteInfector::BiteMark
                                : static_cast<DefiniteInfector>(bg::Random::Range(0, DefiniteInfectorCount));
      bool found = false;
      for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        bg::log::Info("DefiniteInfector  %s %s  %s", m_Data.Name.c_str(), m_Data.Surname.c_str(),
                      std::string(NameOf(candidate)).c_str());
        if (!HasSign(candidate) && !CantNext(candidate)) {
          found = true;
          break;
        }
        candidate = static_cast<DefiniteInfector>(bg::Random::Range(0, DefiniteInfectorCount));
      }
      if (!found) break;
      if (GiveDefinite(candidate)) {
        definiteInfectors.push_back(candidate);
        bg::log::Info("Add Definite  %s", std::string(NameOf(candidate)).c_str());
      }
    }
  }
  if (day == 1) return;

  if (bg::Random::Value() < 0.5f || (m_Data.IsInfector && definiteInfectors.empty())) {
    count = bg::Random::Range(1, 3);
    for (int i = 0; i < count; ++i) {
      auto candidate = static_cast<PossibleInfector>(bg::Random::Range(0, PossibleInfectorCount));
      bool found = false;
      for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        if (!HasSign(candidate) && !CantNext(candidate) && !CheckConflict(candidate, definiteInfectors) &&
            !CheckConflict(candidate, possibleInfectors)) {
          found = true;
          break;
        }
        candidate = static_cast<PossibleInfector>(bg::Random::Range(0, PossibleInfectorCount));
      }
      if (!found) break;
      if (GivePossible(candidate)) possibleInfectors.push_back(candidate);
    }
  }

  if (bg::Random::Value() < 0.5f) {
    count = bg::Random::Range(1, 3);
    for (int i = 0; i < count; ++i) {
      auto candidate = static_cast<NotInfector>(bg::Random::Range(0, NotInfectorCount));
      bool found = false;
      for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        if (!HasSign(candidate) && !CantNext(candidate) && !CheckConflict(candidate, possibleInfectors, definiteInfectors)) {
          found = true;
          break;
        }
        candidate = static_cast<NotInfector>(bg::Random::Range(0, NotInfectorCount));
      }
      if (!found) break;
      // A weapon always travels in a bag: GiveNot puts the bag's own sign first.
      if (GiveNot(candidate)) notInfectors.push_back(candidate);
    }
  }
}

bool KT_Survivor::PaintScar(const ScarData& scarData, std::vector<PaintType>& paintTypes, bool isDefiniteInfector,
                            int definiteInfector, bool, int) {
  std::vector<PaintType> regions;
  for (PaintType r : scarData.PaintTypes)
    if (!Contains(paintTypes, r) && !Contains(regions, r)) regions.push_back(r);
  const bool day1Bite =
      isDefiniteInfector && definiteInfector == static_cast<int>(DefiniteInfector::BiteMark) && Today() == 1;
  if (day1Bite)
    std::erase_if(regions, [](PaintType r) { return r == PaintType::Body || r == PaintType::Leg; });
  if (regions.empty()) return false;

  const PaintType region = regions[bg::Random::Range(0, static_cast<int>(regions.size()))];
  paintTypes.push_back(region);

  std::vector<int> positions;
  for (int i = 0; i < static_cast<int>(scarData.ScarDetailDatas.size()); ++i)
    if (scarData.ScarDetailDatas[i].PaintType == region) positions.push_back(i);
  if (day1Bite)
    std::erase_if(positions, [](int i) {
      return std::find(std::begin(kDay1BiteExcluded), std::end(kDay1BiteExcluded), i) != std::end(kDay1BiteExcluded);
    });
  // A region the kind lists without a variant for it: nothing to paint.
  if (positions.empty()) return false;
  const int position = positions[bg::Random::Range(0, static_cast<int>(positions.size()))];

  const BodyType partType = region == PaintType::Head ? BodyType::Head : BodyType::Body;
  const BodyPart* part = ActivePart(partType);
  const ScarDetailData* variant = &scarData.ScarDetailDatas[position];
  if (region == PaintType::Head) {
    std::vector<const ScarDetailData*> fitting;
    const int headIndex = part ? part->Index : -1;
    for (const ScarDetailData& d : scarData.ScarDetailDatas)
      if (d.PaintType == PaintType::Head && d.HeadIndex == headIndex) fitting.push_back(&d);
    if (fitting.empty()) return false;
    variant = fitting[bg::Random::Range(0, static_cast<int>(fitting.size()))];
  }

  const glm::vec2 offset = variant->GetOffset();
  if (part && part->Skinned && part->SkinIndex >= 0)
    if (auto m = part->Skinned->material(part->SkinIndex)) {
      m->SetTexture(variant->MapName, scarData.DetailMap);
      m->SetTextureOffset(variant->MapName, offset);
      m->SetTextureScale(variant->MapName, variant->Tiling);
      m->SetTexture(variant->NormalMapName, scarData.DetailNormalMap);
    }

  if (scarData.RevealMap && part) {
    auto& twins = RevealTwins(partType);
    if (part->Index >= 0 && part->Index < static_cast<int>(twins.size()) && twins[part->Index]) {
      bg::SkinnedMeshRenderer* twin = twins[part->Index].get();
      twin->gameObject()->SetActive(true);
      if (auto m = twin->material(0)) {
        m->SetTexture("_BaseMap", scarData.RevealMap);
        m->SetTextureOffset("_BaseMap", offset);
        m->SetTextureScale("_BaseMap", variant->Tiling);
      }
    }
  }

  PaintBodyScarData record{scarData.ScarType, partType, variant->Index, offset};
  const int sign = SignCatalogue::SignOf(scarData.ScarType);
  switch (SignCatalogue::CategoryOf(scarData.ScarType)) {
    case SymptomType::NotInfector: notInfectorDatas.push_back({static_cast<NotInfector>(sign), record}); break;
    case SymptomType::PossibleInfector: possibleInfectorDatas.push_back({static_cast<PossibleInfector>(sign), record}); break;
    case SymptomType::DefiniteInfector: definiteInfectorDatas.push_back({static_cast<DefiniteInfector>(sign), record}); break;
  }
  return true;
}

// ---- bag -------------------------------------------------------------------------------------------

void KT_Survivor::SetBag(KT_Bag* bag, bg::Transform* bagParent) {
  m_Bag = bag;
  m_BagParent = bagParent;
}

const std::vector<KT_Object*>& KT_Survivor::GetBagObject() const {
  static const std::vector<KT_Object*> none;
  return m_Bag ? m_Bag->GetObjects() : none;
}

void KT_Survivor::ForfeitObject(KT_Object* object) {
  if (m_Bag) m_Bag->RemoveObject(object);
}

void KT_Survivor::SpawnObject(const std::vector<bg::Ref<KT_Object>>& templates) {
  if (!m_Bag || templates.empty()) return;
  const int count = bg::Random::Range(2, 5);
  for (int i = 0; i < count; ++i) {
    const KT_Object* chosen = nullptr;
    for (int draw = 1; draw <= kMaxAttempts; ++draw) {
      const KT_Object* candidate = KT_GameHelper::Random(templates).get();
      // The last draw is not tested: the filling simply ends there.
      if (draw == kMaxAttempts) return;
      if (candidate && candidate->OccupyGrid() + m_Bag->GetOccGrid() <= KT_Bag::Capacity) {
        chosen = candidate;
        break;
      }
    }
    if (KT_Object* copy = KT_Object::CopyTemplate(*chosen, m_Bag->transform())) m_Bag->AddObject(copy);
  }
}

void KT_Survivor::SpawnObject(ObjectType type, const std::vector<int>& indexes) {
  SurvivorManager* manager = SurvivorManager::Instance();
  if (!m_Bag || !manager) return;
  const auto& templates = manager->Pre(type);
  for (int index : indexes) {
    if (index < 0 || index >= static_cast<int>(templates.size()) || !templates[index]) continue;
    if (KT_Object* copy = KT_Object::CopyTemplate(*templates[index], m_Bag->transform())) m_Bag->AddObject(copy);
  }
  m_Bag->SortObject();
}

void KT_Survivor::FillBag() {
  SurvivorManager* manager = SurvivorManager::Instance();
  if (m_GuidedFirst || Today() == 1 || !manager) return;
  if (HasSign(NotInfector::Baggage) && m_Bag) {
    m_Bag->gameObject()->SetActive(true);
    SpawnObject(manager->NormalPre());
    m_Bag->SortObject();
    if (HasSign(NotInfector::Weapon)) {
      SpawnObject(manager->WeaponPre());
      m_Bag->SortObject();
    }
    if (HasSign(DefiniteInfector::ZombieBaggage)) {
      SpawnObject(manager->ZombiePre());
      m_Bag->SortObject();
    }
  }
  if (!m_Bag) return;
  for (KT_Object* o : m_Bag->GetObjects()) {
    switch (o->ObjectType()) {
      case ObjectType::Normal: TakeBaggage.push_back(o->Index()); break;
      case ObjectType::Weapon: TakeWeapon.push_back(o->Index()); break;
      case ObjectType::ZombieBaggage: TakeZombieBaggage.push_back(o->Index()); break;
    }
  }
}

// ---- saving ------------------------------------------------------------------------------------

SurvivorSaveData KT_Survivor::Save() const {
  SurvivorSaveData s;
  s.Sex = m_Sex;
  s.SurvivorData = m_Data;
  s.HairColor = HairColor;
  s.BeardColor = BeardColor;
  s.Pos = transform()->position();
  s.Rot = transform()->rotation();
  s.BlockStandIndex = m_BlockStandIndex;
  s.InQuarantine = InQuarantine;
  s.StandQuarantineDay = StandQuarantineDay;
  s.FallInZombie = FallInZombie;
  s.IsSick = IsSick;
  s.IsCheckTemperature = IsCheckTemperature;
  s.IsInBig = IsInBig;
  s.TentIndex = TentsIndex;
  s.MarkNotInfectors = markNotInfectors;
  s.MarkPossibleInfectors = markPossibleInfectors;
  s.MarkDefiniteInfectors = markDefiniteInfectors;
  s.GlassIndex = GlassIndex;
  s.BeardTypes = BeardTypes;
  for (BodyType type : m_WornOrder) {
    const BodyPart& part = m_ActivePartDic.at(type);
    s.AppearanceDatas.push_back({type, part.Index, ClothingTextureIndex(type)});
  }
  s.NotInfectorDatas = notInfectorDatas;
  s.PossibleInfectorDatas = possibleInfectorDatas;
  s.DefiniteInfectorDatas = definiteInfectorDatas;
  s.TakeBaggage = TakeBaggage;
  s.TakeWeapon = TakeWeapon;
  s.TakeZombieBaggage = TakeZombieBaggage;
  return s;
}

KT_Survivor* KT_Survivor::CopyTemplate(const KT_Survivor& original, bg::Transform* parent) {
  bg::GameObject* copy = CopyWithLooks(original.gameObject(), parent);
  return copy ? copy->GetComponent<KT_Survivor>() : nullptr;
}

// ---- body operations -----------------------------------------------------------------------------

void KT_Survivor::RemoveMaterial() {
  SurvivorManager* manager = SurvivorManager::Instance();
  if (!manager) return;
  for (BodyType type : kClothing)
    if (const BodyPart* p = ActivePart(type))
      if (bg::GameObject* go = PartObject(*p)) manager->RemoveMaterial(go);
}

void KT_Survivor::DropHat() {
  const BodyPart* hat = ActivePart(BodyType::Hat);
  if (!hat || !hat->Skinned) return;
  bg::SkinnedMeshRenderer* worn = hat->Skinned.get();
  bg::GameObject* drop = bg::GameObject::Create(worn->gameObject()->name + "_Drop");
  auto* r = drop->AddComponent<bg::MeshRenderer>();
  r->mesh = worn->mesh;
  r->materials = worn->materials;
  drop->transform()->SetPositionAndRotation(worn->transform()->position(), worn->transform()->rotation());
  worn->gameObject()->SetActive(false);
  bg::Tweens::Move(drop->transform(), drop->transform()->position() + glm::vec3(0, 5, 0), 5.0f);
}

void KT_Survivor::DropGlass() {
  bg::GameObject* glass = m_ActiveGlass.get();
  if (!glass) return;
  glass->transform()->SetParent(nullptr, true);
  bg::Tweens::Move(glass->transform(), glass->transform()->position() + glm::vec3(0, 5, 0), 5.0f);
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
    co_await bg::WaitWhile([] { KT_MessagePanel* m = KT_MessagePanel::Instance(); return m && m->speakShown(); });
  }
  SurvivorManager* manager = SurvivorManager::Instance();
  if (manager && !manager->CurrentSurvivor())
    if (KT_ControllerPanel* panel = KT_ControllerPanel::Instance()) panel->SetNextOneInteractable(true);
}

void KT_Survivor::MoveToCheck() {
  StopAllRoutines();
  StartRoutine(CheckRoutine());
}

bg::Routine KT_Survivor::CheckRoutine() {
  DayManager* days = DayManager::Instance();
  if (days && days->Day() == 1 && days->DayStep() == 2) days->SetDayStep(3);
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
  if (KT_TabletPanel* tablet = KT_TabletPanel::Instance()) tablet->SetSurvivor(this);
  if (manager)
    if (auto line = manager->GetInspectionDialog()) Speak(*line);
}

// ---- behaviour -------------------------------------------------------------------------------------

void KT_Survivor::Speak(const KT_SpeakData& line) {
  if (KT_MessagePanel* messages = KT_MessagePanel::Instance()) messages->ShowSpeak(line, true);
  const auto& clip = m_Sex == KT::Sex::Female ? line.SpeakClip_Female : line.SpeakClip_Male;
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
  if (KT_TargetIconPanel* panel = KT_TargetIconPanel::Instance()) m_TargetIcon = panel->GetTargetIcon(TopHint());
}

BG_REGISTER_COMPONENT(KT_Survivor);

}  // namespace KT
