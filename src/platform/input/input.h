#pragma once
// Touches, keys, mouse and gamepad, and the named controls the game reads ("Horizontal", "Jump"...).
// Every source feeds the same names: the on-screen control kit, the desktop bindings
// (content/input/bindings.json) and test overrides. Raw events are queued as they arrive and applied
// at the start of the next frame, so "went down this frame" means the same thing for every reader.
#include <glm/glm.hpp>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app/subsystem.h"
#include "platform/input/keys.h"

namespace bg {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger (or the mouse) on the screen. Positions are in screen pixels, origin bottom-left.
struct Touch {
  int id = 0;
  glm::vec2 position{0};
  glm::vec2 startPosition{0};
  glm::vec2 delta{0};        // movement this frame
  TouchPhase phase = TouchPhase::Began;
  bool overUI = false;       // the UI took it; the game view should ignore it
};

// A touch change in the order it happened this frame (a quick tap begins and ends in one frame).
struct TouchEvent {
  int id = 0;
  TouchPhase phase = TouchPhase::Began;  // Began, Moved or Ended
  glm::vec2 position{0};
};

class Input : public Subsystem {
 public:
  static constexpr int kMouseTouchId = -1;

  const char* name() const override { return "input"; }
  bool Init(App& app) override;
  void Shutdown() override;
  void PollEvents(bool& quitRequested) override;

  // ---- named controls ----------------------------------------------------------------------
  static float GetAxis(std::string_view name);
  static glm::vec2 GetAxis2(std::string_view x, std::string_view y) { return {GetAxis(x), GetAxis(y)}; }
  static bool GetButton(std::string_view name);      // held
  static bool GetButtonDown(std::string_view name);  // went down this frame
  static bool GetButtonUp(std::string_view name);    // went up this frame

  // The control kit publishes what its on-screen controls hold, every frame.
  static void PublishAxis(std::string_view name, float value);
  static void PublishButton(std::string_view name, bool held, bool wentDown, bool wentUp);
  // A look pad accepts fingers that slide onto it while this is set (the game switches it).
  static void SetSwipeIn(std::string_view control, bool accept);
  static bool SwipeIn(std::string_view control, bool fallback);
  // A muted control reads as resting (axis 0, not held, never down) from every source, so a panel
  // over the game can take the keys the player's body also listens to. Its "went up" still reports,
  // so a press that began before the mute ends cleanly.
  static void SetMuted(std::string_view name, bool muted);
  static bool IsMuted(std::string_view name);

  // Tests and automated play: values that win over every other source.
  static void SetAxisOverride(std::string_view name, float value);
  static void ClearAxisOverride(std::string_view name);
  static void PressButton(std::string_view name);    // held from the next frame, down on that frame
  static void ReleaseButton(std::string_view name);  // up on the next frame
  static void ClearOverrides();

  // ---- raw devices -------------------------------------------------------------------------
  static const std::vector<Touch>& touches();
  static const Touch* GetTouch(int id);
  static const std::vector<TouchEvent>& touchEvents();  // this frame, in order
  static void MarkTouchOverUI(int id, bool overUI);
  static bool GetKey(Key key);
  static bool GetKeyDown(Key key);
  static bool GetKeyUp(Key key);
  static bool GetMouseButton(MouseButton button);
  static glm::vec2 mousePosition();  // screen pixels, origin bottom-left
  static glm::vec2 mouseWheel();     // notches this frame; y > 0 scrolls up
  static bool pointerLocked();
  static void SetPointerLocked(bool locked);

  // Screen size in pixels that touches are measured in (the drawable, or the headless size).
  static glm::vec2 screenSize();
  static void SetScreenSize(glm::vec2 size);

  // Presses from the real devices so far (a key, mouse button, finger or pad button going down,
  // a pad stick pushed well over); synthetic input does not count. The autoplay bot hands play
  // over to the person once this moves.
  static uint64_t DeviceInputCount();

  // Synthetic touches and keys for tests and automated play (positions in screen pixels, y up).
  static void InjectTouchDown(int id, glm::vec2 pos);
  static void InjectTouchMove(int id, glm::vec2 pos);
  static void InjectTouchUp(int id, glm::vec2 pos);
  static void InjectKey(Key key, bool down);
  static void InjectMouseButton(MouseButton button, bool down, glm::vec2 pos);
  static void InjectMouseMotion(glm::vec2 pos, glm::vec2 rel);
  static void InjectMouseWheel(glm::vec2 notches);
  static void InjectGamepadAxis(GamepadAxis axis, float value);  // value in [-1, 1]
  static void InjectGamepadButton(GamepadButton button, bool down);

  // Applies the queued events: the frame start. The subsystem calls it; tests without an app may too.
  static void NewFrame();
  // Drops all state (between tests).
  static void Reset();
  // Loads the desktop bindings; false (and a log line) when the file is missing or malformed.
  static bool LoadBindings(const std::string& path);
};

}  // namespace bg
