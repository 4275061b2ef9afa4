#pragma once
// An on/off switch: a tap flips it; the checkmark graphic shows while it is on.
#include <functional>
#include <vector>

#include "platform/ui/widgets/selectable.h"

namespace bg {

class Toggle : public Selectable {
 public:
  Ref<Graphic> checkmark;
  std::vector<std::function<void(bool)>> onValueChanged;

  bool isOn() const { return m_isOn; }
  void SetIsOn(bool on);               // tells the listeners when it changes
  void SetIsOnWithoutNotify(bool on);

  void LateUpdate() override;
  void VisitFields(FieldVisitor& v) override;
  void OnPointerClick(const PointerEventData&) override;

 private:
  bool m_isOn = false;
};

}  // namespace bg
