#pragma once
// Small builders for the base tabs and the building card: rounded panels, labels and buttons made
// in code on the tablet's page, in the tablet's look. Every button plays "ButtonClick" first.
#include <functional>
#include <string>

#include <glm/glm.hpp>

namespace bg {
class Button;
class Label;
class RectTransform;
class Transform;
class UiImage;
class VisibilityGroup;
}  // namespace bg

namespace KT::baseui {

// Colours of meaning on the tablet.
inline constexpr glm::vec4 White{1, 1, 1, 1};
inline constexpr glm::vec4 Red{1, 0, 0, 1};
inline constexpr glm::vec4 Green{0, 1, 0, 1};

bg::UiImage* Box(bg::Transform* parent, const std::string& name, glm::vec4 color, float radius = 12);
bg::Label* Text(bg::Transform* parent, const std::string& name, const std::string& text, float size,
                int align = 3, glm::vec4 color = glm::vec4(0.94f, 0.95f, 0.96f, 1));
// A button with a caption; `accent` fills it with the tablet's accent colour.
bg::Button* Btn(bg::Transform* parent, const std::string& name, const std::string& caption, bool accent,
                std::function<void()> onTap);
// Places a rectangle by its top-left corner inside its parent (canvas units, y down).
void At(bg::RectTransform* r, glm::vec2 topLeft, glm::vec2 size);
bg::VisibilityGroup* Group(bg::Transform* parent, const std::string& name);
void PlayClick();
std::string Num(int value);
// The localised text of a key.
std::string Loc(const char* key);

}  // namespace KT::baseui
