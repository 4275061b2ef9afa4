#pragma once
// A watch tower: the factor it applies to damage against the wall, per level, while connected.
#include <vector>

#include "base/KT_ConsumeBase.h"

namespace KT {

class KT_Tower : public KT_ConsumeBase {
 public:
  KT_Tower() { m_BaseType = BaseType::Tower; }
  void VisitFields(bg::FieldVisitor& v) override;

  float CurrentCut() const { return LevelValue(m_Cut); }
  std::vector<int> GetPropertyValue() const override { return {CurrentConsumeEnergy()}; }

 protected:
  void RunBaseCheck() override;

 private:
  std::vector<float> m_Cut;
};

}  // namespace KT
