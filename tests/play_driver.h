#pragma once
// Plays a real scene the way a person does: the named controls for moving and looking, taps on
// on-screen controls found by name and hit-tested by the UI itself, walks to named places along
// the navmesh by steering with the stick and the look pad, and waits for something with a frame
// limit. It steps the game's own main loop (headless by default) and never calls game code to make
// something happen, so what a scenario reaches, a player can reach.
//
//   PlayDriver play;                          // the city, headless, a fresh data folder
//   ASSERT_TRUE(play.Start()) << play.error();
//   PlayResult r = play.WalkTo("Checkpoint/Entrance Check/Check Area");
//   ASSERT_TRUE(r) << r.message;
//   r = play.WaitUntil([] { return KT::DayManager::Instance()->DayStep() == 2; }, 600, "day 1, step 2");
//   ASSERT_TRUE(r) << r.message;
//   r = play.TapControl("Jump");               // the on-screen button named "Jump"
//
// Places are "Object" or "Object/child/path" (the first active object of that name, then the
// path under it). Every failure comes back as a PlayResult whose message says what was tried.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "autoplay/PlayHands.h"

namespace bg {
class App;
class Transform;
struct Image;
}  // namespace bg

namespace play {

using PlayResult = KT::PlayResult;

struct PlayOptions {
  // The city is entered the way a player does, from the start-up scene through the main menu and
  // the loading screen; any other scene is loaded directly.
  std::string scene = "city";
  // How the city begins, as the command line says it: "new-game" (--new-game), "continue"
  // (--continue, which needs a save in `folder`), or "menu" (no option: the main menu opens and
  // waits for taps).
  std::string start = "new-game";
  // The data folder and preferences of an earlier run to play on (its save); empty gives a fresh
  // folder that goes with the driver.
  std::filesystem::path folder;
  uint64_t seed = 1;
  // A real window (under a display), so the player's view can be saved with SaveView.
  bool windowed = false;
  glm::ivec2 screen{1920, 1080};
  // The renderer's quality ("low", "medium", "high"; empty: the device decides).
  std::string quality;
};

class PlayDriver {
 public:
  explicit PlayDriver(PlayOptions options = {});
  ~PlayDriver();
  PlayDriver(const PlayDriver&) = delete;
  PlayDriver& operator=(const PlayDriver&) = delete;

  // Starts the loop and loads the scene (for the city: until the city runs, or the main menu is
  // up with start "menu"); false (see error()) when it cannot.
  bool Start();
  // The folder holding this run's data and prefs (pass it as `folder` to a later driver).
  const std::filesystem::path& folder() const { return m_dir; }
  const std::string& error() const { return m_error; }

  // ---- time ------------------------------------------------------------------------------------
  void Step(int frames = 1);
  // Steps until `done` holds, at most frameLimit frames; the failure names `what`.
  PlayResult WaitUntil(const std::function<bool()>& done, int frameLimit, std::string_view what) {
    return m_hands.WaitUntil(done, frameLimit, what);
  }
  int64_t frame() const;
  // Runs after every frame the driver steps (checks a scenario makes on every frame).
  void EachFrame(std::function<void()> check) { m_eachFrame.push_back(std::move(check)); }

  // The hands the driver plays with (the autoplay skills take them).
  KT::PlayHands& hands() { return m_hands; }

  // ---- named controls --------------------------------------------------------------------------
  void SetAxis(std::string_view name, float value) { m_hands.SetAxis(name, value); }
  void ReleaseAxis(std::string_view name) { m_hands.ReleaseAxis(name); }
  void Hold(std::string_view button) { m_hands.Hold(button); }
  void Release(std::string_view button) { m_hands.Release(button); }
  // Down for one frame, then up.
  void Press(std::string_view button) { m_hands.Press(button); }
  // Lets go of every stick, look pad and button the driver holds.
  void ReleaseAll() { m_hands.ReleaseAll(); }

  // ---- on-screen controls ----------------------------------------------------------------------
  // A finger down and up at the centre of the control named `name`. Fails, without touching,
  // when no laid-out control has that name or something else takes touches there (it is covered,
  // hidden or does not take touches).
  PlayResult TapControl(std::string_view name) { return m_hands.TapControl(name); }
  // Where the control's centre is on the screen (pixels, origin bottom-left).
  PlayResult ControlCentre(std::string_view name, glm::vec2& centre) const {
    return KT::PlayHands::ControlCentre(name, centre);
  }

  // ---- the player ------------------------------------------------------------------------------
  KT::KT_CharacterMovement* Player() const { return KT::PlayHands::Player(); }
  glm::vec3 PlayerPosition() const { return KT::PlayHands::PlayerPosition(); }
  // Walks to a named place (or a point) along a navmesh path, arriving within `radius` metres
  // (measured on the ground); a place off the mesh (a bed, a shelf) is reached when the mesh comes
  // within the radius of it. Fails when there is no path, or the player makes no headway for
  // `stuckSeconds`, or the walk takes more than frameLimit frames.
  PlayResult WalkTo(std::string_view place, float radius = 0.5f, int frameLimit = 3600) {
    m_hands.stuckSeconds = stuckSeconds;
    return m_hands.WalkTo(place, radius, frameLimit);
  }
  PlayResult WalkToPoint(glm::vec3 point, std::string_view what, float radius = 0.5f, int frameLimit = 3600) {
    m_hands.stuckSeconds = stuckSeconds;
    return m_hands.WalkToPoint(point, what, radius, frameLimit);
  }
  // Turns the view with the look control until the player faces `point` (yaw and pitch).
  PlayResult LookAt(glm::vec3 point, int frameLimit = 600) { return m_hands.LookAt(point, frameLimit); }

  // ---- the scene -------------------------------------------------------------------------------
  static bg::Transform* Place(std::string_view path) { return KT::PlayHands::Place(path); }
  // Draws what the player's camera sees (windowed runs only), and the same into a PNG.
  PlayResult View(bg::Image& out, int width = 1280, int height = 720);
  PlayResult SaveView(const std::string& path, int width = 1280, int height = 720);
  // The whole window as the player sees it now, menus and panels included (windowed runs only):
  // the frame is drawn again and read back before it would be shown.
  PlayResult SaveScreen(const std::string& path);

  float stuckSeconds = 3.0f;

 private:

  PlayOptions m_options;
  std::unique_ptr<bg::App> m_app;
  std::filesystem::path m_dir;
  bool m_ownsDir = true;
  std::string m_error;
  std::vector<std::function<void()>> m_eachFrame;
  KT::PlayHands m_hands{[this] { Step(); }};
};

}  // namespace play
