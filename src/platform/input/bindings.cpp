#include "platform/input/bindings.h"

#include <nlohmann/json.hpp>

namespace bg {
namespace {

using nlohmann::json;

bool Key(const json& j, SDL_Scancode& out, std::string& error) {
  if (!j.is_string()) {
    error = "a key must be a name such as \"Space\"";
    return false;
  }
  out = SDL_GetScancodeFromName(j.get<std::string>().c_str());
  if (out == SDL_SCANCODE_UNKNOWN) {
    error = "unknown key \"" + j.get<std::string>() + "\"";
    return false;
  }
  return true;
}

bool Keys(const json& parent, const char* field, std::vector<SDL_Scancode>& out, std::string& error) {
  if (!parent.contains(field)) return true;
  const json& list = parent[field];
  if (!list.is_array()) {
    error = std::string("\"") + field + "\" must be a list of key names";
    return false;
  }
  for (const json& k : list) {
    SDL_Scancode s;
    if (!Key(k, s, error)) return false;
    out.push_back(s);
  }
  return true;
}

bool PadAxis(const json& j, SDL_GameControllerAxis& out, std::string& error) {
  out = j.is_string() ? SDL_GameControllerGetAxisFromString(j.get<std::string>().c_str())
                      : SDL_CONTROLLER_AXIS_INVALID;
  if (out == SDL_CONTROLLER_AXIS_INVALID) error = "unknown gamepad axis " + j.dump();
  return out != SDL_CONTROLLER_AXIS_INVALID;
}

}  // namespace

std::optional<Bindings> Bindings::Parse(std::string_view text, std::string& error) {
  const json root = json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    error = "not a JSON object";
    return std::nullopt;
  }
  Bindings b;
  b.mouseLookScale = root.value("mouseLookScale", 0.0f);
  b.padDeadZone = root.value("gamepadDeadZone", 0.0f);
  b.lookHoldMouseButton = root.value("lookHoldMouseButton", 0);
  if (root.contains("pointerLockKey") && !Key(root["pointerLockKey"], b.pointerLockKey, error)) return std::nullopt;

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
      if (!Keys(a, "negative", ab.negative, error) || !Keys(a, "positive", ab.positive, error)) return std::nullopt;
      if (a.contains("gamepad") && !PadAxis(a["gamepad"], ab.padAxis, error)) return std::nullopt;
      ab.padInvert = a.value("gamepadInvert", false);
      ab.padScale = a.value("gamepadScale", 1.0f);
      const std::string mouse = a.value("mouse", std::string());
      if (!mouse.empty() && mouse != "x" && mouse != "y") {
        error = "axis \"" + ab.name + "\": mouse must be \"x\" or \"y\"";
        return std::nullopt;
      }
      ab.mouse = mouse.empty() ? 0 : mouse[0];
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
      for (const json& m : o.value("mouse", json::array())) {
        if (!m.is_number_integer() || m.get<int>() < 1 || m.get<int>() > 5) {
          error = "button \"" + bb.name + "\": mouse buttons are 1 (left) to 5";
          return std::nullopt;
        }
        bb.mouseButtons.push_back(m.get<int>());
      }
      for (const json& p : o.value("gamepad", json::array())) {
        const std::string s = p.is_string() ? p.get<std::string>() : std::string();
        const auto btn = SDL_GameControllerGetButtonFromString(s.c_str());
        if (btn != SDL_CONTROLLER_BUTTON_INVALID) {
          bb.padButtons.push_back(btn);
          continue;
        }
        const auto axis = SDL_GameControllerGetAxisFromString(s.c_str());
        if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
          bb.padTriggers.push_back(axis);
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

}  // namespace bg
