#pragma once
// A page that shows every widget and the touch control kit at work: the place to look at the
// toolkit's style and try it by hand (`--page ui`). It builds everything when it wakes, under the
// canvas it sits in (or a new one).
#include <string>

#include <glm/glm.hpp>

#include "platform/scene/component.h"

namespace bg {

class UiImage;
class Label;
class PointerRing;
class RectTransform;
class SpeechBubble;
class TargetIcon;
class Toast;

class UiGalleryPage : public Component {
 public:
  bool backdrop = true;  // a dark backdrop when nothing is drawn behind the page
  // When set, the page only opens for that `--page` (a scene can carry it without always showing it).
  std::string onlyForPage;

  void Awake() override;
  void VisitFields(FieldVisitor& v) override;
  void Update() override;
  void OnDestroy() override;

 private:
  RectTransform* Panel(RectTransform* parent, const std::string& title, glm::vec2 pos, glm::vec2 size);
  void BuildWidgets(RectTransform* panel);
  void BuildList(RectTransform* panel);
  void BuildText(RectTransform* panel);
  void BuildKit(RectTransform* root);

  Label* m_readout = nullptr;
  Label* m_sliderValue = nullptr;
  UiImage* m_radial = nullptr;
  UiImage* m_bar = nullptr;
  Toast* m_toast = nullptr;
  SpeechBubble* m_bubble = nullptr;
  PointerRing* m_ring = nullptr;
  TargetIcon* m_icon = nullptr;
  RectTransform* m_ringTarget = nullptr;
  float m_time = 0;
  bool m_ownsClickHook = false;
};

}  // namespace bg
