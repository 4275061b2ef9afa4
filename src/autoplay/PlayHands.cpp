/*
 * Plays the game through overridden axes, held buttons and injected touches, and lets time pass
 * only by calling the step function it was given. Each action sets its input, steps a frame, then
 * looks at what came of it. Walking plans a navmesh path and steers from corner to corner, and
 * looking closes the angle to a point in a feedback loop; both refine the same learnt turn gain.
 * Names of held controls are recorded, so that ReleaseAll, which the destructor also calls, can
 * let go of them. Failures come back as a PlayResult with a message.
 */
#include "autoplay/PlayHands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/input/input.h"
#include "platform/nav/navigation.h"
#include "platform/render/camera.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/hud/pointer_ring.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui.h"
#include "platform/ui/text/rich_text.h"
#include "platform/ui/widgets/label.h"
#include "player/KT_CharacterMovement.h"

namespace KT {

namespace {

using bg::Input;

constexpr int kFingerId = 11;
constexpr float kCornerReached = 0.35f;  // metres: close enough to a path corner to take the next one

std::string Describe(glm::vec3 p) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
  return buf;
}

float FlatDistance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// Heading about the vertical in degrees: 0 looks along +z, 90 along +x.
float Yaw(glm::vec3 dir) { return glm::degrees(std::atan2(dir.x, dir.z)); }

// Brings an angle into the range from -180 up to but not including 180, so turns take the short
// way round: 190 becomes -170. fmod keeps the sign of its input, hence the correction: -190 gives
// -10, then 350, then 170.
float Wrap(float degrees) {
  degrees = std::fmod(degrees + 180.0f, 360.0f);
  if (degrees < 0) degrees += 360.0f;
  return degrees - 180.0f;
}

// A name is kept once however often its control is set, so a single release clears the record.
void Remember(std::vector<std::string>& held, std::string_view name) {
  if (std::find(held.begin(), held.end(), name) == held.end()) held.emplace_back(name);
}

// Whether a finger landing on `g` reaches the control: `g` is the control itself or sits inside it
// (its face, caption or icon), or is the guide's ring around this very control.
bool PartOf(const bg::Graphic* g, const bg::GameObject* control) {
  // The walk climbs from the touched graphic to the root. A null `g` skips the loop, so a touch on
  // nothing reaches no control.
  bool onRing = false;
  for (const bg::Transform* t = g ? g->transform() : nullptr; t; t = t->parent()) {
    if (t->gameObject() == control) return true;
    // The ring takes the tap and does what the control would.
    if (const auto* ring = t->gameObject()->GetComponent<bg::PointerRing>())
      if (onRing && ring->showing() && ring->target() && ring->target()->gameObject() == control) return true;
    // This looks one level up: when `t` is the ring's own rect, the next turn of the loop stands
    // on the object with the PointerRing, and the test above can then succeed. Touches on other
    // parts of that object leave onRing false.
    if (t->parent() && t->parent()->gameObject()->GetComponent<bg::PointerRing>() &&
        t->parent()->gameObject()->GetComponent<bg::PointerRing>()->ringRect() == t->gameObject()->GetComponent<bg::RectTransform>())
      onRing = true;
  }
  return false;
}

// The player's eyes: the first camera under the body (the prefab's main camera).
bg::Camera* EyesOf(KT_CharacterMovement* body) {
  return body ? body->gameObject()->GetComponentInChildren<bg::Camera>() : nullptr;
}

}  // namespace

// ---- time --------------------------------------------------------------------------------------

void PlayHands::Step(int frames) {
  for (int i = 0; i < frames; ++i) m_step();
}

PlayResult PlayHands::WaitUntil(const std::function<bool()>& done, int frameLimit, std::string_view what) {
  // The condition is tested before each step, so one that already holds costs no frame.
  for (int i = 0; i < frameLimit; ++i) {
    if (done()) return PlayResult::Ok();
    Step();
  }
  // The last step may have brought it about, and the loop ends without looking again.
  if (done()) return PlayResult::Ok();
  char buf[64];
  // Seconds are worked out at 60 frames each, so 90 frames read as 1.5 s.
  std::snprintf(buf, sizeof buf, "%d frames (%.1f s)", frameLimit, frameLimit / 60.0);
  return PlayResult::Fail("waited " + std::string(buf) + " for " + std::string(what) + ", and it did not happen");
}

// ---- named controls ----------------------------------------------------------------------------

void PlayHands::SetAxis(std::string_view name, float value) {
  Input::SetAxisOverride(name, value);
  Remember(m_heldAxes, name);
}

void PlayHands::ReleaseAxis(std::string_view name) {
  Input::ClearAxisOverride(name);
  std::erase(m_heldAxes, std::string(name));
}

void PlayHands::Hold(std::string_view button) {
  Input::PressButton(button);
  Remember(m_heldButtons, button);
}

void PlayHands::Release(std::string_view button) {
  Input::ReleaseButton(button);
  std::erase(m_heldButtons, std::string(button));
}

void PlayHands::Press(std::string_view button) {
  Hold(button);
  // The button stays down for a whole frame so the game can see it, and the step after the release
  // lets the game see it up before a next press.
  Step();
  Release(button);
  Step();
}

void PlayHands::ReleaseAll() {
  // Loops over copies, because each release erases its name from the member list.
  for (const std::string& a : std::vector<std::string>(m_heldAxes)) ReleaseAxis(a);
  for (const std::string& b : std::vector<std::string>(m_heldButtons)) Release(b);
}

// ---- on-screen controls ------------------------------------------------------------------------

namespace {

// The laid-out elements of the live canvases with this name, not the scene's objects: a control
// that is not laid out is not on the screen.
std::vector<bg::RectTransform*> ControlsNamed(std::string_view name) {
  std::vector<bg::RectTransform*> found;
  for (bg::Canvas* canvas : bg::Canvas::enabledCanvases()) {
    std::vector<bg::Transform*> open{canvas->transform()};
    while (!open.empty()) {
      bg::Transform* t = open.back();
      open.pop_back();
      // Children are pushed before the name test, so a match nested inside another match is found
      // too. The stack takes the last child first, which decides which control comes to the front
      // of the result.
      for (bg::Transform* c : t->children()) open.push_back(c);
      if (t->gameObject()->name != name) continue;
      if (auto* rect = t->gameObject()->GetComponent<bg::RectTransform>(); rect && rect->laidOut()) found.push_back(rect);
    }
  }
  return found;
}

glm::vec2 ScreenCentre(const bg::RectTransform* rect) { return rect->canvas()->CanvasToScreen(rect->canvasCenter()); }

}  // namespace

PlayResult PlayHands::ControlCentre(std::string_view name, glm::vec2& centre) {
  const auto controls = ControlsNamed(name);
  if (controls.empty()) return PlayResult::Fail("no on-screen control named \"" + std::string(name) + "\" is laid out");
  centre = ScreenCentre(controls.front());
  return PlayResult::Ok();
}

PlayResult PlayHands::TapControl(std::string_view name) {
  const auto controls = ControlsNamed(name);
  if (controls.empty()) return PlayResult::Fail("no on-screen control named \"" + std::string(name) + "\" is laid out");
  // What a finger at the centre would touch: the UI's own hit test decides, as it does for a person.
  for (bg::RectTransform* control : controls) {
    const glm::vec2 centre = ScreenCentre(control);
    // A covered control is passed over, so another of the same name can still take the tap.
    if (!PartOf(bg::UI::Raycast(centre), control->gameObject())) continue;
    // Down and up share one finger id and one point, with a frame between them, so they arrive as
    // one touch that did not move.
    Input::InjectTouchDown(kFingerId, centre);
    Step();
    Input::InjectTouchUp(kFingerId, centre);
    Step();
    return PlayResult::Ok();
  }
  // No control could be reached, so the first one is probed again just to name what is in the way.
  const glm::vec2 centre = ScreenCentre(controls.front());
  const bg::Graphic* hit = bg::UI::Raycast(centre);
  const std::string over = hit ? "\"" + hit->gameObject()->name + "\" takes the touch there" : "nothing takes touches there";
  return PlayResult::Fail("the control \"" + std::string(name) + "\" at (" + std::to_string(int(centre.x)) + ", " +
                          std::to_string(int(centre.y)) + ") cannot be tapped: " + over);
}

// Applies the same test as TapControl without sending a touch, so it can be asked at any time
// without affecting the game.
bool PlayHands::CanTap(std::string_view name) {
  for (bg::RectTransform* control : ControlsNamed(name))
    if (PartOf(bg::UI::Raycast(ScreenCentre(control)), control->gameObject())) return true;
  return false;
}

std::string PlayHands::LabelText(std::string_view name) {
  for (bg::RectTransform* rect : ControlsNamed(name)) {
    // A control without a label is passed over in favour of the next one with that name. Markup is
    // stripped, so callers compare plain text.
    if (auto* label = rect->gameObject()->GetComponentInChildren<bg::Label>()) return bg::StripRichText(label->text);
  }
  return {};
}

// ---- the player --------------------------------------------------------------------------------

KT_CharacterMovement* PlayHands::Player() { return KT_CharacterMovement::Instance(); }

glm::vec3 PlayHands::PlayerPosition() {
  KT_CharacterMovement* body = Player();
  // With no player this gives the origin, which callers can't tell from a real position there;
  // Player() answers that question.
  return body ? body->transform()->position() : glm::vec3(0);
}

bg::Transform* PlayHands::Place(std::string_view path) {
  // With no slash the whole path is the root's name. "Shelf/Top/Box" looks up "Shelf", then
  // "Top/Box" beneath it.
  const size_t slash = path.find('/');
  bg::GameObject* root = bg::World::Get().Find(path.substr(0, slash));
  if (!root) return nullptr;
  return slash == std::string_view::npos ? root->transform() : root->transform()->Find(path.substr(slash + 1));
}

PlayResult PlayHands::WalkTo(std::string_view place, float radius, int frameLimit) {
  bg::Transform* t = Place(place);
  if (!t) return PlayResult::Fail("there is no place \"" + std::string(place) + "\" to walk to");
  // The position is read once, so the walk goes to where the place was at the start even if it
  // moves.
  return WalkToPoint(t->position(), place, radius, frameLimit);
}

// The look control turns the view; learnt gains keep the turn smooth whatever the turn speed.
void PlayHands::FeedLook(float yawError, float pitchError) {
  constexpr float kMaxLook = 40.0f;
  // Each frame aims to close 35 percent of the error. At a gain of 0.3, an error of 10 degrees
  // asks for about 11.7 units, or 3.5 degrees of turn, while 90 degrees would ask for 105 and is
  // held to 40.
  const float yaw = std::clamp(0.35f * yawError / m_yawPerUnit, -kMaxLook, kMaxLook);
  const float pitch = std::clamp(0.35f * pitchError / m_pitchPerUnit, -kMaxLook, kMaxLook);
  // Under half a degree the push is zero, so the view settles instead of trembling around the
  // target.
  SetAxis("Mouse X", std::abs(yawError) < 0.5f ? 0.0f : yaw);
  SetAxis("Mouse Y", std::abs(pitchError) < 0.5f ? 0.0f : pitch);
}

// Returns the heading still to turn, in degrees (positive: to the right).
float PlayHands::LookTowards(glm::vec3 point) {
  KT_CharacterMovement* body = Player();
  const glm::vec3 to = point - body->transform()->position();
  // Wrapping matters at the seam: from heading 170 to -170 the plain difference is -340, but the
  // turn is 20 to the right. The player must exist, which the callers check first.
  return Wrap(Yaw(to) - Yaw(body->transform()->forward()));
}

void PlayHands::Steer(glm::vec3 towards, bool walk) {
  KT_CharacterMovement* body = Player();
  const glm::vec3 forward = body->transform()->forward();
  // Up crossed with forward gives the right-hand side: facing +z, it is +x. Looking straight up or
  // down leaves no such direction, so a fixed one stands in.
  glm::vec3 right = glm::cross(glm::vec3(0, 1, 0), forward);
  right = glm::length(right) > 1e-6f ? glm::normalize(right) : glm::vec3(1, 0, 0);
  glm::vec3 dir = towards - body->transform()->position();
  dir.y = 0;
  // Standing on the target gives a zero vector, which can't be normalised, so the stick rests
  // instead.
  dir = glm::length(dir) > 1e-4f ? glm::normalize(dir) : glm::vec3(0);
  // The stick moves along the path whatever the view; the view turns to where the feet go.
  SetAxis("Vertical", walk ? glm::dot(dir, forward) : 0.0f);
  // Facing +z with the next corner towards +x, Vertical is 0 and Horizontal 1: the player
  // sidesteps at first, and the mix shifts to forward as the view comes round.
  SetAxis("Horizontal", walk ? glm::dot(dir, right) : 0.0f);
  FeedLook(LookTowards(towards), 0.0f);
}

PlayResult PlayHands::WalkToPoint(glm::vec3 point, std::string_view what, float radius, int frameLimit) {
  KT_CharacterMovement* body = Player();
  if (!body) return PlayResult::Fail("there is no player to walk to " + std::string(what));
  // The navmesh is built on first need, so a walk doesn't depend on someone having built it.
  if (!bg::Navigation::isBuilt() && !bg::Navigation::Build())
    return PlayResult::Fail("the scene has no navmesh to walk to " + std::string(what) + " on");
  const std::string where = "\"" + std::string(what) + "\" " + Describe(point);

  std::vector<glm::vec3> corners;
  // Plans from wherever the player stands when it is called, which lets the same code serve the
  // start and the later replan. Both ends are first moved to the mesh within a metre.
  auto plan = [&]() -> bool {
    corners.clear();
    glm::vec3 from = body->transform()->position(), to = point;
    bg::Navigation::SamplePosition(from, 1.0f, from);
    bg::Navigation::SamplePosition(to, 1.0f, to);
    // A place that is a thing (a bed, a shelf) is not walkable itself: walking up to it is enough
    // when the mesh reaches within the radius.
    const bool whole = bg::Navigation::CalculatePath(from, to, corners);
    // A partial path is enough if it ends near the point: with a radius of 0.5, a mesh that stops
    // 0.4 m from a bed's position will do.
    return !corners.empty() && (whole || FlatDistance(corners.back(), point) <= radius);
  };
  if (!plan()) {
    const std::string reach = corners.empty() ? "" : ", the mesh ends at " + Describe(corners.back());
    return PlayResult::Fail("no navmesh path from " + Describe(body->transform()->position()) + " to " + where + reach);
  }

  size_t next = 0;
  float best = FlatDistance(body->transform()->position(), point);
  int sinceHeadway = 0, replans = 0;
  // Frames are counted at 60 a second, so the default of 3 seconds gives 180.
  const int stuckFrames = static_cast<int>(stuckSeconds * 60.0f);
  float lastYaw = Yaw(body->transform()->forward());
  float lastLook = 0;
  for (int i = 0; i < frameLimit; ++i) {
    const glm::vec3 at = body->transform()->position();
    const float left = FlatDistance(at, point);
    // Tested before steering, so a player who is already there succeeds without walking. Only the
    // axes used for the walk are released, so a button the caller holds stays down; the step lets
    // the game see the stick at rest.
    if (left <= radius) {
      ReleaseAxis("Vertical");
      ReleaseAxis("Horizontal");
      ReleaseAxis("Mouse X");
      ReleaseAxis("Mouse Y");
      Step();
      return PlayResult::Ok();
    }
    while (next + 1 < corners.size() && FlatDistance(at, corners[next]) < kCornerReached) ++next;
    // The loop above stops at the last corner, so the end of the path stays the target until the
    // radius test is met.
    Steer(corners[next], true);
    // Read back after steering and before the step, so the turn measured below is set against the
    // push that caused it.
    lastLook = Input::GetAxis("Mouse X");
    Step();

    // Learn how far one unit of look turns the view in a frame.
    const float yaw = Yaw(body->transform()->forward());
    // Tiny pushes are left out, because dividing by them would blow small disturbances up into a
    // wrong gain.
    if (std::abs(lastLook) > 0.5f) {
      const float per = Wrap(yaw - lastYaw) / lastLook;
      // Blends the new measure in slowly, so one odd frame can't upset the steering: a gain of 0.3
      // and a measure of 0.5 give 0.36.
      if (std::abs(per) > 1e-3f) m_yawPerUnit = 0.7f * m_yawPerUnit + 0.3f * per;
    }
    lastYaw = yaw;

    // Headway means coming at least 0.1 m nearer than ever before, in a straight line to the goal
    // and not along the path. Swaying on the spot therefore doesn't reset the count.
    if (left < best - 0.1f) {
      best = left;
      sinceHeadway = 0;
    } else if (++sinceHeadway > stuckFrames / 2 && replans == 0) {
      // The count runs on through the replan: with 180 stuck frames, the new plan is made at 91
      // and the walk fails at 181 unless headway resets it. There is one replan for the whole
      // walk.
      ++replans;  // pushed off the line by something: plan again once from here
      if (plan()) next = 0;
    } else if (sinceHeadway > stuckFrames) {
      ReleaseAll();
      return PlayResult::Fail("the player is stuck at " + Describe(at) + " on the way to " + where + ", " +
                              std::to_string(left) + " m short");
    }
  }
  // Giving up lets go of everything these hands hold, including buttons pressed before the walk
  // began.
  ReleaseAll();
  return PlayResult::Fail("the walk to " + where + " took more than " + std::to_string(frameLimit) +
                          " frames; the player is at " + Describe(body->transform()->position()));
}

PlayResult PlayHands::LookAt(glm::vec3 point, int frameLimit) {
  KT_CharacterMovement* body = Player();
  if (!body) return PlayResult::Fail("there is no player to turn");
  bg::Camera* camera = EyesOf(body);
  for (int i = 0; i < frameLimit; ++i) {
    const float yawError = LookTowards(point);
    // Pitch from the eyes: positive looks down, as the look pad's y turns it.
    const glm::vec3 eye = camera ? camera->transform()->position() : body->transform()->position() + glm::vec3(0, 1.5f, 0);
    // Without a camera the eyes are put 1.5 m above the body's position, and the body's own
    // forward stands in for the view.
    const glm::vec3 view = camera ? camera->transform()->forward() : body->transform()->forward();
    const glm::vec3 to = point - eye;
    // Measured against the flat distance, so a point 1 m below and 1 m away gives 45 degrees down.
    const float wantPitch = glm::degrees(std::atan2(-to.y, glm::length(glm::vec2(to.x, to.z))));
    const float havePitch = glm::degrees(std::atan2(-view.y, glm::length(glm::vec2(view.x, view.z))));
    const float pitchError = wantPitch - havePitch;
    // The tolerance is wider than the half degree at which FeedLook stops pushing the yaw, so the
    // turn doesn't stall just short of success.
    if (std::abs(yawError) < 1.0f && std::abs(pitchError) < 1.0f) {
      ReleaseAxis("Mouse X");
      ReleaseAxis("Mouse Y");
      return PlayResult::Ok();
    }
    // This has to come before the pitch push, since FeedLook writes "Mouse Y" as well and would
    // set it back to zero.
    FeedLook(yawError, 0.0f);
    // The look pad's y raises the view; looking down is a negative push.
    SetAxis("Mouse Y", std::clamp(-0.35f * pitchError / m_pitchPerUnit, -40.0f, 40.0f));
    // Pushes and angles are noted before the step, so both gains are learnt from the same single
    // frame.
    const float lookX = Input::GetAxis("Mouse X"), lookY = Input::GetAxis("Mouse Y");
    const float yawBefore = Yaw(body->transform()->forward()), pitchBefore = havePitch;
    Step();
    if (std::abs(lookX) > 0.5f) {
      const float per = Wrap(Yaw(body->transform()->forward()) - yawBefore) / lookX;
      if (std::abs(per) > 1e-3f) m_yawPerUnit = 0.7f * m_yawPerUnit + 0.3f * per;
    }
    // Pitch can be learnt only from a camera, because the fallback view belongs to the body.
    if (camera && std::abs(lookY) > 0.5f) {
      const glm::vec3 v = camera->transform()->forward();
      const float pitchNow = glm::degrees(std::atan2(-v.y, glm::length(glm::vec2(v.x, v.z))));
      // The minus sign undoes the opposite directions of push and pitch: a push of -10 that lowers
      // the view by 3 degrees gives a gain of 0.3.
      const float per = -(pitchNow - pitchBefore) / lookY;
      // Only positive measures are taken, so a frame in which the pitch didn't move, or went the
      // other way, can't pull the gain to zero or turn its sign.
      if (per > 1e-3f) m_pitchPerUnit = 0.7f * m_pitchPerUnit + 0.3f * per;
    }
  }
  // Overrides last until they are cleared, so without this the view would go on turning after the
  // failure.
  ReleaseAxis("Mouse X");
  ReleaseAxis("Mouse Y");
  return PlayResult::Fail("the view did not come round to " + Describe(point) + " in " + std::to_string(frameLimit) +
                          " frames");
}

}  // namespace KT
