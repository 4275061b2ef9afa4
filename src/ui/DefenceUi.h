#pragma once
// Small builders the defence panels share: rounded boxes, labels and captioned buttons on a canvas.
#include <string>

#include <glm/glm.hpp>

#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/label.h"
#include "platform/ui/widgets/ui_image.h"

namespace KT::DefenceUi {

bg::UiImage* Box(bg::Transform* parent, const std::string& name, glm::vec4 color, float radius = 12);
bg::Label* Text(bg::Transform* parent, const std::string& name, const std::string& text, float size,
                bg::TextAlign align = bg::TextAlign::MiddleCenter);
// A button whose object carries `name` (what a tap finds) with a caption on it.
bg::Button* MakeButton(bg::Transform* parent, const std::string& name, const std::string& caption, glm::vec4 color);

}  // namespace KT::DefenceUi
