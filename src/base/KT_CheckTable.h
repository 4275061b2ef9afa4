#pragma once
// A check table: where an opened bag is set down and the 7 by 3 grid its objects are laid on.
#include <array>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace bg {
class Transform;
}

namespace KT {

class KT_Object;
class KT_PlaceObjectSlot;

class KT_CheckTable : public bg::Component {
 public:
  static constexpr int Rows = 7;
  static constexpr int Columns = 3;

  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;

  bg::Transform* PlaceBag() const;
  // Lays the objects out in list order, each on the first free run of its size, or on the longest
  // shorter run left when there is none.
  void PlaceObjects(const std::vector<KT_Object*>& objects);
  // The first run of `grid` free cells side by side in one row, rows from 0, columns from 0;
  // empty when there is none or `grid` is not 1, 2 or 3.
  std::vector<KT_PlaceObjectSlot*> GetSlot(int grid);
  // Puts every slot into its cell of the grid (done once when the table first wakes).
  void BuildGrid();
  KT_PlaceObjectSlot* Slot(int row, int column) const;

  std::vector<bg::Ref<KT_PlaceObjectSlot>>& Slots() { return m_PlaceObjectSlots; }
  void SetPlaceBag(bg::Transform* t) { m_PlaceBag = t; }

 private:
  bg::Ref<bg::Transform> m_PlaceBag;
  std::vector<bg::Ref<KT_PlaceObjectSlot>> m_PlaceObjectSlots;
  std::array<std::array<bg::Ref<KT_PlaceObjectSlot>, Columns>, Rows> PlaceObjectSlots{};
  bool m_GridBuilt = false;
};

}  // namespace KT
