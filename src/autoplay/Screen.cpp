/*
 * Looks up UI elements by name path on the enabled canvases and answers questions about what is
 * shown. ShownAt walks the canvases with Matches as its filter; Text, Shown and Usable build on
 * it, Number parses what Text returns, and Day asks Number for one fixed label. Nothing is cached,
 * so an answer holds only for the moment of the call.
 */
#include "autoplay/Screen.h"

#include <cctype>
#include <vector>

#include "autoplay/PlayHands.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text/rich_text.h"
#include "platform/ui/widgets/label.h"
#include "platform/ui/widgets/selectable.h"

namespace KT::autoplay::screen {
namespace {

// Whether `t` ends the path: its own name is the last part, its parents' the ones before.
bool Matches(const bg::Transform* t, std::string_view path) {
  while (!path.empty()) {
    if (!t) return false;
    const size_t slash = path.rfind('/');
    // Compared from the right: for "Status/Day" the element must be named Day and its parent
    // Status. Names further up are not compared, so a short path can match in several places.
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (t->gameObject()->name != last) return false;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
    t = t->parent();
  }
  return true;
}

// Shown elements at the path, on every live canvas, in the order they are met.
std::vector<bg::RectTransform*> ShownAt(std::string_view path) {
  std::vector<bg::RectTransform*> found;
  for (bg::Canvas* canvas : bg::Canvas::enabledCanvases()) {
    std::vector<bg::Transform*> open{canvas->transform()};
    while (!open.empty()) {
      bg::Transform* t = open.back();
      open.pop_back();
      // Dropping an inactive element before its children are pushed leaves its whole subtree out.
      if (!t->gameObject()->activeSelf()) continue;
      // The stack is last in, first out, so the last child is visited first, which decides the
      // first match Text and Usable take.
      for (bg::Transform* c : t->children()) open.push_back(c);
      if (!Matches(t, path)) continue;
      auto* rect = t->gameObject()->GetComponent<bg::RectTransform>();
      if (rect && rect->laidOut() && rect->effectiveAlpha() >= 0.5f) found.push_back(rect);
    }
  }
  return found;
}

}  // namespace

std::string Text(std::string_view path) {
  for (bg::RectTransform* rect : ShownAt(path))
    if (auto* label = rect->gameObject()->GetComponentInChildren<bg::Label>()) return bg::StripRichText(label->text);
  return {};
}

bool Shown(std::string_view path) { return !ShownAt(path).empty(); }

bool Usable(std::string_view name) {
  if (!PlayHands::CanTap(name)) return false;
  // A control without a greyed-out state (the HUD's touch buttons) is usable whenever it takes a finger.
  for (bg::RectTransform* rect : ShownAt(name))
    if (auto* control = rect->gameObject()->GetComponent<bg::Selectable>()) return control->IsInteractable();
  return true;
}

int Number(std::string_view path, int fallback) {
  const std::string text = Text(path);
  size_t begin = 0;
  while (begin < text.size() && !std::isdigit(static_cast<unsigned char>(text[begin]))) ++begin;
  if (begin == text.size()) return fallback;
  long value = 0;
  for (size_t i = begin; i < text.size() && value < 1000000000L; ++i) {
    if (text[i] == ',') continue;
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) break;
    value = value * 10 + (text[i] - '0');
  }
  // Without a minus, find returns npos, which is never below `begin`. In "-$1,250" the minus is at
  // 0 and `begin` is 2, giving -1250.
  const bool negative = text.find('-') < begin;
  return static_cast<int>(negative ? -value : value);
}

int Day() { return Number("Status/Day", 0); }

}  // namespace KT::autoplay::screen
