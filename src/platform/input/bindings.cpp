/*
 * Reads input bindings from JSON text into a Bindings value, or gives nullopt with a message in
 * `error`. Parse is the way in and turns JSON type exceptions into that same result; ParseText
 * does the work, first the single settings, then the axes, then the buttons. Small helpers resolve
 * key and gamepad names, each filling in the message when it fails, so callers only pass the
 * failure on. The first problem ends the reading, and a half-filled Bindings is never returned.
 */
#include "platform/input/bindings.h"

#include <nlohmann/json.hpp>

namespace bg {
namespace {

using nlohmann::json;

// `out` is written only on success, so a failed read leaves the caller's key as it was.
bool ReadKey(const json& j, Key& out, std::string& error) {
  if (!j.is_string()) {
    error = "a key must be a name such as \"Space\"";
    return false;
  }
  const std::optional<Key> key = KeyFromName(j.get<std::string>());
  if (!key) {
    error = "unknown key \"" + j.get<std::string>() + "\"";
    return false;
  }
  out = *key;
  return true;
}

// A missing field counts as success and leaves the list as it is; a present one must be an array,
// even for a single key.
bool Keys(const json& parent, const char* field, std::vector<Key>& out, std::string& error) {
  if (!parent.contains(field)) return true;
  const json& list = parent[field];
  if (!list.is_array()) {
    error = std::string("\"") + field + "\" must be a list of key names";
    return false;
  }
  for (const json& k : list) {
    Key key;
    if (!ReadKey(k, key, error)) return false;
    out.push_back(key);
  }
  return true;
}

// A stick or trigger name; a leading sign ("+leftx") is allowed and means the same axis.
std::optional<GamepadAxis> AxisNamed(const json& j) {
  if (!j.is_string()) return std::nullopt;
  // The view points into the string held by `j`, so taking off the sign copies nothing.
  std::string_view name = j.get_ref<const std::string&>();
  if (!name.empty() && (name[0] == '+' || name[0] == '-')) name.remove_prefix(1);
  return GamepadAxisFromName(name);
}

// `j` is dumped as JSON in the message, so a value that is not a string can be shown too.
bool PadAxis(const json& j, std::optional<GamepadAxis>& out, std::string& error) {
  out = AxisNamed(j);
  if (!out) error = "unknown gamepad axis " + j.dump();
  return out.has_value();
}

std::optional<Bindings> ParseText(std::string_view text, std::string& error) {
  // With exceptions turned off, malformed text comes back as a discarded value, which the next
  // check catches.
  const json root = json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    error = "not a JSON object";
    return std::nullopt;
  }
  Bindings b;
  // value() falls back to its second argument only when the field is missing; a value of the wrong
  // type throws and ends up in Parse's handler.
  b.mouseLookScale = root.value("mouseLookScale", 0.0f);
  b.padDeadZone = root.value("gamepadDeadZone", 0.0f);
  // 0 (or a number no mouse has) turns looking with a held button off.
  const int lookButton = root.value("lookHoldMouseButton", 0);
  // Outside 1 to 5 the field keeps the value Bindings gives it.
  if (lookButton >= 1 && lookButton <= 5) b.lookHoldMouseButton = MouseButton(lookButton);
  if (root.contains("pointerLockKey") && !ReadKey(root["pointerLockKey"], b.pointerLockKey, error))
    return std::nullopt;

  if (root.contains("axes")) {
    if (!root["axes"].is_array()) {
      error = "\"axes\" must be a list";
      return std::nullopt;
    }
    for (const json& a : root["axes"]) {
      AxisBinding ab;
      if (!a.is_object() || !a.contains("name") || !a["name"].is_string()) {
        error = "every axis needs a \"name\"";
        return std::nullopt;
      }
      ab.name = a["name"].get<std::string>();
      // The first list that fails skips the other, so `error` describes the earlier problem.
      if (!Keys(a, "negative", ab.negative, error) || !Keys(a, "positive", ab.positive, error)) return std::nullopt;
      if (a.contains("gamepad") && !PadAxis(a["gamepad"], ab.padAxis, error)) return std::nullopt;
      ab.padInvert = a.value("gamepadInvert", false);
      ab.padScale = a.value("gamepadScale", 1.0f);
      const std::string mouse = a.value("mouse", std::string());
      if (!mouse.empty() && mouse != "x" && mouse != "y") {
        error = "axis \"" + ab.name + "\": mouse must be \"x\" or \"y\"";
        return std::nullopt;
      }
      // Kept as the character itself, 'x' or 'y', with 0 for an axis the mouse does not drive.
      ab.mouse = mouse.empty() ? 0 : mouse[0];
      // Names are not compared with earlier ones: two entries with one name are both kept, in file
      // order.
      b.axes.push_back(std::move(ab));
    }
  }
  if (root.contains("buttons")) {
    if (!root["buttons"].is_array()) {
      error = "\"buttons\" must be a list";
      return std::nullopt;
    }
    for (const json& o : root["buttons"]) {
      ButtonBinding bb;
      if (!o.is_object() || !o.contains("name") || !o["name"].is_string()) {
        error = "every button needs a \"name\"";
        return std::nullopt;
      }
      bb.name = o["name"].get<std::string>();
      if (!Keys(o, "keys", bb.keys, error)) return std::nullopt;
      // Iterating a lone JSON number visits it once, so "mouse": 2 works like "mouse": [2].
      for (const json& m : o.value("mouse", json::array())) {
        // The type test comes first, so get<int> runs only on integers; 1.0 is refused as it is
        // not stored as one.
        if (!m.is_number_integer() || m.get<int>() < 1 || m.get<int>() > 5) {
          error = "button \"" + bb.name + "\": mouse buttons are 1 (left) to 5";
          return std::nullopt;
        }
        bb.mouseButtons.push_back(MouseButton(m.get<int>()));
      }
      for (const json& p : o.value("gamepad", json::array())) {
        // Button names are tried before axis names, and a value that is not a string matches
        // neither.
        const std::optional<GamepadButton> btn =
            p.is_string() ? GamepadButtonFromName(p.get<std::string>()) : std::nullopt;
        if (btn) {
          bb.padButtons.push_back(*btn);
          continue;
        }
        const std::optional<GamepadAxis> axis = AxisNamed(p);
        // Only the two triggers can act as buttons. A stick axis, or an empty result from
        // AxisNamed, equals neither and falls through to the error.
        if (axis == GamepadAxis::LeftTrigger || axis == GamepadAxis::RightTrigger) {
          bb.padTriggers.push_back(*axis);
          continue;
        }
        error = "button \"" + bb.name + "\": unknown gamepad button " + p.dump();
        return std::nullopt;
      }
      b.buttons.push_back(std::move(bb));
    }
  }
  return b;
}

}  // namespace

// Only JSON exceptions are turned into a message here; others, such as running out of memory, pass
// through to the caller.
std::optional<Bindings> Bindings::Parse(std::string_view text, std::string& error) {
  try {
    return ParseText(text, error);
  } catch (const json::exception& e) {
    // A setting of the wrong kind, such as "gamepadScale": "fast".
    error = std::string("a value has the wrong type (") + e.what() + ")";
    return std::nullopt;
  }
}

}  // namespace bg
