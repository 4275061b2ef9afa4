#pragma once
// A speech bubble: rounded box that grows to its text (up to maxWidth, then wraps), with a tail
// towards the speaker. Built from its own parts when it wakes; shown and hidden like a panel.
#include <string>

#include "platform/scene/component.h"

namespace bg {

class UiImage;
class Label;
class RectTransform;
class VisibilityGroup;

class SpeechBubble : public Component {
 public:
  float maxWidth = 760;   // canvas units of text before it wraps
  float minWidth = 160;
  float tailSize = 34;
  float tailPosition = 0.18f;  // along the bottom edge, 0 left to 1 right

  void SetText(const std::string& text);
  const std::string& text() const;
  void Show();
  void Hide();
  bool visible() const;
  // Fits the box to the text now (SetText does it; call after changing the label's settings).
  void Refresh();

  Label* label() const { return m_label; }
  UiImage* background() const { return m_bg; }

  void Awake() override;

 private:
  VisibilityGroup* m_group = nullptr;
  UiImage* m_bg = nullptr;
  UiImage* m_tail = nullptr;
  Label* m_label = nullptr;
};

}  // namespace bg
