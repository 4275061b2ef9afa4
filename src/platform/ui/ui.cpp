/*
 * Runs the interface: lays out the canvases, routes touches and the wheel to components, and draws
 * the result. LayoutAll rebuilds the root, draw, swipe and hook lists in one shared State from the
 * object tree; hit tests and drawing then read these raw pointers, which belong to that layout
 * alone. PreUpdate lays out before it handles touches, and Render lays out again so that changes
 * made in between are drawn. Touch records outlive a layout, so they pair each raw target with a
 * Ref that must be checked first. Init loads the theme, which sets named colours, the drag
 * threshold and the shared UiTheme.
 */
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include <SDL2/SDL.h>
#include <nlohmann/json.hpp>

#include "platform/app/app.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/time/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/gallery/ui_gallery_page.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout_hook.h"
#include "platform/ui/pointer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/render/draw_list.h"
#include "platform/ui/render/ui_gl.h"
#include "platform/ui/text/font.h"
#include "platform/ui/theme.h"
#include "platform/ui/text/rich_text.h"
#include "platform/ui/visibility_group.h"

namespace bg {
namespace {

// Set by Init and cleared only by the same object, so destroying an older UI does not unhook a
// newer one.
UI* g_current = nullptr;

struct DrawItem {
  Graphic* graphic;
  RectTransform* rect;
  Canvas* canvas;
};

// The same component seen through two types. The rect is null when its object has no
// RectTransform.
struct Handler {
  Component* component;
  PointerTarget* target;
  RectTransform* rect;
};

// What one finger holds. Press, drag and swipe may be three different components; each raw target
// may be called only while its Ref still yields an object. pressCanvas is the origin for the drag
// threshold and lastCanvas the origin for the next delta.
struct TouchRecord {
  Ref<Component> press, drag, swipe;
  PointerTarget *pressT = nullptr, *dragT = nullptr, *swipeT = nullptr;
  Ref<Canvas> canvas;
  glm::vec2 pressCanvas{0}, lastCanvas{0};
  bool dragging = false;
  bool eligibleForClick = false;
};

struct State {
  // Raised by each layout and written to every RectTransform it reaches, so one that was skipped
  // keeps an older number.
  uint64_t stamp = 0;
  std::vector<Canvas*> roots;
  // Back to front: drawing runs forwards through it and hit tests run backwards.
  std::vector<DrawItem> drawOrder;
  std::vector<Handler> swipeTargets;
  std::vector<Handler> frameHooks;
  std::map<int, TouchRecord> touches;
  float dragThreshold = 10;
  UiDrawList drawList;
  int drawCounter = 0;
};

State& S() {
  static State s;
  return s;
}

// Scales, then rotates, then translates. At 90 degrees and scale 1 the point (1,0) lands on pos +
// (0,1).
glm::mat3 LocalMatrix(glm::vec2 pos, float degrees, glm::vec2 scale) {
  const float r = glm::radians(degrees), c = std::cos(r), s = std::sin(r);
  // Columns: x axis, y axis, translation.
  return glm::mat3(glm::vec3(c * scale.x, s * scale.x, 0), glm::vec3(-s * scale.y, c * scale.y, 0), glm::vec3(pos, 1));
}

// An absent clip means unbounded. Rectangles that do not meet give size zero, not a negative one:
// 0..10 with 20..30 becomes an empty span at 20.
std::optional<UiRect> Intersect(const std::optional<UiRect>& a, const UiRect& b) {
  if (!a) return b;
  const glm::vec2 lo = glm::max(a->min, b.min), hi = glm::min(a->max(), b.max());
  return UiRect{lo, glm::max(hi - lo, glm::vec2(0))};
}

// State handed down the tree by value, so what a node changes reaches its own subtree and not its
// siblings.
struct Inherited {
  float alpha = 1;
  bool blocks = true, interactable = true;
  std::optional<UiRect> clip;
};

}  // namespace

struct UiLayoutWriter {
  static void LayoutNode(Transform* t, Canvas* canvas, const UiRect& parentRect, const glm::mat3& parentToCanvas,
                         Inherited in);
  static void LayoutRoot(Canvas* c, glm::vec2 screen);
};

// Visits depth first, parent before children, so children are drawn above their parent. A node
// without a RectTransform passes its parent's rectangle and matrix on unchanged.
void UiLayoutWriter::LayoutNode(Transform* t, Canvas* canvas, const UiRect& parentRect, const glm::mat3& parentToCanvas,
                                Inherited in) {
  GameObject* go = t->gameObject();
  // Returning here leaves out the whole subtree, which then gets no new stamp.
  if (!go->activeSelf() || go->destroyRequested()) return;
  State& s = S();
  UiRect rect = parentRect;
  glm::mat3 toCanvas = parentToCanvas;
  RectTransform* rt = go->GetComponent<RectTransform>();
  for (auto* g : go->GetComponents<VisibilityGroup>()) {
    if (!g->enabled()) continue;
    // Groups add up: 0.5 inside 0.5 gives 0.25, and a flag switched off by an ancestor cannot be
    // switched on again further down.
    in.alpha *= g->alpha();
    in.blocks = in.blocks && g->blocksRaycasts();
    in.interactable = in.interactable && g->interactable();
  }
  if (rt) {
    // In a parent 800 wide starting at 0, anchors 0.25 and 0.75 span 200 to 600. A sizeDelta of
    // -20 makes the width 380, and a pivot of 0.5 sits at 400 plus the anchored position.
    const glm::vec2 aMin = parentRect.min + rt->anchorMin() * parentRect.size;
    const glm::vec2 aMax = parentRect.min + rt->anchorMax() * parentRect.size;
    const glm::vec2 size = (aMax - aMin) + rt->sizeDelta();
    const glm::vec2 pivotPos = aMin + (aMax - aMin) * rt->pivot() + rt->anchoredPosition();
    // The local rectangle has its pivot at the origin, so rotation and scale act around it. Width
    // 380 with pivot 0.5 starts at -190.
    rect = UiRect{-rt->pivot() * size, size};
    toCanvas = parentToCanvas * LocalMatrix(pivotPos, rt->rotation(), rt->scale());
    rt->m_rect = rect;
    rt->m_toCanvas = toCanvas;
    const float det = toCanvas[0][0] * toCanvas[1][1] - toCanvas[1][0] * toCanvas[0][1];
    // A scale of zero has no inverse; a zero matrix is stored in place of infinities.
    rt->m_fromCanvas = std::fabs(det) > 1e-12f ? glm::inverse(toCanvas) : glm::mat3(0);
    rt->m_canvas = canvas;
    rt->m_layoutStamp = s.stamp;
    rt->m_alpha = in.alpha;
    rt->m_blocks = in.blocks;
    rt->m_interactable = in.interactable;
    rt->m_clip = in.clip;
    // Counts up across all canvases in a pass, so a higher index means drawn later. TrySwipeIn
    // relies on this.
    rt->m_drawIndex = s.drawCounter++;
  }
  bool clips = false;
  for (auto& c : go->components()) {
    if (c->destroyRequested() || !c->enabled()) continue;
    if (auto* g = dynamic_cast<Graphic*>(c.get()); g && rt) s.drawOrder.push_back({g, rt, canvas});
    if (auto* p = dynamic_cast<PointerTarget*>(c.get())) {
      // Targets without a RectTransform still get their per-frame call, but cannot be swiped into.
      s.frameHooks.push_back({c.get(), p, rt});
      if (rt && p->AcceptsSwipeIn()) s.swipeTargets.push_back({c.get(), p, rt});
    }
    if (auto* h = dynamic_cast<LayoutHook*>(c.get()); h && rt) {
      // Runs once this node's rectangle is known and before the children are visited, so what it
      // sets on them counts in this same pass.
      h->ArrangeChildren(*rt);
      clips = clips || h->ClipsChildren();
    }
  }
  // Applied after m_clip was stored, so a clipping node limits its children and not its own
  // graphics.
  if (clips && rt) in.clip = Intersect(in.clip, rt->canvasBounds());
  const std::vector<Transform*> children = t->children();
  for (Transform* child : children) LayoutNode(child, canvas, rect, toCanvas, in);
}

namespace {

// A canvas below another active one is no root; it is laid out as an ordinary node of that canvas.
// Disabled ancestors do not count.
bool IsRootCanvas(Canvas* c) {
  for (Transform* t = c->transform()->parent(); t; t = t->parent())
    if (auto* p = t->gameObject()->GetComponent<Canvas>(); p && p->isActiveAndEnabled()) return false;
  return true;
}

// The point plays no part: the topmost root serves any touch that hit no graphic, so its positions
// are still in canvas units.
Canvas* CanvasAt(glm::vec2) { return S().roots.empty() ? nullptr : S().roots.back(); }

// The graphic under a point: walks the draw order from the top.
const DrawItem* HitItem(glm::vec2 screen) {
  // The result points into drawOrder and is good until the next layout.
  State& s = S();
  for (auto it = s.drawOrder.rbegin(); it != s.drawOrder.rend(); ++it) {
    Graphic* g = it->graphic;
    RectTransform* rt = it->rect;
    if (!g->raycastTarget || !g->isActiveAndEnabled() || !rt->blocksRaycasts()) continue;
    const glm::vec2 p = it->canvas->ScreenToCanvas(screen);
    // Parts cut off by a clipping ancestor are not visible and cannot be hit either.
    if (rt->clip() && !rt->clip()->Contains(p)) continue;
    if (rt->ContainsCanvasPoint(p)) return &*it;
  }
  return nullptr;
}

// Climbs from the object to its ancestors and takes the first match, so a label inside a button
// leads to the button. Null input gives an empty handler.
template <class Pred>
Handler FindHandler(GameObject* from, Pred&& pred) {
  for (Transform* t = from ? from->transform() : nullptr; t; t = t->parent()) {
    GameObject* go = t->gameObject();
    for (auto& c : go->components()) {
      if (c->destroyRequested() || !c->isActiveAndEnabled()) continue;
      if (auto* p = dynamic_cast<PointerTarget*>(c.get()); p && pred(*p))
        return {c.get(), p, go->GetComponent<RectTransform>()};
    }
  }
  return {nullptr, nullptr, nullptr};
}

PointerEventData MakeEvent(int id, glm::vec2 screen, const TouchRecord& r, Canvas* canvas) {
  PointerEventData e;
  e.touchId = id;
  e.screen = screen;
  e.canvasComponent = canvas;
  e.canvas = canvas ? canvas->ScreenToCanvas(screen) : screen;
  // Relative to the record's last position, so lastCanvas may be updated only after the event is
  // built.
  e.delta = e.canvas - r.lastCanvas;
  e.pressCanvas = r.pressCanvas;
  return e;
}

// A held element that stops taking touches lets go of its finger.
void CancelLost(int id, TouchRecord& r) {
  const Touch* t = Input::GetTouch(id);
  const glm::vec2 screen = t ? t->position : glm::vec2(0);
  auto lost = [](const Ref<Component>& c) { return c.get() && !UI::ReceivesTouches(c.get()); };
  // A component that has gone takes its target with it, so these pointers are dropped without a
  // call. Past this point a target that is set has a live component.
  if (r.press.get() == nullptr) r.pressT = nullptr;
  if (r.drag.get() == nullptr) r.dragT = nullptr, r.dragging = false;
  if (r.swipe.get() == nullptr) r.swipeT = nullptr;
  PointerEventData e = MakeEvent(id, screen, r, r.canvas);
  e.cancelled = true;
  if (lost(r.press)) {
    PointerTarget* p = r.pressT;
    // The record is cleared before the handler runs, so code called from there already finds the
    // finger released.
    r.press.reset();
    r.pressT = nullptr;
    r.eligibleForClick = false;
    p->OnPointerUp(e);
  }
  if (lost(r.drag)) {
    PointerTarget* d = r.dragT;
    const bool wasDragging = r.dragging;
    r.drag.reset();
    r.dragT = nullptr;
    r.dragging = false;
    // OnEndDrag is sent only if OnBeginDrag was.
    if (wasDragging) d->OnEndDrag(e);
  }
  if (lost(r.swipe)) {
    PointerTarget* w = r.swipeT;
    r.swipe.reset();
    r.swipeT = nullptr;
    w->OnPointerUp(e);
  }
}

void TrySwipeIn(int id, glm::vec2 screen, TouchRecord& r) {
  // A finger is in one swipe target at a time. The next two checks leave it with a pressed element
  // that does not lend it, or with a drag under way.
  if (r.swipe.get()) return;
  if (r.press.get() && !r.pressT->LendsTouch()) return;
  if (r.drag.get() && r.dragging) return;
  const Handler* best = nullptr;
  for (const Handler& h : S().swipeTargets) {
    // AcceptsSwipeIn is asked again because the answer may have changed since the layout.
    if (h.component == r.press.get() || !h.target->AcceptsSwipeIn() || !UI::ReceivesTouches(h.component)) continue;
    Canvas* c = h.rect->canvas();
    if (!c) continue;
    const glm::vec2 p = c->ScreenToCanvas(screen);
    if (h.rect->clip() && !h.rect->clip()->Contains(p)) continue;
    if (!h.rect->ContainsCanvasPoint(p)) continue;
    // Where several targets overlap, the one drawn last wins, across canvases too.
    if (!best || h.rect->drawIndex() > best->rect->drawIndex()) best = &h;
  }
  if (!best) return;
  r.swipe = best->component;
  r.swipeT = best->target;
  if (!r.canvas) r.canvas = best->rect->canvas();
  Input::MarkTouchOverUI(id, true);
  best->target->OnSwipeIn(MakeEvent(id, screen, r, best->rect->canvas()));
}

void HandleTouch(const TouchEvent& ev) {
  State& s = S();
  if (ev.phase == TouchPhase::Began) {
    TouchRecord r;
    const DrawItem* hit = HitItem(ev.position);
    r.canvas = hit ? hit->canvas : CanvasAt(ev.position);
    r.pressCanvas = r.lastCanvas = r.canvas ? r.canvas->ScreenToCanvas(ev.position) : ev.position;
    Input::MarkTouchOverUI(ev.id, hit != nullptr);
    if (hit) {
      GameObject* go = hit->graphic->gameObject();
      // Press and drag are looked up separately, so a button in a scrolling list can take the
      // press while the list takes the drag.
      Handler press = FindHandler(go, [](PointerTarget& p) { return p.HandlesPress(); });
      Handler drag = FindHandler(go, [](PointerTarget& p) { return p.HandlesDrag(); });
      // An element in a group that is not interactable swallows the touch without acting on it.
      if (press.component && UI::ReceivesTouches(press.component)) {
        r.press = press.component;
        r.pressT = press.target;
        r.eligibleForClick = true;
      }
      if (drag.component && UI::ReceivesTouches(drag.component)) {
        r.drag = drag.component;
        r.dragT = drag.target;
      }
    }
    s.touches[ev.id] = r;
    // From here on the stored record is used, not the local one, because TrySwipeIn writes to it.
    TouchRecord& rec = s.touches[ev.id];
    if (rec.pressT) rec.pressT->OnPointerDown(MakeEvent(ev.id, ev.position, rec, rec.canvas));
    if (!hit) TrySwipeIn(ev.id, ev.position, rec);  // a finger put straight down on a swipe-in pad
    return;
  }
  auto it = s.touches.find(ev.id);
  // Fingers without a record, such as those dropped by ReleaseAllTouches, are ignored until they
  // are put down again.
  if (it == s.touches.end()) return;
  TouchRecord& r = it->second;
  // Comes before any dispatch, so the targets used below are live and still accept touches.
  CancelLost(ev.id, r);
  const PointerEventData e = MakeEvent(ev.id, ev.position, r, r.canvas);

  if (ev.phase == TouchPhase::Moved) {
    if (r.pressT) r.pressT->OnPointerMove(e);
    if (r.swipeT) r.swipeT->OnPointerMove(e);
    // Measured from where the finger went down, in canvas units: with a threshold of 10, a move of
    // (6,8) has length 10 and starts the drag.
    if (r.dragT && !r.dragging && glm::length(e.canvas - r.pressCanvas) >= s.dragThreshold) {
      r.dragging = true;
      r.dragT->OnBeginDrag(e);
      // The finger now belongs to the drag: a button under it lets go without a click.
      if (r.pressT && r.press.get() != r.drag.get()) {
        PointerTarget* p = r.pressT;
        r.press.reset();
        r.pressT = nullptr;
        PointerEventData up = e;
        up.cancelled = true;
        p->OnPointerUp(up);
      }
      // Applies even when one component handles both: once dragged, the touch no longer clicks.
      r.eligibleForClick = false;
    }
    // The move that begins a drag is also delivered as its first OnDrag.
    if (r.dragging && r.dragT) r.dragT->OnDrag(e);
    TrySwipeIn(ev.id, ev.position, r);
    r.lastCanvas = e.canvas;
    return;
  }
  // Ended.
  TouchRecord done = r;
  // The entry goes before the callbacks run, so r is dead from here and only the copy may be used.
  s.touches.erase(it);
  if (done.pressT) {
    done.pressT->OnPointerUp(e);
    // Checked again because OnPointerUp may have destroyed the component.
    if (done.eligibleForClick && done.press.get()) {
      const DrawItem* hit = HitItem(ev.position);
      Handler under = hit ? FindHandler(hit->graphic->gameObject(), [](PointerTarget& p) { return p.HandlesPress(); })
                          : Handler{nullptr, nullptr, nullptr};
      // A click needs the finger to lift over the same handler, though not over the same graphic:
      // pressing a button's icon and letting go on its label counts.
      if (under.component == done.press.get()) done.pressT->OnPointerClick(e);
    }
  }
  if (done.dragging && done.dragT && done.drag.get()) done.dragT->OnEndDrag(e);
  if (done.swipeT && done.swipe.get()) done.swipeT->OnPointerUp(e);
}

}  // namespace

void UiLayoutWriter::LayoutRoot(Canvas* c, glm::vec2 screen) {
  State& s = S();
  c->m_scale = c->ScaleFor(screen);
  // Children work in scaled units: a 1920 x 1080 screen at scale 1.5 is a canvas of 1280 x 720.
  c->m_size = screen / c->m_scale;
  RectTransform* rt = RectOf(c);
  // The canvas covers the screen; its children see a rectangle from (0,0) to its size.
  const UiRect full{glm::vec2(0), c->m_size};
  rt->m_rect = full;
  // The root's own space is canvas space, so both matrices are the identity.
  rt->m_toCanvas = rt->m_fromCanvas = glm::mat3(1);
  rt->m_canvas = c;
  rt->m_layoutStamp = s.stamp;
  rt->m_alpha = 1;
  rt->m_blocks = rt->m_interactable = true;
  rt->m_clip.reset();
  rt->m_drawIndex = s.drawCounter++;
  Inherited in;
  for (auto* g : c->gameObject()->GetComponents<VisibilityGroup>()) {
    if (!g->enabled()) continue;
    in.alpha *= g->alpha();
    in.blocks = in.blocks && g->blocksRaycasts();
    in.interactable = in.interactable && g->interactable();
  }
  rt->m_alpha = in.alpha;
  rt->m_blocks = in.blocks;
  rt->m_interactable = in.interactable;
  // Graphics on the canvas object itself are listed first and so lie beneath all its children.
  for (auto& comp : c->gameObject()->components())
    if (auto* g = dynamic_cast<Graphic*>(comp.get()); g && g->enabled()) s.drawOrder.push_back({g, rt, c});
  const std::vector<Transform*> children = c->transform()->children();
  for (Transform* child : children) LayoutNode(child, c, full, glm::mat3(1), in);
}

UI::UI() = default;
UI::~UI() {
  if (g_current == this) g_current = nullptr;
}

UI* UI::Current() { return g_current; }

uint64_t UI::layoutStamp() { return S().stamp; }

// Drawing trouble does not stop the start: m_gl then stays null and Render does the layout alone.
bool UI::Init(App& app) {
  g_current = this;
  m_headless = app.headless();
  m_page = app.options().page;
  m_openGallery = m_page == "ui";
  LoadTheme(SceneManager::ContentRoot() + "/ui/theme.json");
  if (!m_headless) {
    if (SDL_GL_GetCurrentContext()) {
      m_gl = std::make_unique<UiGlRenderer>();
      if (!m_gl->Init()) {
        log::Error("ui: the 2D pass could not start; the interface will not be drawn");
        m_gl.reset();
      }
    } else {
      log::Warn("ui: no GL context; the interface is laid out but not drawn");
    }
  }
  return true;
}

// Gives a non-zero result when a page was asked for on the command line but none was opened.
int UI::FinishRun() {
  if (m_page.empty() || m_pageOpened) return 0;
  log::Error("--page: nothing in this run has a page named \"%s\"", m_page.c_str());
  return 2;
}

void UI::Shutdown() {
  // Done first, so elements still held get their cancelled events before the renderer goes.
  ReleaseAllTouches();
  m_gl.reset();
  if (g_current == this) g_current = nullptr;
}

void UI::PreUpdate() {
  // `--page ui` opens the toolkit's gallery over whatever scene runs.
  if (m_openGallery) {
    // Cleared at once, so the page is opened a single time.
    m_openGallery = false;
    m_pageOpened = true;
    if (!World::Get().FindObjectOfType<UiGalleryPage>()) {
      // Over a 3D scene the panels float over it; alone they get a backdrop.
      const std::string& scene = App::Current() ? App::Current()->options().scene : std::string();
      World::Get().BeginBatch();  // fields first, then Awake builds the page
      GameObject* go = GameObject::Create("UiGallery");
      DontDestroyOnLoad(go);
      go->AddComponent<UiGalleryPage>()->backdrop = scene.empty() || scene == "ui_gallery";
      World::Get().EndBatch();
    }
  }
  // Touches are tested against the rectangles of this pass, so layout has to come first; a gallery
  // made just above is included.
  LayoutAll();
  ProcessTouches();
}

void UI::Render() {
  LayoutAll();
  if (!m_gl) return;
  const UiDrawList& list = BuildDrawList();
  const glm::vec2 screen = Input::screenSize();
  m_gl->Draw(list, int(screen.x), int(screen.y));
}

void UI::LayoutAll() {
  State& s = S();
  ++s.stamp;
  s.roots.clear();
  s.drawOrder.clear();
  s.swipeTargets.clear();
  s.frameHooks.clear();
  s.drawCounter = 0;
  for (Canvas* c : Canvas::enabledCanvases())
    if (c->isActiveAndEnabled() && !c->destroyRequested() && IsRootCanvas(c)) s.roots.push_back(c);
  // Stable, so canvases with equal sortOrder keep the order they were listed in and do not swap
  // from frame to frame.
  std::stable_sort(s.roots.begin(), s.roots.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
  const glm::vec2 screen = Input::screenSize();
  for (Canvas* c : s.roots) UiLayoutWriter::LayoutRoot(c, screen);
}

void UI::ProcessTouches() {
  State& s = S();
  // Records of fingers that vanished without an end (input reset) are dropped.
  for (auto it = s.touches.begin(); it != s.touches.end();)
    it = Input::GetTouch(it->first) ? std::next(it) : s.touches.erase(it);
  // Also covers fingers that rest without moving, which send no event that would trigger the
  // check.
  for (auto& [id, r] : s.touches) CancelLost(id, r);
  const std::vector<TouchEvent> events = Input::touchEvents();
  for (const TouchEvent& e : events) HandleTouch(e);
  // The wheel goes to the nearest element under the mouse that scrolls.
  if (const glm::vec2 wheel = Input::mouseWheel(); wheel != glm::vec2(0))
    if (const DrawItem* hit = HitItem(Input::mousePosition()))
      for (Transform* t = hit->graphic->transform(); t; t = t->parent()) {
        // The wheel climbs from the graphic to its ancestors until an OnScroll returns true; a
        // target that returns false lets its parents have it.
        bool used = false;
        for (auto& c : t->gameObject()->components())
          if (auto* p = dynamic_cast<PointerTarget*>(c.get()); p && UI::ReceivesTouches(c.get()) && p->OnScroll(wheel)) {
            used = true;
            break;
          }
        if (used) break;
      }
  // A copy, since a hook may call MainCanvas and cause a new layout that refills the list during
  // the loop.
  const std::vector<Handler> hooks = s.frameHooks;
  for (const Handler& h : hooks) h.target->OnUiFrame();
}

Graphic* UI::Raycast(glm::vec2 screen) {
  const DrawItem* d = HitItem(screen);
  return d ? d->graphic : nullptr;
}

bool UI::ReceivesTouches(const Component* c) {
  if (!c || c->destroyRequested() || !c->isActiveAndEnabled()) return false;
  const RectTransform* rt = c->gameObject()->GetComponent<RectTransform>();
  // Interactable matters here but not in HitItem: a disabled element still covers what lies below
  // it, yet gets no events.
  return rt && rt->laidOut() && rt->blocksRaycasts() && rt->interactable();
}

const UiDrawList& UI::BuildDrawList() {
  // Text laid out while drawing may grow the atlas, which moves every texture coordinate made
  // before it; build again in that (rare) case.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const GlyphAtlas& atlas = GlyphAtlas::Get();
    const int w = atlas.width(), h = atlas.height();
    const uint64_t gen = atlas.generation();
    BuildOnce();
    // Only size and generation count. A new glyph that fits raises the version but moves nothing,
    // whereas growing from 512 to 1024 turns the coordinate of row 256 from 0.5 into 0.25.
    if (atlas.width() == w && atlas.height() == h && atlas.generation() == gen) break;
  }
  return S().drawList;
}

void UI::BuildOnce() {
  State& s = S();
  s.drawList.Clear();
  for (const DrawItem& d : s.drawOrder) {
    // Tested again because a component may have been switched off after the layout that listed it.
    if (!d.graphic->isActiveAndEnabled() || d.rect->effectiveAlpha() <= 0.001f) continue;
    const float scale = d.canvas->scaleFactor();
    const glm::mat3 toScreen = glm::mat3(glm::vec3(scale, 0, 0), glm::vec3(0, scale, 0), glm::vec3(0, 0, 1)) *
                               d.rect->localToCanvas();
    UiDrawContext ctx;
    ctx.frame.toScreen = toScreen;
    ctx.frame.rectMin = d.rect->rect().min;
    ctx.frame.rectSize = d.rect->rect().size;
    // The length of the x axis on screen: canvas scale 2 with a node scaled by 1.5 gives 3 pixels
    // per unit, whatever the rotation.
    ctx.frame.pixelsPerUnit = glm::length(glm::vec2(toScreen[0]));
    ctx.alpha = d.rect->effectiveAlpha();
    if (const auto& clip = d.rect->clip()) {
      // Rounded outwards so that no partly covered pixel is lost: 10.4 to 20.2 becomes 10 to 21.
      const glm::vec2 lo = glm::floor(clip->min * scale), hi = glm::ceil(clip->max() * scale);
      s.drawList.SetScissor(glm::ivec4(int(lo.x), int(lo.y), int(hi.x - lo.x), int(hi.y - lo.y)));
      if (clip->size.x <= 0 || clip->size.y <= 0) continue;
    } else {
      // Lifts the scissor that an earlier clipped graphic may have left.
      s.drawList.SetScissor(std::nullopt);
    }
    d.graphic->Draw(s.drawList, ctx);
  }
}

Canvas* UI::MainCanvas() {
  State& s = S();
  // Allows a call before the first frame, when no layout has run yet. The front of the list is the
  // canvas with the lowest sortOrder.
  if (s.roots.empty()) LayoutAll();
  return s.roots.empty() ? nullptr : s.roots.front();
}

void UI::ReleaseAllTouches() {
  State& s = S();
  // The records are moved out before any handler is called, so a handler that touches the map does
  // not disturb this loop.
  auto touches = std::move(s.touches);
  s.touches.clear();
  for (auto& [id, r] : touches) {
    PointerEventData e = MakeEvent(id, glm::vec2(0), r, r.canvas);
    e.cancelled = true;
    if (r.pressT && r.press.get()) r.pressT->OnPointerUp(e);
    if (r.dragging && r.dragT && r.drag.get()) r.dragT->OnEndDrag(e);
    if (r.swipeT && r.swipe.get()) r.swipeT->OnPointerUp(e);
  }
}

// Negative values become 0, at which the first move event already starts a drag.
void UI::SetDragThreshold(float units) { S().dragThreshold = std::max(0.0f, units); }

void UI::LoadTheme(const std::string& path) {
  std::ifstream in(path);
  // A missing file is no error; the defaults stay.
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions switched off, bad JSON comes back as a discarded value, tested next.
  const auto j = nlohmann::json::parse(text.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    log::Error("ui: bad theme file %s", path.c_str());
    return;
  }
  if (j.contains("colors") && j["colors"].is_object())
    for (auto& [name, value] : j["colors"].items()) {
      auto c = value.is_string() ? ParseColor(value.get<std::string>()) : std::nullopt;
      if (c) SetNamedColor(name, *c);
      else log::Warn("ui: theme colour \"%s\" is not a colour", name.c_str());
    }
  if (j.contains("dragThreshold") && j["dragThreshold"].is_number()) SetDragThreshold(j["dragThreshold"].get<float>());
  // Read after "colors", so a style entry may use a name that the same file has just defined.
  if (j.contains("style") && j["style"].is_object()) {
    UiTheme& t = UiTheme::Get();
    const auto& st = j["style"];
    auto color = [&](const char* key, glm::vec4& out) {
      // A missing key quietly keeps the default, while a value that is not a colour keeps it with
      // a warning.
      if (!st.contains(key)) return;
      auto c = st[key].is_string() ? ParseColor(st[key].get<std::string>()) : std::nullopt;
      if (c) out = *c;
      else log::Warn("ui: theme style \"%s\" is not a colour", key);
    };
    auto number = [&](const char* key, float& out) {
      if (st.contains(key) && st[key].is_number()) out = st[key].get<float>();
    };
    color("panel", t.panel);
    color("panelOutline", t.panelOutline);
    color("raised", t.raised);
    color("accent", t.accent);
    color("accentText", t.accentText);
    color("text", t.text);
    color("textDim", t.textDim);
    color("bubble", t.bubble);
    color("bubbleText", t.bubbleText);
    color("ring", t.ring);
    number("radius", t.radius);
    number("fontSize", t.fontSize);
    number("titleSize", t.titleSize);
    number("padding", t.padding);
  }
}

// One instance for the process, so values loaded by LoadTheme are seen by every later reader.
UiTheme& UiTheme::Get() {
  static UiTheme theme;
  return theme;
}

}  // namespace bg
