// The UI's per-frame cost on the gallery page (about 200 elements, 80 labels): layout with touch
// routing, and building the vertices the GL pass uploads.
#include <benchmark/benchmark.h>

#include "platform/input/input.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/world.h"
#include "platform/ui/gallery/ui_gallery_page.h"
#include "platform/ui/render/draw_list.h"
#include "platform/ui/ui.h"

namespace {

struct Gallery {
  Gallery() {
    bg::Input::SetScreenSize({1920, 1080});
    bg::GameObject::Create("UiGallery")->AddComponent<bg::UiGalleryPage>();
    bg::UI::LayoutAll();
    bg::UI::BuildDrawList();  // glyphs rasterised once, as in the first frame
  }
  ~Gallery() { bg::World::Get().Clear(); }
};

void BM_UiLayoutAndTouches(benchmark::State& state) {
  Gallery g;
  for (auto _ : state) {
    bg::Input::NewFrame();
    bg::UI::LayoutAll();
    bg::UI::ProcessTouches();
  }
}
BENCHMARK(BM_UiLayoutAndTouches);

void BM_UiBuildDrawList(benchmark::State& state) {
  Gallery g;
  size_t vertices = 0;
  for (auto _ : state) vertices = bg::UI::BuildDrawList().vertices().size();
  state.counters["vertices"] = double(vertices);
}
BENCHMARK(BM_UiBuildDrawList);

}  // namespace
