#pragma once
// A button: a tap (down and up over it, without being taken for a drag) runs the global click hook
// (the game plays "ButtonClick" there) and then every listener.
#include <functional>
#include <vector>

#include "platform/ui/widgets/selectable.h"

namespace bg {

class Button : public Selectable {
 public:
  std::vector<std::function<void()>> onClick;
  void AddListener(std::function<void()> f) { onClick.push_back(std::move(f)); }
  void RemoveAllListeners() { onClick.clear(); }

  // What every tap on any button runs first.
  static void SetClickHook(std::function<void()> hook);
  static void RunClickHook();

  // Presses it from code (automated play): the same as a tap, ignored when not interactable.
  void Click();

  void OnPointerClick(const PointerEventData&) override { Click(); }
};

}  // namespace bg
