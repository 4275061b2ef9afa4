/*
 * Builds panel parts as new objects under a given parent; a button is a box that gains a click
 * component and a caption label as its child.
 */
#include "ui/DefenceUi.h"

#include "platform/scene/gameobject.h"
#include "platform/ui/theme.h"

namespace KT::DefenceUi {

bg::UiImage* Box(bg::Transform* parent, const std::string& name, glm::vec4 color, float radius) {
  auto* img = bg::GameObject::Create(name, parent)->AddComponent<bg::UiImage>();
  img->color = color;
  img->cornerRadius = radius;
  return img;
}

bg::Label* Text(bg::Transform* parent, const std::string& name, const std::string& text, float size, bg::TextAlign align) {
  auto* l = bg::GameObject::Create(name, parent)->AddComponent<bg::Label>();
  l->text = text;
  l->settings.fontSize = size;
  l->settings.align = align;
  // The colour is read from the theme once, at creation.
  l->color = bg::UiTheme::Get().text;
  return l;
}

bg::Button* MakeButton(bg::Transform* parent, const std::string& name, const std::string& caption, glm::vec4 color) {
  bg::UiImage* face = Box(parent, name, color, 14);
  auto* b = face->gameObject()->AddComponent<bg::Button>();
  bg::Label* l = Text(face->transform(), "Caption", "<b>" + caption + "</b>", 34);
  // The caption fills the face but for a margin of 6 on each side.
  bg::RectOf(l)->Stretch(6);
  return b;
}

}  // namespace KT::DefenceUi
