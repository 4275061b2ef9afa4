/*
 * Offers the choice after a lost battle: retry, pay to go on, or give up. Awake builds the hidden
 * card and ties its buttons and BattleLost to the methods below. SetActive(true) fixes m_Price
 * from a head count, and Revive and GiveUp later charge from that stored price. Each choice checks
 * m_Shown first, so a press after closing does nothing. The corpse tide differs from other days in
 * the price, in Retry and in GiveUp, and DayManager is asked anew each time.
 */
#include "ui/KT_DefeatPanel.h"

#include "base/BaseManager.h"
#include "core/DayManager.h"
#include "core/GameManager.h"
#include "core/KT_GameHelper.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"
#include "platform/text/string_table.h"
#include "player/KT_CharacterWeapon.h"
#include "services/AudioManager.h"
#include "ui/KT_DayEndUi.h"
#include "ui/KT_LocalizedText.h"

namespace KT {
namespace {

void Play(const char* sound) {
  if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(sound);
}

bool CorpseTide() {
  DayManager* days = DayManager::Instance();
  return days && days->IsCorpseTide();
}

}  // namespace

void KT_DefeatPanel::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_OpenSeconds", m_OpenSeconds);
  v.Field("m_SortOrder", m_SortOrder);
}

void KT_DefeatPanel::OnDestroy() {
  m_Listeners.Clear();
  if (m_CG) bg::Destroy(m_CG->gameObject());
}

void KT_DefeatPanel::Awake() {
  Singleton::Awake();
  const bg::UiTheme& t = bg::UiTheme::Get();
  dayend::Card card = dayend::MakeCard("Defeat", {1100, 460}, m_SortOrder);
  m_CG = card.group;
  m_Card = card.card;
  bg::Transform* c = card.card->transform();
  bg::Label* title = dayend::Text(c, "Title", t.titleSize * 1.2f, bg::TextAlign::MiddleCenter);
  KT_LocalizedText::Bind(title, "DEFEAT_TITLE", "<color=red><b>{}</b></color>");
  bg::RectOf(title)->Place({0.5f, 1}, {1020, 120}, {0, -40}, glm::vec2(0.5f, 1));
  m_PriceTxt = dayend::Text(c, "Price", t.fontSize, bg::TextAlign::MiddleCenter);
  bg::RectOf(m_PriceTxt.get())->Place({0.5f, 1}, {1020, 60}, {0, -170}, glm::vec2(0.5f, 1));
  m_ContinueBtn = KT_LocalizedText::BindCaption(dayend::AccentButton(c, "DefeatRetry", "", true), "DEFEAT_RETRY");
  // Not bound to a key like its neighbours, because WriteReviveCaption has to put the price into
  // the text.
  m_ReviveBtn = dayend::AccentButton(c, "DefeatRevive", "", false);
  m_GiveUpBtn = KT_LocalizedText::BindCaption(dayend::AccentButton(c, "DefeatGiveUp", "", false), "DEFEAT_GIVEUP");
  // Centres at -340, 0 and 340 with buttons 300 wide leave gaps of 40 and span -490 to 490 on the
  // 1100 card.
  float x = -340;
  for (bg::Button* b : {m_ContinueBtn.get(), m_ReviveBtn.get(), m_GiveUpBtn.get()}) {
    bg::RectOf(b)->Place({0.5f, 0}, {300, 96}, {x, 50}, glm::vec2(0.5f, 0));
    x += 340;
  }
  m_ContinueBtn->AddListener([this] { Retry(); });
  m_ReviveBtn->AddListener([this] { Revive(); });
  m_GiveUpBtn->AddListener([this] { GiveUp(); });
  m_CG->SetVisible(false);
  m_Listeners.Listen(GameEvents::Get().BattleLost, [this] { SetActive(true); });
  // The revive caption holds its price: written again once it has been written, shown or not.
  m_Listeners.Listen(bg::StringTables::onLanguageChanged(), [this] {
    if (m_PriceTxt && !m_PriceTxt->text.empty()) WriteReviveCaption();
  });
}

// Takes the price from m_PriceTxt, so that label has to be written first, as SetActive does.
void KT_DefeatPanel::WriteReviveCaption() {
  if (bg::Label* caption = m_ReviveBtn->gameObject()->GetComponentInChildren<bg::Label>()) {
    std::string text = KT_GameHelper::GetLocalizedText("DEFEAT_REVIVE");
    if (const size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, m_PriceTxt->text);
    caption->text = text;
  }
}

// Exactly the price is enough. A purse below zero cannot revive even at a price of 0, nor can
// anyone without a GameManager.
bool KT_DefeatPanel::CanRevive() const {
  GameManager* game = GameManager::Instance();
  return game && game->Money() >= m_Price;
}

void KT_DefeatPanel::SetActive(bool isActive) {
  m_Shown = isActive;
  m_CG->SetVisible(isActive);
  if (!isActive) return;
  GameEvents::Get().HudShown.Invoke(false);
  // The price is fixed now and not recomputed while the panel is up.
  BaseManager* base = BaseManager::Instance();
  // A tide counts the first of GetSurvivorCount's pair, other days the evacuation count. Four
  // people cost four times RevivePrice; without a base the price is 0.
  const int n = !base ? 0 : CorpseTide() ? base->GetSurvivorCount().first : base->TodayEvacuationCount();
  m_Price = RevivePrice * n;
  m_PriceTxt->text = "$" + std::to_string(m_Price);
  WriteReviveCaption();
  m_ReviveBtn->interactable = CanRevive();
  m_CG->SetAlpha(0);
  m_CG->FadeTo(1, m_OpenSeconds);
  m_Card->SetScale({0.9f, 0.9f});
  m_Card->ScaleTo({1, 1}, m_OpenSeconds).SetEase(bg::Ease::OutSine);
  if (AudioManager* audio = AudioManager::Instance()) audio->StopSound("BattleZombie");
  Play("Defeat");
}

void KT_DefeatPanel::Retry() {
  if (!m_Shown) return;
  GameManager* game = GameManager::Instance();
  // Loading comes before the resets below, so that they are not overwritten by it.
  if (game) game->Load();
  KT_CharacterWeapon* weapon = KT_CharacterWeapon::Instance();
  if (weapon) weapon->Load();
  if (CorpseTide()) {
    if (game) game->ResetCharacter();
    if (BaseManager* base = BaseManager::Instance()) base->ResetTide();
    if (weapon) weapon->EquipWeapon(-1);
    if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound("Alarm", true);
  } else {
    GameEvents::Get().DefencePurchaseShown.Invoke();
  }
  SetActive(false);
}

void KT_DefeatPanel::Revive() {
  // The purse is checked again, since the button's state was set only once, at opening.
  if (!m_Shown || !CanRevive()) return;
  GameManager* game = GameManager::Instance();
  SetActive(false);
  if (!game) return;
  // Charged before NewDay, so the next day begins with the reduced purse.
  game->GiveMoney(SettlementType::BaseCost, -m_Price, 1);
  game->NewDay(true);
}

void KT_DefeatPanel::GiveUp() {
  if (!m_Shown) return;
  GameManager* game = GameManager::Instance();
  if (CorpseTide()) {
    if (BaseManager* base = BaseManager::Instance()) base->ClearBlock();
  } else if (game && DayManager::Instance() && DayManager::Instance()->IsEvacuationDay()) {
    // What can be paid of the price; a purse already below zero is brought back to nothing.
    const int p = game->Money() >= m_Price ? m_Price : game->Money();
    // With a price of 500 and 300 in the purse, p is 300; with -40 in it, p is -40 and the call
    // gives 40 back.
    game->GiveMoney(SettlementType::BaseCost, -p, 1);
  }
  SetActive(false);
  if (game) game->NewDay(true);
}

BG_REGISTER_COMPONENT(KT_DefeatPanel);

}  // namespace KT
