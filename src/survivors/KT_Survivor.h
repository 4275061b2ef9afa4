#pragma once
// One survivor. For now only the guide's hint over its head; records, body and routes come with
// the survivors' own work.
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/scene/transform.h"

namespace KT {

class KT_TargetIcon;

class KT_Survivor : public bg::Component {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  // Takes a guide pointer and hangs it over the survivor.
  void ShowTopHint();
  KT_TargetIcon* topHintIcon() const { return m_TargetIcon.get(); }

 private:
  bg::Ref<bg::Transform> m_TopHint;
  bg::Ref<KT_TargetIcon> m_TargetIcon;
};

}  // namespace KT
