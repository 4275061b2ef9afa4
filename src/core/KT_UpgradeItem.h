#pragma once
// One purchasable upgrade of the tablet's upgrades tab. For now only its bought state and record;
// the button, the price and the details come with the upgrades tab.
#include <string>

#include "platform/scene/component.h"

namespace KT {

class KT_UpgradeItem : public bg::Component {
 public:
  struct UpgradeItemData {
    bool IsUpgrade = false;
    void VisitFields(bg::FieldVisitor& v);
  };

  void VisitFields(bg::FieldVisitor& v) override;

  bool IsUpgrade() const { return m_IsUpgrade; }
  void SetIsUpgrade(bool value) { m_IsUpgrade = value; }
  void Load();
  void Save();
  // Whether the record under the save key is absent or can be read.
  bool RecordReadable() const;
  const std::string& SaveKey() const { return m_SaveKey; }

 private:
  std::string m_SaveKey;
  bool m_IsUpgrade = false;
};

}  // namespace KT
