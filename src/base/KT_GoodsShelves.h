#pragma once
// A supply shelf in the supply room: bought goods of one kind appear on its places, from where the
// player takes them by hand or sends them into the goods cart. With automatic restocking on (after
// day 3) goods skip the shelf and are dropped straight into the drop area they are meant for.
// It is a building too: its level sets how many goods it holds.
#include <string>
#include <vector>

#include "base/KT_Base.h"
#include "platform/scene/fields.h"
#include "platform/time/routine.h"
#include "player/IInteract.h"

namespace bg {
class Collider;
class Transform;
}  // namespace bg

namespace KT {

class KT_SupplyItem;

class KT_GoodsShelves : public KT_Base, public IInteract {
 public:
  struct GoodsShelvesData {
    int Count = 0;
    void VisitFields(bg::FieldVisitor& v);
  };

  KT_GoodsShelves() { m_BaseType = BaseType::Shelves; }
  void VisitFields(bg::FieldVisitor& v) override;

  SupplyItemType GetSupplyItemType() const { return m_SupplyItemType; }
  int MaxGoodsCount() const { return LevelValue(m_MaxGoodsCount); }
  int CurrentCount() const;
  int LevelCount() const override;
  std::string BuildDesc() const override;
  // The description key with its placeholder filled by "GOOD" while there is room, else "BAD".
  std::string GetDescKey() const;
  std::vector<int> GetPropertyValue() const override { return {MaxGoodsCount(), CurrentCount()}; }
  bg::Transform* Target() const { return m_Target.get(); }

  // Points the guide's icon at the shelf.
  void ShowIcon();
  void HideIcon();

  // ---- what the player can do with it ----------------------------------------------------------
  std::string GetInteractName() const override;
  bool CanInteract() const override { return CurrentCount() > 0; }
  // Sends the last item on the shelf into the goods cart.
  void Interact(bg::Collider* collider = nullptr) override;
  bool ShouldEnd() const override { return false; }
  void InteractEnd(bg::Collider* = nullptr) override {}

  // Fills the shelf up to count goods (or, restocking automatically, delivers them).
  void CreateGoods(int count);
  // An item left the shelf.
  void RemoveSupply(KT_SupplyItem* item);
  using KT_Base::RemoveSupply;

  void Load() override;
  void Save() override;
  bool RecordReadable() const override;

  bg::Event<int, int> UpdateCount;  // current count, capacity

 private:
  bool AutoDelivers() const;
  bg::Routine Deliver(int count);
  KT_SupplyItem* MakeItem(const glm::vec3& position, const glm::quat& rotation);
  void RaiseCount() { UpdateCount.Invoke(CurrentCount(), MaxGoodsCount()); }

  std::string m_GoodsSaveKey;
  SupplyItemType m_SupplyItemType = SupplyItemType::Provision;
  bg::PrefabRef m_SupplyPre;
  std::vector<int> m_MaxGoodsCount;
  std::vector<bg::Ref<bg::Transform>> m_GoodsSpawns;
  bg::Ref<bg::Transform> m_Target;
  bg::Ref<KT_BaseArea> m_BaseArea;
  std::vector<bg::Ref<KT_SupplyItem>> m_SupplyList;
  bool m_IconShown = false;
};

}  // namespace KT
