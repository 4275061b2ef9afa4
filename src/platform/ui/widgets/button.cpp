#include "platform/ui/widgets/button.h"

#include "platform/scene/registry.h"

namespace bg {
namespace {
std::function<void()>& Hook() {
  static std::function<void()> hook;
  return hook;
}
}  // namespace

void Button::SetClickHook(std::function<void()> hook) { Hook() = std::move(hook); }

void Button::RunClickHook() {
  if (Hook()) Hook()();
}

void Button::Click() {
  if (!IsInteractable()) return;
  RunClickHook();
  // A listener may add or remove listeners (or destroy the button): run a copy.
  const auto listeners = onClick;
  for (const auto& f : listeners)
    if (f) f();
}

BG_REGISTER_COMPONENT(Button);

}  // namespace bg
