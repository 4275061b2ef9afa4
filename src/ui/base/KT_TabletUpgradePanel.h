#pragma once
// The tablet's upgrades tab (tab 3): one button per one-time upgrade of the game; tapping one shows
// its details with Upgrade (while not bought) or the bought mark, and tapping it again closes them.
#include <vector>

#include "platform/scene/object.h"
#include "platform/time/event.h"
#include "ui/tablet/KT_TabletPartPanel.h"

namespace bg {
class Button;
class GameObject;
class Label;
class VisibilityGroup;
}  // namespace bg

namespace KT {

class KT_UIButton;
class KT_UpgradeItem;

class KT_TabletUpgradePanel : public KT_TabletPartPanel {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;
  void Build(bg::RectTransform* page) override;

  KT_UpgradeItem* CurrentUpgradeItem() const;
  void SetCurrentUpgradeItem(KT_UpgradeItem* item);
  void SetUpgradeActive(bool active);
  void SetUpgradeInfo(const std::string& name, const std::string& desc, int price);
  void UpdateState();

 private:
  bg::EventToken m_LanguageToken;
  struct Entry {
    bg::Ref<KT_UpgradeItem> item;
    bg::Ref<KT_UIButton> button;
    bg::Ref<bg::GameObject> maxObj, upgradeObj;  // both shown while bought
    bg::EventToken token;
  };
  void ShowMarks(Entry& e);

  std::vector<bg::Ref<KT_UpgradeItem>> m_UpgradeItems;
  std::vector<Entry> m_Entries;
  bg::Ref<bg::VisibilityGroup> m_UpgradeInfoCG;
  bg::Ref<bg::Label> m_NameTxt, m_DescTxt, m_PriceTxt;
  bg::Ref<bg::GameObject> m_UpgradeObj, m_MaxObj;
  bg::Ref<bg::Button> m_UpgradeBtn;
  int m_Current = -1;
};

}  // namespace KT
