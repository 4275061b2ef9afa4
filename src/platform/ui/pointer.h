#pragma once
// What a UI element gets from a finger. The UI finds the element under a touch, gives the press to
// the nearest element that takes presses and, once the finger travels, the drag to the nearest one
// that takes drags (a button inside a scroll list lets the list scroll).
#include <glm/glm.hpp>

namespace bg {

class Canvas;

struct PointerEventData {
  int touchId = 0;
  glm::vec2 screen{0};       // pixels, origin bottom-left
  glm::vec2 canvas{0};       // canvas units
  glm::vec2 delta{0};        // canvas units moved since the last event
  glm::vec2 pressCanvas{0};  // where the finger went down
  bool cancelled = false;    // the element stopped taking touches while held (hidden, disabled)
  Canvas* canvasComponent = nullptr;
};

class PointerTarget {
 public:
  virtual ~PointerTarget() = default;
  virtual bool HandlesPress() const { return true; }
  virtual bool HandlesDrag() const { return false; }
  virtual void OnPointerDown(const PointerEventData&) {}
  // Every movement of the finger that pressed it, from the first pixel.
  virtual void OnPointerMove(const PointerEventData&) {}
  // Released, or cancelled (see PointerEventData::cancelled).
  virtual void OnPointerUp(const PointerEventData&) {}
  // Released over the element without the finger having been taken for a drag.
  virtual void OnPointerClick(const PointerEventData&) {}
  virtual void OnBeginDrag(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData&) {}
  virtual void OnEndDrag(const PointerEventData&) {}

  // Swipe-in (the control kit): a finger that is free, or only lent to a kit button, slides onto
  // the element and is taken by it. It then gets OnPointerMove and OnPointerUp for that finger.
  virtual bool AcceptsSwipeIn() const { return false; }
  virtual void OnSwipeIn(const PointerEventData&) {}
  // A kit button keeps its finger held but lets a swipe-in control take it as well.
  virtual bool LendsTouch() const { return false; }

  // The mouse wheel over the element (notches; y > 0 is up). True when it used them.
  virtual bool OnScroll(glm::vec2 /*notches*/) { return false; }

  // Once per frame after the frame's touches were handled, visible or not (the kit publishes here).
  virtual void OnUiFrame() {}
};

}  // namespace bg
