#pragma once
// A building's drop area on the ground: supply items of its kind lying in its "BaseArea" volume
// count as the building's stock, in arrival order. Only the number of items is saved; loading
// drops that many new items into the area, which count themselves in as they land.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "base/BaseTypes.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/time/event.h"
#include "platform/time/routine.h"

namespace KT {

class KT_SupplyItem;

class KT_BaseArea : public bg::Component {
 public:
  struct BaseAreaData {
    int SupplyItemCount = 0;
    KT::SupplyItemType SupplyItemType = KT::SupplyItemType::Fuel;
    void VisitFields(bg::FieldVisitor& v);
  };

  void VisitFields(bg::FieldVisitor& v) override;

  BaseAreaType GetBaseAreaType() const { return m_BaseAreaType; }
  const std::string& SaveKey() const { return m_SaveKey; }

  virtual void TryAddSupplyItem(KT_SupplyItem* item);
  // Only the area's own kind of goods counts here.
  virtual bool CheckType(const KT_SupplyItem* item) const;
  virtual void TryRemoveSupplyItem(KT_SupplyItem* item);
  // Takes count items, each drawn at random, out of the area and destroys them.
  virtual void UseItem(int count);
  bool Holds(const KT_SupplyItem* item) const;
  int Count() const { return static_cast<int>(m_SupplyKeyList.size()); }
  // The accepted kind for a kind of area.
  static SupplyItemType TypeFor(BaseAreaType area);

  // A spot a little above the area, somewhere on it.
  glm::vec3 GetRandomPos() const;
  void Load();
  void Save();
  bool RecordReadable() const;

  bg::Event<> AddSupply;
  bg::Event<> RemoveSupply;

 private:
  bg::Routine DropSavedItems(int count, SupplyItemType type);

  std::string m_SaveKey;
  BaseAreaType m_BaseAreaType = BaseAreaType::Generator;
  // The registered items in arrival order (an item's identity is the object itself).
  std::vector<bg::Ref<KT_SupplyItem>> m_SupplyKeyList;
};

}  // namespace KT
