#pragma once
// A content marker naming a scar kind (used to label scar samples in scenes).
#include "platform/scene/component.h"
#include "survivors/SurvivorTypes.h"

namespace KT {

class KT_CheckScarType : public bg::Component {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  KT::ScarType ScarType() const { return m_ScarType; }

 private:
  KT::ScarType m_ScarType = KT::ScarType::Herpes;
};

}  // namespace KT
