/*
 * Draws one card for whichever building SetBuild was last given and keeps it in step with that
 * building. Build makes the widgets once and leaves them hidden; SetBuild fills them and moves the
 * event subscriptions from the old building to the new one; UpdateInfo and UpdateConnect then
 * rewrite the changing parts when an event arrives. The buttons only ask the building to act, and
 * the card changes when the building's event comes back. m_Base is the shared state: Unfollow
 * reads it to find what to unsubscribe from, so it has to run before m_Base is replaced.
 */
#include "ui/base/KT_BuildingInfoPanel.h"

#include "base/KT_Base.h"
#include "base/KT_ConsumeBase.h"
#include "core/KT_GameHelper.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/text/string_table.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/theme.h"
#include "platform/ui/visibility_group.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/label.h"
#include "platform/ui/widgets/ui_image.h"
#include "ui/base/BaseUi.h"
#include "ui/KT_LocalizedText.h"

namespace KT {

namespace {
using namespace baseui;

// SetBuild walks just the rows made here, so a building with five properties would show its first
// three.
constexpr int kPropertyRows = 3;

// The picture of a building: a tile in its kind's colour with its initial.
glm::vec4 IconColor(const std::string& icon) {
  if (icon == "Generator") return {0.28f, 0.38f, 0.26f, 1};
  if (icon == "DiningRoom") return {0.62f, 0.42f, 0.20f, 1};
  if (icon == "Clinic") return {0.76f, 0.20f, 0.17f, 1};
  if (icon == "Tower") return {0.36f, 0.38f, 0.42f, 1};
  if (icon == "Shelves") return {0.48f, 0.36f, 0.22f, 1};
  if (icon == "Energy") return {0.95f, 0.78f, 0.20f, 1};
  if (icon == "Medkits") return {0.85f, 0.25f, 0.22f, 1};
  if (icon == "Provision") return {0.42f, 0.66f, 0.31f, 1};
  if (icon == "Seat" || icon == "Bed") return {0.36f, 0.55f, 0.80f, 1};
  if (icon == "Capacity" || icon == "Stock") return {0.70f, 0.55f, 0.35f, 1};
  // A name that is not listed gets this colour, so a new kind of building or property still has a
  // tile.
  return {0.55f, 0.50f, 0.36f, 1};
}

}  // namespace

// The name is bound by its key while the value is plain text, which lets UpdateValue replace the
// number later without touching the rest of the row.
void KT_BuildingInfoPanel::Property::SetProperty(const std::string& icon, const std::string& nameKey,
                                                 const std::string& value) {
  if (m_PropertyIcon) m_PropertyIcon->color = IconColor(icon);
  if (m_PropertyName) KT_LocalizedText::Bind(m_PropertyName.get(), nameKey);
  UpdateValue(value);
}

void KT_BuildingInfoPanel::Property::Show() {
  if (m_CG) m_CG->SetAlpha(1);
}

// Alpha 0 hides the row without deactivating its object, and the old texts stay in it; SetBuild
// writes icon, name and value again whenever it shows the row.
void KT_BuildingInfoPanel::Property::Hide() {
  if (m_CG) m_CG->SetAlpha(0);
}

void KT_BuildingInfoPanel::Property::UpdateValue(const std::string& value) {
  if (m_PropertyValue) m_PropertyValue->text = value;
}

void KT_BuildingInfoPanel::Awake() {
  Singleton::Awake();
  // The building's name, description and level are written again in the language chosen.
  m_LanguageToken = bg::StringTables::onLanguageChanged().Subscribe([this] {
    if (KT_Base* shown = m_Base.get()) {
      // The order matters. Unfollow needs m_Base to reach the old subscriptions, and m_Base must
      // then be empty, or SetBuild would see the same building, take its short branch and leave
      // the name in the old language.
      Unfollow();
      m_Base = nullptr;
      SetBuild(shown);
    }
  });
}

void KT_BuildingInfoPanel::OnDestroy() {
  // The subscribed handlers capture this, so both the language event and the building's events
  // have to let go before the card is gone.
  bg::StringTables::onLanguageChanged().Unsubscribe(m_LanguageToken);
  Unfollow();
}

// Meant to run once: the rows are appended to m_Properties, so a second call would add three more.
void KT_BuildingInfoPanel::Build(bg::RectTransform* parent) {
  const bg::UiTheme& theme = bg::UiTheme::Get();
  bg::VisibilityGroup* cg = Group(parent->transform(), "Building Card");
  m_CG = cg;
  bg::Transform* root = cg->transform();
  // A dim veil over the map, the card in the middle.
  bg::UiImage* veil = Box(root, "Veil", {0, 0, 0, 0.45f}, 0);
  bg::RectOf(veil)->Stretch();
  bg::UiImage* card = Box(root, "Card", theme.panel, 18);
  card->outlineWidth = 2;
  card->outlineColor = theme.panelOutline;
  bg::RectOf(card)->Place({0.5f, 0.5f}, {900, 560});
  bg::Transform* c = card->transform();

  bg::UiImage* icon = Box(c, "Card Icon", IconColor(""), 16);
  At(bg::RectOf(icon), {30, 30}, {150, 150});
  m_BuildIcon = icon;
  bg::Label* initial = Text(icon->transform(), "Initial", "", 80, static_cast<int>(bg::TextAlign::MiddleCenter));
  initial->settings.bold = true;
  bg::RectOf(initial)->Stretch();
  m_BuildIconTxt = initial;

  m_BuildNameTxt = Text(c, "Card Name", "", 40);
  m_BuildNameTxt->settings.bold = true;
  At(bg::RectOf(m_BuildNameTxt.get()), {210, 30}, {500, 56});
  m_BuildLevelTxt = Text(c, "Card Level", "", 30, 3, theme.accent);
  At(bg::RectOf(m_BuildLevelTxt.get()), {210, 90}, {300, 40});
  m_BuildDesc = Text(c, "Card Desc", "", 26, static_cast<int>(bg::TextAlign::UpperLeft), theme.textDim);
  m_BuildDesc->settings.wrap = true;
  At(bg::RectOf(m_BuildDesc.get()), {210, 135}, {650, 110});

  for (int i = 0; i < kPropertyRows; ++i) {
    Property row;
    bg::VisibilityGroup* rowCg = Group(c, "Property " + std::to_string(i));
    bg::RectTransform* r = bg::RectOf(rowCg);
    // Rows are 54 high and 62 apart, so they start at 265, 327 and 389; the last ends at 443, just
    // above the upgrade and build strip at 460.
    At(r, {30, 265.0f + 62.0f * i}, {540, 54});
    row.m_CG = rowCg;
    bg::UiImage* back = Box(rowCg->transform(), "Back", theme.raised, 10);
    bg::RectOf(back)->Stretch();
    back->raycastTarget = false;
    row.m_PropertyIcon = Box(rowCg->transform(), "Icon", IconColor(""), 8);
    row.m_PropertyIcon->raycastTarget = false;
    At(bg::RectOf(row.m_PropertyIcon.get()), {10, 9}, {36, 36});
    row.m_PropertyName = Text(rowCg->transform(), "Name", "", 26);
    At(bg::RectOf(row.m_PropertyName.get()), {60, 4}, {320, 46});
    row.m_PropertyValue = Text(rowCg->transform(), "Value", "", 28, static_cast<int>(bg::TextAlign::MiddleRight));
    row.m_PropertyValue->settings.bold = true;
    At(bg::RectOf(row.m_PropertyValue.get()), {380, 4}, {145, 46});
    m_Properties.push_back(row);
  }

  m_CloseBtn = Btn(c, "Card Close", "X", false, [this] {
    PlayClick();
    SetActive(false);
  });
  At(bg::RectOf(m_CloseBtn.get()), {820, 20}, {60, 60});
  m_ConnectBtn = Btn(c, "Card Connect", "", false, [this] {
    PlayClick();
    // The building is looked up at the moment of the tap, so one handler serves whichever building
    // is shown. The cast gives null for an empty m_Base and for a building that is not a consumer,
    // and then nothing happens.
    if (auto* consumer = dynamic_cast<KT_ConsumeBase*>(m_Base.get())) consumer->SetIsConnect(true);
  });
  KT_LocalizedText::BindCaption(m_ConnectBtn.get(), "BASE_CONNECT");
  At(bg::RectOf(m_ConnectBtn.get()), {600, 265}, {270, 64});
  m_DisconnectBtn = Btn(c, "Card Disconnect", "", false, [this] {
    PlayClick();
    if (auto* consumer = dynamic_cast<KT_ConsumeBase*>(m_Base.get())) consumer->SetIsConnect(false);
  });
  KT_LocalizedText::BindCaption(m_DisconnectBtn.get(), "BASE_DISCONNECT");
  // Same place as the Connect button: UpdateConnect shows at most one of the two.
  At(bg::RectOf(m_DisconnectBtn.get()), {600, 265}, {270, 64});

  // Upgrade: the button and its price while a level is left, the top-level mark after.
  bg::GameObject* upgradeObj = bg::GameObject::Create("Card Upgrade Part", c);
  // Button and price share this parent, so UpdateInfo can hide both with one switch at the top
  // level.
  At(bg::RectOf(upgradeObj->AddComponent<bg::VisibilityGroup>()), {30, 460}, {840, 80});
  m_UpgradeObj = upgradeObj;
  m_UpgradeBtn = Btn(upgradeObj->transform(), "Card Upgrade", "", true, [this] {
    PlayClick();
    if (KT_Base* b = m_Base.get()) b->TryUpgrade();
  });
  KT_LocalizedText::BindCaption(m_UpgradeBtn.get(), "BASE_UPGRADE");
  At(bg::RectOf(m_UpgradeBtn.get()), {540, 0}, {300, 76});
  m_UpgradePriceTxt = Text(upgradeObj->transform(), "Card Upgrade Price", "", 34, static_cast<int>(bg::TextAlign::MiddleRight), theme.accent);
  At(bg::RectOf(m_UpgradePriceTxt.get()), {250, 0}, {270, 76});
  bg::Label* maxMark = KT_LocalizedText::Bind(Text(c, "Card Max Level", "", 32,
                            static_cast<int>(bg::TextAlign::MiddleRight), theme.accent), "BASE_MAX_LEVEL");
  // The mark ends at 470 + 400 = 870, the same right edge as the upgrade button (30 + 540 + 300)
  // and the build button (570 + 300). The three take turns there, according to the building's
  // state.
  At(bg::RectOf(maxMark), {470, 460}, {400, 76});
  m_UpgradeMaxLevelObj = maxMark->gameObject();

  m_BuildBtn = Btn(c, "Card Build", "", true, [this] {
    PlayClick();
    if (KT_Base* b = m_Base.get()) b->TryUnlock();
  });
  KT_LocalizedText::BindCaption(m_BuildBtn.get(), "BASE_BUILD");
  At(bg::RectOf(m_BuildBtn.get()), {570, 460}, {300, 76});
  m_BuildPriceTxt = Text(c, "Card Build Price", "", 34, static_cast<int>(bg::TextAlign::MiddleRight), theme.accent);
  At(bg::RectOf(m_BuildPriceTxt.get()), {280, 460}, {270, 76});
  SetActive(false);
}

// Hiding the card does not unfollow the building: m_Base and its subscriptions stay, so the card
// is still kept up to date while it is out of sight.
void KT_BuildingInfoPanel::SetActive(bool isActive) {
  if (m_CG) m_CG->SetVisible(isActive);
}

bool KT_BuildingInfoPanel::IsActive() const { return m_CG && m_CG->visible(); }

// Leaves m_Base as it was; the callers replace or clear it afterwards.
void KT_BuildingInfoPanel::Unfollow() {
  KT_Base* old = m_Base.get();
  if (!old) return;
  old->UnlockEvent.Unsubscribe(m_UnlockToken);
  old->UpgradeEvent.Unsubscribe(m_UpgradeToken);
  // The same cast guards the subscription in SetBuild, so ConnectEvent is released for just those
  // buildings where it was taken.
  if (auto* consumer = dynamic_cast<KT_ConsumeBase*>(old)) consumer->ConnectEvent.Unsubscribe(m_ConnectToken);
}

void KT_BuildingInfoPanel::SetBuild(KT_Base* base) {
  // The building already shown is only refreshed; going on would subscribe to it a second time and
  // lose the first tokens.
  if (base == m_Base.get()) {
    UpdateInfo();
    return;
  }
  Unfollow();
  m_Base = base;
  // With null nothing is followed any more, and the last texts stay on the card.
  if (!base) return;
  if (m_BuildNameTxt) m_BuildNameTxt->text = base->BuildName();
  if (m_BuildDesc) m_BuildDesc->text = base->BuildDesc();
  if (m_BuildIcon) m_BuildIcon->color = IconColor(base->BuildIcon());
  if (m_BuildIconTxt) m_BuildIconTxt->text = base->BuildName().substr(0, 1);
  const std::vector<int> values = base->GetPropertyValue();
  for (size_t i = 0; i < m_Properties.size(); ++i) {
    Property& row = m_Properties[i];
    // Property() decides how many rows show; the icon and value lists may be shorter. With two
    // properties and one value, row 0 shows the value, row 1 shows "0" and row 2 is hidden.
    if (i < base->Property().size()) {
      row.Show();
      const std::string icon = i < base->PropertyIcon().size() ? base->PropertyIcon()[i] : std::string();
      row.SetProperty(icon, base->Property()[i], i < values.size() ? Num(values[i]) : "0");
    } else {
      row.Hide();
    }
  }
  UpdateInfo();
  m_UnlockToken = base->UnlockEvent.Subscribe([this] { UpdateInfo(); });
  m_UpgradeToken = base->UpgradeEvent.Subscribe([this] { UpdateInfo(); });
  if (auto* consumer = dynamic_cast<KT_ConsumeBase*>(base))
    m_ConnectToken = consumer->ConnectEvent.Subscribe([this](bool on) { UpdateConnect(on); });
}

void KT_BuildingInfoPanel::UpdateInfo() {
  KT_Base* b = m_Base.get();
  if (!b) return;
  const bool built = b->IsUnlock();
  // Levels count from 0 inside, so CurrentLevel() 0 reads as level 1 on the card.
  if (m_BuildLevelTxt)
    m_BuildLevelTxt->text = built ? KT_GameHelper::GetLocalizedText("BASE_LVL") + " " + Num(b->CurrentLevel() + 1) : "";
  if (m_BuildDesc) m_BuildDesc->text = b->BuildDesc();
  const std::vector<int> values = b->GetPropertyValue();
  // Stops at the shorter of the two lists, so extra values without a row are left out.
  for (size_t i = 0; i < m_Properties.size() && i < values.size(); ++i) m_Properties[i].UpdateValue(Num(values[i]));
  auto* consumer = dynamic_cast<KT_ConsumeBase*>(b);
  // A building that is no consumer passes false here, and UpdateConnect then hides both power
  // buttons.
  UpdateConnect(consumer && consumer->IsConnect());
  if (m_UpgradeBtn) m_UpgradeBtn->gameObject()->SetActive(built);
  if (m_BuildBtn) m_BuildBtn->gameObject()->SetActive(!built);
  if (m_BuildPriceTxt) m_BuildPriceTxt->gameObject()->SetActive(!built);
  // Three cases share the strip: not built shows Build with its price, built below the top level
  // shows Upgrade with its price, and built at the top level shows the mark alone.
  if (m_UpgradeObj) m_UpgradeObj->SetActive(built && !b->IsMaxLevel());
  if (m_UpgradeMaxLevelObj) m_UpgradeMaxLevelObj->SetActive(built && b->IsMaxLevel());
  if (built && !b->IsMaxLevel() && m_UpgradePriceTxt) m_UpgradePriceTxt->text = Num(b->CurrentUpgrade()) + "$";
  if (!built && m_BuildPriceTxt) m_BuildPriceTxt->text = Num(b->BuildPrice()) + "$";
}

// Takes the state as an argument because ConnectEvent delivers the new one with the call. With no
// building both flags are false, so both buttons go.
void KT_BuildingInfoPanel::UpdateConnect(bool isConnect) {
  KT_Base* b = m_Base.get();
  const bool consumer = dynamic_cast<KT_ConsumeBase*>(b) != nullptr;
  const bool built = b && b->IsUnlock();
  if (m_ConnectBtn) m_ConnectBtn->gameObject()->SetActive(consumer && built && !isConnect);
  if (m_DisconnectBtn) m_DisconnectBtn->gameObject()->SetActive(consumer && built && isConnect);
}

BG_REGISTER_COMPONENT(KT_BuildingInfoPanel);

}  // namespace KT
