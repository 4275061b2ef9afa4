#include "ui/KT_DroneControllerPanel.h"

#include "core/DayManager.h"
#include "core/GameManager.h"
#include "core/KT_GameHelper.h"
#include "defence/KT_DroneGun.h"
#include "platform/input/input.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls/joystick.h"
#include "platform/ui/controls/look_pad.h"
#include "platform/ui/controls/touch_button.h"
#include "platform/ui/visibility_group.h"
#include "player/KT_CharacterMovement.h"
#include "player/KT_CharacterWeapon.h"
#include "player/KT_Weapon.h"
#include "services/AudioManager.h"
#include "ui/DefenceUi.h"
#include "ui/KT_LocalizedText.h"

namespace KT {

BG_REGISTER_COMPONENT(KT_DroneControllerPanel);

namespace {
const char* const kLaunchNames[3] = {"Bomb", "Bait", "AirStrike"};
const char* const kLaunchKeys[3] = {"DRONE_BOMB", "DRONE_BAIT", "DRONE_AIRSTRIKE"};

// A round on-screen button that publishes a named control, like the HUD's, its bold caption the
// text of `key` in whatever language is chosen.
bg::UiImage* ControlButton(bg::Transform* parent, const std::string& name, const std::string& key, float size,
                           glm::vec2 position, glm::vec4 color) {
  bg::UiImage* ring = DefenceUi::Box(parent, name, color, size * 0.5f);
  ring->outlineWidth = 3;
  ring->outlineColor = {1, 1, 1, 0.6f};
  bg::RectOf(ring)->Place({1, 0}, glm::vec2(size), position, glm::vec2(1, 0));
  auto* button = ring->gameObject()->AddComponent<bg::TouchButton>();
  button->controlName = name;
  bg::Label* label = KT_LocalizedText::Bind(DefenceUi::Text(ring->transform(), "Caption", "", size * 0.2f), key, "<b>{}</b>");
  bg::RectOf(label)->Stretch();
  return ring;
}
}  // namespace

void KT_DroneControllerPanel::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_LookSensitivity", m_LookSensitivity);
  v.Field("m_StickSize", m_StickSize);
  v.Field("m_FireSizeDelta", m_FireSizeDelta);
}

void KT_DroneControllerPanel::Awake() {
  Singleton::Awake();
  using namespace DefenceUi;
  auto* canvas = gameObject()->AddComponent<bg::Canvas>();
  canvas->sortOrder = 10;
  bg::RectOf(this)->Stretch();
  m_CG = gameObject()->AddComponent<bg::VisibilityGroup>();
  bg::Transform* t = transform();

  // The look pad under everything else on the right, so the buttons over it take their touches
  // first; a finger that pressed Fire may slide on to it and aim while it fires.
  bg::UiImage* padArea = Box(t, "DroneTouchPad", {0, 0, 0, 0}, 0);
  bg::RectOf(padArea)->SetAnchors({0.3f, 0.0f}, {1.0f, 0.88f});
  bg::RectOf(padArea)->SetSizeDelta({0, 0});
  m_LookPad = padArea->gameObject()->AddComponent<bg::LookPad>();
  m_LookPad->controlName = "DroneTouchPad";
  m_LookPad->axisX = "DroneMouseX";
  m_LookPad->axisY = "DroneMouseY";
  m_LookPad->sensitivity = m_LookSensitivity;
  m_LookPad->swipeIn = true;

  // The stick that flies the drone over the plain, bottom left.
  bg::UiImage* stickArea = Box(t, "DroneMoveStick", {0, 0, 0, 0}, 0);
  bg::RectOf(stickArea)->Place({0, 0}, {m_StickSize, m_StickSize}, {230, 40}, glm::vec2(0, 0));
  auto* stick = stickArea->gameObject()->AddComponent<bg::Joystick>();
  stick->controlName = "DroneMoveStick";
  stick->axisX = "DroneHorizontal";
  stick->axisY = "DroneVertical";
  bg::UiImage* stickBase = Box(stickArea->transform(), "Base", {0, 0, 0, 0.35f}, m_StickSize * 0.4f);
  stickBase->outlineWidth = 3;
  stickBase->outlineColor = {1, 1, 1, 0.6f};
  stickBase->raycastTarget = false;
  bg::RectOf(stickBase)->Place({0.5f, 0.5f}, glm::vec2(m_StickSize * 0.8f));
  bg::UiImage* knob = Box(stickBase->transform(), "Stick", {1, 1, 1, 0.85f}, m_StickSize * 0.17f);
  knob->raycastTarget = false;
  bg::RectOf(knob)->Place({0.5f, 0.5f}, glm::vec2(m_StickSize * 0.34f));
  stick->base = bg::RectOf(stickBase);
  stick->stick = bg::RectOf(knob);
  m_MoveJoystick = stickArea->gameObject();

  // The wall's (or the trucks') hit points across the top.
  bg::UiImage* hpBack = Box(t, "DroneHP", {0, 0, 0, 0.55f}, 8);
  hpBack->raycastTarget = false;
  bg::RectOf(hpBack)->Place({0.5f, 1}, {900, 40}, {0, -30}, glm::vec2(0.5f, 1));
  m_HPBar = Box(hpBack->transform(), "Fill", {0.85f, 0.2f, 0.15f, 0.95f}, 6);
  m_HPBar->raycastTarget = false;
  m_HPBar->type = bg::UiImage::Type::Filled;
  m_HPBar->fillMethod = bg::UiImage::FillMethod::Horizontal;
  bg::RectOf(m_HPBar.get())->Stretch(4);
  m_HPCaption = KT_LocalizedText::Bind(Text(hpBack->transform(), "Caption", "", 26), "DRONE_WALL_HP");
  bg::RectOf(m_HPCaption.get())->Stretch();

  // A cross in the middle of the screen: where every gun and launcher aims.
  for (glm::vec2 size : {glm::vec2(46, 4), glm::vec2(4, 46)}) {
    bg::UiImage* bar = Box(t, "Crosshair", {1, 1, 1, 0.85f}, 1);
    bar->raycastTarget = false;
    bg::RectOf(bar)->Place({0.5f, 0.5f}, size);
  }

  // Ammunition of the gun in hand.
  m_BulletTxt = Text(t, "DroneBullet", "0", 64, bg::TextAlign::MiddleRight);
  bg::RectOf(m_BulletTxt.get())->Place({1, 0}, {200, 90}, {-520, 40}, glm::vec2(1, 0));
  m_MaxBulletTxt = Text(t, "DroneMaxBullet", "/0", 36, bg::TextAlign::MiddleLeft);
  bg::RectOf(m_MaxBulletTxt.get())->Place({1, 0}, {150, 90}, {-370, 36}, glm::vec2(1, 0));

  // The three guns, down the right edge.
  for (int i = 0; i < 3; ++i) {
    const int slot = KT_CharacterWeapon::FirstDroneSlot + i;
    m_WeaponBtns[i] = MakeButton(t, "DroneWeapon" + std::to_string(slot), "-", {0.15f, 0.17f, 0.2f, 0.85f});
    bg::RectOf(m_WeaponBtns[i].get())->Place({1, 1}, {260, 90}, {-5, -150.0f - 110.0f * i}, glm::vec2(1, 1));
    m_WeaponBtns[i]->AddListener([slot] {
      if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound("ButtonClick");
      if (KT_CharacterWeapon* holder = KT_CharacterWeapon::Instance()) holder->EquipWeapon(slot);
    });
  }
  BindWeapons();
  m_Listeners.Listen(GameEvents::Get().DroneWeaponSelected, [this](int index) { SelectWeapon(index); });

  // Fire, the launchers and the flight buttons, as on-screen controls under the same names as keys.
  bg::UiImage* fire = ControlButton(t, "Fire", "DRONE_FIRE", m_FireSizeDelta.x, {-60, 150}, {0.6f, 0.12f, 0.1f, 0.6f});
  m_FireBtnRect = bg::RectOf(fire);
  for (int i = 0; i < 3; ++i) {
    bg::UiImage* b = ControlButton(t, kLaunchNames[i], kLaunchKeys[i], 120, {-300.0f - 140.0f * i, 170}, {0.1f, 0.1f, 0.1f, 0.55f});
    m_CountTxt[i] = Text(b->transform(), "Count", "0", 30);
    bg::RectOf(m_CountTxt[i].get())->Place({0.5f, 0}, {120, 40}, {0, -38}, glm::vec2(0.5f, 0));
    m_CooldownImg[i] = Box(b->transform(), "Cooldown", {0, 0, 0, 0.6f}, 60);
    m_CooldownImg[i]->raycastTarget = false;
    m_CooldownImg[i]->type = bg::UiImage::Type::Filled;
    m_CooldownImg[i]->fillMethod = bg::UiImage::FillMethod::Radial360;
    bg::RectOf(m_CooldownImg[i].get())->Stretch();
    m_CooldownImg[i]->gameObject()->SetActive(false);
  }
  m_UpBtn = ControlButton(t, "DroneUp", "DRONE_UP", 110, {-1780, 330}, {0.1f, 0.1f, 0.1f, 0.5f})->gameObject();
  m_DownBtn = ControlButton(t, "DroneDown", "DRONE_DOWN", 110, {-1780, 200}, {0.1f, 0.1f, 0.1f, 0.5f})->gameObject();

  m_CG->Hide();
  GameEvents& events = GameEvents::Get();
  m_Listeners.Listen(events.DronePanelShown, [this](bool shown) { SetActive(shown); });
  // A fallen wall or convoy puts the defeat panel in place of the drone's controls.
  m_Listeners.Listen(events.BattleLost, [this] { SetActive(false); });
  m_Listeners.Listen(events.DefenceHPChange, [this](float value) { UpdateHP(value); });
  m_Listeners.Listen(events.EquipmentCountChange, [this](int kind, int count) { UpdateCount(kind, count); });
}

bool KT_DroneControllerPanel::IsShown() const { return m_CG && m_CG->visible(); }

// The gun buttons show the pieces in the holder's drone slots, and the ammunition of each.
void KT_DroneControllerPanel::BindWeapons() {
  KT_CharacterWeapon* holder = KT_CharacterWeapon::StoredInstance();
  if (!holder) return;
  if (holder != m_BoundHolder.get()) {
    m_BoundHolder = holder;
    m_Listeners.Listen(holder->CooldownStarted, [this](int kind, float time) { Cooldown(kind, time); });
  }
  m_GunListeners.Clear();
  for (int i = 0; i < 3; ++i) {
    KT_Weapon* gun = holder->WeaponAt(KT_CharacterWeapon::FirstDroneSlot + i);
    SetWeaponInfo(KT_CharacterWeapon::FirstDroneSlot + i, gun);
    if (gun) m_GunListeners.Listen(gun->BulletCountChange, [this](int index, int b, int m) { UpdateBullet(index, b, m); });
  }
}

void KT_DroneControllerPanel::SetWeaponInfo(int index, KT_Weapon* weapon) {
  const int i = index - KT_CharacterWeapon::FirstDroneSlot;
  if (i < 0 || i >= 3 || !m_WeaponBtns[i]) return;
  bg::Label* caption = m_WeaponBtns[i]->gameObject()->GetComponentInChildren<bg::Label>();
  if (!caption) return;
  // The gun's name follows the language; an empty slot keeps its dash in every one.
  if (weapon) {
    KT_LocalizedText::Bind(caption, weapon->WeaponNameKey());
  } else {
    if (auto* localized = caption->gameObject()->GetComponent<KT_LocalizedText>()) localized->SetKey("");
    caption->SetText("-");
  }
}

void KT_DroneControllerPanel::SetActive(bool isActive) {
  if (m_CG) m_CG->SetVisible(isActive);
  KT_CharacterWeapon* holder = KT_CharacterWeapon::Instance();
  if (!isActive) {
    // A fight that ends with Fire held stops the gun in hand there.
    if (KT_Weapon* held = holder ? holder->Weapon() : nullptr; held && holder->currentWeaponIndex() >= KT_CharacterWeapon::FirstDroneSlot)
      held->UseEnd();
    return;
  }
  BindWeapons();
  // On an evacuation day the bar across the top is the convoy's, not the wall's.
  const DayManager* days = DayManager::Instance();
  if (m_HPCaption)
    KT_LocalizedText::Bind(m_HPCaption.get(), days && days->IsEvacuationDay() ? "DRONE_CONVOY_HP" : "DRONE_WALL_HP");
  // The gatling comes up first; the highlight and its ammunition follow the holder's switch.
  if (holder) holder->EquipWeapon(KT_CharacterWeapon::FirstDroneSlot);
  if (GameManager* game = GameManager::Instance()) {
    game->SetColorAdj(-100);
    if (m_WeaponBtns[2]) m_WeaponBtns[2]->gameObject()->SetActive(game->M102Upgrade());
  }
  if (KT_CharacterWeapon* stock = KT_CharacterWeapon::Instance()) {
    UpdateCount(0, stock->Bomb());
    UpdateCount(1, stock->BaitCount());
    UpdateCount(2, stock->AirStrikeCount());
  }
  const KT_CharacterMovement* body = KT_CharacterMovement::Instance();
  SetMoveJoystick(body && body->DroneCanMove());
}

void KT_DroneControllerPanel::SelectWeapon(int index) {
  m_CurrentWeapon = index;
  for (int i = 0; i < 3; ++i)
    if (auto* face = m_WeaponBtns[i] ? m_WeaponBtns[i]->gameObject()->GetComponent<bg::UiImage>() : nullptr) {
      const bool on = KT_CharacterWeapon::FirstDroneSlot + i == index;
      face->color = on ? glm::vec4(0.75f, 0.45f, 0.12f, 0.95f) : glm::vec4(0.15f, 0.17f, 0.2f, 0.85f);
      bg::RectOf(face)->SetScale(glm::vec2(on ? 1.0f : 0.85f));
    }
  // The gun just taken shows its ammunition at once (it reports again as it fires and reloads).
  const KT_CharacterWeapon* holder = KT_CharacterWeapon::StoredInstance();
  if (const auto* gun = holder ? dynamic_cast<const KT_DroneGun*>(holder->WeaponAt(index)) : nullptr)
    UpdateBullet(index, gun->BulletCount(), gun->MaxBulletCount());
}

void KT_DroneControllerPanel::UpdateBullet(int index, int bullet, int maxBullet) {
  if (index != m_CurrentWeapon) return;
  if (m_BulletTxt) m_BulletTxt->SetText(std::to_string(bullet));
  if (m_MaxBulletTxt) m_MaxBulletTxt->SetText("/" + std::to_string(maxBullet));
}

const std::string& KT_DroneControllerPanel::BulletText() const {
  static const std::string none;
  return m_BulletTxt ? m_BulletTxt->text : none;
}

void KT_DroneControllerPanel::UpdateHP(float value) {
  m_HP = value;
  if (m_HPBar) m_HPBar->SetFillAmount(value);
}

void KT_DroneControllerPanel::UpdateCount(int kind, int count) {
  if (kind >= 0 && kind < 3 && m_CountTxt[kind]) m_CountTxt[kind]->SetText(std::to_string(count));
}

void KT_DroneControllerPanel::Cooldown(int kind, float time) {
  if (kind < 0 || kind >= 3 || !m_CooldownImg[kind]) return;
  bg::UiImage* img = m_CooldownImg[kind].get();
  img->gameObject()->SetActive(true);
  img->SetFillAmount(1);
  bg::Ref<bg::UiImage> ref = img;
  img->FillTo(0, time).OnComplete([ref] {
    if (ref) ref->gameObject()->SetActive(false);
  });
}

void KT_DroneControllerPanel::SetMoveJoystick(bool canMove) {
  m_CanMove = canMove;
  if (m_MoveJoystick) m_MoveJoystick->SetActive(canMove);
  if (m_UpBtn) m_UpBtn->SetActive(canMove);
  if (m_DownBtn) m_DownBtn->SetActive(canMove);
}

void KT_DroneControllerPanel::Update() {
  if (!IsShown()) return;
  // The panel comes up before the fight seats the player in the drone: the flight controls follow
  // the drone's flag as it is set.
  if (const KT_CharacterMovement* body = KT_CharacterMovement::StoredInstance(); body && body->DroneCanMove() != m_CanMove)
    SetMoveJoystick(body->DroneCanMove());
  // The finger that pressed Fire goes on to aim: the button lets go of its area for that frame.
  if (!m_FireBtnRect) return;
  if (bg::Input::GetButtonDown("Fire"))
    m_FireBtnRect->SetSizeDelta({1, 1});
  else if (m_FireBtnRect->sizeDelta().x < m_FireSizeDelta.x)
    m_FireBtnRect->SetSizeDelta(m_FireSizeDelta);
}

}  // namespace KT
