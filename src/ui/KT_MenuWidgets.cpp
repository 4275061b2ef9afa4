/*
 * Creates styled UI objects under a given parent, so that the menu screens share one look. The
 * helpers build on each other: KeyText is Text with a KT_LocalizedText added, while Panel,
 * KeyButton and MakeSlider start from Rounded and take colours from the current theme. Each
 * returns the component it made and leaves its placing to the caller.
 */
#include "ui/KT_MenuWidgets.h"

#include "platform/scene/gameobject.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/theme.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/label.h"
#include "platform/ui/widgets/slider.h"
#include "platform/ui/widgets/ui_image.h"
#include "ui/KT_LocalizedText.h"

namespace KT::menu {
namespace {
const bg::UiTheme& T() { return bg::UiTheme::Get(); }
}  // namespace

bg::Label* Text(bg::Transform* parent, const std::string& name, const std::string& text, float size, glm::vec4 color,
                bg::TextAlign align) {
  auto* l = bg::GameObject::Create(name, parent)->AddComponent<bg::Label>();
  l->text = text;
  l->settings.fontSize = size;
  l->settings.align = align;
  l->color = color;
  return l;
}

bg::Label* KeyText(bg::Transform* parent, const std::string& name, const std::string& key, float size, glm::vec4 color,
                   bg::TextAlign align, const std::string& format) {
  bg::Label* l = Text(parent, name, "", size, color, align);
  // Added directly and not through Bind, because the object has just been made and cannot hold one
  // yet.
  l->gameObject()->AddComponent<KT_LocalizedText>()->SetKey(key, format);
  return l;
}

bg::UiImage* Rounded(bg::Transform* parent, const std::string& name, glm::vec4 color, float radius) {
  auto* img = bg::GameObject::Create(name, parent)->AddComponent<bg::UiImage>();
  img->color = color;
  img->cornerRadius = radius;
  return img;
}

bg::UiImage* Panel(bg::Transform* parent, const std::string& name) {
  bg::UiImage* p = Rounded(parent, name, T().panel, T().radius);
  // Opaque whatever alpha the theme's panel colour carries.
  p->color.a = 1.0f;
  p->outlineWidth = 1.5f;
  p->outlineColor = T().panelOutline;
  return p;
}

bg::Button* KeyButton(bg::Transform* parent, const std::string& name, const std::string& key, bool accent,
                      float fontSize) {
  bg::UiImage* face = Rounded(parent, name, accent ? T().accent : T().raised, 16);
  if (!accent) {
    face->outlineWidth = 1.5f;
    face->outlineColor = T().panelOutline;
  }
  // The button shares its object with the face, so callers can recolour a button through its
  // UiImage. The main menu and the settings panel rely on this, and on the child being named
  // "Caption".
  auto* b = face->gameObject()->AddComponent<bg::Button>();
  bg::Label* caption = KeyText(face->transform(), "Caption", key, fontSize, accent ? T().accentText : T().text,
                               bg::TextAlign::MiddleCenter, "<b>{}</b>");
  caption->settings.wrap = false;
  bg::RectOf(caption)->Stretch(10);
  return b;
}

bg::Slider* MakeSlider(bg::Transform* parent, const std::string& name, float min, float max) {
  bg::UiImage* track = Rounded(parent, name, {0.20f, 0.22f, 0.26f, 1}, 8);
  bg::UiImage* fill = Rounded(track->transform(), "Fill", T().accent, 8);
  // The fill and the handle let touches through to the track, which carries the slider; otherwise
  // they would catch the touches that land on them.
  fill->raycastTarget = false;
  bg::RectOf(fill)->SetAnchors({0, 0}, {0.5f, 1});
  bg::RectOf(fill)->SetSizeDelta({0, 0});
  bg::UiImage* handle = Rounded(track->transform(), "Handle", T().text, 22);
  handle->raycastTarget = false;
  bg::RectOf(handle)->Place({0.5f, 0.5f}, {44, 44});
  auto* slider = track->gameObject()->AddComponent<bg::Slider>();
  slider->fillRect = bg::RectOf(fill);
  slider->handleRect = bg::RectOf(handle);
  slider->minValue = min;
  slider->maxValue = max;
  slider->pressedScale = 1.0f;
  return slider;
}

}  // namespace KT::menu
