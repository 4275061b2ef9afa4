#include <gtest/gtest.h>

#include "platform/input/bindings.h"
#include "platform/ui/controls/joystick.h"
#include "platform/ui/controls/look_pad.h"
#include "platform/ui/controls/touch_button.h"
#include "platform/ui/visibility_group.h"
#include "ui_harness.h"

namespace {

using bg::Input;
using uitest::Harness;

// The walking layout: a stick on the left, the look pad over the right half, a Use button on the
// pad and a Jump button beside it.
struct Hud {
  Harness h;
  bg::Joystick* stick = nullptr;
  bg::LookPad* pad = nullptr;
  bg::TouchButton* use = nullptr;
  bg::TouchButton* jump = nullptr;
  bg::VisibilityGroup* stickGroup = nullptr;

  Hud() {
    bg::Canvas* canvas = h.MakeCanvas();
    bg::UiImage* padArea = h.Box(canvas, "TouchPad", {0.75f, 0.5f}, {960, 1080});
    padArea->color.a = 0;
    pad = padArea->gameObject()->AddComponent<bg::LookPad>();
    bg::UiImage* area = h.Box(canvas, "MoveArea", {0.15f, 0.25f}, {400, 400});
    stickGroup = area->gameObject()->AddComponent<bg::VisibilityGroup>();
    stick = area->gameObject()->AddComponent<bg::Joystick>();
    bg::UiImage* base = h.Box(area, "Base", {0.5f, 0.5f}, {200, 200});
    stick->base = bg::RectOf(base);
    stick->deadZone = 0.1f;
    bg::UiImage* u = h.Box(canvas, "Use", {0.8f, 0.3f}, {160, 160});
    use = u->gameObject()->AddComponent<bg::TouchButton>();
    use->controlName = "Use";
    bg::UiImage* j = h.Box(canvas, "Jump", {0.9f, 0.3f}, {160, 160});
    jump = j->gameObject()->AddComponent<bg::TouchButton>();
    jump->controlName = "Jump";
    h.Frame();
  }
  glm::vec2 StickCenter() const { return {0.15f * 1920, 0.25f * 1080}; }
};

TEST(Joystick, AxesFollowTheFingerWithDeadZoneAndClamp) {
  Hud s;
  const glm::vec2 c = s.StickCenter();
  struct Step {
    glm::vec2 offset;
    glm::vec2 expect;
  };
  // Radius is half the base: 100 units. Dead zone 0.1 rescales the rest to 0..1.
  const Step steps[] = {
      {{5, 0}, {0, 0}},            // inside the dead zone
      {{55, 0}, {0.5f, 0}},        // half way past it
      {{0, -100}, {0, -1}},        // full down
      {{300, 300}, {0.7071f, 0.7071f}},  // far outside: clamped to the unit circle
  };
  s.h.Down(0, c + steps[0].offset);
  s.h.Frame();
  for (const Step& st : steps) {
    s.h.Move(0, c + st.offset);
    s.h.Frame();
    EXPECT_NEAR(Input::GetAxis("Horizontal"), st.expect.x, 0.01f);
    EXPECT_NEAR(Input::GetAxis("Vertical"), st.expect.y, 0.01f);
  }
  s.h.Up(0, c);
  s.h.Frame();
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
  EXPECT_EQ(Input::GetAxis("Vertical"), 0);
}

// Physics steps run before the UI in a frame; they see the stick as it was last frame.
struct FixedReader : bg::Component {
  float seen = 0;
  void FixedUpdate() override { seen = Input::GetAxis("Horizontal"); }
};

TEST(Joystick, FixedStepsReadTheStickToo) {
  Hud s;
  auto* reader = bg::GameObject::Create("reader")->AddComponent<FixedReader>();
  s.h.Down(0, s.StickCenter());
  s.h.Move(0, s.StickCenter() + glm::vec2(100, 0));
  s.h.Frame(4);
  EXPECT_NEAR(reader->seen, 1, 0.01f);
  s.h.Up(0, s.StickCenter());
  s.h.Frame(4);
  EXPECT_EQ(reader->seen, 0);
  // A stick that disappears stops counting after a frame.
  s.h.Down(0, s.StickCenter());
  s.h.Move(0, s.StickCenter() + glm::vec2(100, 0));
  s.h.Frame();
  s.stick->gameObject()->SetActive(false);
  s.h.Frame(2);
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
}

TEST(Joystick, DynamicBaseAppearsUnderTheFinger) {
  Hud s;
  s.stick->mode = bg::Joystick::Mode::Dynamic;
  const glm::vec2 p = s.StickCenter() + glm::vec2(120, 120);  // off the base, still in the area
  s.h.Down(0, p);
  s.h.Frame();
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0) << "putting the finger down does not steer";
  s.h.Move(0, p + glm::vec2(-100, 0));
  s.h.Frame();
  EXPECT_NEAR(Input::GetAxis("Horizontal"), -1, 0.01f);
  EXPECT_NEAR(s.stick->base->canvasCenter().x, p.x, 0.5f);
  s.h.Up(0, p);
  s.h.Frame();
}

TEST(Joystick, HiddenStickLetsGoAndReadsZero) {
  Hud s;
  s.h.Down(0, s.StickCenter());
  s.h.Move(0, s.StickCenter() + glm::vec2(100, 0));
  s.h.Frame();
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 1, 0.01f);
  s.stickGroup->Hide();
  s.h.Frame();
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
  EXPECT_FALSE(s.stick->active());
}

TEST(TwoFingers, MoveWithOneLookWithTheOther) {
  Hud s;
  s.h.Down(0, s.StickCenter());
  s.h.Down(1, {1500, 700});
  s.h.Frame();
  s.h.Move(0, s.StickCenter() + glm::vec2(0, 100));
  s.h.Move(1, {1530, 690});
  s.h.Frame();
  EXPECT_NEAR(Input::GetAxis("Vertical"), 1, 0.01f);
  const float dt = 1.0f / 60.0f;
  EXPECT_NEAR(Input::GetAxis("Mouse X"), 30 * s.pad->sensitivity / dt, 1e-3f);
  EXPECT_NEAR(Input::GetAxis("Mouse Y"), -10 * s.pad->sensitivity / dt, 1e-3f);
  // The look finger rests: no turn, while the stick still holds.
  s.h.Frame();
  EXPECT_EQ(Input::GetAxis("Mouse X"), 0);
  EXPECT_NEAR(Input::GetAxis("Vertical"), 1, 0.01f);
  // A third finger on the held pad is ignored by it.
  s.h.Down(2, {1200, 900});
  s.h.Move(2, {1400, 900});
  s.h.Frame();
  EXPECT_EQ(Input::GetAxis("Mouse X"), 0);
  s.h.Up(0, {0, 0});
  s.h.Up(1, {0, 0});
  s.h.Up(2, {0, 0});
  s.h.Frame();
}

TEST(TouchButtons, HeldDownAndUpOnTheRightFrames) {
  Hud s;
  const glm::vec2 j{0.9f * 1920, 0.3f * 1080};
  s.h.Down(0, j);
  s.h.Frame();
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
  EXPECT_TRUE(Input::GetButton("Jump"));
  s.h.Frame();
  EXPECT_FALSE(Input::GetButtonDown("Jump"));
  EXPECT_TRUE(Input::GetButton("Jump"));
  s.h.Up(0, j);
  s.h.Frame();
  EXPECT_TRUE(Input::GetButtonUp("Jump"));
  EXPECT_FALSE(Input::GetButton("Jump"));
  s.h.Frame();
  EXPECT_FALSE(Input::GetButtonUp("Jump"));
  // Down and up inside one frame still reports both edges once.
  s.h.Down(0, j);
  s.h.Up(0, j);
  s.h.Frame();
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
  EXPECT_TRUE(Input::GetButtonUp("Jump"));
}

TEST(SwipeIn, FingerFromUseButtonGoesOnToAimOnlyWhileTheGameAllowsIt) {
  Hud s;
  const glm::vec2 u{0.8f * 1920, 0.3f * 1080};
  // Without swipe-in the finger stays the button's: no look.
  s.h.Down(0, u);
  s.h.Frame();
  s.h.Move(0, u + glm::vec2(200, 200));
  s.h.Frame();
  s.h.Move(0, u + glm::vec2(240, 200));
  s.h.Frame();
  EXPECT_EQ(Input::GetAxis("Mouse X"), 0);
  s.h.Up(0, u);
  s.h.Frame();

  Input::SetSwipeIn("TouchPad", true);
  s.h.Down(0, u);
  s.h.Frame();
  EXPECT_TRUE(Input::GetButtonDown("Use"));
  // The button shrinks away under the finger, as the HUD does, so the finger is over the pad.
  bg::RectOf(s.use)->SetSizeDelta({1, 1});
  s.h.Move(0, u + glm::vec2(10, 0));
  s.h.Frame();
  s.h.Move(0, u + glm::vec2(50, 0));
  s.h.Frame();
  EXPECT_GT(Input::GetAxis("Mouse X"), 0) << "the pad took the sliding finger";
  EXPECT_TRUE(Input::GetButton("Use")) << "the button stays held while aiming";
  s.h.Up(0, u + glm::vec2(50, 0));
  s.h.Frame();
  EXPECT_TRUE(Input::GetButtonUp("Use"));
  EXPECT_FALSE(s.pad->active());
}

TEST(SwipeIn, FreeFingerSlidingOntoAButtonPressesIt) {
  Hud s;
  s.jump->swipeIn = true;
  s.use->swipeIn = false;
  // Starts on the game view above the buttons (the pad is not there: top-left corner).
  s.h.Down(0, {100, 1000});
  s.h.Frame();
  s.h.Move(0, {0.9f * 1920, 0.3f * 1080});
  s.h.Frame();
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
  s.h.Up(0, {0.9f * 1920, 0.3f * 1080});
  s.h.Frame();
  EXPECT_TRUE(Input::GetButtonUp("Jump"));
}

// ---- desktop devices feed the same names ----

TEST(DesktopBindings, KeyboardAndGamepadFeedTheNamedControls) {
  Harness h;  // loads content/input/bindings.json
  struct KeyCase {
    SDL_Scancode key;
    const char* button;
  };
  for (const KeyCase& k : {KeyCase{SDL_SCANCODE_SPACE, "Jump"}, KeyCase{SDL_SCANCODE_LSHIFT, "Sprint"},
                           KeyCase{SDL_SCANCODE_C, "Crouch"}, KeyCase{SDL_SCANCODE_E, "Interact"},
                           KeyCase{SDL_SCANCODE_F, "Light"}, KeyCase{SDL_SCANCODE_R, "Reload"}}) {
    Input::InjectKey(k.key, true);
    h.Frame();
    EXPECT_TRUE(Input::GetButtonDown(k.button)) << k.button;
    h.Frame();
    EXPECT_TRUE(Input::GetButton(k.button)) << k.button;
    EXPECT_FALSE(Input::GetButtonDown(k.button)) << k.button;
    Input::InjectKey(k.key, false);
    h.Frame();
    EXPECT_TRUE(Input::GetButtonUp(k.button)) << k.button;
  }
  Input::InjectKey(SDL_SCANCODE_W, true);
  Input::InjectKey(SDL_SCANCODE_LEFT, true);
  h.Frame();
  EXPECT_EQ(Input::GetAxis("Vertical"), 1);
  EXPECT_EQ(Input::GetAxis("Horizontal"), -1);
  Input::InjectKey(SDL_SCANCODE_RIGHT, true);  // both ways cancel out
  h.Frame();
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
  Input::InjectKey(SDL_SCANCODE_W, false);
  Input::InjectKey(SDL_SCANCODE_LEFT, false);
  Input::InjectKey(SDL_SCANCODE_RIGHT, false);

  // Gamepad: stick with a dead zone, face button, trigger as a button.
  Input::InjectGamepadAxis(SDL_CONTROLLER_AXIS_LEFTX, 0.1f);
  Input::InjectGamepadAxis(SDL_CONTROLLER_AXIS_LEFTY, -1.0f);  // pushed up
  Input::InjectGamepadButton(SDL_CONTROLLER_BUTTON_A, true);
  Input::InjectGamepadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.9f);
  h.Frame();
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
  EXPECT_NEAR(Input::GetAxis("Vertical"), 1, 1e-5f);
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
  EXPECT_TRUE(Input::GetButtonDown("Use"));
  EXPECT_TRUE(Input::GetButtonDown("Fire"));
  Input::InjectGamepadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0f);
  h.Frame();
  EXPECT_TRUE(Input::GetButtonUp("Use"));
}

TEST(DesktopBindings, MouseLooksOnlyWhileRightButtonHeldOrPointerLocked) {
  Harness h;
  Input::InjectMouseMotion({500, 500}, {10, 0});
  h.Frame();
  EXPECT_EQ(Input::GetAxis("Mouse X"), 0);
  Input::InjectMouseButton(SDL_BUTTON_RIGHT, true, {500, 500});
  Input::InjectMouseMotion({510, 505}, {10, 5});
  h.Frame();
  EXPECT_GT(Input::GetAxis("Mouse X"), 0);
  EXPECT_GT(Input::GetAxis("Mouse Y"), 0) << "moving the mouse up looks up";
  EXPECT_TRUE(bg::Input::touches().empty()) << "the right button is not a finger";
  Input::InjectMouseButton(SDL_BUTTON_RIGHT, false, {510, 505});
  Input::InjectKey(SDL_SCANCODE_TAB, true);
  h.Frame();
  EXPECT_TRUE(Input::pointerLocked());
  Input::InjectMouseMotion({510, 505}, {-4, 0});
  h.Frame();
  EXPECT_LT(Input::GetAxis("Mouse X"), 0);
}

TEST(DesktopBindings, LeftMouseIsATouchAndOnlyFiresOffTheUi) {
  Hud s;
  // On the Jump button: the mouse presses it like a finger and does not fire.
  Input::InjectMouseButton(SDL_BUTTON_LEFT, true, {0.9f * 1920, 0.3f * 1080});
  s.h.Frame();
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
  EXPECT_FALSE(Input::GetButtonDown("Use"));
  Input::InjectMouseButton(SDL_BUTTON_LEFT, false, {0.9f * 1920, 0.3f * 1080});
  s.h.Frame();
  // On the open world (top left, nothing there): it fires.
  Input::InjectMouseButton(SDL_BUTTON_LEFT, true, {50, 1050});
  s.h.Frame();
  EXPECT_TRUE(Input::GetButtonDown("Use"));
}

TEST(DesktopBindings, LosingFocusReleasesHeldKeysAndFingers) {
  Harness h;
  Input::InjectKey(SDL_SCANCODE_W, true);
  Input::InjectTouchDown(0, {500, 500});
  h.Frame();
  ASSERT_EQ(Input::GetAxis("Vertical"), 1);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Input::HandleEvent(e);
  h.Frame();
  EXPECT_EQ(Input::GetAxis("Vertical"), 0) << "W was let go in another window";
  EXPECT_TRUE(Input::GetKeyUp(SDL_SCANCODE_W));
  ASSERT_EQ(Input::touchEvents().size(), 1u);
  EXPECT_EQ(Input::touchEvents()[0].phase, bg::TouchPhase::Ended);
  h.Frame();
  EXPECT_TRUE(Input::touches().empty());
}

TEST(Overrides, WinOverEverySourceAndTakeEffectNextFrame) {
  Harness h;
  Input::SetAxisOverride("Horizontal", 0.25f);
  Input::InjectKey(SDL_SCANCODE_D, true);
  h.Frame();
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.25f);
  Input::ClearAxisOverride("Horizontal");
  EXPECT_EQ(Input::GetAxis("Horizontal"), 1);

  Input::PressButton("Interact");
  EXPECT_FALSE(Input::GetButtonDown("Interact")) << "applied at the next frame start";
  h.Frame();
  EXPECT_TRUE(Input::GetButtonDown("Interact"));
  h.Frame();
  EXPECT_TRUE(Input::GetButton("Interact"));
  EXPECT_FALSE(Input::GetButtonDown("Interact"));
  Input::ReleaseButton("Interact");
  h.Frame();
  EXPECT_TRUE(Input::GetButtonUp("Interact"));
  EXPECT_FALSE(Input::GetButton("Interact"));
}

TEST(BindingsFile, RejectsMalformedFilesWithAReason) {
  struct Case {
    const char* json;
    const char* reasonPart;
  };
  for (const Case& c : {Case{"[1,2]", "JSON object"}, Case{"{\"axes\": 3}", "axes"},
                        Case{"{\"buttons\": [{\"keys\": [\"Space\"]}]}", "name"},
                        Case{"{\"buttons\": [{\"name\": \"Jump\", \"keys\": [\"NoSuchKey\"]}]}", "NoSuchKey"},
                        Case{"{\"buttons\": [{\"name\": \"Jump\", \"gamepad\": [\"zz\"]}]}", "gamepad"},
                        Case{"{\"axes\": [{\"name\": \"X\", \"mouse\": \"z\"}]}", "mouse"}}) {
    std::string error;
    EXPECT_FALSE(bg::Bindings::Parse(c.json, error).has_value()) << c.json;
    EXPECT_NE(error.find(c.reasonPart), std::string::npos) << c.json << " -> " << error;
  }
  std::string error;
  EXPECT_TRUE(bg::Bindings::Parse("{}", error).has_value());
}

}  // namespace
