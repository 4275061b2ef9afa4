#pragma once
// One cell of a check table's 7 by 3 grid.
#include "platform/scene/component.h"

namespace KT {

class KT_PlaceObjectSlot : public bg::Component {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  int SlotX() const { return m_SlotX; }
  int SlotY() const { return m_SlotY; }
  void SetSlot(int x, int y) {
    m_SlotX = x;
    m_SlotY = y;
  }
  bool HasObject = false;

 private:
  int m_SlotX = 0;
  int m_SlotY = 0;
};

}  // namespace KT
