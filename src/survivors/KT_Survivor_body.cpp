/*
 * Dresses a survivor and can dress it again from its record. ChooseAppearance draws parts from the
 * candidate lists, and Wear enters them both in m_ActivePartDic, which the other methods use to
 * reach the renderers, and in m_Record, which is what gets saved. Textures, hat and glasses are
 * chosen by separate calls that need the parts already worn. RebuildBody goes the other way, from
 * the record back to active parts, and repeats the colouring and hiding that creation did. Colour
 * changes go through the part's own material indexes, where a negative index means the part has no
 * such material.
 */
#include "survivors/KT_Survivor.h"

// The survivor's body: the worn parts drawn from the template's candidates, their textures and
// colours, the skin and eye tints, the photo, the hat and glasses, and what drops off.
#include "core/KT_GameHelper.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/texture.h"
#include "platform/time/random.h"
#include "platform/time/tween.h"
#include "survivors/KT_Survivor_shared.h"
#include "survivors/SurvivorManager.h"

namespace KT {
namespace {

using survivor_detail::IsClothing;
using survivor_detail::kClothing;
using survivor_detail::PartObject;

constexpr int kPhotoSize = 512;

}  // namespace

// ---- worn parts --------------------------------------------------------------------------------

// The record lists the worn parts in the order they were put on; wearing a slot again replaces its part.
void KT_Survivor::Wear(const BodyPart& part) {
  // A slot worn again keeps its place in the record and only its Index changes. A new slot starts
  // with texture index -1, meaning none has been drawn, and RebuildBody then leaves the part's own
  // texture alone.
  if (AppearanceData* worn = Appearance(part.BodyType))
    worn->Index = part.Index;
  else
    m_Record.AppearanceDatas.push_back({part.BodyType, part.Index, -1});
  m_ActivePartDic[part.BodyType] = part;
}

AppearanceData* KT_Survivor::Appearance(BodyType type) {
  for (AppearanceData& a : m_Record.AppearanceDatas)
    if (a.BodyType == type) return &a;
  return nullptr;
}
const AppearanceData* KT_Survivor::Appearance(BodyType type) const {
  // Casting const away is harmless because the other overload only searches.
  return const_cast<KT_Survivor*>(this)->Appearance(type);
}

std::vector<BodyType> KT_Survivor::WornOrder() const {
  std::vector<BodyType> order;
  for (const AppearanceData& a : m_Record.AppearanceDatas) order.push_back(a.BodyType);
  return order;
}

const BodyPart* KT_Survivor::ActivePart(BodyType type) const {
  // Looks up without inserting, unlike operator[], so asking about an empty slot does not make it
  // count as worn.
  auto it = m_ActivePartDic.find(type);
  return it == m_ActivePartDic.end() ? nullptr : &it->second;
}

int KT_Survivor::ClothingTextureIndex(BodyType type) const {
  const AppearanceData* worn = Appearance(type);
  return worn ? worn->TextureIndex : -1;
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
    // Shoes leave the switch to reach the return below, which also gives the function a result for
    // a value outside the enum.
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
  // Goes over clothes as well, but SetSkinColour ignores parts with a negative SkinIndex, so only
  // those that show skin change.
  for (const auto& [type, part] : m_ActivePartDic) SetSkinColour(type, colour);
}

void KT_Survivor::ChooseAppearance() {
  SurvivorManager* manager = SurvivorManager::Instance();
  // Dictionary and record are emptied together, since Wear fills both and they have to describe
  // the same outfit.
  m_ActivePartDic.clear();
  m_Record.AppearanceDatas.clear();
  if (!m_BodyPart.empty()) Wear(KT_GameHelper::Random(m_BodyPart));
  if (!m_HeadPart.empty()) Wear(KT_GameHelper::Random(m_HeadPart));
  // A copy, with an empty part standing in when there is no head, because its ranges limit the
  // hair and beard drawn below.
  const BodyPart head = m_ActivePartDic.count(BodyType::Head) ? m_ActivePartDic[BodyType::Head] : BodyPart{};

  m_Record.HairColor = manager ? manager->HairColor() : bg::Color(0, 0, 0, 1);
  m_Record.BeardColor = bg::Color(0, 0, 0, 1);
  if (Data().Age > 50) {
    // Hair and beard go grey from 51 and reach white at 65: age 51 gives about 0.07, age 58 about
    // 0.53 and age 65 exactly 1.
    const float g = 1.0f - (65.0f - static_cast<float>(Data().Age)) / 15.0f;
    m_Record.HairColor = m_Record.BeardColor = bg::Color(g, g, g, 1);
  }

  // One man in ten is bald.
  const bool hasHair = bg::Random::Value() > 0.1f || m_Record.Sex == KT::Sex::Female;
  if (hasHair && !m_HairPart.empty()) {
    Wear(KT_GameHelper::Random(m_HairPart, head.HairRange.x, head.HairRange.y));
    ColourPart(BodyType::Hair, m_Record.HairColor);
  }

  // Men over 40 get a beard whenever the template has one, those from 31 to 40 about half the
  // time, and younger men never.
  if (m_Record.Sex == KT::Sex::Male && (Data().Age > 40 || (Data().Age > 30 && bg::Random::Value() > 0.5f)) &&
      !m_BeardPart.empty()) {
    Wear(KT_GameHelper::Random(m_BeardPart, head.BeardRange.x, head.BeardRange.y));
    ColourPart(BodyType::Beard, m_Record.BeardColor);
    std::vector<BeardType> hidden;
    for (int piece = 0; piece < BeardTypeCount; ++piece)
      if (bg::Random::Value() < 0.33f) hidden.push_back(static_cast<BeardType>(piece));
    // At least one piece is hidden, so a beard is never worn whole. If the 33% draws all miss, one
    // piece is picked at random.
    if (hidden.empty()) hidden.push_back(static_cast<BeardType>(bg::Random::Range(0, BeardTypeCount)));
    const BodyPart* beard = ActivePart(BodyType::Beard);
    for (BeardType piece : hidden) {
      if (beard && beard->Skinned && manager && manager->AlphaMat())
        beard->Skinned->SetMaterial(static_cast<int>(piece), manager->AlphaMat());
      // Recorded even when there is no alpha material to apply, so RebuildBody can still hide the
      // piece later.
      m_Record.BeardTypes.push_back(piece);
    }
  }

  if (!m_ShirtPart.empty()) Wear(KT_GameHelper::Random(m_ShirtPart));
  const BodyPart* shirt = ActivePart(BodyType::Shirt);
  // Short sleeves always come with a coat over them; long ones now and then.
  const bool shortShirt = shirt && shirt->IsShortShirt;
  if ((shortShirt || bg::Random::Value() < 0.2f) && !m_CoatPart.empty()) Wear(KT_GameHelper::Random(m_CoatPart));
  if (!m_LegPart.empty()) Wear(KT_GameHelper::Random(m_LegPart));
  if (!m_ShoePart.empty()) Wear(KT_GameHelper::Random(m_ShoePart));

  MatchFaceToBody();

  // The chosen parts are switched on together, once colours, beard pieces and the face's skin are
  // settled.
  for (const auto& [type, part] : m_ActivePartDic)
    if (bg::GameObject* go = PartObject(part)) go->SetActive(true);
}

// The face wears the same skin as the body it sits on.
void KT_Survivor::MatchFaceToBody() {
  const BodyPart* body = ActivePart(BodyType::Body);
  const BodyPart* worn = ActivePart(BodyType::Head);
  // Both parts need a skinned renderer and a skin material; otherwise the face keeps the skin it
  // came with.
  if (body && worn && body->Skinned && worn->Skinned && body->SkinIndex >= 0 && worn->SkinIndex >= 0) {
    auto from = body->Skinned->sharedMaterial(body->SkinIndex);
    auto to = worn->Skinned->material(worn->SkinIndex);
    if (from && to) {
      // Texture and colour are copied together, since a tint on only one side would leave a
      // visible seam at the neck.
      to->SetTexture("_BaseMap", from->GetTexture("_BaseMap"));
      to->SetColor("_BaseColor", from->GetColor("_BaseColor"));
    }
  }
}

void KT_Survivor::ChooseTexture(BodyType type) {
  const BodyPart* p = ActivePart(type);
  if (!p || p->Textures.empty()) return;
  auto [texture, index] = KT_GameHelper::RandomIndex(p->Textures);
  // The index is what gets saved; RebuildBody uses it to find the same texture in the part's list.
  if (AppearanceData* worn = Appearance(type)) worn->TextureIndex = index;
  if (p->Skinned)
    if (auto m = p->Skinned->material(0)) m->SetTexture("_BaseMap", texture);
}

void KT_Survivor::RegisterClothing(BodyType type) {
  // RebuildBody passes in the worn slots without sorting them, so skin, hair and the like are
  // turned away here.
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
  // Without a camera HeadPhoto stays as it was, and code that shows the photo has to allow for
  // there being none.
  if (!targetCamera) return;
  bg::Image image = targetCamera->RenderToImage(kPhotoSize, kPhotoSize);
  auto photo = bg::Texture::FromImage(image);
  photo->mipmaps = false;
  photo->name = "HeadPhoto";
  Data().HeadPhoto = photo;
}

void KT_Survivor::ChooseHatAndGlasses() {
  const BodyPart* head = ActivePart(BodyType::Head);
  // A hat needs a head, because the head's HatRange limits which hats may be drawn.
  if (bg::Random::Value() < 0.2f && !m_HatPart.empty() && head) {
    Wear(KT_GameHelper::Random(m_HatPart, head->HatRange.x, head->HatRange.y));
    ShowPart(BodyType::Hat, true);
    ColourPart(BodyType::Hat, m_Record.HairColor, 1);
    // The hair is hidden but stays in the record, so a rebuilt survivor still has it and hides it
    // again under the hat.
    ShowPart(BodyType::Hair, false);
  }
  head = ActivePart(BodyType::Head);
  if (bg::Random::Value() < 0.2f && !m_GlassPart.empty()) {
    auto [glass, index] = KT_GameHelper::RandomIndex(m_GlassPart);
    m_Record.GlassIndex = index;
    m_ActiveGlass = glass;
    if (bg::GameObject* go = glass.get()) {
      go->SetActive(true);
      // Each head has its own place for the glasses, found by the head's Index. With no head entry
      // 0 is used, and an index outside the list leaves the glasses where they are.
      const int headIndex = head ? head->Index : 0;
      if (headIndex >= 0 && headIndex < static_cast<int>(m_GlassTrans.size()))
        go->transform()->SetLocalPosition(m_GlassTrans[headIndex].Position),
            go->transform()->SetLocalRotation(m_GlassTrans[headIndex].Rotation);
    }
  }
}

// ---- body operations -----------------------------------------------------------------------------

void KT_Survivor::RemoveMaterial() {
  SurvivorManager* manager = SurvivorManager::Instance();
  if (!manager) return;
  // The counterpart of RegisterClothing: takes the worn clothes out of the manager's list again.
  for (BodyType type : kClothing)
    if (const BodyPart* p = ActivePart(type))
      if (bg::GameObject* go = PartObject(*p)) manager->RemoveMaterial(go);
}

void KT_Survivor::DropHat() {
  const BodyPart* hat = ActivePart(BodyType::Hat);
  if (!hat || !hat->Skinned) return;
  bg::SkinnedMeshRenderer* worn = hat->Skinned.get();
  bg::GameObject* drop = bg::GameObject::Create(worn->gameObject()->name + "_Drop");
  // A skinned part follows the skeleton, so a plain mesh with the same materials takes its place
  // and can move freely. The worn hat is only switched off.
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
  // The glasses are a separate object, so no copy is needed; leaving the parent stops them
  // following the head.
  glass->transform()->SetParent(nullptr, true);
  bg::Tweens::Move(glass->transform(), glass->transform()->position() + glm::vec3(0, 5, 0), 5.0f);
}

// ---- rebuilding a saved body -----------------------------------------------------------------------

// Puts the saved parts back on with their textures, colours, beard pieces, hat and glasses.
void KT_Survivor::RebuildBody() {
  SurvivorManager* manager = SurvivorManager::Instance();
  // Has to come before the clear, because afterwards nothing here knows which parts were switched
  // on.
  for (const auto& [type, part] : m_ActivePartDic)
    if (bg::GameObject* go = PartObject(part)) go->SetActive(false);
  m_ActivePartDic.clear();
  for (const AppearanceData& a : m_Record.AppearanceDatas) {
    const std::vector<BodyPart>& candidates = Candidates(a.BodyType);
    auto it = std::find_if(candidates.begin(), candidates.end(), [&](const BodyPart& p) { return p.Index == a.Index; });
    if (it == candidates.end()) {
      bg::log::Warn("Survivor: no %s part %d to put back on", std::string(NameOf(a.BodyType)).c_str(), a.Index);
      // A part the template no longer offers is left off, but its record entry remains.
      continue;
    }
    // Written straight to the dictionary instead of through Wear, which could change the record
    // this loop is walking over.
    m_ActivePartDic[a.BodyType] = *it;
    if (bg::GameObject* go = PartObject(*it)) go->SetActive(true);
  }
  // In the order creation does it: the face's skin first, then the chosen textures, each piece
  // of clothing joining the scanner's dissolve.
  MatchFaceToBody();
  // This writes to material 0. Where that is also the face's skin, the saved texture wins over the
  // one MatchFaceToBody copied, as long as this loop comes second.
  for (const AppearanceData& a : m_Record.AppearanceDatas) {
    const BodyPart* p = ActivePart(a.BodyType);
    if (p && p->Skinned && a.TextureIndex >= 0 && a.TextureIndex < static_cast<int>(p->Textures.size()))
      if (auto m = p->Skinned->material(0)) m->SetTexture("_BaseMap", p->Textures[a.TextureIndex]);
    RegisterClothing(a.BodyType);
  }
  ColourPart(BodyType::Hair, m_Record.HairColor);
  // The beard is coloured before its hidden pieces get the alpha material; the other way round
  // ColourPart, which goes over all slots, would tint those too.
  ColourPart(BodyType::Beard, m_Record.BeardColor);
  if (const BodyPart* beard = ActivePart(BodyType::Beard))
    for (BeardType piece : m_Record.BeardTypes)
      if (beard->Skinned && manager && manager->AlphaMat())
        beard->Skinned->SetMaterial(static_cast<int>(piece), manager->AlphaMat());
  if (ActivePart(BodyType::Hat)) {
    ColourPart(BodyType::Hat, m_Record.HairColor, 1);
    ShowPart(BodyType::Hair, false);
  }
  m_ActiveGlass.reset();
  const int glass = m_Record.GlassIndex;
  // An index outside the list means no glasses, and m_ActiveGlass then stays empty so that
  // DropGlass does nothing.
  if (glass >= 0 && glass < static_cast<int>(m_GlassPart.size()))
    if (bg::GameObject* go = m_GlassPart[glass].get()) {
      m_ActiveGlass = go;
      go->SetActive(true);
      const BodyPart* head = ActivePart(BodyType::Head);
      const int headIndex = head ? head->Index : 0;
      if (headIndex >= 0 && headIndex < static_cast<int>(m_GlassTrans.size())) {
        go->transform()->SetLocalPosition(m_GlassTrans[headIndex].Position);
        go->transform()->SetLocalRotation(m_GlassTrans[headIndex].Rotation);
      }
    }
}

}  // namespace KT
