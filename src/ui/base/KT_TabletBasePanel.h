#pragma once
// The tablet's base management tab (tab 2). The storage view is a live dashboard of the base and
// its map: a tile per building (tapping one opens the building card) with the power lines between
// them. The replenish view is the order form: the shelf tiles set how many goods to order, the tab
// prices the order, and Buy pays for it through the ledger and fills the shelves. The auto-supply
// switch sits on the tab as well.
#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "base/BaseTypes.h"
#include "core/GameEvents.h"
#include "platform/scene/singleton.h"
#include "ui/tablet/KT_TabletPartPanel.h"

namespace bg {
class Button;
class Label;
class RectTransform;
class Transform;
class UiImage;
class VisibilityGroup;
}  // namespace bg

namespace KT {

class KT_Base;
class KT_BaseButton;
class KT_ConnectLine;
class KT_GoodsShelveButton;

class KT_TabletBasePanel : public KT_TabletPartPanel {
 public:
  static KT_TabletBasePanel* Instance();

  void Awake() override;
  void OnDestroy() override;
  void Build(bg::RectTransform* page) override;
  void SetActive(bool isActive) override;

  void SetBuyCount(SupplyItemType type, int count);
  void BuySupply();
  // Rings the Buy button (the end of the guided shelf filling).
  void ShowBuyBtn();
  void UpdateLines(const std::vector<int>& locked, const std::vector<int>& connected, const std::vector<int>& disconnected);
  void UpdateUI(bool isOn);
  void UnlockAutoSupply();
  void ShowStorage();
  void ShowReplenish();

  int Price() const { return m_Price; }
  bool ReplenishShown() const;
  KT_GoodsShelveButton* ProvisionBtn() const { return m_ProvisionBtn.get(); }
  KT_GoodsShelveButton* FuelBtn() const { return m_FuelBtn.get(); }
  bool Built() const { return m_Built; }

  glm::vec4 m_OnCol{0, 1, 0, 1};
  glm::vec4 m_OffCol{1, 0, 0, 1};
  glm::vec4 m_ConnectCol{0.36f, 0.82f, 0.43f, 1};
  glm::vec4 m_DisconnectCol{0.85f, 0.25f, 0.2f, 1};

 private:
  void ListenToBase();
  void BuildStorage(bg::Transform* parent);
  void BuildMap(bg::Transform* parent);
  void BuildReplenish(bg::Transform* parent);
  KT_BaseButton* MakeTile(bg::Transform* map, KT_Base* base, KT_Base* previous, int kind, glm::vec2 topLeft,
                          std::vector<int> lines);
  KT_ConnectLine* MakeLine(bg::Transform* map, glm::vec2 from, glm::vec2 to);
  void Need(bg::Label* label, bool covered);
  void ReplenishTap();

  static inline KT_TabletBasePanel* s_Instance = nullptr;

  GameListeners m_Listeners;
  bool m_Built = false;
  // Storage view.
  bg::Ref<bg::Label> m_SurvivorsInBlockTxt, m_HealthyTxt, m_SickTxt, m_BedsInTentsTxt, m_SeatsInTheDiningRoomTxt,
      m_EnetgyConsumedByBuildingsTxt, m_GeneratorsPowerTxt, m_FuelInGeneratorsTxt, m_FuelNeededForTodayTxt,
      m_FoodInTheDiningRoomTxt, m_FoodNeededForTodayTxt, m_MedkitsInTheClinicTxt, m_MedkitsNeededForTodayTxt;
  bg::Ref<bg::Label> m_SmallTentsBedTxt, m_SmallTentsEnergyTxt, m_BigTentsBedTxt, m_BigTentsEnergyTxt,
      m_DiningRoomSeatTxt, m_DiningRoomProvisionTxt, m_DiningRoomEnergyTxt, m_GeneratorFuelTxt, m_GeneratorEnergyTxt,
      m_ClinicSeatTxt, m_ClinicMedkitsTxt, m_ClinicEnergyTxt, m_TowerEnergyTxt;
  bg::Ref<bg::Button> m_ReplenishBtn, m_BuyBtn, m_CloseBtn;
  bg::Ref<bg::UiImage> m_ReplenishRing, m_BuyRing;
  bg::Ref<bg::Label> m_PriceTxt;
  bg::Ref<bg::VisibilityGroup> m_StorageCG, m_ReplenishCG;
  bg::Ref<KT_GoodsShelveButton> m_ProvisionBtn, m_MedkitsBtn, m_FuelBtn;
  bg::Ref<bg::Button> m_AutoSupply;
  bg::Ref<bg::UiImage> m_BtnImg;
  bg::Ref<bg::Label> m_AutoSupplyTxt, m_AutoSupplyPriceTxt;
  bg::Ref<bg::Label> m_AutoSupplyStateTxt;
  std::vector<bg::Ref<KT_ConnectLine>> m_ConnectLines;
  std::vector<bg::Ref<KT_BaseButton>> m_Tiles;
  int m_ProvisionCount = 0, m_MedkitsCount = 0, m_FuelCount = 0;
  int m_Price = 0;
  bool m_ReplenishHint = false;
  // What the need labels compare with, kept from the events.
  int m_ProvisionNeed = 0, m_MedkitsNeed = 0, m_FuelNeed = 0;
};

}  // namespace KT
