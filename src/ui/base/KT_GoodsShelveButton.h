#pragma once
// A supply shelf's tile on the order form: the goods on the shelf against its room, plus and minus
// to put together an order (never more than the free room), and the guided filling of day 3, which
// walks the player through the provision shelf, then the fuel shelf, then Buy.
#include "ui/base/KT_BaseButton.h"

namespace bg {
class UiImage;
}

namespace KT {

class KT_GoodsShelves;

class KT_GoodsShelveButton : public KT_BaseButton {
 public:
  struct ShelfParts {
    bg::Label* goodsCountTxt = nullptr;
    bg::Label* goodsAddReadyBuyTxt = nullptr;
    bg::Label* readyBuyTxt = nullptr;
    bg::Button* addBtn = nullptr;
    bg::Button* reduceBtn = nullptr;
    bg::UiImage* hintRing = nullptr;
  };
  void SetupShelf(KT_GoodsShelves* shelves, const Parts& parts, const ShelfParts& shelf, KT_GoodsShelveButton* fuelBtn);
  void OnDestroy() override;

  void UpdateGoods(int current, int max);
  void UpdateCount();
  void BuySuccess();
  // Rings the plus button: the guided filling's next tap.
  void ShowHint();
  int ReadyBuy() const { return m_ReadyBuy; }
  bool Hinting() const { return m_Hinting; }

 private:
  void Plus();
  void Minus();
  void HintTap();

  bg::Ref<KT_GoodsShelves> m_GoodsShelves;
  bg::Ref<bg::Label> m_GoodsCountTxt, m_GoodsAddReadyBuyTxt, m_ReadyBuyTxt;
  bg::Ref<bg::Button> m_AddBtn, m_ReduceBtn;
  bg::Ref<bg::UiImage> m_HintRing;
  bg::Ref<KT_GoodsShelveButton> m_FuelBtn;
  int m_ReadyBuy = 0;
  bool m_Hinting = false;
  bg::EventToken m_CountToken;
};

}  // namespace KT
