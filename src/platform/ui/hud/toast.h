#pragma once
// A notice line that shows a text for some seconds and fades away. A new notice replaces the one
// on screen at once and starts the count again.
#include <string>

#include "platform/scene/component.h"
#include "platform/time/timers.h"
#include "platform/time/tween.h"

namespace bg {

class UiImage;
class Label;
class VisibilityGroup;

class Toast : public Component {
 public:
  float fadeSeconds = 0.25f;

  void Show(const std::string& text, float seconds);
  void HideNow();
  bool showing() const { return m_showing; }
  Label* label() const { return m_label; }
  UiImage* background() const { return m_bg; }

  void Awake() override;

 private:
  void Fit();
  VisibilityGroup* m_group = nullptr;
  UiImage* m_bg = nullptr;
  Label* m_label = nullptr;
  TimerHandle m_timer;
  Tween m_fade;
  bool m_showing = false;
};

}  // namespace bg
