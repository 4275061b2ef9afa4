/*
 * Turns SDL device events and synthetic input into per-frame touch, key, mouse and gamepad state,
 * and answers queries on named controls from it. Events are translated to RawEvent as they arrive
 * and appended to a locked queue. NewFrame first clears the edges of the frame before, then takes
 * the queue and applies it in order, so readers see one steady picture until the next call.
 * GetAxis and the GetButton family merge three sources: overrides, values the control kit
 * published, and the device state seen through the loaded bindings. All of them share the single
 * State returned by S().
 */
#include "platform/input/input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>

#include "platform/app/app.h"
#include "platform/input/bindings.h"
#include "platform/input/input_sdl.h"
#include "platform/log/log.h"
#include "platform/render/window.h"
#include "platform/render/window_sdl.h"
#include "platform/scene/scene_manager.h"
#include "platform/time/time.h"

namespace bg {
namespace {

// What arrives between frames, already in our units, waiting for the next frame start.
struct RawEvent {
  // The kind decides what the other fields mean. For PadAdded the id is an SDL device index, while
  // for PadRemoved it is a joystick instance id; Press and Release use name and leave id alone.
  enum Kind { TouchDown, TouchMove, TouchUp, Key, MouseButton, MouseMotion, PadAxis, PadButton, PadAdded,
              PadRemoved, Press, Release, FocusLost, Wheel } kind;
  int id = 0;
  glm::vec2 pos{0}, rel{0};
  float value = 0;
  bool down = false;
  std::string name;
};

// Leaves value, down and name at their defaults; callers that need them set them before queueing.
RawEvent Ev(RawEvent::Kind kind, int id = 0, glm::vec2 pos = glm::vec2(0), glm::vec2 rel = glm::vec2(0)) {
  RawEvent e{};
  e.kind = kind;
  e.id = id;
  e.pos = pos;
  e.rel = rel;
  return e;
}

// Does no range check, so GetKey and the other raw getters compare the result with the array size
// before indexing.
template <class E>
constexpr size_t Idx(E e) {
  return static_cast<size_t>(e);
}

// Count serves as the array length, so new axes and buttons have to be declared before it in their
// enums.
constexpr int kPadAxes = int(GamepadAxis::Count), kPadButtons = int(GamepadButton::Count);

// held lasts from press to release, while down and up are edges that live for one frame. A press
// and release inside the same frame leave both edges set with held false.
struct ButtonState {
  bool held = false, down = false, up = false;
};

// All input state in one place. Lists and edge arrays are rebuilt by NewFrame; held states,
// bindings and mutes carry over from frame to frame.
struct State {
  std::mutex queueLock;  // SDL may report device events from its own threads
  std::vector<RawEvent> queue;

  // An ended touch stays listed until the next NewFrame, so readers get one frame in which to see
  // the Ended phase.
  std::vector<Touch> touches;
  std::vector<TouchEvent> events;
  // Maps SDL's finger ids to our own touch ids for as long as the finger is down.
  std::vector<std::pair<SDL_FingerID, int>> fingerIds;
  // Counts up from 0, so a finger's id never equals kMouseTouchId, which is -1.
  int nextTouchId = 0;
  bool mouseTouchOverUI = false;  // the mouse press that is held began on the UI

  std::array<bool, kKeyCodeCount> keys{}, keysDown{}, keysUp{};
  std::array<bool, kMouseButtonCount> mouse{}, mouseDown{}, mouseUp{};
  glm::vec2 mousePos{0}, mouseRel{0}, wheel{0};
  bool pointerLocked = false;

  SDL_GameController* pad = nullptr;
  SDL_JoystickID padId = -1;
  // The previous frame's axes are kept because a trigger has no edge event of its own: its down
  // and up are found by comparing the two arrays.
  std::array<float, kPadAxes> padAxes{}, padAxesPrev{};
  std::array<bool, kPadButtons> padButtons{}, padDown{}, padUp{};

  // What the control kit published, with the frame it was published in. Values stay readable
  // until the kit publishes again, so fixed steps (which run before the UI in a frame) still see
  // last frame's stick; a control that stopped publishing drops out after one frame.
  struct Published {
    float axis = 0;
    ButtonState button;
    uint64_t frame = 0;
  };
  // std::less<> lets these maps be searched with a string_view without building a std::string for
  // each lookup.
  std::map<std::string, Published, std::less<>> publishedAxes, publishedButtons;
  // Starts at 1 so that a new Published entry, whose frame is 0, never looks as if it had been
  // written in the current frame.
  uint64_t frame = 1;
  // An entry here wins by being present, whatever its value, so an override of 0 holds an axis at
  // rest.
  std::map<std::string, float, std::less<>> axisOverrides;
  std::map<std::string, ButtonState, std::less<>> buttonOverrides;
  std::map<std::string, bool, std::less<>> swipeIn;
  std::set<std::string, std::less<>> muted;

  std::optional<Bindings> bindings;
  glm::vec2 screen{1280, 720};
  bool watching = false;
};

// Built on first use, so it does not depend on the order in which static objects are initialised.
State& S() {
  static State s;
  return s;
}

// Takes queueLock itself. The mutex is not recursive, so a caller must have let go of it first.
void Queue(RawEvent e) {
  std::lock_guard lock(S().queueLock);
  S().queue.push_back(std::move(e));
}

// The pointer goes into the touches vector, so it must not be kept across anything that adds or
// removes touches. Ended touches are found too.
Touch* FindTouch(int id) {
  for (Touch& t : S().touches)
    if (t.id == id) return &t;
  return nullptr;
}

// Returns -1000 for an unknown finger when create is false, a value that neither finger ids nor
// the mouse id use. HandleInputEvent calls it with queueLock held.
int TouchIdForFinger(SDL_FingerID finger, bool create) {
  State& s = S();
  for (auto& [f, id] : s.fingerIds)
    if (f == finger) return id;
  if (!create) return -1000;
  const int id = s.nextTouchId++;
  s.fingerIds.emplace_back(finger, id);
  return id;
}

// Once forgotten, a finger that lands again gets a new id, so a quick second tap in the same frame
// is not mistaken for the ended touch still in the list.
void ForgetFinger(int id) {
  auto& f = S().fingerIds;
  f.erase(std::remove_if(f.begin(), f.end(), [&](auto& p) { return p.second == id; }), f.end());
}

// Window points -> screen pixels, origin bottom-left.
glm::vec2 FromWindow(Uint32 windowId, int x, int y) {
  // Example: a 1280x720 window with a 2560x1440 drawable has scale 2, so the point (100, 50)
  // becomes (200, 1440 - 100) = (200, 1340). If the window is unknown or has no size, the scale
  // stays 1.
  const glm::vec2 screen = S().screen;
  int w = 0, h = 0;
  if (SDL_Window* win = SDL_GetWindowFromID(windowId)) SDL_GetWindowSize(win, &w, &h);
  const glm::vec2 scale = (w > 0 && h > 0) ? screen / glm::vec2(w, h) : glm::vec2(1);
  return {x * scale.x, screen.y - y * scale.y};
}

// Reads the drawable size, which can be larger than the window size on high-density displays. A
// zero size is ignored and the last good one stays, so later scaling never works with an empty
// screen.
void RefreshScreenSize() {
  if (SDL_Window* win = SDL_GL_GetCurrentWindow()) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(win, &w, &h);
    if (w > 0 && h > 0) S().screen = {float(w), float(h)};
  }
}

// Moves one touch through its phases and logs each accepted change in events. A move or up for a
// touch that is not listed, or has already ended, is dropped.
void ApplyTouch(const RawEvent& e) {
  State& s = S();
  Touch* t = FindTouch(e.id);
  switch (e.kind) {
    case RawEvent::TouchDown:
      if (t) break;  // a second down for a held finger is noise
      s.touches.push_back(Touch{e.id, e.pos, e.pos, glm::vec2(0), TouchPhase::Began, false});
      s.events.push_back({e.id, TouchPhase::Began, e.pos});
      break;
    case RawEvent::TouchMove:
      if (!t || t->phase == TouchPhase::Ended) break;
      // Adds up, since several moves can arrive in one frame: x going 10, 14, 20 gives 4 + 6 = 10.
      t->delta += e.pos - t->position;
      t->position = e.pos;
      // Began is kept for the whole first frame, or a reader looking at the phase would miss a
      // touch that starts and moves at once. The Moved event is still logged.
      if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
      s.events.push_back({e.id, TouchPhase::Moved, e.pos});
      break;
    case RawEvent::TouchUp:
      if (!t || t->phase == TouchPhase::Ended) break;
      // The lift carries a position of its own, so the last stretch of travel still counts in
      // delta.
      t->delta += e.pos - t->position;
      t->position = e.pos;
      t->phase = TouchPhase::Ended;
      s.events.push_back({e.id, TouchPhase::Ended, e.pos});
      break;
    default:
      break;
  }
}

// One pad is used at a time: while it is open, further pads are passed over.
void OpenPad(int deviceIndex) {
  State& s = S();
  if (s.pad || !SDL_IsGameController(deviceIndex)) return;
  s.pad = SDL_GameControllerOpen(deviceIndex);
  if (s.pad) {
    // The instance id is kept because a removal event names the pad by it and not by the device
    // index used for opening.
    s.padId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(s.pad));
    log::Info("input: gamepad \"%s\" connected", SDL_GameControllerName(s.pad));
  }
}

// Applies one queued event to the state. Edges are set by comparing with the held flag before that
// flag is overwritten, so a repeated down or up makes no second edge.
void Apply(const RawEvent& e) {
  State& s = S();
  switch (e.kind) {
    case RawEvent::TouchDown:
    case RawEvent::TouchMove:
    case RawEvent::TouchUp:
      ApplyTouch(e);
      break;
    case RawEvent::Key:
      if (e.id <= 0 || e.id >= kKeyCodeCount) break;
      if (e.down && !s.keys[e.id]) s.keysDown[e.id] = true;
      if (!e.down && s.keys[e.id]) s.keysUp[e.id] = true;
      s.keys[e.id] = e.down;
      // Toggles on each down event of the lock key and takes effect at once, so mouse events later
      // in the same queue already see the new lock state.
      if (e.down && s.bindings && e.id == int(s.bindings->pointerLockKey)) Input::SetPointerLocked(!s.pointerLocked);
      break;
    case RawEvent::MouseButton: {
      if (e.id < 0 || e.id >= int(s.mouse.size())) break;
      if (e.down && !s.mouse[e.id]) s.mouseDown[e.id] = true;
      if (e.down && e.id == int(MouseButton::Left)) s.mouseTouchOverUI = false;  // the UI judges each press anew
      if (!e.down && s.mouse[e.id]) s.mouseUp[e.id] = true;
      s.mouse[e.id] = e.down;
      s.mousePos = e.pos;
      // The left button is one more finger, unless the pointer is locked for looking.
      if (e.id == int(MouseButton::Left) && !s.pointerLocked) {
        // A copy of the event is fed through ApplyTouch under the fixed mouse id, so code that
        // reads touches works with a mouse as well.
        RawEvent t = e;
        t.kind = e.down ? RawEvent::TouchDown : RawEvent::TouchUp;
        t.id = Input::kMouseTouchId;
        ApplyTouch(t);
      }
      break;
    }
    case RawEvent::MouseMotion: {
      s.mousePos = e.pos;
      // Summed over the frame's motion events; NewFrame sets it back to zero.
      s.mouseRel += e.rel;
      // Motion becomes a touch move while the left button is held; plain hovering makes no touch.
      if (s.mouse[Idx(MouseButton::Left)] && !s.pointerLocked) {
        RawEvent t = e;
        t.kind = RawEvent::TouchMove;
        t.id = Input::kMouseTouchId;
        ApplyTouch(t);
      }
      break;
    }
    case RawEvent::PadAxis:
      if (e.id >= 0 && e.id < kPadAxes) s.padAxes[e.id] = e.value;
      break;
    case RawEvent::PadButton:
      if (e.id < 0 || e.id >= kPadButtons) break;
      if (e.down && !s.padButtons[e.id]) s.padDown[e.id] = true;
      if (!e.down && s.padButtons[e.id]) s.padUp[e.id] = true;
      s.padButtons[e.id] = e.down;
      break;
    case RawEvent::PadAdded:
      OpenPad(e.id);
      break;
    case RawEvent::PadRemoved:
      if (s.pad && e.id == s.padId) {
        SDL_GameControllerClose(s.pad);
        s.pad = nullptr;
        s.padId = -1;
        // Puts sticks and buttons to rest, since no further events will come from this pad to
        // release them.
        s.padAxes.fill(0);
        s.padButtons.fill(false);
        log::Info("input: gamepad disconnected");
      }
      break;
    case RawEvent::Wheel:
      s.wheel += e.rel;
      break;
    case RawEvent::FocusLost:
      // Keys released while another window had focus never report: let go of everything now.
      for (size_t k = 0; k < s.keys.size(); ++k)
        if (s.keys[k]) s.keys[k] = false, s.keysUp[k] = true;
      for (size_t b = 0; b < s.mouse.size(); ++b)
        if (s.mouse[b]) s.mouse[b] = false, s.mouseUp[b] = true;
      for (Touch& t : s.touches)
        if (t.phase != TouchPhase::Ended) {
          t.phase = TouchPhase::Ended;
          s.events.push_back({t.id, TouchPhase::Ended, t.position});
        }
      // With the mapping gone, later motion or lift events from these fingers find no id and are
      // dropped until the finger lands anew.
      s.fingerIds.clear();
      break;
    case RawEvent::Press: {
      ButtonState& b = s.buttonOverrides[e.name];
      // Pressing a button that is already held gives no new down edge.
      if (!b.held) b.down = true;
      b.held = true;
      break;
    }
    case RawEvent::Release: {
      auto it = s.buttonOverrides.find(e.name);
      // The entry stays in the map after release so that its up edge can be read this frame; the
      // next NewFrame removes it.
      if (it != s.buttonOverrides.end() && it->second.held) {
        it->second.held = false;
        it->second.up = true;
      }
      break;
    }
  }
}

// SDL ignores the return value of an event watch, and may call it on whichever thread adds the
// event.
int SdlEventWatch(void*, SDL_Event* e) {
  sdl::HandleInputEvent(*e);
  return 0;
}

// Example with a dead zone of 0.2: a stick at -0.6 gives (0.6 - 0.2) / 0.8 = 0.5, and copysign
// makes it -0.5. The output starts from 0 at the edge of the zone, so there is no jump.
float PadAxisValue(GamepadAxis axis) {
  const State& s = S();
  const float v = s.padAxes[Idx(axis)];
  const float dz = s.bindings ? s.bindings->padDeadZone : 0.0f;
  if (std::fabs(v) <= dz) return 0.0f;
  // Rescale past the dead zone so a stick still reaches 1 at full tilt.
  return std::copysign((std::fabs(v) - dz) / (1.0f - dz), v);
}

// Keeps a mouse press that began on the UI from also firing the named buttons bound to the mouse.
// With the pointer locked, the mark does not count.
bool MouseAllowed() { return !S().mouseTouchOverUI || S().pointerLocked; }

// Decides whether mouse travel feeds the look axes: while the pointer is locked, or while the
// bound hold button is down.
bool Looking() {
  const State& s = S();
  if (s.pointerLocked) return true;
  const std::optional<MouseButton> b = s.bindings ? s.bindings->lookHoldMouseButton : std::nullopt;
  return b && s.mouse[Idx(*b)];
}

// Runs the test on each binding with this name until one passes, so a name may appear in several
// entries. Without bindings the answer is false.
template <class F>
bool AnyBound(std::string_view name, F&& test) {
  const State& s = S();
  if (!s.bindings) return false;
  for (const ButtonBinding& b : s.bindings->buttons)
    if (b.name == name && test(b)) return true;
  return false;
}

}  // namespace

// Missing bindings do not make this fail; touches, published controls and overrides work without
// them. Reset comes first and leaves bindings alone, so the order of the two calls is free of side
// effects.
bool Input::Init(App& app) {
  Reset();
  LoadBindings(SceneManager::ContentRoot() + "/input/bindings.json");
  // Without a window there is no drawable to measure, so the size comes from the app options and
  // SDL is left untouched.
  if (app.headless()) {
    SetScreenSize({float(app.options().windowWidth), float(app.options().windowHeight)});
    return true;
  }
  RefreshScreenSize();
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
      log::Warn("input: no gamepad support (%s)", SDL_GetError());
    if (Window* w = Window::Current()) {
      // The window polls SDL and hands every event on; HandleEvent only queues it.
      sdl::AddEventListener(*w, [](const SDL_Event& e) { sdl::HandleInputEvent(e); });
    } else {
      // A window made elsewhere (tools, GL tests): a watch sees every event as SDL queues it.
      SDL_AddEventWatch(SdlEventWatch, nullptr);
      // Remembered so that Shutdown removes the watch only if it was added here.
      S().watching = true;
    }
  } else {
    log::Warn("input: no window; only synthetic input will arrive");
  }
  return true;
}

// The pad is closed before its SDL subsystem is shut down, because the handle belongs to that
// subsystem.
void Input::Shutdown() {
  State& s = S();
  if (s.watching) SDL_DelEventWatch(SdlEventWatch, nullptr);
  s.watching = false;
  if (s.pad) SDL_GameControllerClose(s.pad);
  s.pad = nullptr;
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// The size is read every frame, so a resize is noticed without handling its event. The quit flag
// is left as it was.
void Input::PollEvents(bool&) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) RefreshScreenSize();
  NewFrame();
}

// Order matters: old edges and sums are cleared before the queue is applied, or this frame's
// presses would be wiped as soon as they were set.
void Input::NewFrame() {
  State& s = S();
  s.touches.erase(std::remove_if(s.touches.begin(), s.touches.end(),
                                 [](const Touch& t) { return t.phase == TouchPhase::Ended; }),
                  s.touches.end());
  for (Touch& t : s.touches) {
    // Resting is the starting guess for each touch still down; a queued move turns it into Moved
    // again.
    t.phase = TouchPhase::Stationary;
    t.delta = glm::vec2(0);
  }
  s.events.clear();
  s.keysDown.fill(false);
  s.keysUp.fill(false);
  s.mouseDown.fill(false);
  s.mouseUp.fill(false);
  s.padDown.fill(false);
  s.padUp.fill(false);
  // Must be copied before the queue is applied, or both arrays would match and trigger edges would
  // never show.
  s.padAxesPrev = s.padAxes;
  s.mouseRel = glm::vec2(0);
  s.wheel = glm::vec2(0);
  ++s.frame;
  // Clears the edges and drops entries no longer held. erase returns the next valid iterator,
  // which keeps the loop going after a removal.
  for (auto it = s.buttonOverrides.begin(); it != s.buttonOverrides.end();) {
    it->second.down = it->second.up = false;
    it = it->second.held ? std::next(it) : s.buttonOverrides.erase(it);
  }

  std::vector<RawEvent> queue;
  {
    // The lock covers just the swap. Applying an event can call into SDL, which may report new
    // events back to Queue; those wait for the next frame.
    std::lock_guard lock(s.queueLock);
    queue.swap(s.queue);
  }
  for (const RawEvent& e : queue) Apply(e);
}

// Bindings, the screen size, an opened pad and the frame counter are kept, so input can go on
// without another Init.
void Input::Reset() {
  State& s = S();
  {
    std::lock_guard lock(s.queueLock);
    s.queue.clear();
  }
  s.touches.clear();
  s.events.clear();
  s.fingerIds.clear();
  s.nextTouchId = 0;
  s.mouseTouchOverUI = false;
  s.keys.fill(false);
  s.keysDown.fill(false);
  s.keysUp.fill(false);
  s.mouse.fill(false);
  s.mouseDown.fill(false);
  s.mouseUp.fill(false);
  s.mouseRel = s.mousePos = glm::vec2(0);
  s.pointerLocked = false;
  s.padAxes.fill(0);
  s.padAxesPrev.fill(0);
  s.padButtons.fill(false);
  s.padDown.fill(false);
  s.padUp.fill(false);
  s.publishedAxes.clear();
  s.publishedButtons.clear();
  s.axisOverrides.clear();
  s.buttonOverrides.clear();
  s.swipeIn.clear();
  s.muted.clear();
}

// The old bindings are replaced in either case: a missing or malformed file leaves none, and the
// bound devices then feed no named control.
bool Input::LoadBindings(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    log::Warn("input: no desktop bindings at %s; keyboard, mouse and gamepad do nothing", path.c_str());
    S().bindings.reset();
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  S().bindings = Bindings::Parse(text.str(), error);
  if (!S().bindings) log::Error("input: bad bindings file %s: %s", path.c_str(), error.c_str());
  return S().bindings.has_value();
}

// ---- events ------------------------------------------------------------------------------

namespace {
// Reset does not clear this, so a reader looks for a change against an earlier value and not for
// zero.
uint64_t g_deviceInputs = 0;
}  // namespace

uint64_t Input::DeviceInputCount() { return g_deviceInputs; }

// Translates an SDL event to our units and queues it. Key, button and axis states are not touched
// here; they change when NewFrame applies the queue.
void sdl::HandleInputEvent(const SDL_Event& e) {
  // Key repeats are left out. An axis counts once past 16000 of 32767, about 0.49 of full travel,
  // and each further report beyond that counts again.
  const bool pressed = e.type == SDL_FINGERDOWN || (e.type == SDL_KEYDOWN && !e.key.repeat) ||
                       e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_CONTROLLERBUTTONDOWN ||
                       (e.type == SDL_CONTROLLERAXISMOTION && std::abs(e.caxis.value) > 16000);
  if (pressed) ++g_deviceInputs;
  RawEvent r{};
  switch (e.type) {
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const bool down = e.type == SDL_FINGERDOWN;
      r.kind = down ? RawEvent::TouchDown : e.type == SDL_FINGERUP ? RawEvent::TouchUp : RawEvent::TouchMove;
      {
        // The inner scope releases the lock before Queue takes it again at the end; holding it
        // that long would deadlock.
        std::lock_guard lock(S().queueLock);
        // A touch id is created on finger down alone, so a motion or lift of a finger we do not
        // know ends here.
        r.id = TouchIdForFinger(e.tfinger.fingerId, down);
        if (r.id == -1000) return;
        if (e.type == SDL_FINGERUP) ForgetFinger(r.id);
      }
      const glm::vec2 screen = S().screen;
      // SDL gives fingers as fractions of the window with y growing downwards. On a 1280x720
      // screen, (0.25, 0.25) becomes (320, 0.75 * 720) = (320, 540).
      r.pos = {e.tfinger.x * screen.x, (1.0f - e.tfinger.y) * screen.y};
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (e.key.repeat) return;
      r.kind = RawEvent::Key;
      r.id = int(KeyFromScancode(e.key.keysym.scancode));
      if (r.id == int(Key::Unknown)) return;
      r.down = e.type == SDL_KEYDOWN;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID) return;  // SDL's copy of a finger
      if (const std::optional<MouseButton> b = MouseButtonFromSdl(e.button.button)) r.id = int(*b);
      else return;
      r.kind = RawEvent::MouseButton;
      r.down = e.type == SDL_MOUSEBUTTONDOWN;
      r.pos = FromWindow(e.button.windowID, e.button.x, e.button.y);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      r.kind = RawEvent::MouseMotion;
      r.pos = FromWindow(e.motion.windowID, e.motion.x, e.motion.y);
      // The y travel is negated to match positions, where y grows upwards. It stays in window
      // points and is not scaled to pixels.
      r.rel = {float(e.motion.xrel), float(-e.motion.yrel)};
      break;
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
      // With a flipped wheel direction SDL reports the opposite sign; multiplying by -1 brings it
      // back to the usual one.
      const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      r.kind = RawEvent::Wheel;
      r.rel = glm::vec2(float(e.wheel.x), float(e.wheel.y)) * flip;
      break;
    }
    case SDL_CONTROLLERAXISMOTION:
      if (const std::optional<GamepadAxis> a = GamepadAxisFromSdl(e.caxis.axis)) r.id = int(*a);
      else return;
      r.kind = RawEvent::PadAxis;
      // The lowest raw value, -32768, would give slightly less than -1, hence the clamp.
      r.value = std::clamp(e.caxis.value / 32767.0f, -1.0f, 1.0f);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (const std::optional<GamepadButton> b = GamepadButtonFromSdl(e.cbutton.button)) r.id = int(*b);
      else return;
      r.kind = RawEvent::PadButton;
      r.down = e.type == SDL_CONTROLLERBUTTONDOWN;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return;
      r.kind = RawEvent::FocusLost;
      break;
    case SDL_CONTROLLERDEVICEADDED:
      r.kind = RawEvent::PadAdded;
      r.id = e.cdevice.which;
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      r.kind = RawEvent::PadRemoved;
      r.id = e.cdevice.which;
      break;
    default:
      return;
  }
  Queue(std::move(r));
}

// Injected touches use the caller's id as it is, without the finger mapping, and take effect at
// the next NewFrame like device events.
void Input::InjectTouchDown(int id, glm::vec2 pos) { Queue(Ev(RawEvent::TouchDown, id, pos)); }
void Input::InjectTouchMove(int id, glm::vec2 pos) { Queue(Ev(RawEvent::TouchMove, id, pos)); }
void Input::InjectTouchUp(int id, glm::vec2 pos) { Queue(Ev(RawEvent::TouchUp, id, pos)); }
void Input::InjectKey(Key key, bool down) {
  RawEvent r = Ev(RawEvent::Key, int(key));
  r.down = down;
  Queue(r);
}
// Follows the same path as a real click, so the left button also makes the mouse touch while the
// pointer is not locked.
void Input::InjectMouseButton(MouseButton button, bool down, glm::vec2 pos) {
  RawEvent r = Ev(RawEvent::MouseButton, int(button), pos);
  r.down = down;
  Queue(r);
}
void Input::InjectMouseWheel(glm::vec2 notches) { Queue(Ev(RawEvent::Wheel, 0, glm::vec2(0), notches)); }
void Input::InjectMouseMotion(glm::vec2 pos, glm::vec2 rel) { Queue(Ev(RawEvent::MouseMotion, 0, pos, rel)); }
void Input::InjectGamepadAxis(GamepadAxis axis, float value) {
  RawEvent r = Ev(RawEvent::PadAxis, int(axis));
  r.value = std::clamp(value, -1.0f, 1.0f);
  Queue(r);
}
void Input::InjectGamepadButton(GamepadButton button, bool down) {
  RawEvent r = Ev(RawEvent::PadButton, int(button));
  r.down = down;
  Queue(r);
}

// ---- named controls ----------------------------------------------------------------------

float Input::GetAxis(std::string_view name) {
  // Muting is checked first, then the override, which is returned as it is, without clamping. The
  // remaining sources compete by size.
  const State& s = S();
  if (s.muted.count(name)) return 0;
  if (auto it = s.axisOverrides.find(name); it != s.axisOverrides.end()) return it->second;
  // The strongest source wins, so a resting stick never masks a pressed key.
  float best = 0;
  // Compares magnitudes but keeps the sign: after 0.3, an offer of -0.8 wins. On a tie the earlier
  // offer stays.
  auto offer = [&](float v) {
    if (std::fabs(v) > std::fabs(best)) best = v;
  };
  // Accepts a value from this frame or the one before: published in frame 41, it is still read in
  // 42 but no longer in 43.
  if (auto it = s.publishedAxes.find(name); it != s.publishedAxes.end() && it->second.frame + 1 >= s.frame)
    offer(it->second.axis);
  if (s.bindings) {
    for (const AxisBinding& a : s.bindings->axes) {
      if (a.name != name) continue;
      // One key on each side cancels out: 1 - 1 = 0. Two negative keys alone add up to -2, which
      // the clamp brings back to -1.
      float keys = 0;
      for (Key k : a.positive) keys = s.keys[Idx(k)] ? 1.0f : keys;
      for (Key k : a.negative) keys -= s.keys[Idx(k)] ? 1.0f : 0.0f;
      offer(std::clamp(keys, -1.0f, 1.0f));
      // The scale comes after the dead zone, so a pad axis may go beyond 1 when padScale does.
      if (a.padAxis) offer(PadAxisValue(*a.padAxis) * (a.padInvert ? -1.0f : 1.0f) * a.padScale);
      if (a.mouse && Looking()) {
        // Dividing by the frame time turns travel into speed, so the value does not depend on
        // frame rate. With a scale of 0.01, 10 points in 0.02 s and 5 points in 0.01 s both give
        // 5. A zero delta falls back to 1/60 to avoid dividing by zero.
        const float dt = Time::unscaledDeltaTime > 0 ? Time::unscaledDeltaTime : 1.0f / 60.0f;
        offer((a.mouse == 'x' ? s.mouseRel.x : s.mouseRel.y) * s.bindings->mouseLookScale / dt);
      }
    }
  }
  return best;
}

// True if one source holds the button. An override that is not held does not force false; the
// other sources are still asked.
bool Input::GetButton(std::string_view name) {
  const State& s = S();
  if (s.muted.count(name)) return false;
  if (auto it = s.buttonOverrides.find(name); it != s.buttonOverrides.end() && it->second.held) return true;
  if (auto it = s.publishedButtons.find(name);
      it != s.publishedButtons.end() && it->second.frame + 1 >= s.frame && it->second.button.held)
    return true;
  return AnyBound(name, [&](const ButtonBinding& b) {
    for (Key k : b.keys)
      if (s.keys[Idx(k)]) return true;
    for (MouseButton m : b.mouseButtons)
      if (s.mouse[Idx(m)] && MouseAllowed()) return true;
    for (GamepadButton p : b.padButtons)
      if (s.padButtons[Idx(p)]) return true;
    // Triggers are compared raw, without the dead zone, and exactly 0.5 does not count as pressed.
    for (GamepadAxis t : b.padTriggers)
      if (s.padAxes[Idx(t)] > 0.5f) return true;
    return false;
  });
}

bool Input::GetButtonDown(std::string_view name) {
  const State& s = S();
  if (s.muted.count(name)) return false;
  if (auto it = s.buttonOverrides.find(name); it != s.buttonOverrides.end() && it->second.down) return true;
  // Edges count only in the frame they were published in.
  if (auto it = s.publishedButtons.find(name);
      it != s.publishedButtons.end() && it->second.frame == s.frame && it->second.button.down)
    return true;
  return AnyBound(name, [&](const ButtonBinding& b) {
    for (Key k : b.keys)
      if (s.keysDown[Idx(k)]) return true;
    for (MouseButton m : b.mouseButtons)
      if (s.mouseDown[Idx(m)] && MouseAllowed()) return true;
    for (GamepadButton p : b.padButtons)
      if (s.padDown[Idx(p)]) return true;
    // Down means crossing the half-way mark since the last frame: 0.4 then 0.7 fires, 0.7 then 0.8
    // does not.
    for (GamepadAxis t : b.padTriggers)
      if (s.padAxes[Idx(t)] > 0.5f && s.padAxesPrev[Idx(t)] <= 0.5f) return true;
    return false;
  });
}

bool Input::GetButtonUp(std::string_view name) {
  const State& s = S();
  if (auto it = s.buttonOverrides.find(name); it != s.buttonOverrides.end() && it->second.up) return true;
  if (auto it = s.publishedButtons.find(name);
      it != s.publishedButtons.end() && it->second.frame == s.frame && it->second.button.up)
    return true;
  return AnyBound(name, [&](const ButtonBinding& b) {
    for (Key k : b.keys)
      if (s.keysUp[Idx(k)]) return true;
    for (MouseButton m : b.mouseButtons)
      if (s.mouseUp[Idx(m)] && MouseAllowed()) return true;
    for (GamepadButton p : b.padButtons)
      if (s.padUp[Idx(p)]) return true;
    // The mirror of the down test: 0.7 then 0.5 counts as released, since the held test needs more
    // than 0.5.
    for (GamepadAxis t : b.padTriggers)
      if (s.padAxes[Idx(t)] <= 0.5f && s.padAxesPrev[Idx(t)] > 0.5f) return true;
    return false;
  });
}

// Several controls may publish the same name in a frame: 0.3, then -0.8, then 0.5 leaves -0.8.
void Input::PublishAxis(std::string_view name, float value) {
  State& s = S();
  auto it = s.publishedAxes.find(name);
  if (it == s.publishedAxes.end()) it = s.publishedAxes.emplace(std::string(name), State::Published{}).first;
  State::Published& p = it->second;
  // The first value of a frame replaces last frame's; later ones this frame keep the strongest.
  if (p.frame != s.frame || std::fabs(value) > std::fabs(p.axis)) p.axis = value;
  p.frame = s.frame;
}

// Within a frame the flags of all controls sharing the name are joined by OR, so one at rest does
// not cancel another that is held. The first call of a new frame starts from a blank state.
void Input::PublishButton(std::string_view name, bool held, bool wentDown, bool wentUp) {
  State& s = S();
  auto it = s.publishedButtons.find(name);
  if (it == s.publishedButtons.end()) it = s.publishedButtons.emplace(std::string(name), State::Published{}).first;
  State::Published& p = it->second;
  if (p.frame != s.frame) p.button = ButtonState{};
  p.frame = s.frame;
  p.button.held |= held;
  p.button.down |= wentDown;
  p.button.up |= wentUp;
}

void Input::SetSwipeIn(std::string_view control, bool accept) {
  auto& m = S().swipeIn;
  auto it = m.find(control);
  if (it == m.end()) m.emplace(std::string(control), accept);
  else it->second = accept;
}

// The fallback is used when the control was never set, which is different from having been set to
// false.
bool Input::SwipeIn(std::string_view control, bool fallback) {
  const auto& m = S().swipeIn;
  auto it = m.find(control);
  return it == m.end() ? fallback : it->second;
}

void Input::SetMuted(std::string_view name, bool muted) {
  auto& m = S().muted;
  if (muted)
    m.emplace(name);
  else if (auto it = m.find(name); it != m.end())
    m.erase(it);
}

bool Input::IsMuted(std::string_view name) { return S().muted.count(name) > 0; }

// Acts at once, without passing through the queue as PressButton does, and lasts until cleared or
// until Reset.
void Input::SetAxisOverride(std::string_view name, float value) {
  auto& m = S().axisOverrides;
  auto it = m.find(name);
  if (it == m.end()) m.emplace(std::string(name), value);
  else it->second = value;
}

void Input::ClearAxisOverride(std::string_view name) {
  auto& m = S().axisOverrides;
  if (auto it = m.find(name); it != m.end()) m.erase(it);
}

// Goes through the queue, so the press lands at a frame start and its down edge is seen for one
// whole frame.
void Input::PressButton(std::string_view name) {
  RawEvent r = Ev(RawEvent::Press);
  r.name = name;
  Queue(std::move(r));
}

void Input::ReleaseButton(std::string_view name) {
  RawEvent r = Ev(RawEvent::Release);
  r.name = name;
  Queue(std::move(r));
}

// Held buttons vanish without an up edge. Presses and releases still waiting in the queue are not
// removed and apply at the next frame.
void Input::ClearOverrides() {
  S().axisOverrides.clear();
  S().buttonOverrides.clear();
}

// ---- raw devices -------------------------------------------------------------------------

const std::vector<Touch>& Input::touches() { return S().touches; }
const std::vector<TouchEvent>& Input::touchEvents() { return S().events; }

// Null when the touch is not listed. The pointer should be used within the frame, since NewFrame
// may move or remove the entry.
const Touch* Input::GetTouch(int id) { return FindTouch(id); }

// The mouse needs a mark of its own because bound mouse buttons are read apart from touches.
// Passing false does not clear that mark; the next left press does.
void Input::MarkTouchOverUI(int id, bool overUI) {
  if (Touch* t = FindTouch(id)) t->overUI = overUI;
  if (id == kMouseTouchId && overUI) S().mouseTouchOverUI = true;
}

// A negative key value turns into a huge size_t in Idx, so the single upper bound check rejects it
// too.
bool Input::GetKey(Key k) { return Idx(k) < kKeyCodeCount && S().keys[Idx(k)]; }
bool Input::GetKeyDown(Key k) { return Idx(k) < kKeyCodeCount && S().keysDown[Idx(k)]; }
bool Input::GetKeyUp(Key k) { return Idx(k) < kKeyCodeCount && S().keysUp[Idx(k)]; }
bool Input::GetMouseButton(MouseButton b) { return Idx(b) < kMouseButtonCount && S().mouse[Idx(b)]; }
glm::vec2 Input::mousePosition() { return S().mousePos; }
glm::vec2 Input::mouseWheel() { return S().wheel; }
bool Input::pointerLocked() { return S().pointerLocked; }

// The flag is set even without a window, so locking can be tested headless; SDL's relative mode is
// switched when there is a window to apply it to.
void Input::SetPointerLocked(bool locked) {
  State& s = S();
  s.pointerLocked = locked;
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GL_GetCurrentWindow())
    SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
  // A locked pointer is for looking: the held mouse finger lets go.
  if (locked)
    if (Touch* t = FindTouch(kMouseTouchId); t && t->phase != TouchPhase::Ended) {
      // Written straight to the lists, so the end shows in the current frame. A later button
      // release finds the touch ended or gone and adds no second end.
      t->phase = TouchPhase::Ended;
      s.events.push_back({kMouseTouchId, TouchPhase::Ended, t->position});
    }
}

glm::vec2 Input::screenSize() { return S().screen; }
// Each side is kept at 1 or more, so no code has to deal with an empty screen.
void Input::SetScreenSize(glm::vec2 size) { S().screen = glm::max(size, glm::vec2(1)); }

}  // namespace bg
