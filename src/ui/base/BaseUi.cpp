/*
 * Free functions that create a named child object, add the UI component and hand back a raw
 * pointer for the caller to place. Btn is composed from the others: Box makes its face and Text
 * its caption. No state is kept here; colours for buttons come from the shared theme.
 */
#include "ui/base/BaseUi.h"

#include "core/KT_GameHelper.h"
#include "platform/scene/gameobject.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/theme.h"
#include "platform/ui/visibility_group.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/label.h"
#include "platform/ui/widgets/ui_image.h"
#include "services/AudioManager.h"

namespace KT::baseui {

bg::UiImage* Box(bg::Transform* parent, const std::string& name, glm::vec4 color, float radius) {
  auto* img = bg::GameObject::Create(name, parent)->AddComponent<bg::UiImage>();
  img->color = color;
  img->cornerRadius = radius;
  return img;
}

bg::Label* Text(bg::Transform* parent, const std::string& name, const std::string& text, float size, int align,
                glm::vec4 color) {
  auto* l = bg::GameObject::Create(name, parent)->AddComponent<bg::Label>();
  l->text = text;
  l->settings.fontSize = size;
  // The cast checks nothing, so align has to be a value of bg::TextAlign.
  l->settings.align = static_cast<bg::TextAlign>(align);
  l->settings.bestFit = true;
  l->settings.minSize = 12;
  l->color = color;
  // Labels take no raycast, so a tap on a caption is left to the button face under it.
  l->raycastTarget = false;
  return l;
}

void PlayClick() {
  if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound("ButtonClick");
}

bg::Button* Btn(bg::Transform* parent, const std::string& name, const std::string& caption, bool accent,
                std::function<void()> onTap) {
  const bg::UiTheme& theme = bg::UiTheme::Get();
  bg::UiImage* face = Box(parent, name, accent ? theme.accent : theme.raised, 12);
  if (!accent) {
    face->outlineWidth = 1.5f;
    face->outlineColor = theme.panelOutline;
  }
  auto* button = face->gameObject()->AddComponent<bg::Button>();
  button->targetGraphic = face;
  bg::Label* label = Text(face->transform(), "Caption", caption, 26, static_cast<int>(bg::TextAlign::MiddleCenter),
                          accent ? theme.accentText : theme.text);
  label->settings.bold = true;
  label->settings.wrap = false;
  bg::RectOf(label)->Stretch(6);
  // Calling an empty std::function throws, so a button made without an action gets no listener.
  if (onTap) button->AddListener(std::move(onTap));
  return button;
}

// Anchor and pivot are both the parent's and child's top-left corner, (0, 1). Since y grows
// upwards there, the sign is flipped: topLeft {20, 30} becomes the offset {20, -30}.
void At(bg::RectTransform* r, glm::vec2 topLeft, glm::vec2 size) {
  r->Place({0, 1}, size, {topLeft.x, -topLeft.y}, glm::vec2(0, 1));
}

// The group is stretched over its parent, so children can be placed with At as if on the parent
// itself.
bg::VisibilityGroup* Group(bg::Transform* parent, const std::string& name) {
  bg::GameObject* go = bg::GameObject::Create(name, parent);
  bg::RectOf(go->AddComponent<bg::VisibilityGroup>())->Stretch();
  return go->GetComponent<bg::VisibilityGroup>();
}

std::string Num(int value) { return std::to_string(value); }

std::string Loc(const char* key) { return KT_GameHelper::GetLocalizedText(key); }

}  // namespace KT::baseui
