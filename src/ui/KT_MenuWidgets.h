#pragma once
// The building blocks the menu screens share: text, pill buttons, sliders with a value label and
// the dark panel they sit on, in the look of content/ui/theme.json. Texts given as keys follow the
// chosen language (KT_LocalizedText).
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "platform/ui/text/text_layout.h"

namespace bg {
class Button;
class Label;
class Slider;
class Transform;
class UiImage;
}  // namespace bg

namespace KT::menu {

bg::Label* Text(bg::Transform* parent, const std::string& name, const std::string& text, float size, glm::vec4 color,
                bg::TextAlign align = bg::TextAlign::MiddleCenter);
// A label whose text is the localised key, kept in the chosen language; `format` wraps it ("<b>{}</b>").
bg::Label* KeyText(bg::Transform* parent, const std::string& name, const std::string& key, float size, glm::vec4 color,
                   bg::TextAlign align = bg::TextAlign::MiddleCenter, const std::string& format = "");
bg::UiImage* Rounded(bg::Transform* parent, const std::string& name, glm::vec4 color, float radius);
// A panel background with the theme's outline.
bg::UiImage* Panel(bg::Transform* parent, const std::string& name);
// A pill button named `name` (what a tap finds) whose caption is the localised key.
bg::Button* KeyButton(bg::Transform* parent, const std::string& name, const std::string& key, bool accent,
                      float fontSize = 40);
// A horizontal slider named `name` from min to max.
bg::Slider* MakeSlider(bg::Transform* parent, const std::string& name, float min, float max);

}  // namespace KT::menu
