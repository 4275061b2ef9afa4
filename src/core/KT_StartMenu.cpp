#include "core/KT_StartMenu.h"

#include "core/GameManager.h"
#include "core/KT_GameHelper.h"
#include "platform/app/app.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/prefs.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/theme.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/ui_image.h"
#include "platform/ui/widgets/label.h"

namespace KT {
namespace {

bg::Label* Text(bg::Transform* parent, const std::string& name, const std::string& text, float size, glm::vec4 color) {
  auto* l = bg::GameObject::Create(name, parent)->AddComponent<bg::Label>();
  l->text = text;
  l->settings.fontSize = size;
  l->settings.align = bg::TextAlign::MiddleCenter;
  l->color = color;
  return l;
}

}  // namespace

void KT_StartMenu::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_Title", m_Title);
  v.Field("m_Subtitle", m_Subtitle);
  v.Field("m_PlayKey", m_PlayKey);
  v.Field("m_GameScene", m_GameScene);
  v.Field("m_AutoPlaySeconds", m_AutoPlaySeconds);
}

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
  bg::Prefs::SetInt(KT_GameHelper::GameSaveKey, 0);
  Play();
}

void KT_StartMenu::Continue() { Play(); }

void KT_StartMenu::Awake() {
  if (!gameObject()->GetComponentInParent<bg::Canvas>()) gameObject()->AddComponent<bg::Canvas>();
  bg::RectOf(this)->Stretch();
  const bg::UiTheme& theme = bg::UiTheme::Get();
  bg::Transform* t = transform();

  auto* back = bg::GameObject::Create("Backdrop", t)->AddComponent<bg::UiImage>();
  back->color = {0.10f, 0.11f, 0.10f, 1};
  bg::RectOf(back)->Stretch();
  auto* band = bg::GameObject::Create("Band", t)->AddComponent<bg::UiImage>();
  band->color = {0.72f, 0.20f, 0.16f, 1};
  bg::RectOf(band)->SetAnchors({0, 0.61f}, {1, 0.625f});
  bg::RectOf(band)->SetSizeDelta({0, 0});

  bg::Label* title = Text(t, "Title", "<b>" + m_Title + "</b>", 120, theme.text);
  title->shadow = true;
  bg::RectOf(title)->Place({0.5f, 0.72f}, {1600, 160});
  bg::Label* sub = Text(t, "Subtitle", m_Subtitle, 36, theme.textDim);
  bg::RectOf(sub)->Place({0.5f, 0.55f}, {1600, 60});

  auto* face = bg::GameObject::Create("Play", t)->AddComponent<bg::UiImage>();
  face->color = theme.accent;
  face->cornerRadius = 20;
  bg::RectOf(face)->Place({0.5f, 0.36f}, {420, 120});
  m_PlayButton = face->gameObject()->AddComponent<bg::Button>();
  m_PlayButton->AddListener([this] { Play(); });
  bg::Label* caption = Text(face->transform(), "Caption", "<b>" + KT_GameHelper::GetLocalizedText(m_PlayKey) + "</b>", 52,
                            theme.accentText);
  bg::RectOf(caption)->Stretch();
}

void KT_StartMenu::Play() {
  // A second tap while the game scene loads would only restart the load.
  if (m_Loading) return;
  m_Loading = true;
  KT_GameHelper::InGame = true;
  bg::SceneManager::LoadScene(m_GameScene);
}

BG_REGISTER_COMPONENT(KT_StartMenu);

}  // namespace KT
