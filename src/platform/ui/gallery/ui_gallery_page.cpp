/*
 * Builds a demonstration page in code and keeps it moving: three panels with widgets, a list and
 * text samples, and touch controls along the bottom. Awake decides whether the page is wanted,
 * prepares the canvas, click sound and backdrop, and then calls the builders in turn. Their order
 * matters, as BuildKit points the ring at a button that BuildWidgets stored. The builders keep
 * pointers to the widgets that listeners and Update change later. Update animates the fills and
 * prints what the controls published to Input, read back by name.
 */
#include "platform/ui/gallery/ui_gallery_page.h"

#include <cmath>
#include <cstdio>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/app/app.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input.h"
#include "platform/scene/assets.h"
#include "platform/scene/fields.h"
#include "platform/ui/ui.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/time/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls/joystick.h"
#include "platform/ui/controls/look_pad.h"
#include "platform/ui/controls/touch_button.h"
#include "platform/ui/hud/pointer_ring.h"
#include "platform/ui/hud/speech_bubble.h"
#include "platform/ui/hud/target_icon.h"
#include "platform/ui/hud/toast.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/theme.h"
#include "platform/ui/visibility_group.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/ui_image.h"
#include "platform/ui/widgets/label.h"
#include "platform/ui/widgets/scroll_list.h"
#include "platform/ui/widgets/slider.h"
#include "platform/ui/widgets/stack_layout.h"
#include "platform/ui/widgets/toggle.h"

namespace bg {
namespace {

const UiTheme& T() { return UiTheme::Get(); }

GameObject* Child(Transform* parent, const std::string& name) { return GameObject::Create(name, parent); }

// Adds the image only; the caller places it through RectOf. A radius of half the side makes a
// square image a circle, which the knob and the round buttons rely on.
UiImage* Rounded(Transform* parent, const std::string& name, glm::vec4 color, float radius) {
  auto* img = Child(parent, name)->AddComponent<UiImage>();
  img->color = color;
  img->cornerRadius = radius;
  return img;
}

Label* Text(Transform* parent, const std::string& name, const std::string& text, float size, glm::vec4 color,
            TextAlign align = TextAlign::MiddleLeft) {
  auto* l = Child(parent, name)->AddComponent<Label>();
  l->text = text;
  l->settings.fontSize = size;
  l->settings.align = align;
  l->color = color;
  return l;
}

// A pill button with a caption; accent buttons are filled, the others quiet.
Button* MakeButton(Transform* parent, const std::string& caption, bool accent) {
  // The button goes on the same object as its background, so RectOf(button) places the whole pill,
  // and the object is named after the caption.
  UiImage* bg = Rounded(parent, caption, accent ? T().accent : T().raised, 14);
  if (!accent) {
    bg->outlineWidth = 1.5f;
    bg->outlineColor = T().panelOutline;
  }
  auto* b = bg->gameObject()->AddComponent<Button>();
  Label* l = Text(bg->transform(), "Caption", caption, T().fontSize * 0.9f, accent ? T().accentText : T().text,
                  TextAlign::MiddleCenter);
  l->settings.bold = true;
  RectOf(l)->Stretch(8);
  return b;
}

}  // namespace

void UiGalleryPage::VisitFields(FieldVisitor& v) {
  v.Field("backdrop", backdrop);
  v.Field("onlyForPage", onlyForPage);
}

void UiGalleryPage::Awake() {
  const App* app = App::Current();
  // An empty onlyForPage means the page shows wherever it is placed. With a name set, a missing
  // App counts as not asked for. Leaving here comes before the click hook is taken, so a page that
  // stays hidden does not claim it.
  if (!onlyForPage.empty() && (!app || app->options().page != onlyForPage)) {
    gameObject()->SetActive(false);
    return;
  }
  if (!onlyForPage.empty())
    if (UI* ui = UI::Current()) ui->NotePageOpened();
  if (!gameObject()->GetComponentInParent<Canvas>()) gameObject()->AddComponent<Canvas>();
  RectTransform* root = RectOf(this);
  root->Stretch();
  // The page clicks like the game does: every tap on a button plays "ButtonClick".
  auto* source = gameObject()->AddComponent<AudioSource>();
  // The hook belongs to the Button class and not to this page, so it holds a Ref that is tested at
  // each click instead of the raw pointer. A missing clip just makes no sound.
  Ref<AudioSource> clickSource = source;
  m_ownsClickHook = true;
  Button::SetClickHook([clickSource] {
    if (auto clip = Assets::Get<AudioClip>("ButtonClick"); clip && clickSource) clickSource->PlayOneShot(clip);
  });

  if (backdrop) {
    UiImage* bd = Child(transform(), "Backdrop")->AddComponent<UiImage>();
    bd->color = {0.13f, 0.15f, 0.18f, 1};
    bd->raycastTarget = false;
    RectOf(bd)->Stretch();
    // A soft horizon band so the translucent panels read as panels over a scene.
    UiImage* band = Child(transform(), "Horizon")->AddComponent<UiImage>();
    band->color = {0.24f, 0.27f, 0.30f, 1};
    band->raycastTarget = false;
    RectOf(band)->SetAnchors({0, 0}, {1, 0.42f});
    RectOf(band)->SetSizeDelta({0, 0});
  }

  Label* title = Text(transform(), "Title", "<b>Interface gallery</b>  <color=grey><size=26>every widget and the touch kit</size></color>",
                      T().titleSize, T().text, TextAlign::MiddleLeft);
  title->shadow = true;
  RectOf(title)->Place({0, 1}, {1400, 70}, {48, -28}, glm::vec2(0, 1));

  // The columns are fixed in canvas units: 48 + 560 + 32 gives 640, 640 + 520 + 32 gives 1192, and
  // 1192 + 680 ends at 1872, which leaves 48 on a canvas 1920 wide. Changing one width means
  // moving the columns after it. BuildWidgets also has to run before BuildKit, which needs
  // m_ringTarget.
  BuildWidgets(Panel(root, "Widgets", {48, -120}, {560, 640}));
  BuildList(Panel(root, "Scroll list", {640, -120}, {520, 640}));
  BuildText(Panel(root, "Rich text", {1192, -120}, {680, 640}));
  BuildKit(root);
}

// The position counts from the parent's top left corner, with negative y going down. The heading
// takes the strip from 14 to 64 units, so the builders start their content below that.
RectTransform* UiGalleryPage::Panel(RectTransform* parent, const std::string& title, glm::vec2 pos, glm::vec2 size) {
  UiImage* p = Rounded(parent->transform(), title + " panel", T().panel, T().radius);
  p->outlineWidth = 1.5f;
  p->outlineColor = T().panelOutline;
  RectOf(p)->Place({0, 1}, size, pos, glm::vec2(0, 1));
  Label* l = Text(p->transform(), "Heading", "<b>" + title + "</b>", T().fontSize, T().textDim);
  RectOf(l)->Place({0, 1}, {size.x - 2 * T().padding, 50}, {T().padding, -14}, glm::vec2(0, 1));
  return RectOf(p);
}

void UiGalleryPage::BuildWidgets(RectTransform* panel) {
  Transform* t = panel->transform();
  const float pad = T().padding;
  Button* primary = MakeButton(t, "Send", true);
  RectOf(primary)->Place({0, 1}, {240, 72}, {pad, -80}, glm::vec2(0, 1));
  // m_toast is not created until BuildKit, and neither is m_bubble, used below. The listener
  // captures this and reads the member at the tap, when it is set.
  primary->AddListener([this] { m_toast->Show("<color=green>+350$</color>  admitted to the Block", 3); });
  Button* quiet = MakeButton(t, "Quarantine", false);
  // The second column starts 256 units after the first: a button 240 wide and a gap of 16.
  RectOf(quiet)->Place({0, 1}, {240, 72}, {pad + 256, -80}, glm::vec2(0, 1));
  quiet->AddListener([this] { m_bubble->SetText("Hold them for a night. If the fever is gone by morning, let them in."); });
  m_ringTarget = RectOf(quiet);
  Button* off = MakeButton(t, "Liquidation", false);
  off->interactable = false;
  RectOf(off)->Place({0, 1}, {240, 60}, {pad, -168}, glm::vec2(0, 1));
  Label* offNote = Text(t, "DisabledNote", "<color=grey>disabled look</color>", 24, T().textDim);
  RectOf(offNote)->Place({0, 1}, {240, 60}, {pad + 256, -168}, glm::vec2(0, 1));

  // Toggle: a rounded box with a check that shows while on.
  UiImage* box = Rounded(t, "AutoSupply", T().raised, 10);
  box->outlineWidth = 1.5f;
  box->outlineColor = T().panelOutline;
  RectOf(box)->Place({0, 1}, {52, 52}, {pad, -244}, glm::vec2(0, 1));
  auto* toggle = box->gameObject()->AddComponent<Toggle>();
  UiImage* check = Rounded(box->transform(), "Check", T().accent, 6);
  check->raycastTarget = false;
  RectOf(check)->Stretch(10);
  toggle->checkmark = check;
  // No listener runs for this, so the label below has to be written with ON by hand to agree with
  // it.
  toggle->SetIsOnWithoutNotify(true);
  Label* tl = Text(t, "ToggleLabel", "Auto supply  <color=green>ON</color>", T().fontSize * 0.9f, T().text);
  RectOf(tl)->Place({0, 1}, {400, 52}, {pad + 70, -244}, glm::vec2(0, 1));
  toggle->onValueChanged.push_back([tl](bool on) {
    tl->text = std::string("Auto supply  ") + (on ? "<color=green>ON</color>" : "<color=red>OFF</color>");
  });

  // Slider with a live value.
  UiImage* track = Rounded(t, "Sensitivity", {0.20f, 0.22f, 0.26f, 1}, 8);
  // The pivot is at mid height, so -380 is the centre line that the track shares with its value
  // label, though one is 16 high and the other 50.
  RectOf(track)->Place({0, 1}, {360, 16}, {pad + 12, -380}, glm::vec2(0, 0.5f));
  UiImage* fill = Rounded(track->transform(), "Fill", T().accent, 8);
  fill->raycastTarget = false;
  RectOf(fill)->SetAnchors({0, 0}, {0.5f, 1});
  RectOf(fill)->SetSizeDelta({0, 0});
  UiImage* handle = Rounded(track->transform(), "Handle", T().text, 20);
  handle->raycastTarget = false;
  RectOf(handle)->Place({0.5f, 0.5f}, {40, 40});
  auto* slider = track->gameObject()->AddComponent<Slider>();
  slider->fillRect = RectOf(fill);
  slider->handleRect = RectOf(handle);
  slider->minValue = 0.1f;
  slider->maxValue = 2.0f;
  // The range is in place before the value. Set silently, 1.0 agrees with the text 1.00 given to
  // the label below; it lies at 0.9 / 1.9, about 47 percent of the range.
  slider->SetValueWithoutNotify(1.0f);
  slider->pressedScale = 1.0f;
  m_sliderValue = Text(t, "SliderValue", "1.00", T().fontSize * 0.9f, T().text, TextAlign::MiddleRight);
  RectOf(m_sliderValue)->Place({0, 1}, {120, 50}, {pad + 390, -380}, glm::vec2(0, 0.5f));
  slider->onValueChanged.push_back([this](float v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    m_sliderValue->text = buf;
  });
  Label* sl = Text(t, "SliderCaption", "<color=grey>Look sensitivity</color>", 24, T().textDim);
  RectOf(sl)->Place({0, 1}, {360, 40}, {pad, -334}, glm::vec2(0, 0.5f));

  // Fills: a bar that breathes, and a radial cooldown.
  UiImage* barBack = Rounded(t, "BarBack", {0.20f, 0.22f, 0.26f, 1}, 12);
  RectOf(barBack)->Place({0, 1}, {360, 36}, {pad, -452}, glm::vec2(0, 1));
  m_bar = Rounded(barBack->transform(), "Bar", {0.36f, 0.82f, 0.43f, 1}, 12);
  m_bar->type = UiImage::Type::Filled;
  RectOf(m_bar)->Stretch();
  Label* barText = Text(barBack->transform(), "BarText", "<b>Fuel</b>", 22, {0.05f, 0.07f, 0.06f, 1}, TextAlign::MiddleCenter);
  RectOf(barText)->Stretch();

  UiImage* radialBack = Rounded(t, "CooldownBack", T().raised, 48);
  RectOf(radialBack)->Place({0, 1}, {96, 96}, {pad + 380, -424}, glm::vec2(0, 1));
  m_radial = Rounded(radialBack->transform(), "Cooldown", {0, 0, 0, 0.55f}, 48);
  m_radial->type = UiImage::Type::Filled;
  m_radial->fillMethod = UiImage::FillMethod::Radial360;
  RectOf(m_radial)->Stretch();
  Label* bomb = Text(radialBack->transform(), "Bomb", "<b>B</b>", 40, T().text, TextAlign::MiddleCenter);
  RectOf(bomb)->Stretch();

  UiImage* vertBack = Rounded(t, "Tower", {0.20f, 0.22f, 0.26f, 1}, 10);
  RectOf(vertBack)->Place({0, 1}, {36, 110}, {pad + 490, -418}, glm::vec2(0, 1));
  UiImage* vert = Rounded(vertBack->transform(), "Level", {0.35f, 0.65f, 1.0f, 1}, 10);
  vert->type = UiImage::Type::Filled;
  vert->fillMethod = UiImage::FillMethod::Vertical;
  vert->SetFillAmount(0.65f);
  RectOf(vert)->Stretch();

  Label* note = Text(t, "Note", "<color=grey>Tap <b>Send</b> for a notice, <b>Quarantine</b> for speech.</color>", 24,
                     T().textDim, TextAlign::UpperLeft);
  // 560 repeats the panel width given in Awake and must follow it.
  RectOf(note)->Place({0, 0}, {560 - 2 * pad, 80}, {pad, pad}, glm::vec2(0, 0));
}

void UiGalleryPage::BuildList(RectTransform* panel) {
  UiImage* view = Child(panel->transform(), "Viewport")->AddComponent<UiImage>();
  view->color = {0, 0, 0, 0.18f};
  view->cornerRadius = 12;
  RectTransform* vr = RectOf(view);
  vr->SetAnchors({0, 0}, {1, 1});
  // Leaves 80 units free at the top for the heading, and the padding at the sides and bottom. The
  // height shrinks by padding + 80, and the centre moves by half the difference, -40 + padding /
  // 2; with a padding of 20 that is 100 less height and a shift of -30.
  vr->SetSizeDelta({-2 * T().padding, -T().padding - 80});
  vr->SetAnchoredPosition({0, -40 + T().padding * 0.5f});
  auto* list = view->gameObject()->AddComponent<ScrollList>();
  GameObject* content = Child(view->transform(), "Content");
  auto* cr = content->AddComponent<RectTransform>();
  cr->SetAnchors({0, 1}, {1, 1});
  // With anchors and pivot on the top edge, a change of height moves the lower edge and the first
  // row stays put.
  cr->SetPivot({0.5f, 1});
  cr->SetSizeDelta({0, 100});
  auto* stack = content->AddComponent<StackLayout>();
  stack->spacing = 10;
  stack->padding = {12, 12, 12, 12};
  list->content = cr;

  const char* names[] = {"Mara Voss", "Ilya Brandt", "Tomas Reyes", "Juno Okafor", "Lena Fisk", "Arvid Holm",
                         "Nadia Kern", "Oskar Lind", "Petra Sol", "Rune Dahl", "Sofia Marr", "Viktor Ash",
                         "Wren Tallis", "Yusuf Kade", "Zora Pell", "Emil Sand", "Hana Ro", "Kai Ferro"};
  const char* states[] = {"<color=green>healthy</color>", "<color=orange>fever 38.4</color>",
                          "<color=red>bite mark</color>", "<color=grey>not checked</color>"};
  int i = 0;
  for (const char* n : names) {
    UiImage* row = Rounded(content->transform(), n, T().raised, 12);
    // 18 rows of 78 with 17 gaps of 10 and 24 of padding need 1598 units, well over the 640 of the
    // panel, so the list has something to scroll.
    RectOf(row)->SetSizeDelta({0, 78});
    row->gameObject()->AddComponent<Button>()->pressedScale = 0.985f;
    Label* name = Text(row->transform(), "Name", std::string("<b>") + n + "</b>", 28, T().text);
    RectOf(name)->SetAnchors({0, 0}, {0.6f, 1});
    RectOf(name)->SetSizeDelta({-24, 0});
    // The size delta takes 12 off each side, and the shift of 8 turns that into 20 on the left and
    // 4 on the right. The state label ends up with 0 and 24 in the same way.
    RectOf(name)->SetAnchoredPosition({8, 0});
    Label* st = Text(row->transform(), "State", states[i % 4], 24, T().text, TextAlign::MiddleRight);
    RectOf(st)->SetAnchors({0.5f, 0}, {1, 1});
    RectOf(st)->SetSizeDelta({-24, 0});
    RectOf(st)->SetAnchoredPosition({-12, 0});
    ++i;
  }
}

void UiGalleryPage::BuildText(RectTransform* panel) {
  Transform* t = panel->transform();
  const float pad = T().padding;
  // 680 is the panel width from Awake; the two must change together.
  const float w = 680 - 2 * pad;
  Label* money = Text(t, "Money", "<size=56><b>$12,450</b></size>   <color=green>+900$</color>  <color=red>-1300$</color>  <color=grey>0$</color>",
                      T().fontSize, T().text, TextAlign::MiddleLeft);
  RectOf(money)->Place({0, 1}, {w, 80}, {pad, -70}, glm::vec2(0, 1));

  Label* signs = Text(t, "Signs",
                      "Signs: <color=green>sunburn</color>, <color=orange>red eyes</color>, <color=red>black veins</color> "
                      "and <color=#7FD4FF>a note in hex colour</color>; <b>bold <color=yellow>nested</color></b> and "
                      "<size=22>small</size> text wrap to the box.",
                      T().fontSize * 0.9f, T().text, TextAlign::UpperLeft);
  RectOf(signs)->Place({0, 1}, {w, 150}, {pad, -160}, glm::vec2(0, 1));

  UiImage* box = Rounded(t, "EllipsisBox", {0, 0, 0, 0.2f}, 10);
  RectOf(box)->Place({0, 1}, {w, 86}, {pad, -320}, glm::vec2(0, 1));
  Label* cut = Text(box->transform(), "Ellipsis",
                    "A long report line that does not fit in two lines is cut with an ellipsis so the panel keeps its shape "
                    "whatever the language.",
                    26, T().textDim, TextAlign::UpperLeft);
  cut->settings.overflow = TextOverflow::Ellipsis;
  RectOf(cut)->Stretch(10);

  UiImage* fitBox = Rounded(t, "BestFitBox", {0, 0, 0, 0.2f}, 10);
  RectOf(fitBox)->Place({0, 1}, {w, 70}, {pad, -424}, glm::vec2(0, 1));
  Label* fit = Text(fitBox->transform(), "BestFit", "<b>Best fit shrinks a long title to its box</b>", 44, T().accent,
                    TextAlign::MiddleCenter);
  fit->settings.bestFit = true;
  fit->settings.minSize = 12;
  // On one line the only way to fit the width is a smaller size, between 44 and the minimum of 12.
  fit->settings.wrap = false;
  RectOf(fit)->Stretch(8);

  Label* malformed = Text(t, "Malformed", "Broken tags stay as typed: <color=nope>x</color> </b> a < b", 22,
                          T().textDim, TextAlign::UpperLeft);
  malformed->settings.overflow = TextOverflow::Ellipsis;
  malformed->settings.wrap = false;
  RectOf(malformed)->Place({0, 1}, {w, 36}, {pad, -516}, glm::vec2(0, 1));
  Label* utf = Text(t, "Unicode", "Ünïcödé: café, Straße, Ελληνικά, Русский, €", 26, T().text, TextAlign::UpperLeft);
  RectOf(utf)->Place({0, 1}, {w, 40}, {pad, -568}, glm::vec2(0, 1));
}

void UiGalleryPage::BuildKit(RectTransform* root) {
  Transform* t = root->transform();
  // Look pad: the lower right of the screen, invisible.
  UiImage* padArea = Child(t, "TouchPad")->AddComponent<UiImage>();
  // Transparent, but needed: the image gives the control the rectangle that takes the finger.
  padArea->color = glm::vec4(0);
  RectOf(padArea)->SetAnchors({0.5f, 0}, {1, 0.28f});
  RectOf(padArea)->SetSizeDelta({0, 0});
  padArea->gameObject()->AddComponent<LookPad>();

  // Move stick, bottom left.
  UiImage* area = Child(t, "MoveStick")->AddComponent<UiImage>();
  area->color = glm::vec4(0);
  // The area is 300 wide and the base 240, so a touch just outside the visible ring still counts.
  // The joystick's radius stays 0, so the stick travels half the base's width, 120 units, and its
  // centre can reach the rim.
  RectOf(area)->Place({0, 0}, {300, 300}, {70, 20}, glm::vec2(0, 0));
  auto* stick = area->gameObject()->AddComponent<Joystick>();
  UiImage* base = Rounded(area->transform(), "Base", {0, 0, 0, 0.35f}, 120);
  base->outlineWidth = 3;
  base->outlineColor = {1, 1, 1, 0.35f};
  base->raycastTarget = false;
  RectOf(base)->Place({0.5f, 0.5f}, {240, 240});
  UiImage* knob = Rounded(base->transform(), "Stick", {1, 1, 1, 0.85f}, 50);
  knob->raycastTarget = false;
  RectOf(knob)->Place({0.5f, 0.5f}, {100, 100});
  stick->base = RectOf(base);
  stick->stick = RectOf(knob);

  struct Kit {
    const char* name;
    // This is the button's lower right corner, measured from the same corner of the parent. Jump
    // at -70, 150 with size 130 covers x from -200 to -70 and y from 150 to 280.
    glm::vec2 pos;
    float size;
  };
  const Kit buttons[] = {{"Jump", {-70, 150}, 130}, {"Crouch", {-230, 60}, 110}, {"Sprint", {-380, 60}, 110},
                         {"Use", {-250, 196}, 140}};
  for (const Kit& k : buttons) {
    UiImage* b = Rounded(t, k.name, {0, 0, 0, 0.40f}, k.size * 0.5f);
    b->outlineWidth = 3;
    b->outlineColor = std::string(k.name) == "Use" ? T().accent : glm::vec4(1, 1, 1, 0.45f);
    RectOf(b)->Place({1, 0}, {k.size, k.size}, k.pos, glm::vec2(1, 0));
    auto* tb = b->gameObject()->AddComponent<TouchButton>();
    // Replaces the default name from the constructor; without it all four would publish as Jump.
    // Update polls these same strings.
    tb->controlName = k.name;
    Label* l = Text(b->transform(), "Caption", std::string("<b>") + k.name + "</b>", 26, T().text, TextAlign::MiddleCenter);
    RectOf(l)->Stretch();
  }

  UiImage* readBack = Rounded(t, "Readout", T().panel, 14);
  RectOf(readBack)->Place({0.5f, 0}, {720, 96}, {-80, 24}, glm::vec2(0.5f, 0));
  m_readout = Text(readBack->transform(), "Text", "", 24, T().text, TextAlign::MiddleCenter);
  RectOf(m_readout)->Stretch(10);

  GameObject* toast = Child(t, "Toast");
  m_toast = toast->AddComponent<Toast>();
  RectOf(m_toast)->Place({0.5f, 1}, {600, 80}, {0, -130}, glm::vec2(0.5f, 1));

  GameObject* bubble = Child(t, "Speech");
  m_bubble = bubble->AddComponent<SpeechBubble>();
  RectOf(m_bubble)->Place({0, 0}, {400, 100}, {420, 200}, glm::vec2(0, 0));
  m_bubble->SetText("<b>Captain:</b> Check their papers first. <color=orange>Red eyes</color> alone prove nothing.");

  // A marker for a point in an imagined world, seen by a camera that turns slowly.
  GameObject* icon = Child(t, "TargetIcon");
  UiImage* dot = icon->AddComponent<UiImage>();
  dot->color = T().accent;
  dot->cornerRadius = 26;
  dot->outlineWidth = 4;
  dot->outlineColor = {1, 1, 1, 0.9f};
  RectOf(dot)->Place({0.5f, 0.5f}, {52, 52});
  UiImage* arrow = Rounded(icon->transform(), "Arrow", T().accent, 4);
  // The pivot lies 1.45 * 20 = 29 units below the arrow's lower edge, at the dot's centre. The
  // arrow therefore starts just outside the dot's radius of 26 and circles it when rotated.
  RectOf(arrow)->Place({0.5f, 0.5f}, {14, 20}, {0, 0}, glm::vec2(0.5f, -1.45f));
  m_icon = icon->AddComponent<TargetIcon>();
  m_icon->arrow = RectOf(arrow);
  m_icon->targetOffset = glm::vec3(0);
  m_icon->SetTarget(glm::vec3(0, 0, 10));
  m_icon->viewProjection = [this] {
    // Evaluated with the current m_time, at 0.35 radians per second, so a full turn takes about 18
    // seconds. The view reaches about 46 degrees to each side, so the target, straight ahead at
    // time 0, leaves it after some 2.3 seconds and comes back later in the turn.
    const float yaw = m_time * 0.35f;
    const glm::vec3 eye(0, 0, 0), fwd(std::sin(yaw), 0, std::cos(yaw));
    return glm::perspectiveLH_NO(glm::radians(60.0f), 16.0f / 9.0f, 0.1f, 100.0f) *
           glm::lookAtLH(eye, eye + fwd, glm::vec3(0, 1, 0));
  };

  GameObject* ring = Child(t, "PointerRing");
  m_ring = ring->AddComponent<PointerRing>();
  m_ring->Show(m_ringTarget, 200, [this] { m_toast->Show("The ring runs its action once, then steps aside", 3); }, false);
}

void UiGalleryPage::OnDestroy() {
  // The hook would outlive the page, so it is removed here, but not by a page that never set it.
  if (m_ownsClickHook) Button::SetClickHook(nullptr);
}

void UiGalleryPage::Update() {
  m_time += Time::unscaledDeltaTime;
  // Swings between 0.15 and 0.95, so the bar never shows quite empty or full.
  if (m_bar) m_bar->SetFillAmount(0.55f + 0.4f * std::sin(m_time * 0.9f));
  // Runs from 1 down towards 0 in four seconds and starts over: at 1 and at 5 seconds it stands at
  // 0.75.
  if (m_radial) m_radial->SetFillAmount(1.0f - std::fmod(m_time / 4.0f, 1.0f));
  // The names must match what the kit publishes: Horizontal and Vertical from the joystick, Mouse
  // X and Mouse Y from the look pad, and the controlName of each button. The look figures are drag
  // speeds.
  if (m_readout) {
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "Move <b>%+.2f %+.2f</b>   Look <b>%+.1f %+.1f</b>\n%s%s%s%s",
                  Input::GetAxis("Horizontal"), Input::GetAxis("Vertical"), Input::GetAxis("Mouse X"),
                  Input::GetAxis("Mouse Y"), Input::GetButton("Jump") ? "<color=green>Jump</color>  " : "<color=grey>Jump</color>  ",
                  Input::GetButton("Crouch") ? "<color=green>Crouch</color>  " : "<color=grey>Crouch</color>  ",
                  Input::GetButton("Sprint") ? "<color=green>Sprint</color>  " : "<color=grey>Sprint</color>  ",
                  Input::GetButton("Use") ? "<color=green>Use</color>" : "<color=grey>Use</color>");
    m_readout->text = buf;
  }
}

BG_REGISTER_COMPONENT(UiGalleryPage);

}  // namespace bg
