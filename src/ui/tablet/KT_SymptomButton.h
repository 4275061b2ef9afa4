#pragma once
// A sign's button on the symptom guide: `m_Index` is the sign's value within the enumeration of
// its category `m_Type`.
#include "survivors/SurvivorTypes.h"
#include "ui/tablet/KT_UIButton.h"

namespace KT {

class KT_SymptomButton : public KT_UIButton {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  SymptomType Type() const { return m_Type; }
  void SetType(SymptomType type) { m_Type = type; }

 protected:
  SymptomType m_Type = SymptomType::NotInfector;
};

}  // namespace KT
