#pragma once
// The UI subsystem: lays out every canvas, routes touches to elements and draws after the 3D frame
// with its own 2D pass. Headless it lays out and hit-tests but draws nothing.
// Frame: PreUpdate lays out, hands the frame's touches to elements and lets the control kit publish
// its named values (so components read fresh input in Update); Render lays out again and draws.
#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/subsystem.h"

namespace bg {

class Canvas;
class Component;
class Graphic;
class PointerTarget;
class RectTransform;
class UiDrawList;
class UiGlRenderer;

class UI : public Subsystem {
 public:
  UI();
  ~UI() override;
  static UI* Current();

  const char* name() const override { return "ui"; }
  bool Init(App& app) override;
  void Shutdown() override;
  void PreUpdate() override;
  void Render() override;
  // 2 when --page named a page that nothing in the run opened.
  int FinishRun() override;
  // A page of a scene says it opened for the --page name.
  void NotePageOpened() { m_pageOpened = true; }

  // ---- usable from tests without the subsystem --------------------------------------------
  // Lays out every active canvas for the current screen size (Input::screenSize()).
  static void LayoutAll();
  // Hands this frame's touch events to elements, then lets the control kit publish.
  static void ProcessTouches();
  // The topmost graphic that takes touches under a screen point (pixels, origin bottom-left).
  static Graphic* Raycast(glm::vec2 screen);
  static bool IsOverUI(glm::vec2 screen) { return Raycast(screen) != nullptr; }
  // Whether the element would get touches now (active, every group above lets touches through).
  static bool ReceivesTouches(const Component* c);
  // Builds this frame's vertices (what Render draws); tests inspect it headless.
  static const UiDrawList& BuildDrawList();
  // The first root canvas (the HUD's), or null.
  static Canvas* MainCanvas();
  // Releases every held touch (scene change, tests).
  static void ReleaseAllTouches();
  // Distance a finger travels before it counts as a drag, in canvas units.
  static void SetDragThreshold(float units);

  static uint64_t layoutStamp();
  // Loads content/ui/theme.json (named colours and settings); missing is not an error.
  static void LoadTheme(const std::string& path);

 private:
  static void BuildOnce();
  std::unique_ptr<UiGlRenderer> m_gl;
  bool m_headless = true;
  bool m_openGallery = false;
  std::string m_page;
  bool m_pageOpened = false;
};

}  // namespace bg
