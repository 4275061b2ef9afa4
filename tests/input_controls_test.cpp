/*
 * Drives the input system from raw fingers, keys, mouse, pad and SDL events through to the named
 * axes and buttons that the game reads. The usual order is inject, run a frame, then expect,
 * because injected input shows up in the static Input at the next frame and a button's down and up
 * edges last for one frame. Tests of on-screen controls build a Hud, which lays them out on a
 * harness canvas; desktop tests mostly need a bare Harness. The tests of key names and of the
 * bindings parser call those functions directly and run no frames.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>

#include "core/KT_GameHelper.h"
#include "platform/input/bindings.h"
#include "platform/input/input_sdl.h"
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
  // The pointers below refer to components on the canvas this harness makes. Hud does not delete
  // them, so do not keep one beyond the life of the Hud.
  Harness h;
  bg::Joystick* stick = nullptr;
  bg::LookPad* pad = nullptr;
  bg::TouchButton* use = nullptr;
  bg::TouchButton* jump = nullptr;
  bg::VisibilityGroup* stickGroup = nullptr;

  Hud() {
    bg::Canvas* canvas = h.MakeCanvas();
    // On the 1920 x 1080 canvas the pad spans x 960 to 1920. Both buttons lie within it, Use
    // centred at (1536, 324) and Jump at (1728, 324), so a press there has to reach the button and
    // not the pad behind it.
    bg::UiImage* padArea = h.Box(canvas, "TouchPad", {0.75f, 0.5f}, {960, 1080});
    // Zero alpha hides the image, yet the pad must still receive touches through it.
    padArea->color.a = 0;
    pad = padArea->gameObject()->AddComponent<bg::LookPad>();
    bg::UiImage* area = h.Box(canvas, "MoveArea", {0.15f, 0.25f}, {400, 400});
    stickGroup = area->gameObject()->AddComponent<bg::VisibilityGroup>();
    // The stick sits on the 400-unit area, so a finger can land beside the base and still belong
    // to it; the base sets the radius, 200 / 2 = 100 units.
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
  // Repeats the fractions given to the MoveArea box, which makes (288, 270). Change both together,
  // or the fingers in the stick tests miss the centre.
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
  // The finger lands 5 units off centre, but the expected values count from the centre of the
  // base. At 55 units that gives (0.55 - 0.1) / 0.9 = 0.5; counted from the landing point it would
  // be 50 units and only 0.44.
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
  // Keeps the value from the latest physics step, so the test can look at it once Frame has
  // returned.
  float seen = 0;
  void FixedUpdate() override { seen = Input::GetAxis("Horizontal"); }
};

TEST(Joystick, FixedStepsReadTheStickToo) {
  Hud s;
  auto* reader = bg::GameObject::Create("reader")->AddComponent<FixedReader>();
  s.h.Down(0, s.StickCenter());
  s.h.Move(0, s.StickCenter() + glm::vec2(100, 0));
  // One frame would not do: the physics step reads the stick before the UI has taken in the new
  // finger position, so a later frame has to deliver it. The same holds for the release below.
  s.h.Frame(4);
  EXPECT_NEAR(reader->seen, 1, 0.01f);
  s.h.Up(0, s.StickCenter());
  s.h.Frame(4);
  EXPECT_EQ(reader->seen, 0);
  // A stick that disappears stops counting after a frame.
  s.h.Down(0, s.StickCenter());
  s.h.Move(0, s.StickCenter() + glm::vec2(100, 0));
  s.h.Frame();
  // The finger is still down and no release is sent, so the axis has to fall to zero because the
  // stick itself is gone.
  s.stick->gameObject()->SetActive(false);
  s.h.Frame(2);
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
}

TEST(Joystick, DynamicBaseAppearsUnderTheFinger) {
  Hud s;
  s.stick->mode = bg::Joystick::Mode::Dynamic;
  // This is (408, 390). The base ends at x 388 and y 370, the area at x 488 and y 470.
  const glm::vec2 p = s.StickCenter() + glm::vec2(120, 120);  // off the base, still in the area
  s.h.Down(0, p);
  s.h.Frame();
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0) << "putting the finger down does not steer";
  s.h.Move(0, p + glm::vec2(-100, 0));
  s.h.Frame();
  // Full left shows that the base moved to the finger: 100 units left of p is one whole radius.
  // Had the base stayed where it was, the finger would now be 20 units right of its centre and 120
  // above, and the axis would be positive.
  EXPECT_NEAR(Input::GetAxis("Horizontal"), -1, 0.01f);
  // The base also stays at the point of the press and does not trail after the moving finger.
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
  // Hiding goes through the visibility group and leaves the object active, unlike SetActive in the
  // test above. The finger is still down, so the stick has to let go of it by itself, and within
  // one frame.
  s.stickGroup->Hide();
  s.h.Frame();
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
  EXPECT_FALSE(s.stick->active());
}

TEST(TwoFingers, MoveWithOneLookWithTheOther) {
  Hud s;
  s.h.Down(0, s.StickCenter());
  // Inside the pad and clear of both buttons, whose tops are at y 404.
  s.h.Down(1, {1500, 700});
  s.h.Frame();
  s.h.Move(0, s.StickCenter() + glm::vec2(0, 100));
  s.h.Move(1, {1530, 690});
  s.h.Frame();
  EXPECT_NEAR(Input::GetAxis("Vertical"), 1, 0.01f);
  const float dt = 1.0f / 60.0f;
  // The pad reports a speed, not a distance: 30 units in one frame of 1/60 s become 30 * 60 = 1800
  // units a second, times the sensitivity. The expected value therefore depends on the harness
  // running frames of that length.
  EXPECT_NEAR(Input::GetAxis("Mouse X"), 30 * s.pad->sensitivity / dt, 1e-3f);
  // Canvas y grows upward, so going from 700 to 690 moves the finger down and gives a negative
  // value.
  EXPECT_NEAR(Input::GetAxis("Mouse Y"), -10 * s.pad->sensitivity / dt, 1e-3f);
  // The look finger rests: no turn, while the stick still holds.
  s.h.Frame();
  EXPECT_EQ(Input::GetAxis("Mouse X"), 0);
  EXPECT_NEAR(Input::GetAxis("Vertical"), 1, 0.01f);
  // A third finger on the held pad is ignored by it.
  s.h.Down(2, {1200, 900});
  // These 200 units would turn the view strongly if the pad listened to more than the finger that
  // holds it.
  s.h.Move(2, {1400, 900});
  s.h.Frame();
  EXPECT_EQ(Input::GetAxis("Mouse X"), 0);
  // The place of the release does not matter here; this just leaves no finger down at the end.
  s.h.Up(0, {0, 0});
  s.h.Up(1, {0, 0});
  s.h.Up(2, {0, 0});
  s.h.Frame();
}

// Follows one press through its life: the down edge on the first frame, held without an edge on
// the second, the up edge on the frame of the release, and nothing after that.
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
  // This point, (1736, 524), is off the Use button, above Jump and over the pad. The second move
  // adds 40 units of travel there, so a pad that had wrongly taken the finger would show a turn.
  s.h.Move(0, u + glm::vec2(200, 200));
  s.h.Frame();
  s.h.Move(0, u + glm::vec2(240, 200));
  s.h.Frame();
  EXPECT_EQ(Input::GetAxis("Mouse X"), 0);
  s.h.Up(0, u);
  s.h.Frame();

  // The pad is found by the name its object was given in Hud, so the two strings must stay the
  // same.
  Input::SetSwipeIn("TouchPad", true);
  s.h.Down(0, u);
  s.h.Frame();
  EXPECT_TRUE(Input::GetButtonDown("Use"));
  // The button shrinks away under the finger, as the HUD does, so the finger is over the pad.
  bg::RectOf(s.use)->SetSizeDelta({1, 1});
  // Ten units are enough to be off a button that is now one unit wide. This move hands the finger
  // to the pad, and the next one supplies the travel that is measured.
  s.h.Move(0, u + glm::vec2(10, 0));
  s.h.Frame();
  s.h.Move(0, u + glm::vec2(50, 0));
  s.h.Frame();
  EXPECT_GT(Input::GetAxis("Mouse X"), 0) << "the pad took the sliding finger";
  EXPECT_TRUE(Input::GetButton("Use")) << "the button stays held while aiming";
  // The finger now serves both controls, so a single release has to end the button press and free
  // the pad.
  s.h.Up(0, u + glm::vec2(50, 0));
  s.h.Frame();
  EXPECT_TRUE(Input::GetButtonUp("Use"));
  EXPECT_FALSE(s.pad->active());
}

TEST(SwipeIn, FreeFingerSlidingOntoAButtonPressesIt) {
  Hud s;
  // Here swipe-in is a flag on the button itself, while the test above switched it on for the pad
  // by name. Use has it off, so only Jump is set to take a finger that went down elsewhere.
  s.jump->swipeIn = true;
  s.use->swipeIn = false;
  // Starts on the game view above the buttons (the pad is not there: top-left corner).
  s.h.Down(0, {100, 1000});
  s.h.Frame();
  // The finger goes from empty space to the middle of Jump in one move. The press must come from
  // where the finger is now, as it never went down on the button.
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
    bg::Key key;
    const char* button;
  };
  for (const KeyCase& k : {KeyCase{bg::Key::Space, "Jump"}, KeyCase{bg::Key::LeftShift, "Sprint"},
                           KeyCase{bg::Key::C, "Crouch"}, KeyCase{bg::Key::E, "Interact"},
                           KeyCase{bg::Key::F, "Light"}, KeyCase{bg::Key::R, "Reload"}}) {
    // A key stays down until it is injected as false, so the second frame needs no new event to
    // see it held.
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
  Input::InjectKey(bg::Key::W, true);
  Input::InjectKey(bg::Key::Left, true);
  h.Frame();
  EXPECT_EQ(Input::GetAxis("Vertical"), 1);
  EXPECT_EQ(Input::GetAxis("Horizontal"), -1);
  Input::InjectKey(bg::Key::Right, true);  // both ways cancel out
  h.Frame();
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
  // The keys are let go before the pad is used; a W still held would give Vertical the same 1 that
  // the stick is meant to produce.
  Input::InjectKey(bg::Key::W, false);
  Input::InjectKey(bg::Key::Left, false);
  Input::InjectKey(bg::Key::Right, false);

  // Gamepad: stick with a dead zone, face button, trigger as a button.
  Input::InjectGamepadAxis(bg::GamepadAxis::LeftX, 0.1f);
  // Pad axes count downward, so -1 is up and has to come out as +1 on Vertical.
  Input::InjectGamepadAxis(bg::GamepadAxis::LeftY, -1.0f);  // pushed up
  Input::InjectGamepadButton(bg::GamepadButton::A, true);
  // One trigger feeds two names: both Use and Fire go down with it.
  Input::InjectGamepadAxis(bg::GamepadAxis::RightTrigger, 0.9f);
  h.Frame();
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
  EXPECT_NEAR(Input::GetAxis("Vertical"), 1, 1e-5f);
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
  EXPECT_TRUE(Input::GetButtonDown("Use"));
  EXPECT_TRUE(Input::GetButtonDown("Fire"));
  Input::InjectGamepadAxis(bg::GamepadAxis::RightTrigger, 0.0f);
  h.Frame();
  EXPECT_TRUE(Input::GetButtonUp("Use"));
}

TEST(DesktopBindings, MouseLooksOnlyWhileRightButtonHeldOrPointerLocked) {
  Harness h;
  // Motion without the right button or a locked pointer, which must not turn the view.
  Input::InjectMouseMotion({500, 500}, {10, 0});
  h.Frame();
  EXPECT_EQ(Input::GetAxis("Mouse X"), 0);
  Input::InjectMouseButton(bg::MouseButton::Right, true, {500, 500});
  Input::InjectMouseMotion({510, 505}, {10, 5});
  h.Frame();
  EXPECT_GT(Input::GetAxis("Mouse X"), 0);
  EXPECT_GT(Input::GetAxis("Mouse Y"), 0) << "moving the mouse up looks up";
  EXPECT_TRUE(bg::Input::touches().empty()) << "the right button is not a finger";
  Input::InjectMouseButton(bg::MouseButton::Right, false, {510, 505});
  // The right button is released in the same frame, so from here on only the pointer lock can make
  // the mouse look.
  Input::InjectKey(bg::Key::Tab, true);
  h.Frame();
  EXPECT_TRUE(Input::pointerLocked());
  // The position is the same as before and only the delta changes, so looking has to use the
  // delta; a locked pointer has no useful position.
  Input::InjectMouseMotion({510, 505}, {-4, 0});
  h.Frame();
  EXPECT_LT(Input::GetAxis("Mouse X"), 0);
}

// The left mouse button is bound to Use as well as acting as a finger, so a click on a control
// could trigger two actions. The first half checks that the control wins; the second checks that a
// click left of the pad and above the stick's area still gives Use.
TEST(DesktopBindings, LeftMouseIsATouchAndOnlyFiresOffTheUi) {
  Hud s;
  // On the Jump button: the mouse presses it like a finger and does not fire.
  Input::InjectMouseButton(bg::MouseButton::Left, true, {0.9f * 1920, 0.3f * 1080});
  s.h.Frame();
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
  EXPECT_FALSE(Input::GetButtonDown("Use"));
  Input::InjectMouseButton(bg::MouseButton::Left, false, {0.9f * 1920, 0.3f * 1080});
  s.h.Frame();
  // On the open world (top left, nothing there): it fires.
  Input::InjectMouseButton(bg::MouseButton::Left, true, {50, 1050});
  s.h.Frame();
  EXPECT_TRUE(Input::GetButtonDown("Use"));
}

TEST(DesktopBindings, LosingFocusReleasesHeldKeysAndFingers) {
  Harness h;
  Input::InjectKey(bg::Key::W, true);
  Input::InjectTouchDown(0, {500, 500});
  h.Frame();
  ASSERT_EQ(Input::GetAxis("Vertical"), 1);
  // Goes through the SDL handler, since losing focus is a window event. No key-up or finger-up is
  // injected, so the releases checked below have to come from the handler.
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  bg::sdl::HandleInputEvent(e);
  h.Frame();
  EXPECT_EQ(Input::GetAxis("Vertical"), 0) << "W was let go in another window";
  EXPECT_TRUE(Input::GetKeyUp(bg::Key::W));
  // Exactly one event is expected, and the assert also guards the index on the next line.
  ASSERT_EQ(Input::touchEvents().size(), 1u);
  EXPECT_EQ(Input::touchEvents()[0].phase, bg::TouchPhase::Ended);
  // The ended touch is reported for one frame and is gone from the list by the next.
  h.Frame();
  EXPECT_TRUE(Input::touches().empty());
}

TEST(Overrides, WinOverEverySourceAndTakeEffectNextFrame) {
  Harness h;
  Input::SetAxisOverride("Horizontal", 0.25f);
  // D alone would give 1, so reading 0.25 shows that the override replaces the key's value and is
  // not added to it.
  Input::InjectKey(bg::Key::D, true);
  h.Frame();
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.25f);
  Input::ClearAxisOverride("Horizontal");
  // No frame runs in between: clearing works at once, and the value from the held D key is there
  // underneath.
  EXPECT_EQ(Input::GetAxis("Horizontal"), 1);

  // Unlike clearing an axis, pressing a button waits for the start of a frame. That gives its down
  // edge one full frame, the same as a real press, and it then stays held until ReleaseButton.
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

// ---- the engine's key, pad and mouse numbers ----

// Bindings files name keys and pad parts as SDL does; every name the engine lists
// must stand for the same key SDL gives it, and SDL's number must come back as the same key.
TEST(KeyNames, EveryKeyMatchesSdlsNameAndNumber) {
  struct Entry {
    bg::Key key;
    const char* name;
  };
// Turns each row of BG_KEY_LIST into an Entry, comma included, so a key added to that list is
// tested without any change here. The code column is not used; the numbers are checked through SDL
// instead.
#define KEY_ENTRY(id, code, name) Entry{bg::Key::id, name},
  const Entry keys[] = {BG_KEY_LIST(KEY_ENTRY)};
#undef KEY_ENTRY
  for (const Entry& k : keys) {
    EXPECT_EQ(bg::KeyName(k.key), k.name);
    EXPECT_EQ(bg::KeyFromName(k.name), k.key) << k.name;
    // SDL returns its unknown scancode for a name it does not have, so a misspelled name in the
    // list fails the two checks that follow.
    const SDL_Scancode sc = SDL_GetScancodeFromName(k.name);
    EXPECT_EQ(bg::sdl::KeyFromScancode(sc), k.key) << k.name;
    EXPECT_EQ(bg::sdl::ScancodeOf(k.key), sc) << k.name;
    // Each key's number has to stay below kKeyCodeCount, so raise that constant when a key with a
    // higher number is added.
    EXPECT_LT(int(k.key), bg::kKeyCodeCount) << k.name;
  }
  EXPECT_EQ(bg::sdl::KeyFromScancode(SDL_SCANCODE_AUDIOPLAY), bg::Key::Unknown) << "a key the engine does not name";
  EXPECT_EQ(bg::sdl::KeyFromScancode(SDL_Scancode(400)), bg::Key::Unknown);
}

TEST(KeyNames, GamepadPartsMatchSdlsNames) {
  for (int a = 0; a < int(bg::GamepadAxis::Count); ++a) {
    const std::string name(bg::GamepadAxisName(bg::GamepadAxis(a)));
    // Stops the loop at the first part without a name. The loops run from 0 to Count, so both
    // enums must stay consecutive, with Count last.
    ASSERT_FALSE(name.empty()) << a;
    EXPECT_EQ(bg::sdl::GamepadAxisFromSdl(SDL_GameControllerGetAxisFromString(name.c_str())), bg::GamepadAxis(a))
        << name;
  }
  for (int b = 0; b < int(bg::GamepadButton::Count); ++b) {
    const std::string name(bg::GamepadButtonName(bg::GamepadButton(b)));
    ASSERT_FALSE(name.empty()) << b;
    EXPECT_EQ(bg::sdl::GamepadButtonFromSdl(SDL_GameControllerGetButtonFromString(name.c_str())),
              bg::GamepadButton(b))
        << name;
  }
  // SDL's invalid markers and unknown mouse numbers have to give an empty optional, not some valid
  // part.
  EXPECT_EQ(bg::sdl::GamepadAxisFromSdl(SDL_CONTROLLER_AXIS_INVALID), std::nullopt);
  EXPECT_EQ(bg::sdl::GamepadButtonFromSdl(SDL_CONTROLLER_BUTTON_INVALID), std::nullopt);
  EXPECT_EQ(bg::sdl::MouseButtonFromSdl(SDL_BUTTON_RIGHT), bg::MouseButton::Right);
  EXPECT_EQ(bg::sdl::MouseButtonFromSdl(7), std::nullopt);
}

TEST(KeyNames, NamesMatchInAnyLetterCase) {
  struct Case {
    const char* name;
    std::optional<bg::Key> key;
  };
  // Letter case is all that is forgiven. A missing space, a trailing space or an empty name finds
  // no key, so a typo in a bindings file is not taken for a similar key.
  for (const Case& c : {Case{"left shift", bg::Key::LeftShift}, Case{"SPACE", bg::Key::Space}, Case{"e", bg::Key::E},
                        Case{"keypad ENTER", bg::Key::KeypadEnter}, Case{"", std::nullopt},
                        Case{"LeftShift", std::nullopt}, Case{"Space ", std::nullopt}})
    EXPECT_EQ(bg::KeyFromName(c.name), c.key) << '"' << c.name << '"';
  EXPECT_EQ(bg::GamepadButtonFromName("DPUP"), bg::GamepadButton::DpadUp);
  EXPECT_EQ(bg::GamepadAxisFromName("LeftTrigger"), bg::GamepadAxis::LeftTrigger);
}

// What SDL reports arrives as the engine's keys, pad parts and mouse buttons.
TEST(SdlEvents, KeysPadAndMouseArriveAsEngineValues) {
  Harness h;
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
  bg::sdl::HandleInputEvent(key);
  SDL_Event repeat = key;
  repeat.key.keysym.scancode = SDL_SCANCODE_Q;
  repeat.key.repeat = 1;  // a held key's repeats are not presses
  bg::sdl::HandleInputEvent(repeat);
  SDL_Event pad{};
  pad.type = SDL_CONTROLLERBUTTONDOWN;
  pad.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_UP;
  bg::sdl::HandleInputEvent(pad);
  SDL_Event stick{};
  stick.type = SDL_CONTROLLERAXISMOTION;
  stick.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
  // The lowest 16-bit value has no positive twin: divided by 32767 it gives -1.00003, which would
  // miss the 1e-5 tolerance below. The conversion therefore has to end at a full 1.
  stick.caxis.value = -32768;  // pushed all the way up
  bg::sdl::HandleInputEvent(stick);
  SDL_Event mouse{};
  mouse.type = SDL_MOUSEBUTTONDOWN;
  mouse.button.button = SDL_BUTTON_MIDDLE;
  bg::sdl::HandleInputEvent(mouse);
  // All five events are handled before this one frame, so none of them may push out another.
  h.Frame();
  EXPECT_TRUE(Input::GetKeyDown(bg::Key::LeftShift));
  EXPECT_TRUE(Input::GetButtonDown("Sprint"));
  EXPECT_FALSE(Input::GetKey(bg::Key::Q));
  EXPECT_TRUE(Input::GetButtonDown("Light")) << "the pad's dpad up";
  EXPECT_NEAR(Input::GetAxis("Vertical"), 1, 1e-5f);
  EXPECT_TRUE(Input::GetMouseButton(bg::MouseButton::Middle));
  EXPECT_FALSE(Input::GetMouseButton(bg::MouseButton::Left));
}

// Jump is read while held, sprint and crouch on the press, from the keys the bindings file gives.
TEST(GameHelperInput, JumpSprintAndCrouchComeFromTheBoundKeys) {
  Harness h;  // loads content/input/bindings.json
  struct Case {
    bg::Key key;
    // A plain function pointer works because the helper's readers are static.
    bool (*read)();
    bool whileHeld;  // still true on the frames after the press
  };
  const Case cases[] = {{bg::Key::Space, &KT::KT_GameHelper::GetJump, true},
                        {bg::Key::LeftShift, &KT::KT_GameHelper::GetSprint, false},
                        {bg::Key::C, &KT::KT_GameHelper::GetCrouch, false}};
  for (const Case& c : cases) {
    const std::string name(bg::KeyName(c.key));
    EXPECT_FALSE(c.read()) << name;
    Input::InjectKey(c.key, true);
    h.Frame();
    EXPECT_TRUE(c.read()) << name;
    h.Frame();
    // On the second frame the key is still down. Jump must still read true, while sprint and
    // crouch have had their one frame and read false.
    EXPECT_EQ(c.read(), c.whileHeld) << name;
    Input::InjectKey(c.key, false);
    h.Frame();
    EXPECT_FALSE(c.read()) << name;
  }
  // The helper reads only the named actions: rebinding the action moves the key with it.
  ASSERT_TRUE(Input::LoadBindings(std::string(BG_SOURCE_DIR) + "/tests/data/input/rebound.json"));
  // Both keys go down together, so the first check alone does not tell which one jumps. Letting go
  // of J while Space stays held settles it.
  Input::InjectKey(bg::Key::Space, true);
  Input::InjectKey(bg::Key::J, true);
  h.Frame();
  EXPECT_TRUE(KT::KT_GameHelper::GetJump()) << "J jumps";
  Input::InjectKey(bg::Key::J, false);
  h.Frame();
  EXPECT_FALSE(KT::KT_GameHelper::GetJump()) << "Space no longer jumps";
  // Bindings belong to the static Input and not to this harness, so the usual ones are put back
  // before the test ends.
  ASSERT_TRUE(Input::LoadBindings(std::string(BG_SOURCE_DIR) + "/content/input/bindings.json"));
}

TEST(BindingsFile, RejectsMalformedFilesWithAReason) {
  struct Case {
    // Each case pairs a broken text with a word its error must contain, so the message leads the
    // reader to the bad entry. The cases cover a wrong top-level type, a missing name, unknown
    // keys and parts, and values of the wrong type.
    const char* json;
    const char* reasonPart;
  };
  for (const Case& c : {Case{"[1,2]", "JSON object"}, Case{"{\"axes\": 3}", "axes"},
                        Case{"{\"buttons\": [{\"keys\": [\"Space\"]}]}", "name"},
                        Case{"{\"buttons\": [{\"name\": \"Jump\", \"keys\": [\"NoSuchKey\"]}]}", "NoSuchKey"},
                        Case{"{\"buttons\": [{\"name\": \"Jump\", \"gamepad\": [\"zz\"]}]}", "gamepad"},
                        Case{"{\"axes\": [{\"name\": \"X\", \"mouse\": \"z\"}]}", "mouse"},
                        Case{"{\"mouseLookScale\": \"fast\"}", "wrong type"},
                        Case{"{\"axes\": [{\"name\": \"X\", \"gamepadInvert\": 1}]}", "wrong type"}}) {
    std::string error;
    EXPECT_FALSE(bg::Bindings::Parse(c.json, error).has_value()) << c.json;
    EXPECT_NE(error.find(c.reasonPart), std::string::npos) << c.json << " -> " << error;
  }
  std::string error;
  // An empty object is valid, so no section of the file is required.
  EXPECT_TRUE(bg::Bindings::Parse("{}", error).has_value());
}

TEST(BindingsFile, ReadsKeysPadPartsAndMouseButtonsByName) {
  std::string error;
  // Covers the spellings a file may use: key names in any case, a pad axis with a leading plus,
  // and mouse buttons by SDL's numbers, where 1 is left, 3 is right and 5 is X2.
  const auto b = bg::Bindings::Parse(R"({
    "pointerLockKey": "tab", "lookHoldMouseButton": 3,
    "axes": [{ "name": "H", "negative": ["A"], "positive": ["Right"], "gamepad": "+leftx" }],
    "buttons": [{ "name": "Fire", "keys": ["Left Ctrl", "Keypad 0"], "mouse": [1, 5],
                  "gamepad": ["rightshoulder", "righttrigger"] }]
  })", error);
  // Parse returns an optional, so this has to hold before b is dereferenced below.
  ASSERT_TRUE(b.has_value()) << error;
  EXPECT_EQ(b->pointerLockKey, bg::Key::Tab);
  EXPECT_EQ(b->lookHoldMouseButton, bg::MouseButton::Right);
  ASSERT_EQ(b->axes.size(), 1u);
  EXPECT_EQ(b->axes[0].negative, std::vector<bg::Key>{bg::Key::A});
  EXPECT_EQ(b->axes[0].positive, std::vector<bg::Key>{bg::Key::Right});
  EXPECT_EQ(b->axes[0].padAxis, bg::GamepadAxis::LeftX);
  ASSERT_EQ(b->buttons.size(), 1u);
  // The extra parentheses are needed: without them the macro would take the comma inside the
  // braces as the start of another argument.
  EXPECT_EQ(b->buttons[0].keys, (std::vector<bg::Key>{bg::Key::LeftCtrl, bg::Key::Keypad0}));
  EXPECT_EQ(b->buttons[0].mouseButtons, (std::vector<bg::MouseButton>{bg::MouseButton::Left, bg::MouseButton::X2}));
  // The file has a single gamepad list, but the parser splits it: real buttons go to padButtons
  // and the triggers, which are axes, go to padTriggers.
  EXPECT_EQ(b->buttons[0].padButtons, std::vector<bg::GamepadButton>{bg::GamepadButton::RightShoulder});
  EXPECT_EQ(b->buttons[0].padTriggers, std::vector<bg::GamepadAxis>{bg::GamepadAxis::RightTrigger});

  // No look button: 0 (or a button no mouse has) leaves looking to the locked pointer.
  for (const char* text : {"{}", R"({"lookHoldMouseButton": 0})", R"({"lookHoldMouseButton": 9})"}) {
    // A button number that no mouse has is accepted and means none, whereas an unknown key name
    // makes the whole file fail.
    const auto none = bg::Bindings::Parse(text, error);
    ASSERT_TRUE(none.has_value()) << text;
    EXPECT_FALSE(none->lookHoldMouseButton.has_value()) << text;
  }
}

}  // namespace
