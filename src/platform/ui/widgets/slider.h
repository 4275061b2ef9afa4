#pragma once
// A value in a range picked by dragging along the element: a fill that grows with the value and a
// handle at its end. Left to right, or bottom to top when vertical.
#include <functional>
#include <vector>

#include "platform/ui/widgets/selectable.h"

namespace bg {

class RectTransform;

class Slider : public Selectable {
 public:
  float minValue = 0, maxValue = 1;
  bool wholeNumbers = false;
  bool vertical = false;
  Ref<RectTransform> fillRect;    // stretched from the start to the value
  Ref<RectTransform> handleRect;  // placed at the value
  std::vector<std::function<void(float)>> onValueChanged;

  float value() const { return m_value; }
  void SetValue(float v);  // clamped (and rounded for whole numbers); listeners hear changes
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;

  bool HandlesDrag() const override { return true; }
  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerMove(const PointerEventData& e) override;
  void OnDrag(const PointerEventData&) override {}
  void LateUpdate() override;
  void VisitFields(FieldVisitor& v) override;

 private:
  float Clean(float v) const;
  void SetFromPointer(const PointerEventData& e);
  void UpdateVisuals();
  float m_value = 0;
  bool m_dragging = false;
};

}  // namespace bg
