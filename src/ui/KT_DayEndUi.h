#pragma once
// The pieces the day-end and battle panels are built from: a dimmed full-screen card on a canvas
// of its own, labels and accent buttons in the shared theme.
#include <string>

#include <glm/glm.hpp>

#include "platform/scene/gameobject.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/theme.h"
#include "platform/ui/visibility_group.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/label.h"
#include "platform/ui/widgets/ui_image.h"

namespace KT::dayend {

inline bg::UiImage* Box(bg::Transform* parent, const std::string& name, glm::vec4 color, float radius) {
  auto* img = bg::GameObject::Create(name, parent)->AddComponent<bg::UiImage>();
  img->color = color;
  img->cornerRadius = radius;
  return img;
}

inline bg::Label* Text(bg::Transform* parent, const std::string& name, float size, bg::TextAlign align) {
  auto* l = bg::GameObject::Create(name, parent)->AddComponent<bg::Label>();
  l->settings.fontSize = size;
  l->settings.align = align;
  l->settings.wrap = false;
  l->settings.bestFit = true;
  l->color = bg::UiTheme::Get().text;
  return l;
}

// An accent button named `name` with a caption; returns the button (its label is child "Caption").
inline bg::Button* AccentButton(bg::Transform* parent, const std::string& name, const std::string& caption, bool accent) {
  const bg::UiTheme& t = bg::UiTheme::Get();
  bg::UiImage* face = Box(parent, name, accent ? t.accent : t.raised, 14);
  if (!accent) {
    face->outlineWidth = 1.5f;
    face->outlineColor = t.panelOutline;
  }
  auto* b = face->gameObject()->AddComponent<bg::Button>();
  bg::Label* l = Text(face->transform(), "Caption", t.fontSize, bg::TextAlign::MiddleCenter);
  l->text = caption;
  l->settings.bold = true;
  l->color = accent ? t.accentText : t.text;
  bg::RectOf(l)->Stretch(8);
  return b;
}

// A full-screen root with its canvas and visibility group, a dim backdrop and a centred card.
struct Card {
  bg::VisibilityGroup* group = nullptr;
  bg::RectTransform* card = nullptr;
};

// The root is a root canvas (under no other), so its sort order puts it over the HUD; the owner
// destroys it with itself.
inline Card MakeCard(const std::string& name, glm::vec2 size, int sortOrder) {
  const bg::UiTheme& t = bg::UiTheme::Get();
  bg::GameObject* root = bg::GameObject::Create(name);
  root->AddComponent<bg::Canvas>()->sortOrder = sortOrder;
  Card out;
  out.group = root->AddComponent<bg::VisibilityGroup>();
  bg::RectOf(out.group)->Stretch();
  bg::RectOf(Box(root->transform(), "Dim", {0.02f, 0.03f, 0.04f, 0.72f}, 0))->Stretch();
  bg::UiImage* card = Box(root->transform(), "Card", t.panel, t.radius);
  card->outlineWidth = 1.5f;
  card->outlineColor = t.panelOutline;
  out.card = bg::RectOf(card);
  out.card->Place({0.5f, 0.5f}, size);
  return out;
}

}  // namespace KT::dayend
