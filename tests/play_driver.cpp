#include "play_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unistd.h>

#include "core/KT_GameHelper.h"
#include "core/KT_SpeakData.h"
#include "platform/anim/animation.h"
#include "platform/app/app.h"
#include "platform/audio/audio_system.h"
#include "platform/input/input.h"
#include "platform/nav/navigation.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/image.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/prefs.h"
#include "platform/time/scheduler.h"
#include "platform/time/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui.h"
#include "player/KT_CharacterMovement.h"

namespace play {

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

float Wrap(float degrees) {
  degrees = std::fmod(degrees + 180.0f, 360.0f);
  if (degrees < 0) degrees += 360.0f;
  return degrees - 180.0f;
}

void Remember(std::vector<std::string>& held, std::string_view name) {
  if (std::find(held.begin(), held.end(), name) == held.end()) held.emplace_back(name);
}

// Whether `g` is the control itself or sits inside it (its face, caption or icon).
bool PartOf(const bg::Graphic* g, const bg::GameObject* control) {
  for (const bg::Transform* t = g ? g->transform() : nullptr; t; t = t->parent())
    if (t->gameObject() == control) return true;
  return false;
}

// The player's eyes: the first camera under the body (the prefab's main camera).
bg::Camera* EyesOf(KT::KT_CharacterMovement* body) {
  return body ? body->gameObject()->GetComponentInChildren<bg::Camera>() : nullptr;
}

}  // namespace

PlayDriver::PlayDriver(PlayOptions options) : m_options(std::move(options)) {}

PlayDriver::~PlayDriver() {
  ReleaseAll();
  if (m_app) m_app->Shutdown();
  m_app.reset();
  bg::World::Get().SetRunning(false);
  bg::World::Get().Clear();
  bg::Scheduler::Clear();
  bg::Navigation::Clear();
  Input::Reset();
  bg::Time::Reset();
  if (!m_dir.empty() && m_options.folder.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }
}

bool PlayDriver::Start() {
  // A data folder and preferences of its own: a new game, and nothing left behind.
  static int runs = 0;
  if (!m_options.folder.empty()) {
    m_dir = m_options.folder;
  } else {
    m_dir = std::filesystem::temp_directory_path() /
            ("bg_play_" + std::to_string(::getpid()) + "_" + std::to_string(++runs));
    std::filesystem::remove_all(m_dir);
  }
  std::filesystem::create_directories(m_dir / "data");
  std::filesystem::create_directories(m_dir / "prefs");
  bg::DataFolder::UseFolder((m_dir / "data").string());
  bg::Prefs::UseFolder((m_dir / "prefs").string());
  KT::KT_GameHelper::ReloadSettings();
#ifdef BG_SOURCE_DIR
  bg::SceneManager::SetContentRoot(std::string(BG_SOURCE_DIR) + "/content");
#endif
#ifdef BG_BINARY_DIR
  bg::Navigation::SetCacheFolder(std::string(BG_BINARY_DIR) + "/navcache");
#endif
  bg::World::Get().Clear();
  bg::Scheduler::Clear();
  bg::Time::Reset();

  bg::AppOptions o;
  o.headless = !m_options.windowed;
  o.dt = 1.0 / 60.0;
  o.seed = m_options.seed;
  o.windowWidth = m_options.screen.x;
  o.windowHeight = m_options.screen.y;
  o.windowSizeGiven = true;
  o.quality = m_options.quality;
  o.scene = m_options.scene;
  m_app = std::make_unique<bg::App>(o);
  if (m_options.windowed) m_app->AddSubsystem(std::make_unique<bg::Window>());
  m_app->AddSubsystem(std::make_unique<bg::Input>());
  m_app->AddSubsystem(std::make_unique<bg::SceneManager>());
  m_app->AddSubsystem(std::make_unique<bg::Scheduler>());
  m_app->AddSubsystem(std::make_unique<bg::Physics>());
  m_app->AddSubsystem(std::make_unique<bg::Navigation>());
  m_app->AddSubsystem(std::make_unique<bg::Animation>());
  m_app->AddSubsystem(std::make_unique<bg::Audio>());
  m_app->AddSubsystem(std::make_unique<bg::Renderer>());
  m_app->AddSubsystem(std::make_unique<bg::UI>());
  bool loaded = false;
  m_app->onStart = [this, &loaded] {
    std::string voices;
    KT::KT_SpeakData::RegisterLines(bg::SceneManager::ContentRoot() + "/audio/voices.json", &voices);
    if (!voices.empty()) {
      m_error = "the spoken lines could not be read: " + voices;
      return;
    }
    loaded = bg::SceneManager::LoadSceneNow(m_options.scene);
    if (!loaded) m_error = "scene \"" + m_options.scene + "\" did not load: " + bg::SceneManager::lastError();
  };
  if (!m_app->Init()) {
    if (m_error.empty()) m_error = "the main loop did not start";
    return false;
  }
  if (!loaded) return false;
  Step();
  return true;
}

// ---- time --------------------------------------------------------------------------------------

void PlayDriver::Step(int frames) {
  for (int i = 0; i < frames && m_app; ++i) {
    m_app->Step();
    for (auto& check : m_eachFrame) check();
  }
}

int64_t PlayDriver::frame() const { return bg::Time::frameCount; }

PlayResult PlayDriver::WaitUntil(const std::function<bool()>& done, int frameLimit, std::string_view what) {
  for (int i = 0; i < frameLimit; ++i) {
    if (done()) return PlayResult::Ok();
    Step();
  }
  if (done()) return PlayResult::Ok();
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d frames (%.1f s)", frameLimit, frameLimit / 60.0);
  return PlayResult::Fail("waited " + std::string(buf) + " for " + std::string(what) + ", and it did not happen");
}

// ---- named controls ----------------------------------------------------------------------------

void PlayDriver::SetAxis(std::string_view name, float value) {
  Input::SetAxisOverride(name, value);
  Remember(m_heldAxes, name);
}

void PlayDriver::ReleaseAxis(std::string_view name) {
  Input::ClearAxisOverride(name);
  std::erase(m_heldAxes, std::string(name));
}

void PlayDriver::Hold(std::string_view button) {
  Input::PressButton(button);
  Remember(m_heldButtons, button);
}

void PlayDriver::Release(std::string_view button) {
  Input::ReleaseButton(button);
  std::erase(m_heldButtons, std::string(button));
}

void PlayDriver::Press(std::string_view button) {
  Hold(button);
  Step();
  Release(button);
  Step();
}

void PlayDriver::ReleaseAll() {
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
      for (bg::Transform* c : t->children()) open.push_back(c);
      if (t->gameObject()->name != name) continue;
      if (auto* rect = t->gameObject()->GetComponent<bg::RectTransform>(); rect && rect->laidOut()) found.push_back(rect);
    }
  }
  return found;
}

glm::vec2 ScreenCentre(const bg::RectTransform* rect) { return rect->canvas()->CanvasToScreen(rect->canvasCenter()); }

}  // namespace

PlayResult PlayDriver::ControlCentre(std::string_view name, glm::vec2& centre) const {
  const auto controls = ControlsNamed(name);
  if (controls.empty()) return PlayResult::Fail("no on-screen control named \"" + std::string(name) + "\" is laid out");
  centre = ScreenCentre(controls.front());
  return PlayResult::Ok();
}

PlayResult PlayDriver::TapControl(std::string_view name) {
  const auto controls = ControlsNamed(name);
  if (controls.empty()) return PlayResult::Fail("no on-screen control named \"" + std::string(name) + "\" is laid out");
  // What a finger at the centre would touch: the UI's own hit test decides, as it does for a person.
  for (bg::RectTransform* control : controls) {
    const glm::vec2 centre = ScreenCentre(control);
    if (!PartOf(bg::UI::Raycast(centre), control->gameObject())) continue;
    Input::InjectTouchDown(kFingerId, centre);
    Step();
    Input::InjectTouchUp(kFingerId, centre);
    Step();
    return PlayResult::Ok();
  }
  const glm::vec2 centre = ScreenCentre(controls.front());
  const bg::Graphic* hit = bg::UI::Raycast(centre);
  const std::string over = hit ? "\"" + hit->gameObject()->name + "\" takes the touch there" : "nothing takes touches there";
  return PlayResult::Fail("the control \"" + std::string(name) + "\" at (" + std::to_string(int(centre.x)) + ", " +
                          std::to_string(int(centre.y)) + ") cannot be tapped: " + over);
}

// ---- the player --------------------------------------------------------------------------------

KT::KT_CharacterMovement* PlayDriver::Player() const { return KT::KT_CharacterMovement::Instance(); }

glm::vec3 PlayDriver::PlayerPosition() const {
  KT::KT_CharacterMovement* body = Player();
  return body ? body->transform()->position() : glm::vec3(0);
}

bg::Transform* PlayDriver::Place(std::string_view path) {
  const size_t slash = path.find('/');
  bg::GameObject* root = bg::World::Get().Find(path.substr(0, slash));
  if (!root) return nullptr;
  return slash == std::string_view::npos ? root->transform() : root->transform()->Find(path.substr(slash + 1));
}

PlayResult PlayDriver::WalkTo(std::string_view place, float radius, int frameLimit) {
  bg::Transform* t = Place(place);
  if (!t) return PlayResult::Fail("there is no place \"" + std::string(place) + "\" to walk to");
  return WalkToPoint(t->position(), place, radius, frameLimit);
}

// The look control turns the view; learnt gains keep the turn smooth whatever the turn speed.
void PlayDriver::FeedLook(float yawError, float pitchError) {
  constexpr float kMaxLook = 40.0f;
  const float yaw = std::clamp(0.35f * yawError / m_yawPerUnit, -kMaxLook, kMaxLook);
  const float pitch = std::clamp(0.35f * pitchError / m_pitchPerUnit, -kMaxLook, kMaxLook);
  SetAxis("Mouse X", std::abs(yawError) < 0.5f ? 0.0f : yaw);
  SetAxis("Mouse Y", std::abs(pitchError) < 0.5f ? 0.0f : pitch);
}

// Returns the heading still to turn, in degrees (positive: to the right).
float PlayDriver::LookTowards(glm::vec3 point) {
  KT::KT_CharacterMovement* body = Player();
  const glm::vec3 to = point - body->transform()->position();
  return Wrap(Yaw(to) - Yaw(body->transform()->forward()));
}

void PlayDriver::Steer(glm::vec3 towards, bool walk) {
  KT::KT_CharacterMovement* body = Player();
  const glm::vec3 forward = body->transform()->forward();
  glm::vec3 right = glm::cross(glm::vec3(0, 1, 0), forward);
  right = glm::length(right) > 1e-6f ? glm::normalize(right) : glm::vec3(1, 0, 0);
  glm::vec3 dir = towards - body->transform()->position();
  dir.y = 0;
  dir = glm::length(dir) > 1e-4f ? glm::normalize(dir) : glm::vec3(0);
  // The stick moves along the path whatever the view; the view turns to where the feet go.
  SetAxis("Vertical", walk ? glm::dot(dir, forward) : 0.0f);
  SetAxis("Horizontal", walk ? glm::dot(dir, right) : 0.0f);
  FeedLook(LookTowards(towards), 0.0f);
}

PlayResult PlayDriver::WalkToPoint(glm::vec3 point, std::string_view what, float radius, int frameLimit) {
  KT::KT_CharacterMovement* body = Player();
  if (!body) return PlayResult::Fail("there is no player to walk to " + std::string(what));
  if (!bg::Navigation::isBuilt() && !bg::Navigation::Build())
    return PlayResult::Fail("the scene has no navmesh to walk to " + std::string(what) + " on");
  const std::string where = "\"" + std::string(what) + "\" " + Describe(point);

  std::vector<glm::vec3> corners;
  auto plan = [&]() -> bool {
    corners.clear();
    glm::vec3 from = body->transform()->position(), to = point;
    bg::Navigation::SamplePosition(from, 1.0f, from);
    bg::Navigation::SamplePosition(to, 1.0f, to);
    // A place that is a thing (a bed, a shelf) is not walkable itself: walking up to it is enough
    // when the mesh reaches within the radius.
    const bool whole = bg::Navigation::CalculatePath(from, to, corners);
    return !corners.empty() && (whole || FlatDistance(corners.back(), point) <= radius);
  };
  if (!plan()) {
    const std::string reach = corners.empty() ? "" : ", the mesh ends at " + Describe(corners.back());
    return PlayResult::Fail("no navmesh path from " + Describe(body->transform()->position()) + " to " + where + reach);
  }

  size_t next = 0;
  float best = FlatDistance(body->transform()->position(), point);
  int sinceHeadway = 0, replans = 0;
  const int stuckFrames = static_cast<int>(stuckSeconds * 60.0f);
  float lastYaw = Yaw(body->transform()->forward());
  float lastLook = 0;
  for (int i = 0; i < frameLimit; ++i) {
    const glm::vec3 at = body->transform()->position();
    const float left = FlatDistance(at, point);
    if (left <= radius) {
      ReleaseAxis("Vertical");
      ReleaseAxis("Horizontal");
      ReleaseAxis("Mouse X");
      ReleaseAxis("Mouse Y");
      Step();
      return PlayResult::Ok();
    }
    while (next + 1 < corners.size() && FlatDistance(at, corners[next]) < kCornerReached) ++next;
    Steer(corners[next], true);
    lastLook = Input::GetAxis("Mouse X");
    Step();

    // Learn how far one unit of look turns the view in a frame.
    const float yaw = Yaw(body->transform()->forward());
    if (std::abs(lastLook) > 0.5f) {
      const float per = Wrap(yaw - lastYaw) / lastLook;
      if (std::abs(per) > 1e-3f) m_yawPerUnit = 0.7f * m_yawPerUnit + 0.3f * per;
    }
    lastYaw = yaw;

    if (left < best - 0.1f) {
      best = left;
      sinceHeadway = 0;
    } else if (++sinceHeadway > stuckFrames / 2 && replans == 0) {
      ++replans;  // pushed off the line by something: plan again once from here
      if (plan()) next = 0;
    } else if (sinceHeadway > stuckFrames) {
      ReleaseAll();
      return PlayResult::Fail("the player is stuck at " + Describe(at) + " on the way to " + where + ", " +
                              std::to_string(left) + " m short");
    }
  }
  ReleaseAll();
  return PlayResult::Fail("the walk to " + where + " took more than " + std::to_string(frameLimit) +
                          " frames; the player is at " + Describe(body->transform()->position()));
}

PlayResult PlayDriver::LookAt(glm::vec3 point, int frameLimit) {
  KT::KT_CharacterMovement* body = Player();
  if (!body) return PlayResult::Fail("there is no player to turn");
  bg::Camera* camera = EyesOf(body);
  for (int i = 0; i < frameLimit; ++i) {
    const float yawError = LookTowards(point);
    // Pitch from the eyes: positive looks down, as the look pad's y turns it.
    const glm::vec3 eye = camera ? camera->transform()->position() : body->transform()->position() + glm::vec3(0, 1.5f, 0);
    const glm::vec3 view = camera ? camera->transform()->forward() : body->transform()->forward();
    const glm::vec3 to = point - eye;
    const float wantPitch = glm::degrees(std::atan2(-to.y, glm::length(glm::vec2(to.x, to.z))));
    const float havePitch = glm::degrees(std::atan2(-view.y, glm::length(glm::vec2(view.x, view.z))));
    const float pitchError = wantPitch - havePitch;
    if (std::abs(yawError) < 1.0f && std::abs(pitchError) < 1.0f) {
      ReleaseAxis("Mouse X");
      ReleaseAxis("Mouse Y");
      return PlayResult::Ok();
    }
    FeedLook(yawError, 0.0f);
    // The look pad's y raises the view; looking down is a negative push.
    SetAxis("Mouse Y", std::clamp(-0.35f * pitchError / m_pitchPerUnit, -40.0f, 40.0f));
    const float lookX = Input::GetAxis("Mouse X"), lookY = Input::GetAxis("Mouse Y");
    const float yawBefore = Yaw(body->transform()->forward()), pitchBefore = havePitch;
    Step();
    if (std::abs(lookX) > 0.5f) {
      const float per = Wrap(Yaw(body->transform()->forward()) - yawBefore) / lookX;
      if (std::abs(per) > 1e-3f) m_yawPerUnit = 0.7f * m_yawPerUnit + 0.3f * per;
    }
    if (camera && std::abs(lookY) > 0.5f) {
      const glm::vec3 v = camera->transform()->forward();
      const float pitchNow = glm::degrees(std::atan2(-v.y, glm::length(glm::vec2(v.x, v.z))));
      const float per = -(pitchNow - pitchBefore) / lookY;
      if (per > 1e-3f) m_pitchPerUnit = 0.7f * m_pitchPerUnit + 0.3f * per;
    }
  }
  ReleaseAxis("Mouse X");
  ReleaseAxis("Mouse Y");
  return PlayResult::Fail("the view did not come round to " + Describe(point) + " in " + std::to_string(frameLimit) +
                          " frames");
}

PlayResult PlayDriver::View(bg::Image& out, int width, int height) {
  bg::Renderer* renderer = bg::Renderer::Current();
  if (!m_options.windowed || !renderer || !bg::Window::Current())
    return PlayResult::Fail("the player's view can only be drawn in a windowed run");
  bg::Camera* eyes = EyesOf(Player());
  if (!eyes) return PlayResult::Fail("the player has no camera");
  out = renderer->RenderCameraToImage(*eyes, width, height);
  return out.empty() ? PlayResult::Fail("the player's camera drew nothing") : PlayResult::Ok();
}

PlayResult PlayDriver::SaveView(const std::string& path, int width, int height) {
  bg::Image image;
  if (PlayResult drawn = View(image, width, height); !drawn) return drawn;
  if (!image.SavePng(path)) return PlayResult::Fail("could not write " + path);
  return PlayResult::Ok();
}

}  // namespace play
