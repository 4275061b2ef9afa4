/*
 * Builds the card for one sign in the symptom guide and supplies the names and string keys that
 * belong to a sign. A sign is identified by its category together with an index, because the same
 * index means a different sign in each category. Create assembles the card's parts on one object,
 * then adds the button component, sets its type and colours, and wires it to the click target and
 * the marked overlay. The static helpers need no instance, so the inspection tab uses them for its
 * own list as well.
 */
#include "ui/tablet/KT_SymptomButton.h"

#include <cctype>

#include "core/KT_GameHelper.h"
#include "platform/scene/enum_names.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/label.h"
#include "platform/ui/widgets/ui_image.h"
#include "ui/tablet/KT_TabletStyle.h"

namespace KT {

// The base class visits its own fields first; the category is added after them so that it goes
// through the same visitor.
void KT_SymptomButton::VisitFields(bg::FieldVisitor& v) {
  KT_UIButton::VisitFields(v);
  v.Field("m_Type", m_Type);
}

// There is no default case, so a compiler can warn when a category is added without a glyph. A
// value outside the enumeration falls through to an empty string.
const char* KT_SymptomButton::Badge(SymptomType type) {
  switch (type) {
    case SymptomType::NotInfector: return "\u25CF";       // a circle
    case SymptomType::PossibleInfector: return "\u25B2";  // a triangle
    case SymptomType::DefiniteInfector: return "\u2716";  // a cross
  }
  return "";
}

// The caption describes what the sign suggests about the person, so the keys do not follow the
// enumerators' names: NotInfector maps to the "sick" caption.
const char* KT_SymptomButton::CategoryKey(SymptomType type) {
  switch (type) {
    case SymptomType::NotInfector: return "SYMPTOM_CATEGORY_SICK";
    case SymptomType::PossibleInfector: return "SYMPTOM_CATEGORY_SICK_OR_VIRUS";
    case SymptomType::DefiniteInfector: return "SYMPTOM_CATEGORY_VIRUS";
  }
  return "";
}

// The category decides which enumeration the index is cast to, so a wrong type yields another
// sign's name rather than an error. A name that cannot be found becomes "?", which keeps the
// result a valid string with its dot.
std::string KT_SymptomButton::SignName(SymptomType type, int index) {
  const char* category = bg::EnumToName(type);
  const char* name = nullptr;
  switch (type) {
    case SymptomType::NotInfector: name = bg::EnumToName(static_cast<NotInfector>(index)); break;
    case SymptomType::PossibleInfector: name = bg::EnumToName(static_cast<PossibleInfector>(index)); break;
    case SymptomType::DefiniteInfector: name = bg::EnumToName(static_cast<DefiniteInfector>(index)); break;
  }
  return std::string(category ? category : "?") + "." + (name ? name : "?");
}

std::string KT_SymptomButton::SignKey(SymptomType type, int index) {
  const std::string full = SignName(type, index);
  std::string key = "SYMPTOM_";
  // Only the part after the dot is used, so "NotInfector.RedSkin" becomes "SYMPTOM_REDSKIN"; signs
  // with the same name in two categories would share one text. The cast to unsigned char is needed
  // because toupper is undefined for negative values.
  for (char c : full.substr(full.find('.') + 1)) key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

KT_SymptomButton* KT_SymptomButton::Create(bg::Transform* parent, SymptomType type, int index, const std::string& title,
                                           const std::string& text, std::shared_ptr<bg::UiTexture> picture) {
  const KT_TabletStyle& style = KT_TabletStyle::Get();
  const glm::vec4 tone = style.Category(type);
  auto* face = tablet_ui::Box(parent, "Sign_" + SignName(type, index), style.card, 16);
  face->raycastTarget = true;
  auto* click = face->gameObject()->AddComponent<bg::Button>();
  click->targetGraphic = face;
  click->pressedScale = 0.98f;

  auto* pic = tablet_ui::Box(face->transform(), "Picture", glm::vec4(1), 12);
  pic->texture = std::move(picture);
  // The picture covers 14 to 126 from the left edge, which leaves a gap before the text that
  // starts at 140.
  bg::RectOf(pic)->Place({0, 0.5f}, {112, 112}, {14, 0}, glm::vec2(0, 0.5f));

  // The category badge sits on the picture's corner: shape and colour both say the category.
  auto* badgeBack = tablet_ui::Box(face->transform(), "BadgeBack", style.card, 26);
  badgeBack->outlineWidth = 2;
  badgeBack->outlineColor = style.inkDim;
  bg::RectOf(badgeBack)->Place({0, 1}, {52, 52}, {4, -4}, glm::vec2(0, 1));
  auto* badge = tablet_ui::Text(badgeBack->transform(), "Badge", Badge(type), 40, bg::TextAlign::MiddleCenter, tone, true);
  bg::RectOf(badge)->Stretch();

  auto* name = tablet_ui::Text(face->transform(), "Title", title, 28, bg::TextAlign::UpperLeft, style.ink, true);
  bg::RectOf(name)->SetAnchors({0, 1}, {1, 1});
  bg::RectOf(name)->SetPivot({0.5f, 1});
  // With the anchors stretched across the card, a size of -216 and an offset of 32 leave 140 free
  // on the left and 76 on the right. These match the insets of the text below, so changing one
  // means changing both.
  bg::RectOf(name)->SetSizeDelta({-(140 + 76), 36});
  bg::RectOf(name)->SetAnchoredPosition({(140 - 76) / 2.0f, -14});
  auto* desc = tablet_ui::Text(face->transform(), "Text", text, 21, bg::TextAlign::UpperLeft, style.inkDim, false, true);
  desc->settings.minSize = 15;
  tablet_ui::Inset(bg::RectOf(desc), 140, 56, 76, 10);

  // The tick box: an empty square while unmarked; filled in the category's colour with a tick
  // (and the card framed) while marked.
  auto* box = tablet_ui::Box(face->transform(), "TickBox", glm::vec4(1, 1, 1, 0.6f), 8);
  box->outlineWidth = 4;
  box->outlineColor = style.inkDim;
  // The box reaches 64 in from the right edge, inside the 76 that the texts leave free. The filled
  // tick below uses the same placement so that it covers this box exactly.
  bg::RectOf(box)->Place({1, 0.5f}, {48, 48}, {-16, 0}, glm::vec2(1, 0.5f));

  // Everything that shows the marked state hangs under this one object, so switching it shows or
  // hides the frame and the tick together.
  bg::GameObject* hl = bg::GameObject::Create("Marked", face->transform());
  bg::RectOf(hl->AddComponent<bg::RectTransform>())->Stretch();
  auto* frame = tablet_ui::Box(hl->transform(), "Frame", glm::vec4(0), 16);
  frame->outlineWidth = 6;
  frame->outlineColor = tone;
  bg::RectOf(frame)->Stretch();
  auto* fill = tablet_ui::Box(hl->transform(), "Tick", tone, 8);
  bg::RectOf(fill)->Place({1, 0.5f}, {48, 48}, {-16, 0}, glm::vec2(1, 0.5f));
  auto* tick = tablet_ui::Text(fill->transform(), "TickMark", "\u2714", 34, bg::TextAlign::MiddleCenter, glm::vec4(1), true);
  bg::RectOf(tick)->Stretch();

  auto* button = face->gameObject()->AddComponent<KT_SymptomButton>();
  button->m_Type = type;
  // Normal and selected share one ink, so marking a card does not recolour its name.
  button->m_NormalCol = style.ink;
  button->m_SelectCol = style.ink;
  button->m_DisableCol = style.inkDim;
  button->Wire(index, click, hl, name);
  return button;
}

BG_REGISTER_COMPONENT(KT_SymptomButton);

}  // namespace KT
