#include "core/KT_StartMenu.h"

#include "core/GameManager.h"
#include "core/KT_GameHelper.h"
#include "platform/app/app.h"
#include "platform/log/log.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/prefs.h"

namespace KT {

void KT_StartMenu::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_GameScene", m_GameScene);
  v.Field("m_AutoPlaySeconds", m_AutoPlaySeconds);
}

KT_StartMenu* KT_StartMenu::Current() { return bg::World::Get().FindObjectOfType<KT_StartMenu>(); }

void KT_StartMenu::Start() {
  bg::App* app = bg::App::Current();
  if (!app) return;
  if (app->options().newGame) {
    KT_GameHelper::DelayEvent(m_AutoPlaySeconds, [this] { NewGame(); }, this);
  } else if (app->options().continueGame) {
    // Asked to continue with nothing saved: the run cannot do what it was asked.
    if (!HasSave()) {
      app->Fail(1, "--continue: there is no saved game to continue");
      return;
    }
    KT_GameHelper::DelayEvent(m_AutoPlaySeconds, [this] { Continue(); }, this);
  }
}

bool KT_StartMenu::HasSave() {
  switch (GameManager::ReadSaveFlag()) {
    case GameManager::SaveFlag::Yes: return true;
    case GameManager::SaveFlag::No: return false;
    case GameManager::SaveFlag::Absent: break;
  }
  return bg::DataFolder::Exists(GameManager::SaveFileName) || bg::DataFolder::Exists(GameManager::BackupFileName);
}

void KT_StartMenu::NewGame() {
  if (m_Loading) return;
  bg::log::Info("main menu: a new game");
  bg::Prefs::SetInt(KT_GameHelper::GameSaveKey, 0);
  Play();
}

void KT_StartMenu::Continue() {
  if (m_Loading) return;
  bg::log::Info("main menu: continuing the saved game");
  Play();
}

void KT_StartMenu::Play() {
  // A second tap while the game scene loads would only restart the load.
  if (m_Loading) return;
  m_Loading = true;
  KT_GameHelper::InGame = true;
  // The loading screen follows every scene load by itself.
  bg::SceneManager::LoadScene(m_GameScene);
}

BG_REGISTER_COMPONENT(KT_StartMenu);

}  // namespace KT
