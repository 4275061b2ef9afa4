/*
 * Switches the screen to a named viewpoint when the command line asks for one. Each viewpoint
 * compares its object's name with the request in Start and activates itself on a match.
 * Separately, a scene-loaded listener warns when the name matches nothing.
 */
#include "world/KT_Viewpoint.h"

#include "platform/app/app.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/render_registry.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "player/KT_CharacterMovement.h"
#include "player/KT_MoveControls.h"

namespace KT {
namespace {

// Empty means no viewpoint was asked for, which is also the answer while no app exists.
std::string RequestedViewpoint() {
  bg::App* app = bg::App::Current();
  return app ? app->options().camera : std::string();
}

// Says so once per scene when the named viewpoint is not in it, with the names that are.
const bool kWarnUnknown = [] {
  // Subscribed during static initialisation, so the option is read inside the callback, once a
  // scene has loaded, and not here.
  bg::SceneManager::onSceneLoaded.Subscribe([](const bg::Scene& scene) {
    const std::string wanted = RequestedViewpoint();
    if (wanted.empty() || scene.name == "Init" || scene.name == "MainMenu") return;
    if (KT_Viewpoint::Find(wanted)) return;
    std::string names;
    for (KT_Viewpoint* v : bg::FindObjectsOfType<KT_Viewpoint>(true)) names += (names.empty() ? "" : ", ") + v->name();
    bg::log::Warn("scene \"%s\" has no viewpoint \"%s\" (it has: %s)", scene.name.c_str(), wanted.c_str(),
                  names.empty() ? "none" : names.c_str());
  });
  return true;
}();

}  // namespace

void KT_Viewpoint::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_FieldOfView", m_FieldOfView);
  v.Field("m_FreezePlayer", m_FreezePlayer);
}

// The match is exact, including case; with duplicate names the first one found is returned.
KT_Viewpoint* KT_Viewpoint::Find(const std::string& name) {
  for (KT_Viewpoint* v : bg::FindObjectsOfType<KT_Viewpoint>(true))
    if (v->name() == name) return v;
  return nullptr;
}

void KT_Viewpoint::Start() {
  (void)kWarnUnknown;
  const std::string wanted = RequestedViewpoint();
  if (!wanted.empty() && wanted == name()) Activate();
}

void KT_Viewpoint::Activate() {
  bg::Camera* own = gameObject()->GetComponent<bg::Camera>();
  if (!own) own = gameObject()->AddComponent<bg::Camera>();
  own->fieldOfView = m_FieldOfView;
  own->SetEnabled(true);
  // Loops over a copy of the list, so switching cameras off cannot upset the loop if that changes
  // the registry.
  const std::vector<bg::Camera*> cameras = bg::RenderRegistry::cameras;
  // Cameras that draw into a texture keep running, since they do not compete for the screen.
  for (bg::Camera* cam : cameras)
    if (cam != own && !cam->targetTexture) cam->SetEnabled(false);
  gameObject()->tag = "MainCamera";
  if (m_FreezePlayer)
    if (KT_CharacterMovement* body = KT_CharacterMovement::StoredInstance()) body->SetCanMove(false);
  // Pictures of a place show the place, not the thumb controls.
  for (KT_MoveControls* hud : bg::FindObjectsOfType<KT_MoveControls>()) hud->gameObject()->SetActive(false);
  m_Active = true;
}

BG_REGISTER_COMPONENT(KT_Viewpoint);

}  // namespace KT
