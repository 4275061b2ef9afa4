#pragma once
// A building of the base: its kind, its prices, whether it is unlocked and at which level, and the
// drop area whose supply items count as its stock. Unlocking and upgrading are paid through the
// ledger and refused with a notice when the money is short; the building panels listen to its
// events. Each level may add objects to its look (m_LevelObj), so a raised building shows it.
#include <string>
#include <vector>

#include "base/BaseTypes.h"
#include "base/KT_BaseArea.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/time/event.h"

namespace bg {
class GameObject;
}

namespace KT {


class KT_Base : public bg::Component {
 public:
  // What a building saves under its key.
  struct BaseData {
    bool IsUnlock = false;
    int Level = 0;
    void VisitFields(bg::FieldVisitor& v);
  };

  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;

  // ---- what the panels read ------------------------------------------------------------------
  BaseType GetBaseType() const { return m_BaseType; }
  std::string BuildName() const;
  virtual std::string BuildDesc() const;
  const std::string& BuildNameKey() const { return m_BuildName; }
  const std::string& BuildIcon() const { return m_BuildIcon; }
  const std::vector<std::string>& Property() const { return m_PropertyName; }
  const std::vector<std::string>& PropertyIcon() const { return m_PropertyIcon; }
  int BuildPrice() const { return m_UnlockMoney; }
  // The price of the next level (the last entry at the top level, which is never charged).
  int CurrentUpgrade() const;
  bool IsMaxLevel() const { return m_CurrentLevel + 1 >= LevelCount(); }
  virtual int LevelCount() const;
  // One value per property caption.
  virtual std::vector<int> GetPropertyValue() const;
  const std::string& SaveKey() const { return m_SaveKey; }
  KT_BaseArea* SupplyArea() const { return m_SupplyArea.get(); }

  // ---- state -----------------------------------------------------------------------------------
  bool IsUnlock() const { return m_IsUnlock; }
  // Shows or hides the body; unlocking also runs the base's check of this kind of building.
  void SetIsUnlock(bool value);
  int CurrentLevel() const { return m_CurrentLevel; }
  // Held within the levels there are; raises LevelChange and updates the look.
  void SetCurrentLevel(int level);

  // ---- unlocking and upgrading -----------------------------------------------------------------
  void TryUnlock();
  virtual bool CanUnlock();
  virtual void UnlockSuccess();
  void TryUpgrade();
  virtual bool CanUpgrade();
  virtual void UpgradeSuccess();

  // ---- stock -----------------------------------------------------------------------------------
  // Takes count items out of the drop area (nothing without one).
  void UseSupply(int count);
  virtual void AddSupply() {}
  virtual void RemoveSupply() {}

  // ---- persistence -------------------------------------------------------------------------------
  virtual void Load();
  virtual void Save();
  // The new-game state: free buildings unlock at level 0, the others wait for their price.
  void Init();
  // Whether the record under its key is absent or can be read.
  virtual bool RecordReadable() const;

  bg::Event<int> LevelChange;
  bg::Event<> UnlockEvent;
  bg::Event<> UpgradeEvent;
  bg::Event<> InitEvent;
  // True while the building is restored or unlocked for free.
  bool IsInit = false;

 protected:
  // The base's check of this kind of building, run when it is unlocked or raised a level.
  virtual void RunBaseCheck() {}
  // Entry `level` of a per-level array, the first entry while locked, 0 when the array is empty.
  template <class T>
  T LevelValue(const std::vector<T>& values) const {
    if (values.empty()) return T{};
    int i = m_IsUnlock ? m_CurrentLevel : 0;
    if (i < 0) i = 0;
    if (i >= static_cast<int>(values.size())) i = static_cast<int>(values.size()) - 1;
    return values[static_cast<size_t>(i)];
  }
  static bool HasMoney(int price);
  static void NotEnoughMoney();
  void UpdateLook();

  std::string m_SaveKey;
  BaseType m_BaseType = BaseType::Generator;
  std::string m_BuildName, m_BuildDesc;
  std::string m_BuildIcon;
  std::vector<std::string> m_PropertyIcon;
  std::vector<std::string> m_PropertyName;
  int m_UnlockMoney = 0;
  std::vector<int> m_UpgradeMoney;
  bg::Ref<bg::GameObject> m_BaseObj;
  // Entry i is shown while the building stands unlocked at level i or higher.
  std::vector<bg::Ref<bg::GameObject>> m_LevelObj;
  bg::Ref<KT_BaseArea> m_SupplyArea;
  bool m_IsUnlock = false;
  int m_CurrentLevel = -1;

 private:
  bg::EventToken m_AddToken, m_RemoveToken;
};

}  // namespace KT
