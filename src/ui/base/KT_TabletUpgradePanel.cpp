/*
 * Shows a column of upgrade buttons beside a details pane with the name, description and price of
 * the chosen upgrade. Build makes one entry for each upgrade item that is set, and m_Current is an
 * index into those entries that decides what the pane shows. A tap goes through
 * SetCurrentUpgradeItem, which moves the selection and fills the pane. Buying is left to the item,
 * whose UpgradeEvent then brings the marks and the pane up to date.
 */
#include "ui/base/KT_TabletUpgradePanel.h"

#include "core/KT_GameHelper.h"
#include "core/KT_UpgradeItem.h"
#include "platform/scene/fields.h"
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
#include "ui/tablet/KT_UIButton.h"
#include "ui/KT_LocalizedText.h"

namespace KT {

using namespace baseui;

void KT_TabletUpgradePanel::VisitFields(bg::FieldVisitor& v) {
  KT_TabletPartPanel::VisitFields(v);
  v.Field("m_UpgradeItems", m_UpgradeItems);
}

void KT_TabletUpgradePanel::Awake() {
  KT_TabletPartPanel::Awake();
  // The upgrade shown in the details is written again in the language chosen.
  m_LanguageToken = bg::StringTables::onLanguageChanged().Subscribe([this] {
    // With nothing chosen there is no text to rewrite; the bound captions are not handled here.
    if (KT_UpgradeItem* item = CurrentUpgradeItem())
      SetUpgradeInfo(item->UpgradeName(), item->UpgradeDesc(), item->UpgradePrice());
  });
}

void KT_TabletUpgradePanel::OnDestroy() {
  bg::StringTables::onLanguageChanged().Unsubscribe(m_LanguageToken);
  // The handlers capture this panel, so each must leave its item's event before the panel goes. An
  // item that no longer exists is skipped.
  for (Entry& e : m_Entries)
    if (KT_UpgradeItem* item = e.item.get()) item->UpgradeEvent.Unsubscribe(e.token);
  m_Entries.clear();
}

void KT_TabletUpgradePanel::Build(bg::RectTransform* page) {
  // Once entries exist, another call does nothing, which prevents duplicate buttons and
  // subscriptions.
  if (!page || !m_Entries.empty()) return;
  const bg::UiTheme& theme = bg::UiTheme::Get();
  bg::Transform* root = page->transform();
  for (size_t i = 0; i < m_UpgradeItems.size(); ++i) {
    KT_UpgradeItem* item = m_UpgradeItems[i].get();
    // An unset slot gets no entry, so from there on positions in m_Entries fall behind those in
    // m_UpgradeItems.
    if (!item) continue;
    KT_UIButton* button = KT_LocalizedText::BindCaption(
        KT_UIButton::Create(root, "Upgrade " + std::to_string(i), "", static_cast<int>(i)), item->UpgradeNameKey());
    // Rows are placed by slot number, 110 apart and 96 high: slot 2 starts at 30 + 220 = 250. A
    // skipped slot leaves a gap.
    At(bg::RectOf(button), {40, 30 + 110.0f * static_cast<float>(i)}, {560, 96});
    Entry e;
    e.item = item;
    e.button = button;
    bg::Label* bought = KT_LocalizedText::Bind(Text(button->transform(), "Bought", "", 22,
                             static_cast<int>(bg::TextAlign::MiddleRight), theme.accent), "UPGRADE_BOUGHT");
    At(bg::RectOf(bought), {360, 8}, {190, 80});
    e.maxObj = bought->gameObject();
    bg::UiImage* tick = Box(button->transform(), "Tick", {0.36f, 0.82f, 0.43f, 1}, 12);
    // The tick lies on top of the button and must not take its taps.
    tick->raycastTarget = false;
    At(bg::RectOf(tick), {16, 36}, {24, 24});
    e.upgradeObj = tick->gameObject();
    bg::Ref<KT_UpgradeItem> ref(item);
    button->AddListener([this, ref] {
      PlayClick();
      SetCurrentUpgradeItem(ref.get());
    });
    // One purchase refreshes the marks of every row, and the pane as well if an upgrade is chosen.
    e.token = item->UpgradeEvent.Subscribe([this] {
      for (Entry& x : m_Entries) ShowMarks(x);
      UpdateState();
    });
    m_Entries.push_back(e);
    // Sets the marks at once, since an item may already be bought when the page is built.
    ShowMarks(m_Entries.back());
  }

  bg::VisibilityGroup* info = Group(root, "Upgrade Info");
  bg::RectTransform* infoRect = bg::RectOf(info);
  At(infoRect, {660, 30}, {900, 620});
  m_UpgradeInfoCG = info;
  bg::UiImage* back = Box(info->transform(), "Back", theme.raised, 18);
  back->raycastTarget = false;
  bg::RectOf(back)->Stretch();
  m_NameTxt = Text(info->transform(), "Upgrade Name", "", 44);
  m_NameTxt->settings.bold = true;
  At(bg::RectOf(m_NameTxt.get()), {30, 24}, {840, 64});
  m_DescTxt = Text(info->transform(), "Upgrade Desc", "", 28, static_cast<int>(bg::TextAlign::UpperLeft), theme.textDim);
  m_DescTxt->settings.wrap = true;
  At(bg::RectOf(m_DescTxt.get()), {30, 110}, {840, 260});
  bg::GameObject* buyPart = bg::GameObject::Create("Upgrade Buy Part", info->transform());
  At(bg::RectOf(buyPart->AddComponent<bg::VisibilityGroup>()), {30, 500}, {840, 90});
  m_UpgradeObj = buyPart;
  m_PriceTxt = Text(buyPart->transform(), "Upgrade Price", "", 40, static_cast<int>(bg::TextAlign::MiddleLeft), theme.accent);
  At(bg::RectOf(m_PriceTxt.get()), {0, 0}, {400, 90});
  m_UpgradeBtn = Btn(buyPart->transform(), "Upgrade Buy", Loc("UPGRADE_BUY"), true, [this] {
    PlayClick();
    // Nothing is redrawn here; the price and Buy button give way to the owned label only when
    // UpgradeEvent fires.
    if (KT_UpgradeItem* item = CurrentUpgradeItem()) item->TryUpgrade();
  });
  KT_LocalizedText::BindCaption(m_UpgradeBtn.get(), "UPGRADE_BUY");
  At(bg::RectOf(m_UpgradeBtn.get()), {520, 0}, {320, 90});
  bg::Label* max = KT_LocalizedText::Bind(Text(info->transform(), "Upgrade Owned", "", 40,
                        static_cast<int>(bg::TextAlign::MiddleCenter), {0.36f, 0.82f, 0.43f, 1}), "UPGRADE_BOUGHT");
  // Same place as the buy part, so UpdateState shows just one of the two.
  At(bg::RectOf(max), {30, 500}, {840, 90});
  m_MaxObj = max->gameObject();
  SetUpgradeActive(false);
}

void KT_TabletUpgradePanel::ShowMarks(Entry& e) {
  const bool bought = e.item && e.item->IsUpgrade();
  if (e.maxObj) e.maxObj->SetActive(bought);
  if (e.upgradeObj) e.upgradeObj->SetActive(bought);
}

KT_UpgradeItem* KT_TabletUpgradePanel::CurrentUpgradeItem() const {
  return m_Current >= 0 && m_Current < static_cast<int>(m_Entries.size()) ? m_Entries[m_Current].item.get() : nullptr;
}

void KT_TabletUpgradePanel::SetCurrentUpgradeItem(KT_UpgradeItem* item) {
  const int old = m_Current;
  // Done before the search, so the old button is released whether the selection moves or closes.
  if (old >= 0 && old < static_cast<int>(m_Entries.size()) && m_Entries[old].button) m_Entries[old].button->Deselect();
  int next = -1;
  for (size_t i = 0; i < m_Entries.size(); ++i)
    if (m_Entries[i].item.get() == item) next = static_cast<int>(i);
  // A second tap on the chosen upgrade closes its details.
  if (next < 0 || next == old) {
    m_Current = -1;
    SetUpgradeActive(false);
    return;
  }
  // Must be set before SetUpgradeInfo, which ends in UpdateState and reads the current item from
  // this index. Going from entry 0 to entry 2 stores 2 here; tapping entry 2 again takes the
  // branch above and stores -1.
  m_Current = next;
  if (m_Entries[next].button) m_Entries[next].button->Select();
  SetUpgradeActive(true);
  SetUpgradeInfo(item->UpgradeName(), item->UpgradeDesc(), item->UpgradePrice());
}

void KT_TabletUpgradePanel::SetUpgradeActive(bool active) {
  if (m_UpgradeInfoCG) m_UpgradeInfoCG->SetVisible(active);
}

void KT_TabletUpgradePanel::SetUpgradeInfo(const std::string& name, const std::string& desc, int price) {
  if (m_NameTxt) m_NameTxt->text = name;
  if (m_DescTxt) m_DescTxt->text = desc;
  if (m_PriceTxt) m_PriceTxt->text = "$" + Num(price);
  UpdateState();
}

void KT_TabletUpgradePanel::UpdateState() {
  const KT_UpgradeItem* item = CurrentUpgradeItem();
  if (!item) return;
  if (m_UpgradeObj) m_UpgradeObj->SetActive(!item->IsUpgrade());
  if (m_MaxObj) m_MaxObj->SetActive(item->IsUpgrade());
}

BG_REGISTER_COMPONENT(KT_TabletUpgradePanel);

}  // namespace KT
