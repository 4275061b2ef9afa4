#pragma once
// A player's hands on the game: the named controls for moving and looking, taps on on-screen
// controls found by name and hit-tested by the UI itself, walks to places along the navmesh by
// steering with the stick and the look pad, and waits with a frame limit. It never calls game code
// to make something happen, so what it reaches a person can reach. The scenario tests and the
// autoplay bot both play through it; whoever owns the main loop gives it the way to step a frame.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace bg {
class Transform;
}

namespace KT {

class KT_CharacterMovement;

// What an action came to: true, or false with a message naming what failed.
struct PlayResult {
  bool ok = true;
  std::string message;
  explicit operator bool() const { return ok; }
  static PlayResult Ok() { return {}; }
  static PlayResult Fail(std::string why) { return {false, std::move(why)}; }
};

class PlayHands {
 public:
  // `step` runs one frame of the game's loop.
  explicit PlayHands(std::function<void()> step) : m_step(std::move(step)) {}
  ~PlayHands() { ReleaseAll(); }
  PlayHands(const PlayHands&) = delete;
  PlayHands& operator=(const PlayHands&) = delete;

  void Step(int frames = 1);
  // Steps until `done` holds, at most frameLimit frames; the failure names `what`.
  PlayResult WaitUntil(const std::function<bool()>& done, int frameLimit, std::string_view what);

  // ---- named controls --------------------------------------------------------------------------
  void SetAxis(std::string_view name, float value);
  void ReleaseAxis(std::string_view name);
  void Hold(std::string_view button);
  void Release(std::string_view button);
  // Down for one frame, then up.
  void Press(std::string_view button);
  // Lets go of every stick, look pad and button these hands hold.
  void ReleaseAll();

  // ---- on-screen controls ----------------------------------------------------------------------
  // A finger down and up at the centre of the control named `name`. Fails, without touching,
  // when no laid-out control has that name or something else takes touches there.
  PlayResult TapControl(std::string_view name);
  // Where the control's centre is on the screen (pixels, origin bottom-left).
  static PlayResult ControlCentre(std::string_view name, glm::vec2& centre);
  // Whether a control of that name is laid out and would take a finger at its centre.
  static bool CanTap(std::string_view name);
  // The text shown by the label named `name` (the first laid out); empty when there is none.
  static std::string LabelText(std::string_view name);

  // ---- the player ------------------------------------------------------------------------------
  static KT_CharacterMovement* Player();
  static glm::vec3 PlayerPosition();
  // Walks to a named place (or a point) along a navmesh path, arriving within `radius` metres
  // (measured on the ground); a place off the mesh (a bed, a shelf) is reached when the mesh comes
  // within the radius of it. Fails when there is no path, or the player makes no headway for
  // `stuckSeconds`, or the walk takes more than frameLimit frames.
  PlayResult WalkTo(std::string_view place, float radius = 0.5f, int frameLimit = 3600);
  PlayResult WalkToPoint(glm::vec3 point, std::string_view what, float radius = 0.5f, int frameLimit = 3600);
  // Turns the view with the look control until the player faces `point` (yaw and pitch).
  PlayResult LookAt(glm::vec3 point, int frameLimit = 600);

  // "Object" or "Object/child/path": the first active object of that name, then the path under it.
  static bg::Transform* Place(std::string_view path);

  float stuckSeconds = 3.0f;

 private:
  void Steer(glm::vec3 towards, bool walk);
  float LookTowards(glm::vec3 point);
  void FeedLook(float yawError, float pitchError);

  std::function<void()> m_step;
  std::vector<std::string> m_heldAxes, m_heldButtons;
  // Degrees the view turns for one unit of the look axis in one frame, learnt while turning, so
  // the hands need no knowledge of the player's turn speed or the sensitivity setting.
  float m_yawPerUnit = 0.3f, m_pitchPerUnit = 0.3f;
};

}  // namespace KT
