#pragma once
// A headless app with Input and UI for UI and input tests: build elements, tap by screen position
// (pixels, origin bottom-left) and step whole frames.
#include <memory>
#include <string>

#include "platform/app/app.h"
#include "platform/input/input.h"
#include "platform/scene/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui.h"
#include "platform/time/scheduler.h"
#include "platform/ui/widgets/ui_image.h"

namespace uitest {

class Harness {
 public:
  explicit Harness(int width = 1920, int height = 1080) {
    bg::AppOptions o;
    o.headless = true;
    o.windowWidth = width;
    o.windowHeight = height;
    app = std::make_unique<bg::App>(o);
    app->AddSubsystem(std::make_unique<bg::Input>());
    app->AddSubsystem(std::make_unique<bg::Scheduler>());
    app->AddSubsystem(std::make_unique<bg::UI>());
    app->Init();
  }
  ~Harness() {
    app.reset();
    bg::Input::Reset();
  }

  bg::Canvas* MakeCanvas(const std::string& name = "Canvas") {
    bg::GameObject* go = bg::GameObject::Create(name);
    return go->AddComponent<bg::Canvas>();
  }
  // A solid image element under parent, anchored at a point with a size.
  bg::UiImage* Box(bg::Component* parent, const std::string& name, glm::vec2 anchor, glm::vec2 size,
                 glm::vec2 pos = glm::vec2(0)) {
    bg::GameObject* go = bg::GameObject::Create(name, parent->transform());
    auto* img = go->AddComponent<bg::UiImage>();
    bg::RectOf(img)->Place(anchor, size, pos, glm::vec2(0.5f));
    return img;
  }

  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) app->Step();
  }
  void Down(int id, glm::vec2 p) { bg::Input::InjectTouchDown(id, p); }
  void Move(int id, glm::vec2 p) { bg::Input::InjectTouchMove(id, p); }
  void Up(int id, glm::vec2 p) { bg::Input::InjectTouchUp(id, p); }
  // Down, one frame, up, one frame.
  void Tap(glm::vec2 p, int id = 0) {
    Down(id, p);
    Frame();
    Up(id, p);
    Frame();
  }

  std::unique_ptr<bg::App> app;
};

}  // namespace uitest
