/*
 * Keeps one shelf's pending order in m_ReadyBuy and passes each change to the labels and to the
 * tab's price. Plus, Minus, HintTap and BuySuccess change the number and then call UpdateCount,
 * which reports it through KT_TabletBasePanel::SetBuyCount. Changes of the stock come in from the
 * shelf through UpdateGoods. The guide is a chain of ShowHint and HintTap that passes from tile to
 * tile.
 */
#include "ui/base/KT_GoodsShelveButton.h"

#include "base/KT_GoodsShelves.h"
#include "core/KT_GameHelper.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/label.h"
#include "platform/ui/widgets/ui_image.h"
#include "ui/base/BaseUi.h"
#include "ui/base/KT_TabletBasePanel.h"

namespace KT {

void KT_GoodsShelveButton::SetupShelf(KT_GoodsShelves* shelves, const Parts& parts, const ShelfParts& shelf,
                                      KT_GoodsShelveButton* fuelBtn) {
  m_GoodsShelves = shelves;
  m_GoodsCountTxt = shelf.goodsCountTxt;
  m_GoodsAddReadyBuyTxt = shelf.goodsAddReadyBuyTxt;
  m_ReadyBuyTxt = shelf.readyBuyTxt;
  m_AddBtn = shelf.addBtn;
  m_ReduceBtn = shelf.reduceBtn;
  m_HintRing = shelf.hintRing;
  m_FuelBtn = fuelBtn;
  if (m_HintRing) m_HintRing->gameObject()->SetActive(false);
  Setup(shelves, nullptr, parts, {});
  if (shelves) m_CountToken = shelves->UpdateCount.Subscribe([this](int current, int max) { UpdateGoods(current, max); });
  m_Listeners.Listen(GameEvents::Get().BuySupplyItemSuccess, [this] { BuySuccess(); });
  // One button, two roles: m_Hinting is read at each tap, so the same listener serves the guide
  // and the plain order.
  if (m_AddBtn) m_AddBtn->AddListener([this] { m_Hinting ? HintTap() : Plus(); });
  if (m_ReduceBtn) m_ReduceBtn->AddListener([this] { Minus(); });
  // The subscription only reports later changes, so the first figures are fetched by hand.
  if (shelves) UpdateGoods(shelves->CurrentCount(), shelves->MaxGoodsCount());
}

void KT_GoodsShelveButton::OnDestroy() {
  if (KT_GoodsShelves* shelves = m_GoodsShelves.get()) shelves->UpdateCount.Unsubscribe(m_CountToken);
  KT_BaseButton::OnDestroy();
}

void KT_GoodsShelveButton::Plus() {
  baseui::PlayClick();
  const KT_GoodsShelves* shelves = m_GoodsShelves.get();
  // Goods on the shelf and in the order together may not pass the room. With 7 of 10 on the shelf,
  // three taps bring the order to 3 and the fourth is refused.
  if (!shelves || m_ReadyBuy + shelves->CurrentCount() >= shelves->MaxGoodsCount()) return;
  ++m_ReadyBuy;
  UpdateCount();
}

void KT_GoodsShelveButton::Minus() {
  baseui::PlayClick();
  if (m_ReadyBuy <= 0) return;
  --m_ReadyBuy;
  UpdateCount();
}

void KT_GoodsShelveButton::UpdateGoods(int current, int max) {
  if (m_GoodsCountTxt) m_GoodsCountTxt->text = baseui::Num(current) + "/" + baseui::Num(max);
  UpdateCount();
}

void KT_GoodsShelveButton::UpdateCount() {
  const KT_GoodsShelves* shelves = m_GoodsShelves.get();
  if (!shelves) return;
  if (m_GoodsAddReadyBuyTxt)
    m_GoodsAddReadyBuyTxt->text = "<color=green>" + baseui::Num(m_ReadyBuy + shelves->CurrentCount()) + "</color>/" +
                                  baseui::Num(shelves->MaxGoodsCount());
  if (m_ReadyBuyTxt) m_ReadyBuyTxt->text = baseui::Num(m_ReadyBuy);
  if (KT_TabletBasePanel* tab = KT_TabletBasePanel::Instance()) tab->SetBuyCount(shelves->GetSupplyItemType(), m_ReadyBuy);
}

void KT_GoodsShelveButton::BuySuccess() {
  // Going through UpdateCount also sets this shelf's share of the tab's price back to zero.
  m_ReadyBuy = 0;
  UpdateCount();
}

void KT_GoodsShelveButton::ShowHint() {
  m_Hinting = true;
  if (m_HintRing) m_HintRing->gameObject()->SetActive(true);
}

void KT_GoodsShelveButton::HintTap() {
  baseui::PlayClick();
  // The ring goes off during the tap and comes back 0.1 s later; a tap in between counts as a
  // plain Plus.
  m_Hinting = false;
  if (m_HintRing) m_HintRing->gameObject()->SetActive(false);
  const KT_GoodsShelves* shelves = m_GoodsShelves.get();
  if (!shelves || m_ReadyBuy + shelves->CurrentCount() >= shelves->MaxGoodsCount()) return;
  ++m_ReadyBuy;
  UpdateCount();
  // With 8 of 10 on the shelf, the first tap makes 9 and the ring returns; the second makes 10,
  // and the guide moves on to the fuel tile or to Buy.
  const bool full = m_ReadyBuy + shelves->CurrentCount() == shelves->MaxGoodsCount();
  bg::Ref<KT_GoodsShelveButton> self(this);
  if (!full) {
    KT_GameHelper::DelayEvent(0.1f, [self] { if (self) self->ShowHint(); }, this);
  } else if (shelves->GetSupplyItemType() == SupplyItemType::Provision && m_FuelBtn) {
    bg::Ref<KT_GoodsShelveButton> fuel = m_FuelBtn;
    KT_GameHelper::DelayEvent(0.1f, [fuel] { if (fuel) fuel->ShowHint(); }, this);
  } else {
    KT_GameHelper::DelayEvent(0.1f, [] { if (KT_TabletBasePanel* tab = KT_TabletBasePanel::Instance()) tab->ShowBuyBtn(); }, this);
  }
}

BG_REGISTER_COMPONENT(KT_GoodsShelveButton);

}  // namespace KT
