/*
 * Joins a powered, levelled building with a provision count that serves as its stock. Adding or
 * removing one item goes through SetCurrentProvision, so the manager's provision check follows.
 */
#pragma once
// A dining room: its seats per level and the provisions lying in its drop area.
#include <vector>

#include "base/KT_ConsumeBase.h"

namespace KT {

class KT_DiningRoom : public KT_ConsumeBase, public ISupplyStore {
 public:
  KT_DiningRoom() { m_BaseType = BaseType::DiningRoom; }
  void VisitFields(bg::FieldVisitor& v) override;
  bool IsUnlock() const override { return m_IsUnlock; }
  int CurrentStock() const override { return m_CurrentProvision; }
  // Must stay qualified, since an unqualified call would recurse into this override.
  void UseSupply(int count) override { KT_Base::UseSupply(count); }

  int CurrentSeatCount() const { return LevelValue(m_SeatCount); }
  int CurrentProvision() const { return m_CurrentProvision; }
  void SetCurrentProvision(int count);
  void AddSupply() override { SetCurrentProvision(m_CurrentProvision + 1); }
  void RemoveSupply() override { SetCurrentProvision(m_CurrentProvision - 1); }
  std::vector<int> GetPropertyValue() const override {
    // Callers read these by position: seats, provisions, energy draw.
    return {CurrentSeatCount(), m_CurrentProvision, CurrentConsumeEnergy()};
  }

 protected:
  void RunBaseCheck() override;

 private:
  std::vector<int> m_SeatCount;
  int m_CurrentProvision = 0;
};

}  // namespace KT
