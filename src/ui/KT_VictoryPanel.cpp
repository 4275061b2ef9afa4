/*
 * Builds a hidden victory card in Awake and opens it when BattleWon is raised. SetActive does both
 * opening and closing, with m_Shown recording which state holds. The Continue button closes the
 * card first and then asks the GameManager for a new day.
 */
#include "ui/KT_VictoryPanel.h"

#include "core/GameManager.h"
#include "core/KT_GameHelper.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"
#include "services/AudioManager.h"
#include "ui/KT_DayEndUi.h"
#include "ui/KT_LocalizedText.h"

namespace KT {

void KT_VictoryPanel::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_OpenSeconds", m_OpenSeconds);
  v.Field("m_SortOrder", m_SortOrder);
}

void KT_VictoryPanel::OnDestroy() {
  m_Listeners.Clear();
  // MakeCard is not given this object's transform as a parent, so the card is destroyed
  // explicitly.
  if (m_CG) bg::Destroy(m_CG->gameObject());
}

void KT_VictoryPanel::Awake() {
  Singleton::Awake();
  const bg::UiTheme& t = bg::UiTheme::Get();
  dayend::Card card = dayend::MakeCard("Victory", {900, 420}, m_SortOrder);
  m_CG = card.group;
  m_Card = card.card;
  bg::Label* title = dayend::Text(card.card->transform(), "Title", t.titleSize * 1.2f, bg::TextAlign::MiddleCenter);
  KT_LocalizedText::Bind(title, "VICTORY_TITLE", "<color=green><b>{}</b></color>");
  bg::RectOf(title)->Place({0.5f, 1}, {820, 120}, {0, -50}, glm::vec2(0.5f, 1));
  m_ContinueBtn = KT_LocalizedText::BindCaption(dayend::AccentButton(card.card->transform(), "VictoryContinue", "", true),
                                                "REPORT_CONTINUE");
  bg::RectOf(m_ContinueBtn.get())->Place({0.5f, 0}, {320, 96}, {0, 50}, glm::vec2(0.5f, 0));
  m_ContinueBtn->AddListener([this] { OnContinue(); });
  m_CG->SetVisible(false);
  m_Listeners.Listen(GameEvents::Get().BattleWon, [this] { SetActive(true); });
}

void KT_VictoryPanel::SetActive(bool isActive) {
  m_Shown = isActive;
  m_CG->SetVisible(isActive);
  // Closing ends here: the HUD event, the animation and the sounds belong to opening alone.
  if (!isActive) return;
  GameEvents::Get().HudShown.Invoke(false);
  // Start values come before the tweens, so alpha runs from 0 to 1 and scale from 0.9 to 1 over
  // the same m_OpenSeconds.
  m_CG->SetAlpha(0);
  m_CG->FadeTo(1, m_OpenSeconds);
  m_Card->SetScale({0.9f, 0.9f});
  m_Card->ScaleTo({1, 1}, m_OpenSeconds).SetEase(bg::Ease::OutSine);
  if (AudioManager* audio = AudioManager::Instance()) {
    audio->StopSound("BattleZombie");
    audio->PlaySound("Victory");
  }
}

void KT_VictoryPanel::OnContinue() {
  // SetActive(false) clears this flag, so a second tap cannot start another day.
  if (!m_Shown) return;
  SetActive(false);
  if (GameManager* game = GameManager::Instance()) game->NewDay(true);
}

BG_REGISTER_COMPONENT(KT_VictoryPanel);

}  // namespace KT
