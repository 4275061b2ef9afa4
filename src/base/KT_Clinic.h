/*
 * Joins a powered, levelled building with a medkit count that it reports as its stock. AddSupply
 * and RemoveSupply both go through SetCurrentMedkits, so a change of one item also reaches the
 * manager.
 */
#pragma once
// A clinic: its seats per level and the medkits lying in its drop area.
#include <vector>

#include "base/KT_ConsumeBase.h"

namespace KT {

class KT_Clinic : public KT_ConsumeBase, public ISupplyStore {
 public:
  KT_Clinic() { m_BaseType = BaseType::Clinic; }
  void VisitFields(bg::FieldVisitor& v) override;
  bool IsUnlock() const override { return m_IsUnlock; }
  int CurrentStock() const override { return m_CurrentMedkits; }
  // The qualified name is needed: a plain UseSupply(count) here would call itself without end.
  void UseSupply(int count) override { KT_Base::UseSupply(count); }

  int CurrentSeat() const { return LevelValue(m_SeatCount); }
  int CurrentMedkits() const { return m_CurrentMedkits; }
  void SetCurrentMedkits(int count);
  void AddSupply() override { SetCurrentMedkits(m_CurrentMedkits + 1); }
  void RemoveSupply() override { SetCurrentMedkits(m_CurrentMedkits - 1); }
  std::vector<int> GetPropertyValue() const override { return {m_CurrentMedkits, CurrentConsumeEnergy()}; }

 protected:
  void RunBaseCheck() override;

 private:
  std::vector<int> m_SeatCount;
  int m_CurrentMedkits = 0;
};

}  // namespace KT
