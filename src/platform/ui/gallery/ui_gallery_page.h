#pragma once
// A page that shows every widget and the touch control kit at work: the place to look at the
// toolkit's style and try it by hand (`--page ui`). It builds everything when it wakes, under the
// canvas it sits in (or a new one).
#include <string>

#include <glm/glm.hpp>

#include "platform/scene/component.h"

namespace bg {

class Image;
class Label;
class PointerRing;
class RectTransform;
class SpeechBubble;
class TargetIcon;
class Toast;

class UiGalleryPage : public Component {
 public:
  bool backdrop = true;  // a dark backdrop when nothing is drawn behind the page

  void Awake() override;
  void VisitFields(FieldVisitor& v) override;
  void Update() override;

 private:
  RectTransform* Panel(RectTransform* parent, const std::string& title, glm::vec2 pos, glm::vec2 size);
  void BuildWidgets(RectTransform* panel);
  void BuildList(RectTransform* panel);
  void BuildText(RectTransform* panel);
  void BuildKit(RectTransform* root);

  Label* m_readout = nullptr;
  Label* m_sliderValue = nullptr;
  Image* m_radial = nullptr;
  Image* m_bar = nullptr;
  Toast* m_toast = nullptr;
  SpeechBubble* m_bubble = nullptr;
  PointerRing* m_ring = nullptr;
  TargetIcon* m_icon = nullptr;
  RectTransform* m_ringTarget = nullptr;
  float m_time = 0;
};

}  // namespace bg
