/*
 * Builds the order screen shown before a fight and carries the order through. Each row keeps its
 * own wanted count and reports a change through BuyCountEvent; the panel copies it into m_BuyCount
 * and works out the total, so the counts live in two places and have to be cleared together.
 * Opening the panel empties the order and saves the game. Confirming goes through TryBuy, which
 * compares the money with the total, to BuySuccess, which charges, stocks the drone, brings up its
 * controls, starts the tide or the convoy and hides the panel.
 */
#include "ui/KT_DefencePurchasePanel.h"

#include "core/DayManager.h"
#include "core/GameManager.h"
#include "core/KT_GameHelper.h"
#include "core/KT_UpgradeItem.h"
#include "defence/ZombieManager.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/visibility_group.h"
#include "player/KT_CharacterWeapon.h"
#include "services/AudioManager.h"
#include "ui/DefenceUi.h"
#include "ui/KT_LocalizedText.h"

namespace KT {

BG_REGISTER_COMPONENT(KT_DefencePurchaseItem);
BG_REGISTER_COMPONENT(KT_DefencePurchasePanel);

namespace {
// The row order is shared by these names, the caption keys, Prices, m_RowUpgrades and the
// equipment kinds: 0 is the bomb, 1 the bait, 2 the air strike. Changing the order in one place
// means changing it in all of them.
const char* const kRowNames[3] = {"Bomb", "Bait", "AirStrike"};
const char* const kRowKeys[3] = {"DEFENCE_BUY_BOMB", "DEFENCE_BUY_BAIT", "DEFENCE_BUY_AIRSTRIKE"};
void Click() {
  if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound("ButtonClick");
}
std::string Dollars(int money) { return "$" + std::to_string(money); }
}  // namespace

// ---- a row ------------------------------------------------------------------------------------

void KT_DefencePurchaseItem::VisitFields(bg::FieldVisitor& v) { v.Field("m_Index", m_Index); }

// The controls are created under `panel`, not under this component's own object, and y is measured
// from the panel's top edge. `index` has to be 0 to 2, since it picks the names and keys
// unchecked. A second call would build a second set of controls and listeners.
void KT_DefencePurchaseItem::Build(bg::Transform* panel, int index, float y, KT_UpgradeItem* upgrade) {
  using namespace DefenceUi;
  m_Index = index;
  m_UpgradeItem = upgrade;
  const std::string name = kRowNames[index];
  bg::UiImage* row = Box(panel, name + "Row", {0.16f, 0.18f, 0.2f, 0.95f});
  bg::RectOf(row)->Place({0.5f, 1}, {900, 110}, {0, y}, glm::vec2(0.5f, 1));
  bg::Label* title = KT_LocalizedText::Bind(Text(row->transform(), "Name", "", 36, bg::TextAlign::MiddleLeft), kRowKeys[index]);
  bg::RectOf(title)->Place({0, 0.5f}, {360, 90}, {30, 0}, glm::vec2(0, 0.5f));
  m_CurrentCountTxt = Text(row->transform(), "Stock", "[0]", 34);
  bg::RectOf(m_CurrentCountTxt.get())->Place({0, 0.5f}, {120, 90}, {400, 0}, glm::vec2(0, 0.5f));
  m_ReduceBtn = MakeButton(row->transform(), name + "Reduce", "-", {0.45f, 0.2f, 0.18f, 1});
  bg::RectOf(m_ReduceBtn.get())->Place({1, 0.5f}, {90, 80}, {-250, 0}, glm::vec2(1, 0.5f));
  m_BuyCountTxt = Text(row->transform(), "Count", "0", 40);
  bg::RectOf(m_BuyCountTxt.get())->Place({1, 0.5f}, {100, 80}, {-145, 0}, glm::vec2(1, 0.5f));
  m_AddBtn = MakeButton(row->transform(), name + "Add", "+", {0.2f, 0.45f, 0.25f, 1});
  bg::RectOf(m_AddBtn.get())->Place({1, 0.5f}, {90, 80}, {-30, 0}, glm::vec2(1, 0.5f));
  m_AddBtn->AddListener([this] { Add(); });
  m_ReduceBtn->AddListener([this] { Reduce(); });
  // A row still locked by its upgrade takes the touches meant for its buttons.
  bg::UiImage* lock = Box(row->transform(), name + "Lock", {0.05f, 0.05f, 0.06f, 0.85f});
  bg::RectOf(lock)->Stretch();
  bg::Label* lockText = KT_LocalizedText::Bind(Text(lock->transform(), "Caption", "", 32), "DEFENCE_BUY_LOCKED");
  bg::RectOf(lockText)->Stretch();
  m_LockObj = lock->gameObject();
  // The event reports every kind of equipment, and UpdateCurrentCount drops the kinds of the other
  // rows. It only tells of changes, so the stock already held is read once right after.
  m_Listeners.Listen(GameEvents::Get().EquipmentCountChange, [this](int kind, int count) { UpdateCurrentCount(kind, count); });
  if (KT_CharacterWeapon* stock = KT_CharacterWeapon::Instance())
    UpdateCurrentCount(index, index == 0 ? stock->Bomb() : index == 1 ? stock->BaitCount() : stock->AirStrikeCount());
}

void KT_DefencePurchaseItem::UpdateCurrentCount(int index, int count) {
  if (index == m_Index && m_CurrentCountTxt) m_CurrentCountTxt->SetText("[" + std::to_string(count) + "]");
}

// A row without an upgrade assigned counts as not upgraded, so CheckState keeps it locked.
bool KT_DefencePurchaseItem::IsUpgrade() const { return m_UpgradeItem && m_UpgradeItem->IsUpgrade(); }
bool KT_DefencePurchaseItem::Locked() const { return m_LockObj && m_LockObj->activeSelf(); }

// The lock follows the upgrade only when this is called, which the panel does each time it is
// shown or hidden.
void KT_DefencePurchaseItem::CheckState() {
  if (m_LockObj) m_LockObj->SetActive(!IsUpgrade());
}

// Empties the row without raising BuyCountEvent, so whoever calls it must also clear the panel's
// m_BuyCount and price.
void KT_DefencePurchaseItem::SuccessBuy() {
  m_BuyCount = 0;
  if (m_BuyCountTxt) m_BuyCountTxt->SetText("0");
}

// The money isn't checked here: the order may grow beyond what the player has, and TryBuy turns it
// down at the end.
void KT_DefencePurchaseItem::Add() {
  Click();
  ++m_BuyCount;
  if (m_BuyCountTxt) m_BuyCountTxt->SetText(std::to_string(m_BuyCount));
  BuyCountEvent.Invoke(m_Index, m_BuyCount);
}

void KT_DefencePurchaseItem::Reduce() {
  Click();
  // At zero the tap only makes its sound. A count below zero would make the total negative and
  // take equipment out of the stock.
  if (m_BuyCount == 0) return;
  --m_BuyCount;
  if (m_BuyCountTxt) m_BuyCountTxt->SetText(std::to_string(m_BuyCount));
  BuyCountEvent.Invoke(m_Index, m_BuyCount);
}

// ---- the panel --------------------------------------------------------------------------------

void KT_DefencePurchasePanel::VisitFields(bg::FieldVisitor& v) { v.Field("m_RowUpgrades", m_RowUpgrades); }

void KT_DefencePurchasePanel::Awake() {
  Singleton::Awake();
  using namespace DefenceUi;
  auto* canvas = gameObject()->AddComponent<bg::Canvas>();
  canvas->sortOrder = 20;
  bg::RectOf(this)->Stretch();
  m_CG = gameObject()->AddComponent<bg::VisibilityGroup>();
  bg::UiImage* shade = Box(transform(), "DefencePurchaseShade", {0, 0, 0, 0.6f}, 0);
  bg::RectOf(shade)->Stretch();
  bg::UiImage* panel = Box(transform(), "DefencePurchase", {0.1f, 0.11f, 0.13f, 0.97f}, 18);
  bg::RectOf(panel)->Place({0.5f, 0.5f}, {1000, 700});
  bg::Label* title = KT_LocalizedText::Bind(Text(panel->transform(), "Title", "", 48), "DEFENCE_BUY_TITLE", "<b>{}</b>");
  bg::RectOf(title)->Place({0.5f, 1}, {900, 90}, {0, -20}, glm::vec2(0.5f, 1));
  for (int i = 0; i < 3; ++i) {
    auto* row = bg::GameObject::Create(std::string(kRowNames[i]) + "Item", panel->transform())->AddComponent<KT_DefencePurchaseItem>();
    // Rows lie 130 apart, at y = -130, -260 and -390, which leaves 20 between rows 110 high. If
    // m_RowUpgrades has fewer than three entries, the remaining rows get a null upgrade and stay
    // locked.
    row->Build(panel->transform(), i, -130.0f - 130.0f * i, i < static_cast<int>(m_RowUpgrades.size()) ? m_RowUpgrades[i].get() : nullptr);
    m_Listeners.Listen(row->BuyCountEvent, [this](int index, int count) { SetBuyCount(index, count); });
    m_DefencePurchaseItems.emplace_back(row);
  }
  m_PriceTxt = Text(panel->transform(), "Price", "$0", 44, bg::TextAlign::MiddleLeft);
  bg::RectOf(m_PriceTxt.get())->Place({0, 0}, {400, 100}, {50, 40}, glm::vec2(0, 0));
  m_NextBtn = KT_LocalizedText::BindCaption(MakeButton(panel->transform(), "DefenceNext", "", {0.75f, 0.45f, 0.12f, 1}),
                                            "DEFENCE_BUY_START", "<b>{}</b>");
  bg::RectOf(m_NextBtn.get())->Place({1, 0}, {320, 100}, {-50, 40}, glm::vec2(1, 0));
  m_NextBtn->AddListener([this] {
    Click();
    TryBuy();
  });
  m_CG->Hide();
  m_Listeners.Listen(GameEvents::Get().DefencePurchaseShown, [this] { SetActive(true); });
  // The drone console opens the same order before a tide.
  m_Listeners.Listen(GameEvents::Get().DefencePurchaseOpened, [this] { SetActive(true); });
}

bool KT_DefencePurchasePanel::IsShown() const { return m_CG && m_CG->visible(); }

const std::string& KT_DefencePurchasePanel::PriceText() const {
  static const std::string none;
  return m_PriceTxt ? m_PriceTxt->text : none;
}

// Showing and hiding both refresh the locks and empty the rows. Showing a panel that is already up
// therefore starts the order over and saves again.
void KT_DefencePurchasePanel::SetActive(bool isActive) {
  if (m_CG) m_CG->SetVisible(isActive);
  for (auto& row : m_DefencePurchaseItems)
    if (row) {
      row->CheckState();
      row->SuccessBuy();
    }
  // The rows were just emptied without an event, so the panel's copy of the counts is cleared by
  // hand.
  m_BuyCount = {};
  // Hiding ends here, so that closing the panel doesn't write over the save made when it opened.
  if (!isActive) return;
  m_Price = 0;
  if (m_PriceTxt) m_PriceTxt->SetText("$0");
  // A lost fight is retried from here: the save holds the state this panel opened on.
  if (GameManager* game = GameManager::Instance()) game->Save();
}

void KT_DefencePurchasePanel::SetBuyCount(int index, int count) {
  if (index < 0 || index >= 3) return;
  m_BuyCount[index] = count;
  m_Price = 0;
  // The total is worked out anew from all the rows instead of being adjusted: two bomb runs and
  // one air strike give 2 * 300 + 0 * 200 + 1 * 500 = 1100.
  for (int i = 0; i < 3; ++i) m_Price += Prices[i] * m_BuyCount[i];
  if (m_PriceTxt) m_PriceTxt->SetText(Dollars(m_Price));
}

void KT_DefencePurchasePanel::TryBuy() {
  GameManager* game = GameManager::Instance();
  // An empty order costs 0, so a player with no money left can still start the fight.
  if (game && game->Money() >= m_Price) {
    BuySuccess();
    return;
  }
  GameEvents::Get().Notice.Invoke(KT_GameHelper::GetLocalizedText("NOT_ENOUGH_MONEY"), 3.0f);
}

// Relies on TryBuy having compared the money with the price. The charge and the stock are taken
// from m_Price and m_BuyCount, so both have to be used before they are reset further down.
void KT_DefencePurchasePanel::BuySuccess() {
  if (GameManager* game = GameManager::Instance())
    if (m_Price > 0) game->GiveMoney(SettlementType::ResourcesCost, -m_Price, 1);
  if (KT_CharacterWeapon* stock = KT_CharacterWeapon::Instance()) {
    stock->SetBomb(stock->Bomb() + m_BuyCount[0]);
    stock->SetBaitCount(stock->BaitCount() + m_BuyCount[1]);
    stock->SetAirStrikeCount(stock->AirStrikeCount() + m_BuyCount[2]);
  }
  m_BuyCount = {};
  m_Price = 0;
  if (m_PriceTxt) m_PriceTxt->SetText("$0");
  for (auto& row : m_DefencePurchaseItems)
    if (row) row->SuccessBuy();
  GameEvents& events = GameEvents::Get();
  events.HudShown.Invoke(false);
  // The drone's panel comes up before the fight begins; its own Update then picks up the flight
  // flag once the fight has set it.
  events.DronePanelShown.Invoke(true);
  if (GameManager* game = GameManager::Instance()) game->SetPlayBgSound(false);
  if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound("BattleZombie", true, 0.5f);
  DayManager* days = DayManager::Instance();
  if (ZombieManager* zombies = ZombieManager::Instance()) {
    if (days && days->IsEvacuationDay())
      zombies->BeginEvacuation();
    else
      zombies->BeginTide();
  }
  SetActive(false);
}

}  // namespace KT
