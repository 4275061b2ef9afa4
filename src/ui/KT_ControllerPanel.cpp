/*
 * Builds the on-screen controls of the play scene and keeps them in step with game events. Awake
 * attaches the listeners and then builds the widgets under the panel's own transform. The setters
 * for shown, lit and switched states store the value before they touch a widget, so Build can
 * finish by applying what is stored. Input leaves by two ways: round buttons publish a control
 * name, while the next and auto-supply buttons call game code themselves. Update animates the Use
 * button and times a network check, whose repeated failure leads back to the main menu.
 */
#include "ui/KT_ControllerPanel.h"

#include "core/DayManager.h"
#include "core/KT_GameHelper.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/time/time.h"
#include "platform/text/string_table.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls/touch_button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/theme.h"
#include "platform/ui/visibility_group.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/label.h"
#include "platform/ui/widgets/ui_image.h"
#include "player/KT_MoveControls.h"
#include "survivors/SurvivorManager.h"
#include "ui/KT_ETCButton.h"
#include "ui/KT_LocalizedText.h"
#include "ui/KT_LoadingPanel.h"
#include "ui/KT_MainMenuPanel.h"
#include "ui/KT_MoveJoyStickDir.h"
#include "ui/KT_TutorialPanel.h"
#include "ui/KT_WeaponBtn.h"

#ifndef BG_REACHABILITY_URL
// A build may define the address the network check asks; this fallback serves builds that do not.
// Awake copies it into m_NetCheckUrl.
#define BG_REACHABILITY_URL ""
#endif

namespace KT {
namespace {

constexpr glm::vec4 kPlateColor{0, 0, 0, 0.40f};
constexpr glm::vec4 kIdleOutline{1, 1, 1, 0.45f};
constexpr glm::vec4 kLit{0.96f, 0.62f, 0.18f, 1};
constexpr glm::vec4 kViolet{0.62f, 0.36f, 1.0f, 1};

// Looks at direct children only and returns the first with that name, or null, which callers must
// handle.
bg::GameObject* FindChild(bg::Transform* parent, const std::string& name) {
  for (bg::Transform* c : parent->children())
    if (c->gameObject()->name == name) return c->gameObject();
  return nullptr;
}

// A round control-kit button: it publishes `control` to Input like the key bound to that name.
bg::UiImage* RoundButton(bg::Transform* parent, const std::string& control, const std::string& captionKey,
                         float size) {
  // A corner radius of half the size turns the square plate into a circle: size 150 gets radius 75
  // and, below, a caption of size 30. The control name is also the object's name.
  bg::UiImage* ring = HudPlate(parent, control, kPlateColor, size * 0.5f);
  ring->outlineWidth = 3;
  ring->outlineColor = kIdleOutline;
  ring->gameObject()->AddComponent<bg::TouchButton>()->controlName = control;
  bg::Label* label = HudLabel(ring->transform(), "Caption", size * 0.2f, bg::UiTheme::Get().text);
  KT_LocalizedText::Bind(label, captionKey, "<b>{}</b>");
  return ring;
}

// A glowing ring around a button, shown while the button's state is on.
bg::GameObject* Highlight(bg::Transform* button, float radius) {
  // The ring reaches 8 past the button on each side, so its corner radius grows by 8 as well: a
  // button of radius 75 gets a ring of 83, and the two curves stay parallel.
  bg::UiImage* hl = HudPlate(button, "Highlight", glm::vec4(kLit.r, kLit.g, kLit.b, 0.18f), radius + 8);
  hl->outlineWidth = 5;
  hl->outlineColor = kLit;
  // The ring lies over the button, so it must not take the touches meant for it.
  hl->raycastTarget = false;
  bg::RectOf(hl)->Stretch(-8);
  hl->gameObject()->SetActive(false);
  return hl->gameObject();
}

// After three failed checks the game scene gives way to the main menu, which tells the player why.
void ShowNetworkTipsWhenMenuLoads() {
  // Static, because the wait for the menu must outlast the panel that started it. A token that is
  // set means a listener is already waiting, so further failures do not add a second one.
  static bg::EventToken token;
  if (token) return;
  token = bg::SceneManager::onSceneLoaded.Subscribe([](const bg::Scene& scene) {
    if (scene.name != "MainMenu") return;
    bg::SceneManager::onSceneLoaded.Unsubscribe(token);
    // Clearing the token lets a later failure, in another play of the scene, subscribe again.
    token = {};
    if (KT_MainMenuPanel* menu = bg::World::Get().FindObjectOfType<KT_MainMenuPanel>()) menu->showNetworkTips();
  });
}

}  // namespace

// A saved m_UseSizeDelta does not last: BuildActionButtons replaces it with the size of the placed
// button.
void KT_ControllerPanel::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_Layout", m_Layout);
  v.Field("m_OnCol", m_OnCol);
  v.Field("m_OffCol", m_OffCol);
  v.Field("m_UseSizeDelta", m_UseSizeDelta);
  v.Field("m_WeaponNames", m_WeaponNames);
  v.Field("m_WeaponColors", m_WeaponColors);
}

void KT_ControllerPanel::Awake() {
  Singleton::Awake();
  // Set before anything else here, since Start and Update both decide by this address whether the
  // check runs.
  m_NetCheckUrl = BG_REACHABILITY_URL;
  GameEvents& events = GameEvents::Get();
  m_Listeners.Listen(events.HudShown, [this](bool shown) { SetActive(shown); });
  m_Listeners.Listen(events.ButtonShown, [this](ETCButtonType type, bool shown, const std::string& name) {
    SetBtnVisible(type, shown, name);
  });
  m_Listeners.Listen(events.ButtonLit, [this](ETCButtonType type, bool lit) { SetBtnHL(type, lit); });
  m_Listeners.Listen(events.WeaponButtonShown, [this](int slot, bool shown) {
    if (shown)
      PickUpWeapon(slot);
    else
      HideWeaponButton(slot);
  });
  m_Listeners.Listen(events.WeaponInfo, [this](int slot, const std::string& key) { SetWeaponInfo(slot, key); });
  m_Listeners.Listen(events.WeaponSelected, [this](int slot) { SelectWeapon(slot); });
  m_Listeners.Listen(events.RegistryCountChange, [this](int count) { UpdateRegistryCount(count); });
  m_Listeners.Listen(events.FlashlightModeChange, [this](int mode) { SetFlashlightMode(mode); });
  m_Listeners.Listen(events.NextOneInteractable, [this](bool on) { SetNextOneInteractable(on); });
  m_Listeners.Listen(events.AutoSupplyShown, [this](bool shown) { SetAutoSupply(shown); });
  m_Listeners.Listen(events.AutoSupplyChanged, [this](bool on) { UpdateUI(on); });
  // The captions keep their keys; the name of what can be used now is written again.
  m_Listeners.Listen(bg::StringTables::onLanguageChanged(), [this] {
    // A name without a key has no translation to look up and stays as it was given.
    if (!m_InteractKey.empty()) m_InteractName = KT_GameHelper::GetLocalizedText(m_InteractKey);
    // The label is rewritten only while it shows something; otherwise a change of language would
    // bring back the name of a thing no longer aimed at.
    if (m_InteractNameTxt && !m_InteractNameTxt->text.empty()) m_InteractNameTxt->text = m_InteractName;
  });
  Build();
}

void KT_ControllerPanel::Start() {
  // The switch's set-up layout, and auto supply on at the start of every play of the scene.
  if (m_AutoSupplyPriceTxt) m_AutoSupplyPriceTxt->SetActive(false);
  // This overrides the offset of 16 that BuildNextAndSupply gave the caption.
  if (m_AutoSupplyTxt) {
    bg::RectOf(m_AutoSupplyTxt.get())->SetSizeDelta({-20, 0});
    bg::RectOf(m_AutoSupplyTxt.get())->SetAnchoredPosition({0, 0});
  }
  // Runs after Build, so the light button starts hidden whatever was asked for earlier.
  SetBtnVisible(ETCButtonType::FlashLight, false, "");
  KT_GameHelper::SetAutoSupplyOn(true);
  if (m_NetCheckUrl.empty()) {
    // Static, so the message is logged once per run of the program and not at each start of the
    // scene.
    static bool told = false;
    if (!told) bg::log::Info("Network check: off (this build names no page to ask)");
    told = true;
  }
}

// The listeners and the request callbacks hold a pointer to this panel, so both must be let go
// before it is gone.
void KT_ControllerPanel::OnDestroy() {
  m_Listeners.Clear();
  for (bg::HttpRequest& r : m_NetRequests) r.Cancel();
  m_NetRequests.clear();
}

// ---- building ------------------------------------------------------------------------------

void KT_ControllerPanel::Build() {
  // The group has to exist before the buttons are built, because BuildActionButtons hands it to
  // the move stick's arrow.
  m_CG = gameObject()->GetComponent<bg::VisibilityGroup>();
  if (!m_CG) m_CG = gameObject()->AddComponent<bg::VisibilityGroup>();
  bg::Transform* layer = transform();
  BuildActionButtons(layer);
  BuildNextAndSupply(layer);
  BuildWeapons(layer);
  m_Built = true;
  // Apply what was asked before the controls existed.
  for (int i = 0; i < ActionButtonCount; ++i)
    if (KT_ETCButton* b = m_Actions[i].get()) {
      b->SetVisible(m_Visible[i]);
      b->SetIsHL(m_HL[i]);
    }
  // Reload has no slot of its own in m_Actions; it follows the Use button's visibility here and in
  // SetBtnVisible.
  if (m_ReloadBtn) m_ReloadBtn->SetVisible(m_Visible[static_cast<int>(ETCButtonType::Use)]);
  for (int i = 0; i < WeaponButtonCount; ++i)
    if (m_WeaponBtns[i]) m_WeaponBtns[i]->gameObject()->SetActive(m_WeaponVisible[i]);
  // Calling each setter with its own stored value pushes that value into the widgets, which were
  // missing when it was first set.
  SetNextOneInteractable(m_NextOneInteractable);
  SetAutoSupply(m_AutoSupplyShown);
  UpdateUI(m_AutoSupplyUIOn);
  SetFlashlightMode(m_FlashlightMode);
  SetActive(m_Shown);
}

// A null object gives a null button, so a control the kit did not make leaves its slot empty. With
// a highlight, the object must already carry a UiImage: half its width is the ring's radius, 75
// for a width of 150.
KT_ETCButton* KT_ControllerPanel::WrapButton(bg::GameObject* go, bool withHighlight) {
  if (!go) return nullptr;
  auto* button = go->AddComponent<KT_ETCButton>();
  if (withHighlight) {
    const float radius = bg::RectOf(go->GetComponent<bg::UiImage>())->sizeDelta().x * 0.5f;
    button->m_HL = Highlight(go->transform(), radius);
  }
  return button;
}

void KT_ControllerPanel::BuildActionButtons(bg::Transform* layer) {
  // The walking controls' buttons are the control kit's; the panel only shows, hides and lights them.
  const std::pair<ETCButtonType, const char*> walking[] = {
      {ETCButtonType::Interact, "Interact"}, {ETCButtonType::Sprint, "Sprint"},
      {ETCButtonType::Crouch, "Crouch"},     {ETCButtonType::Zoom, "Zoom"}};
  // The kit's buttons must already be direct children of the layer when this runs; one that is not
  // found stays null, and Action returns null for it.
  for (auto [type, name] : walking) m_Actions[static_cast<int>(type)] = WrapButton(FindChild(layer, name), true);
  // The control kit's captions keep their keys, so they follow the language chosen in play.
  if (auto* kit = layer->gameObject()->GetComponent<KT_MoveControls>())
    for (const KT_MoveControls::ButtonSpec& spec : kit->m_Buttons)
      if (bg::GameObject* ring = FindChild(layer, spec.name))
        if (bg::Transform* caption = ring->transform()->Find("Caption"))
          KT_LocalizedText::Bind(caption->gameObject()->GetComponent<bg::Label>(),
                                 spec.caption.empty() ? spec.name : spec.caption, "<b>{}</b>");

  bg::UiImage* use = RoundButton(layer, "Use", "HUD_USE_BUTTON", 150);
  PlaceHud(bg::RectOf(use), m_Layout, {"Use", {1, 0}, {-270, 400}, {150, 150}});
  // Read back after placing, not copied from the 150 by 150 above, so the press animation returns
  // to the size the button really has.
  m_UseSizeDelta = bg::RectOf(use)->sizeDelta();
  m_UseBtnRect = bg::RectOf(use);
  m_Actions[static_cast<int>(ETCButtonType::Use)] = WrapButton(use->gameObject(), true);

  bg::UiImage* reload = RoundButton(layer, "Reload", "HUD_RELOAD_BUTTON", 90);
  PlaceHud(bg::RectOf(reload), m_Layout, {"Reload", {1, 0}, {-440, 430}, {90, 90}});
  m_ReloadBtn = WrapButton(reload->gameObject(), false);

  bg::UiImage* light = RoundButton(layer, "Light", "HUD_LIGHT_BUTTON", 110);
  PlaceHud(bg::RectOf(light), m_Layout, {"Light", {1, 0}, {-70, 520}, {110, 110}});
  m_Actions[static_cast<int>(ETCButtonType::FlashLight)] = WrapButton(light->gameObject(), false);
  // The mode icons: a lamp that glows white or violet above the caption.
  for (auto [name, colour] : {std::pair{"LightOn", glm::vec4(1, 0.97f, 0.85f, 1)}, std::pair{"LightPurple", kViolet}}) {
    // Both lamps sit on the same spot, so at most one may be active. They start off, and
    // SetFlashlightMode picks between them at the end of Build.
    bg::UiImage* glow = HudPlate(light->transform(), name, colour, 14);
    glow->outlineWidth = 6;
    glow->outlineColor = glm::vec4(colour.r, colour.g, colour.b, 0.35f);
    glow->raycastTarget = false;
    bg::RectOf(glow)->Place({0.5f, 0.78f}, {28, 28});
    glow->gameObject()->SetActive(false);
    (std::string(name) == "LightOn" ? m_LightOnObj : m_LightPurpleObj) = glow->gameObject();
  }

  // What the Use (interact) button will use, beside it.
  m_InteractNameTxt = bg::GameObject::Create("InteractName", layer)->AddComponent<bg::Label>();
  m_InteractNameTxt->settings.fontSize = 30;
  m_InteractNameTxt->settings.align = bg::TextAlign::MiddleRight;
  m_InteractNameTxt->settings.wrap = false;
  m_InteractNameTxt->shadow = true;
  m_InteractNameTxt->color = bg::UiTheme::Get().text;
  PlaceHud(bg::RectOf(m_InteractNameTxt.get()), m_Layout, {"InteractName", {1, 0}, {-410, 270}, {420, 50}});

  // The arrow over the move stick, turned the way a full push goes.
  if (bg::GameObject* stick = FindChild(layer, "MoveStick")) {
    // The arrow belongs over the ring, so it hangs on the stick's Base where there is one and on
    // the stick itself otherwise.
    bg::GameObject* base = FindChild(stick->transform(), "Base");
    bg::Transform* around = base ? base->transform() : stick->transform();
    bg::GameObject* dir = bg::GameObject::Create("Direction", around);
    // The holder is stretched over the whole ring and shares its centre, so turning the holder
    // carries the arrow around the rim.
    bg::RectOf(dir->AddComponent<bg::VisibilityGroup>())->Stretch();
    // A diamond whose outer half shows past the ring: it reads as a point towards the push.
    bg::UiImage* arrow = HudPlate(dir->transform(), "Arrow", kLit, 4);
    arrow->raycastTarget = false;
    arrow->outlineWidth = 2;
    arrow->outlineColor = glm::vec4(1, 1, 1, 0.8f);
    // The pivot is the arrow's own centre, placed 4 above the middle of the top edge, so the turn
    // of 45 degrees leaves it in place. The half diagonal of a 34 square is about 24, which puts
    // the tip some 28 above the edge.
    bg::RectOf(arrow)->Place({0.5f, 1}, {34, 34}, {0, 4}, glm::vec2(0.5f));
    bg::RectOf(arrow)->SetRotation(45);
    dir->SetActive(false);
    auto* arrows = stick->AddComponent<KT_MoveJoyStickDir>();
    // The arrow shares the panel's visibility group, so it can tell when the controls are hidden.
    arrows->m_CG = m_CG;
    arrows->m_JoyStickType = JoyStickType::Character;
    arrows->m_Dir = bg::RectOf(dir->GetComponent<bg::VisibilityGroup>());
  }
}

void KT_ControllerPanel::BuildNextAndSupply(bg::Transform* layer) {
  const bg::UiTheme& theme = bg::UiTheme::Get();
  bg::UiImage* next = HudPlate(layer, "NextOne", theme.accent, 22);
  next->outlineWidth = 3;
  next->outlineColor = glm::vec4(1, 1, 1, 0.6f);
  PlaceHud(bg::RectOf(next), m_Layout, {"NextOne", {1, 0}, {-70, 690}, {210, 90}});
  bg::Label* caption = HudLabel(next->transform(), "Caption", 38, theme.accentText);
  caption->shadow = false;
  KT_LocalizedText::Bind(caption, "HUD_NEXT_BUTTON", "<b>{}</b>");
  m_NextOneTxt = caption;
  m_NextOneBtn = next->gameObject()->AddComponent<bg::Button>();
  m_NextOneBtn->AddListener([] {
    // The manager is looked up at each tap, so the button holds no pointer that could go stale,
    // and a tap without a manager does nothing.
    if (SurvivorManager* survivors = SurvivorManager::Instance()) survivors->NextSurvivor();
  });

  bg::UiImage* supply = HudPlate(layer, "AutoSupply", theme.panel, 16);
  supply->outlineWidth = 2;
  supply->outlineColor = theme.panelOutline;
  PlaceHud(bg::RectOf(supply), m_Layout, {"AutoSupply", {0, 1}, {36, -150}, {300, 60}});
  // A group of its own lets SetAutoSupply hide this button while the rest of the panel stays
  // visible.
  supply->gameObject()->AddComponent<bg::VisibilityGroup>();
  m_BtnImg = HudPlate(supply->transform(), "State", m_OffCol, 9);
  m_BtnImg->raycastTarget = false;
  bg::RectOf(m_BtnImg.get())->Place({0, 0.5f}, {18, 18}, {22, 0}, glm::vec2(0, 0.5f));
  m_AutoSupplyTxt = HudLabel(supply->transform(), "Caption", 28, m_OffCol);
  KT_LocalizedText::Bind(m_AutoSupplyTxt.get(), "HUD_AUTO_SUPPLY", "<b>{}</b>");
  m_AutoSupplyTxt->settings.wrap = false;
  bg::RectOf(m_AutoSupplyTxt.get())->SetAnchoredPosition({16, 0});
  bg::Label* price = HudLabel(supply->transform(), "Price", 22, theme.textDim);
  bg::RectOf(price)->Place({1, 0.5f}, {90, 40}, {-8, 0}, glm::vec2(1, 0.5f));
  m_AutoSupplyPriceTxt = price->gameObject();
  m_AutoSupply = supply->gameObject()->AddComponent<bg::Button>();
  // The tap only flips the setting. The dot and the caption change colour in UpdateUI, when
  // AutoSupplyChanged arrives.
  m_AutoSupply->AddListener([] { KT_GameHelper::SetAutoSupplyOn(!KT_GameHelper::AutoSupplyOn()); });
}

void KT_ControllerPanel::BuildWeapons(bg::Transform* layer) {
  const bg::UiTheme& theme = bg::UiTheme::Get();
  for (int i = 0; i < WeaponButtonCount; ++i) {
    const std::string name = "Weapon" + std::to_string(i);
    bg::UiImage* plate = HudPlate(layer, name, theme.panel, 18);
    plate->outlineWidth = 2;
    plate->outlineColor = kIdleOutline;
    // Slot 2 stands at the middle of the bottom edge and the others step by 140: slot 0 is at -280
    // and slot 3 at 140. With plates 124 wide, that leaves gaps of 16.
    PlaceHud(bg::RectOf(plate), m_Layout, {name, {0.5f, 0}, {(i - 2) * 140.0f, 28}, {124, 110}});
    auto* hl = Highlight(plate->transform(), 18);
    // The colour list may be shorter than the row; slots past its end get a soft white.
    const glm::vec4 tint = i < static_cast<int>(m_WeaponColors.size()) ? m_WeaponColors[i] : glm::vec4(1, 1, 1, 0.85f);
    // The icon's face is the tint at 35 percent brightness inside an outline of the full tint: a
    // red of 0.8 becomes 0.28.
    auto* icon = HudPlate(plate->transform(), "Icon", glm::vec4(glm::vec3(tint) * 0.35f, 0.9f), 22);
    icon->outlineWidth = 4;
    icon->outlineColor = tint;
    icon->raycastTarget = false;
    bg::RectOf(icon)->Place({0.5f, 1}, {44, 44}, {0, -14}, glm::vec2(0.5f, 1));
    bg::Label* label = HudLabel(plate->transform(), "Name", 21, theme.text);
    label->settings.wrap = false;
    // Names differ in length between weapons and languages, so the text fits itself to the box of
    // 116 by 36 instead of wrapping.
    label->settings.bestFit = true;
    bg::RectOf(label)->Place({0.5f, 0}, {116, 36}, {0, 8}, glm::vec2(0.5f, 0));
    plate->gameObject()->AddComponent<bg::Button>();
    auto* button = plate->gameObject()->AddComponent<KT_WeaponBtn>();
    button->m_Index = i;
    button->m_NameTxt = label;
    button->m_IconImg = icon;
    button->m_HL = hl;
    // The name list may be short as well; a slot past its end gets its name from a later
    // WeaponInfo event.
    if (i < static_cast<int>(m_WeaponNames.size())) button->SetWeaponInfo(m_WeaponNames[i]);
    m_WeaponBtns[i] = button;
    if (i == WeaponButtonCount - 1) {
      // The analyzer's charges left, on a badge in its corner.
      bg::UiImage* badge = HudPlate(plate->transform(), "Charges", theme.accent, 17);
      badge->raycastTarget = false;
      bg::RectOf(badge)->Place({1, 1}, {34, 34}, {6, 6}, glm::vec2(1, 1));
      m_RegistryCountTxt = HudLabel(badge->transform(), "Count", 24, theme.accentText);
      m_RegistryCountTxt->shadow = false;
      // Uses the stored count, so a number that arrived before the badge existed is shown.
      m_RegistryCountTxt->text = "<b>" + m_RegistryCount + "</b>";
    }
  }
}

// ---- the interface -------------------------------------------------------------------------

KT_ETCButton* KT_ControllerPanel::Action(ETCButtonType type) const {
  // Null means either a type outside the slots or a button that was not built, so every caller
  // tests the result.
  const int i = static_cast<int>(type);
  return i >= 0 && i < ActionButtonCount ? m_Actions[i].get() : nullptr;
}

void KT_ControllerPanel::SetActive(bool isActive) {
  // Only the group is shown or hidden. The panel's object is not switched off, and the setters go
  // on storing state while it is hidden.
  m_Shown = isActive;
  if (m_CG) m_CG->SetVisible(isActive);
}

// The name matters for Interact alone; other types ignore it. Showing or hiding Use does the same
// to Reload. A type outside the slots changes nothing.
void KT_ControllerPanel::SetBtnVisible(ETCButtonType type, bool visible, const std::string& interactName) {
  const int i = static_cast<int>(type);
  if (i < 0 || i >= ActionButtonCount) return;
  m_Visible[i] = visible;
  if (KT_ETCButton* b = Action(type)) b->SetVisible(visible);
  if (type == ETCButtonType::Use && m_ReloadBtn) m_ReloadBtn->SetVisible(visible);
  // The given name may be a key or a text already translated. A known key is kept, otherwise the
  // key is sought from the text; if that finds none, the text is shown as it came.
  if (type == ETCButtonType::Interact) {
    if (visible) {
      // What can be used names itself in the language chosen now; its key lets the name follow a
      // change of language while it is aimed at.
      m_InteractKey = bg::StringTables::Has("Localization", interactName) ? interactName
                                                                          : bg::StringTables::KeyOf("Localization", interactName);
      m_InteractName = m_InteractKey.empty() ? interactName : KT_GameHelper::GetLocalizedText(m_InteractKey);
    }
    // Hiding blanks the label but keeps the stored name and key, so interactName() still returns
    // the last thing that could be used.
    if (m_InteractNameTxt) m_InteractNameTxt->text = visible ? m_InteractName : "";
  }
}

// Answers with what was last asked for, even if the button was not built or the whole panel is
// hidden.
bool KT_ControllerPanel::BtnVisible(ETCButtonType type) const {
  const int i = static_cast<int>(type);
  return i >= 0 && i < ActionButtonCount && m_Visible[i];
}

void KT_ControllerPanel::SetBtnHL(ETCButtonType type, bool isHL) {
  const int i = static_cast<int>(type);
  // The light button is built without a ring; its state shows in the lamp icons that
  // SetFlashlightMode switches.
  if (i < 0 || i >= ActionButtonCount || type == ETCButtonType::FlashLight) return;
  m_HL[i] = isHL;
  if (KT_ETCButton* b = Action(type)) b->SetIsHL(isHL);
}

bool KT_ControllerPanel::BtnHL(ETCButtonType type) const {
  const int i = static_cast<int>(type);
  return i >= 0 && i < ActionButtonCount && m_HL[i];
}

void KT_ControllerPanel::SetFlashlightMode(int mode) {
  // Mode 0 shows no lamp, 1 the white one and 2 the violet one. Other numbers are ignored and the
  // previous mode stays.
  if (mode < 0 || mode > 2) return;
  m_FlashlightMode = mode;
  if (m_LightOnObj) m_LightOnObj->SetActive(mode == 1);
  if (m_LightPurpleObj) m_LightPurpleObj->SetActive(mode == 2);
}

void KT_ControllerPanel::SetNextOneInteractable(bool on) {
  m_NextOneInteractable = on;
  // The wish is already stored, so Build can repeat this call once the button exists.
  if (!m_NextOneBtn) return;
  const DayManager* days = DayManager::StoredInstance();
  // On day 1 at step 2 the tutorial points at this button, and its callback does the same as a tap
  // on it. This happens at each call that switches the button on during that step, including the
  // one from Build.
  if (on && days && days->Day() == 1 && days->DayStep() == 2)
    if (KT_TutorialPanel* guide = KT_TutorialPanel::Instance())
      guide->SetTutorial(
          [] {
            if (SurvivorManager* survivors = SurvivorManager::Instance()) survivors->NextSurvivor();
          },
          NextOneRect(), 90);
  m_NextOneBtn->SetInteractable(on);
  if (m_NextOneTxt) m_NextOneTxt->color.a = on ? 1.0f : 0.45f;
}

bg::RectTransform* KT_ControllerPanel::NextOneRect() const {
  // Null until the button is built.
  return m_NextOneBtn ? bg::RectOf(m_NextOneBtn.get()) : nullptr;
}

void KT_ControllerPanel::SetAutoSupply(bool isShow) {
  m_AutoSupplyShown = isShow;
  if (m_AutoSupply)
    if (auto* group = m_AutoSupply->gameObject()->GetComponent<bg::VisibilityGroup>()) group->SetVisible(isShow);
}

void KT_ControllerPanel::UpdateUI(bool isOn) {
  // This only shows the state and never changes the setting, so answering AutoSupplyChanged with
  // it cannot start a loop.
  m_AutoSupplyUIOn = isOn;
  const glm::vec4 colour = isOn ? m_OnCol : m_OffCol;
  if (m_AutoSupplyTxt) m_AutoSupplyTxt->color = colour;
  if (m_BtnImg) m_BtnImg->color = colour;
}

void KT_ControllerPanel::UpdateRegistryCount(int count) {
  // Kept as text for both the badge and registryCountText(), which therefore works without a
  // badge.
  m_RegistryCount = std::to_string(count);
  if (m_RegistryCountTxt) m_RegistryCountTxt->text = "<b>" + m_RegistryCount + "</b>";
}

// Both getters return references into the panel: the text changes with later events, and a caller
// that needs it longer must copy it.
const std::string& KT_ControllerPanel::registryCountText() const { return m_RegistryCount; }
const std::string& KT_ControllerPanel::interactName() const { return m_InteractName; }

void KT_ControllerPanel::PickUpWeapon(int index) {
  if (index < 0 || index >= WeaponButtonCount) return;
  // The flag is kept beside the button because Build sets each slot's visibility from it.
  m_WeaponVisible[index] = true;
  if (m_WeaponBtns[index]) m_WeaponBtns[index]->gameObject()->SetActive(true);
}

void KT_ControllerPanel::HideWeaponButton(int index) {
  if (index < 0 || index >= WeaponButtonCount) return;
  m_WeaponVisible[index] = false;
  if (m_WeaponBtns[index]) m_WeaponBtns[index]->gameObject()->SetActive(false);
}

bool KT_ControllerPanel::WeaponButtonVisible(int index) const {
  return index >= 0 && index < WeaponButtonCount && m_WeaponVisible[index];
}

void KT_ControllerPanel::SetWeaponInfo(int index, const std::string& nameKey) {
  // The name key is not stored by the panel: a slot without a button drops it.
  if (index >= 0 && index < WeaponButtonCount && m_WeaponBtns[index]) m_WeaponBtns[index]->SetWeaponInfo(nameKey);
}

void KT_ControllerPanel::SelectWeapon(int index) {
  // An index outside the row means no weapon: the null passed on clears the current selection.
  SetCurrentWeapon(index >= 0 && index < WeaponButtonCount ? m_WeaponBtns[index].get() : nullptr);
}

void KT_ControllerPanel::SetCurrentWeapon(KT_WeaponBtn* weapon) {
  // The old button is deselected before the new one is selected, so choosing the same weapon twice
  // still ends with it selected.
  if (m_CurrentWeapon) m_CurrentWeapon->Deselect();
  m_CurrentWeapon = weapon;
  if (weapon) weapon->Select();
}

// ---- every frame ---------------------------------------------------------------------------

void KT_ControllerPanel::Update() {
  // The Use button gives a little under the finger and springs back.
  if (m_CG && m_CG->blocksRaycasts() && m_UseBtnRect) {
    // A hidden panel takes no touches and skips this. On the frame of the press the button snaps
    // to 82 percent, 150 to 123, then grows back over 0.12 seconds.
    if (bg::Input::GetButtonDown("Use")) {
      m_UseBtnRect->SetSizeDelta(m_UseSizeDelta * 0.82f);
      m_UseBtnRect->SizeTo(m_UseSizeDelta, 0.12f);
    } else if (glm::length(m_UseBtnRect->sizeDelta()) < glm::length(m_UseSizeDelta) * 0.8f) {
      // A button left too small is restored at once. The limit of 80 percent lies just below the
      // 82 of a press, 120 against 123, so the normal spring is not cut short.
      m_UseBtnRect->SetSizeDelta(m_UseSizeDelta);
    }
  }
  if (m_NetCheckUrl.empty()) return;
  Timer += bg::Time::deltaTime;
  if (Timer >= NetCheckSeconds) {
    // Set back to zero and not reduced by the interval, so one long frame starts one check and not
    // several.
    Timer = 0;
    NetCheck();
  }
}

// ---- reachability --------------------------------------------------------------------------

void KT_ControllerPanel::NetCheck() {
  // Finished requests are dropped here, at the next check, so no request is erased from inside its
  // own callback. A slow one stays in the list beside the new one.
  std::erase_if(m_NetRequests, [](const bg::HttpRequest& r) { return !r.pending(); });
  bg::HttpOptions options;
  options.caFile = m_NetCheckCaFile;
  options.timeoutSeconds = m_NetCheckTimeout;
  options.owner = this;
  m_NetRequests.push_back(bg::HttpsGet(
      m_NetCheckUrl,
      [this](const bg::HttpResult& result) {
        // One good answer clears the count, so only failures in a row lead to the menu.
        if (result.kind == bg::HttpResult::Ok)
          NoNetworkCount = 0;
        else
          NetFailed(result.error);
      },
      options));
}

void KT_ControllerPanel::NetFailed(const std::string& why) {
  ++NoNetworkCount;
  bg::log::Info("NoNetworkCount=%d", NoNetworkCount);
  if (!why.empty()) bg::log::Debug("Network check: %s", why.c_str());
  // The allowance itself is still tolerated: with an allowance of 2, the first two failures only
  // count and the third goes on.
  if (NoNetworkCount <= NetFailuresAllowed) return;
  // The listener has to be in place before the load starts, or the menu could finish loading with
  // nobody waiting to show the tips.
  ShowNetworkTipsWhenMenuLoads();
  // The loading panel makes the change when there is one; without it the scene is loaded directly,
  // so the player gets to the menu either way.
  if (KT_LoadingPanel* loading = KT_LoadingPanel::Instance())
    loading->LoadScene("MainMenu");
  else
    bg::SceneManager::LoadScene("MainMenu");
}

BG_REGISTER_COMPONENT(KT_ControllerPanel);

}  // namespace KT
