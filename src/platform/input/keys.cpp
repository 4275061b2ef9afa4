/*
 * Turns the key, axis and button lists into constant tables of value and name, and searches them
 * in either direction. The public functions only choose a table; NameIn and ValueIn do the work
 * with a linear scan. The names view string literals, so a returned view stays valid for the whole
 * run.
 */
#include "platform/input/keys.h"

#include <cctype>

namespace bg {
namespace {

template <class E>
struct Named {
  E value;
  std::string_view name;
};

#define BG_KEY_ENTRY(id, code, name) Named<Key>{Key::id, name},
constexpr Named<Key> kKeys[] = {BG_KEY_LIST(BG_KEY_ENTRY)};
#undef BG_KEY_ENTRY
#define BG_AXIS_ENTRY(id, name) Named<GamepadAxis>{GamepadAxis::id, name},
constexpr Named<GamepadAxis> kAxes[] = {BG_GAMEPAD_AXIS_LIST(BG_AXIS_ENTRY)};
#undef BG_AXIS_ENTRY
#define BG_BUTTON_ENTRY(id, name) Named<GamepadButton>{GamepadButton::id, name},
constexpr Named<GamepadButton> kButtons[] = {BG_GAMEPAD_BUTTON_LIST(BG_BUTTON_ENTRY)};
#undef BG_BUTTON_ENTRY

// Compares byte by byte, ignoring case. The casts to unsigned char matter because tolower is
// undefined for negative values, which a plain char may hold.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

template <class E, size_t N>
std::string_view NameIn(const Named<E> (&list)[N], E value) {
  for (const Named<E>& n : list)
    if (n.value == value) return n.name;
  return {};
}

// The first match wins, so names within one list must differ by more than case. "ESCAPE" finds
// Key::Escape; Key::Unknown is not listed and cannot be reached by name.
template <class E, size_t N>
std::optional<E> ValueIn(const Named<E> (&list)[N], std::string_view name) {
  for (const Named<E>& n : list)
    if (SameText(n.name, name)) return n.value;
  return std::nullopt;
}

}  // namespace

std::string_view KeyName(Key key) { return NameIn(kKeys, key); }
std::string_view GamepadAxisName(GamepadAxis axis) { return NameIn(kAxes, axis); }
std::string_view GamepadButtonName(GamepadButton button) { return NameIn(kButtons, button); }
std::optional<Key> KeyFromName(std::string_view name) { return ValueIn(kKeys, name); }
std::optional<GamepadAxis> GamepadAxisFromName(std::string_view name) { return ValueIn(kAxes, name); }
std::optional<GamepadButton> GamepadButtonFromName(std::string_view name) { return ValueIn(kButtons, name); }

}  // namespace bg
