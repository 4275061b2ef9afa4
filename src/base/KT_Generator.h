#pragma once
// A generator: its capacity per level and the fuel cans lying in its drop area.
#include <functional>
#include <vector>

#include "base/BaseBalance.h"
#include "base/KT_Base.h"

namespace KT {

class KT_Generator : public KT_Base, public IGenerator {
 public:
  KT_Generator() { m_BaseType = BaseType::Generator; }
  void VisitFields(bg::FieldVisitor& v) override;

  // Capacity at the current level (the first level's while locked).
  int CuttentEnergy() const override { return LevelValue(EnergySupply); }
  bool IsUnlock() const override { return m_IsUnlock; }
  int CurrentStock() const override { return m_CurrentFuel; }
  void UseSupply(int count) override { KT_Base::UseSupply(count); }
  int CurrentFuel() const { return m_CurrentFuel; }
  void SetCurrentFuel(int fuel);
  void UnlockSuccess() override;
  void AddSupply() override { SetCurrentFuel(m_CurrentFuel + 1); }
  void RemoveSupply() override { SetCurrentFuel(m_CurrentFuel - 1); }
  std::vector<int> GetPropertyValue() const override { return {CuttentEnergy()}; }

  std::vector<int> EnergySupply;
  bg::Event<int> FuelChange;
  std::function<std::vector<int>()> GetConnectLine;

 protected:
  void RunBaseCheck() override;

 private:
  int m_CurrentFuel = 0;
};

}  // namespace KT
