#pragma once
// The guide's ring: a pulsing ring around any UI element. Tapping the ring runs the pending action
// once and puts the ring away. With blockElsewhere a full-screen overlay swallows every other tap.
// Put it on a full-screen element high in the draw order; it builds its own parts when it wakes.
#include <functional>

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/time/tween.h"

namespace bg {

class Button;
class UiImage;
class RectTransform;
class VisibilityGroup;

class PointerRing : public Component {
 public:
  float pulseScale = 1.12f;   // the ring breathes between 1 and this
  float pulseSeconds = 0.55f;
  float ringWidth = 6;        // canvas units

  // Rings `target` with a size x size ring (canvas units); a second call replaces the action.
  void Show(RectTransform* target, float size, std::function<void()> onTap, bool blockElsewhere = true);
  void Hide();
  bool showing() const { return m_showing; }
  Button* ringButton() const { return m_button; }
  RectTransform* ringRect() const { return m_ring; }
  // The control the ring points at while it shows.
  RectTransform* target() const { return m_showing ? m_target : nullptr; }

  void Awake() override;
  void LateUpdate() override;

 private:
  void Build();
  void Tapped();
  VisibilityGroup* m_group = nullptr;  // the overlay
  UiImage* m_blocker = nullptr;
  RectTransform* m_ring = nullptr;
  Button* m_button = nullptr;
  Ref<RectTransform> m_target;
  std::function<void()> m_action;
  bool m_showing = false;
  Tween m_pulse;
};

}  // namespace bg
