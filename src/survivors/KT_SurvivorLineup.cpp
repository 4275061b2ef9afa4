/*
 * Builds a small scene in code and fills it with generated survivors to look at. Start sets up
 * camera, sun and ground, then the managers and the row, and last the optional photo card, which
 * needs both the camera and a finished survivor. The row passes from BuildLineup to
 * ShowVioletLight as a plain list, while ShowPhoto searches the world for its survivor. The
 * settings come from the scene through VisitFields.
 */
#include "survivors/KT_SurvivorLineup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/DayManager.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/dissolve_controller.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"
#include "platform/scene/assets.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/scene/world.h"
#include "platform/scene/transform.h"
#include "platform/time/random.h"
#include "survivors/DocumentManager.h"
#include "survivors/KT_RevealLight.h"
#include "survivors/KT_Survivor.h"
#include "survivors/SurvivorFactory.h"
#include "survivors/SurvivorManager.h"

namespace KT {

void KT_SurvivorLineup::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_Day", m_Day);
  v.Field("m_Count", m_Count);
  v.Field("m_Seed", m_Seed);
  v.Field("m_Spacing", m_Spacing);
  v.Field("m_Dissolve", m_Dissolve);
  v.Field("m_PhotoCloseup", m_PhotoCloseup);
  v.Field("m_Violet", m_Violet);
  v.Field("m_VioletSweep", m_VioletSweep);
  v.Field("m_CameraPosition", m_CameraPosition);
  v.Field("m_CameraRotation", m_CameraRotation);
  v.Field("m_FieldOfView", m_FieldOfView);
}

void KT_SurvivorLineup::Start() {
  BuildStage();
  BuildLineup();
  if (m_PhotoCloseup) ShowPhoto();
}

void KT_SurvivorLineup::BuildStage() {
  bg::GameObject* cam = bg::GameObject::Create("Lineup Camera");
  cam->tag = "MainCamera";
  cam->transform()->SetPosition(m_CameraPosition);
  cam->transform()->SetEulerAngles(m_CameraRotation);
  auto* c = cam->AddComponent<bg::Camera>();
  c->fieldOfView = m_FieldOfView;
  c->nearClipPlane = 0.05f;

  bg::GameObject* sun = bg::GameObject::Create("Sun");
  sun->transform()->SetEulerAngles({42.0f, 30.0f, 0.0f});
  auto* light = sun->AddComponent<bg::Light>();
  light->type = bg::LightType::Directional;
  light->color = {1.0f, 0.95f, 0.86f, 1};
  light->intensity = 1.5f;
  light->shadows = true;
  bg::GameObject::Create("Render Settings")->AddComponent<bg::RenderSettings>();

  bg::GameObject* ground = bg::GameObject::Create("Ground");
  auto* r = ground->AddComponent<bg::MeshRenderer>();
  r->mesh = bg::Assets::Get<bg::Mesh>("Ground");
  if (auto m = bg::Assets::Get<bg::Material>("Ground")) r->materials = {m};
}

void KT_SurvivorLineup::BuildLineup() {
  // Seeded before the managers are created, so the draws taken from bg::Random while the row is
  // made start from the same state whenever m_Seed is the same.
  bg::Random::Seed(static_cast<uint64_t>(m_Seed));
  auto* days = bg::GameObject::Create("DayManager")->AddComponent<DayManager>();
  days->SetDay(m_Day);
  bg::GameObject::Create("DocumentManager")->AddComponent<DocumentManager>();
  auto* manager = bg::GameObject::Create("SurvivorManager")->AddComponent<SurvivorManager>();
  // A failed set-up leaves the stage standing with no row, and neither the violet light nor the
  // dissolve is reached.
  if (!SurvivorFactory::SetUp(*manager)) return;
  // A row has one gap fewer than it has survivors: 12 at 0.72 apart span 7.92, so x runs from
  // -3.96 to 3.96 and the row is centred on the origin.
  const float width = m_Spacing * static_cast<float>(m_Count - 1);
  std::vector<KT_Survivor*> row;
  for (int i = 0; i < m_Count; ++i) {
    // A row may be longer than one day's plan, so the same day is planned again when the list runs
    // out.
    if (manager->TodayData().empty()) manager->PlanDay(m_Day);
    KT_Survivor* s = manager->CreateSurvivorNow();
    // The row can end up shorter than m_Count. The places are worked out for the full count, so
    // the survivors already made keep theirs.
    if (!s) break;
    s->transform()->SetPosition({-width * 0.5f + m_Spacing * static_cast<float>(i), 0, 0});
    // Half a turn makes them face the camera, which by default stands at negative z.
    s->transform()->SetEulerAngles({0, 180, 0});
    row.push_back(s);
    bg::log::Info("Line-up %d: %s, %s, %d", i, s->GetFullName().c_str(), s->GetSex().c_str(), s->Data().Age);
  }
  if (m_Violet) ShowVioletLight(row);
  if (m_Dissolve && manager->Controller()) {
    // The dissolve is switched on only after the row exists, and at its full amount.
    manager->Controller()->SetState(bg::DissolveState::Enabled);
    manager->Controller()->SetAmount(1.0f);
  }
}

void KT_SurvivorLineup::ShowVioletLight(const std::vector<KT_Survivor*>& row) {
  if (row.empty()) return;
  // The middle of the row carries traces only the violet light shows (a bite, then necrosis, in
  // turn), so the beam has marks to find and the survivors beside it show none.
  const size_t mid = row.size() / 2;
  // Covers up to four survivors around the middle: with 12, mid is 6 and i runs from 4 to 7. The
  // test on mid keeps the unsigned subtraction from wrapping in a row of three or fewer.
  for (size_t i = mid > 1 ? mid - 2 : 0; i < std::min(row.size(), mid + 2); ++i) {
    KT_Survivor* s = row[i];
    // Survivors that already show a reveal trace keep the one they have.
    if (!s->RevealMaterials().empty()) continue;
    // Even places get the bite and odd ones the necrosis: 4 and 6 against 5 and 7 in a row of 12.
    const bool bite = i % 2 == 0;
    const ScarData* mark = s->FindScarData(bite ? ScarType::BiteMark : ScarType::Necrosis);
    if (!mark) continue;
    std::vector<PaintType> used;
    s->PaintScar(*mark, used, bite, static_cast<int>(DefiniteInfector::BiteMark));
  }
  // Close to the row and aimed at one survivor's chest: a spot's light drops with the square of the
  // distance, and the reveal reaches about a metre around where it falls.
  const glm::vec3 target = row[mid]->transform()->position() + glm::vec3(0, 1.2f, 0);
  bg::GameObject* spot = bg::GameObject::Create("Violet Light");
  spot->transform()->SetPosition(target + glm::vec3(0.3f, 0.2f, -2.0f));
  spot->transform()->LookAt(target);
  auto* l = spot->AddComponent<bg::Light>();
  l->type = bg::LightType::Spot;
  l->color = {0.55f, 0.15f, 1.0f, 1};
  l->intensity = 7.0f;
  l->range = 6.0f;
  l->spotAngle = 50;
  l->innerSpotAngle = 30;
  auto* reveal = spot->AddComponent<KT_RevealLight>();
  // Measured from the placed light, so it follows the offset above: (0.3, 0.2, -2.0) gives about
  // 2.03, well inside the light's range of 6.
  reveal->m_FocusDistance = glm::distance(spot->transform()->position(), target);
  reveal->m_Radius = 1.2f;
  reveal->m_Falloff = 0.5f;
  reveal->m_SweepWidth = m_VioletSweep;
}

void KT_SurvivorLineup::ShowPhoto() {
  SurvivorManager* manager = SurvivorManager::Instance();
  KT_Survivor* first = nullptr;
  for (KT_Survivor* s : bg::World::Get().FindObjectsOfType<KT_Survivor>())
    if (s->InitFinish && s->GetHeadPhoto()) {
      first = s;
      break;
    }
  if (!manager || !first) return;
  // The photo as the papers show it, on a card straight in front of the camera.
  bg::Camera* cam = bg::Camera::Main();
  if (!cam) return;
  bg::GameObject* card = bg::GameObject::Create("Papers Photo", cam->transform());
  // The card is a child of the camera, so this is 0.6 ahead of the lens wherever the camera
  // stands, and beyond its near plane of 0.05.
  card->transform()->SetLocalPosition({0, 0, 0.6f});
  card->transform()->SetLocalEulerAngles({-90, 0, 0});
  auto* r = card->AddComponent<bg::MeshRenderer>();
  r->mesh = bg::MeshBuilder::Plane({0.5f, 0.5f});
  auto m = std::make_shared<bg::Material>("Unlit", "PhotoCard");
  m->SetTexture("_BaseMap", first->GetHeadPhoto());
  r->materials = {m};
}

BG_REGISTER_COMPONENT(KT_SurvivorLineup);

}  // namespace KT
