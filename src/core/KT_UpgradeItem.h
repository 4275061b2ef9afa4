#pragma once
// One one-time upgrade of the tablet's upgrades tab: its name, description and price, whether it
// is bought, and its saved record. Buying pays through the ledger and is refused with a notice when
// the money is short; once bought it stays bought for the game. The tab's button for it (its marks
// and selection) lives with the tab and follows UpgradeEvent.
#include <string>

#include "platform/scene/component.h"
#include "platform/time/event.h"

namespace KT {

class KT_UpgradeItem : public bg::Component {
 public:
  struct UpgradeItemData {
    bool IsUpgrade = false;
    void VisitFields(bg::FieldVisitor& v);
  };

  void VisitFields(bg::FieldVisitor& v) override;

  std::string UpgradeName() const;
  std::string UpgradeDesc() const;
  // The localisation keys behind them (panels that follow the language keep these).
  const std::string& UpgradeNameKey() const { return m_UpgradeName; }
  const std::string& UpgradeDescKey() const { return m_UpgradeDesc; }
  int UpgradePrice() const { return m_UpgradePrice; }
  bool IsUpgrade() const { return m_IsUpgrade; }
  // Stores the state; becoming bought raises UpgradeEvent (also when a save with it bought loads).
  void SetIsUpgrade(bool value);
  // Buys it when the money suffices; otherwise the not-enough-money notice and nothing else.
  void TryUpgrade();
  void UpgradeSuccess();
  void Load();
  void Save();
  // Whether the record under the save key is absent or can be read.
  bool RecordReadable() const;
  const std::string& SaveKey() const { return m_SaveKey; }

  bg::Event<> UpgradeEvent;

 private:
  std::string m_SaveKey;
  std::string m_UpgradeName, m_UpgradeDesc;
  int m_UpgradePrice = 0;
  bool m_IsUpgrade = false;
};

}  // namespace KT
