#pragma once
// The order before a fight: bomb runs, bait and air strikes for the drone, with the total; its
// confirm button pays, stocks the drone and starts the tide or the convoy.
#include <array>
#include <vector>

#include "core/GameEvents.h"
#include "platform/scene/object.h"
#include "platform/scene/singleton.h"
#include "platform/time/event.h"

namespace bg {
class Button;
class GameObject;
class Label;
class VisibilityGroup;
}  // namespace bg

namespace KT {

class KT_UpgradeItem;

// One row of the order.
class KT_DefencePurchaseItem : public bg::Component {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void OnDestroy() override { m_Listeners.Clear(); }

  // Builds the row's controls under the panel.
  void Build(bg::Transform* panel, int index, float y, KT_UpgradeItem* upgrade);
  void UpdateCurrentCount(int index, int count);
  void CheckState();
  void SuccessBuy();
  void Add();
  void Reduce();
  bool IsUpgrade() const;
  int Index() const { return m_Index; }
  int BuyCount() const { return m_BuyCount; }
  bool Locked() const;

  bg::Event<int, int> BuyCountEvent;

 private:
  int m_Index = 0;
  bg::Ref<KT_UpgradeItem> m_UpgradeItem;
  std::string m_NameKey;
  bg::Ref<bg::Label> m_CurrentCountTxt, m_BuyCountTxt;
  bg::Ref<bg::Button> m_AddBtn, m_ReduceBtn;
  bg::Ref<bg::GameObject> m_LockObj;
  int m_BuyCount = 0;
  GameListeners m_Listeners;
};

class KT_DefencePurchasePanel : public bg::Singleton<KT_DefencePurchasePanel> {
 public:
  static constexpr int Prices[3] = {300, 200, 500};

  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override { m_Listeners.Clear(); }

  void SetActive(bool isActive);
  bool IsShown() const;
  void SetBuyCount(int index, int count);
  void TryBuy();
  void BuySuccess();
  int Price() const { return m_Price; }
  const std::string& PriceText() const;

 private:
  std::vector<bg::Ref<KT_DefencePurchaseItem>> m_DefencePurchaseItems;
  // The upgrades that unlock the rows, in row order (bomb runs, bait, air strikes).
  std::vector<bg::Ref<KT_UpgradeItem>> m_RowUpgrades;
  bg::Ref<bg::VisibilityGroup> m_CG;
  bg::Ref<bg::Button> m_NextBtn;
  bg::Ref<bg::Label> m_PriceTxt;
  std::array<int, 3> m_BuyCount{};
  int m_Price = 0;
  GameListeners m_Listeners;
};

}  // namespace KT
