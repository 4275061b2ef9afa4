// The checkpoint world: loading "city" headless (scene files, prefabs, the physics sync and the
// navmesh from its cache), and the median frame time of the game rendering it at 1280x720 under
// a virtual display (run this benchmark under xvfb-run; without a display it is skipped).
#include <benchmark/benchmark.h>

#include "bench_assets.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/KT_SpeakData.h"
#include "platform/audio/audio_clip.h"
#include "platform/log/log.h"
#include "platform/nav/navigation.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace {

void BM_CityLoadHeadless(benchmark::State& state) {
  LoadGameAssetsOnce();
  bg::log::SetMinLevel(bg::log::Level::Error);
  for (auto _ : state) {
    if (!bg::SceneManager::LoadSceneNow("city")) {
      state.SkipWithError("city did not load");
      break;
    }
    bg::Physics::SyncTransforms();
    bg::Navigation::Build();
    state.PauseTiming();
    bg::Navigation::Clear();
    bg::World::Get().Clear();
    state.ResumeTiming();
  }
  bg::log::SetMinLevel(bg::log::Level::Info);
}
BENCHMARK(BM_CityLoadHeadless)->Unit(benchmark::kMillisecond)->Iterations(5);

// Building the city's navmesh from its walkable geometry with no cache: what the first start on a
// new device pays (later starts load the cached tiles).
void BM_CityNavMeshBuild(benchmark::State& state) {
  LoadGameAssetsOnce();
  bg::log::SetMinLevel(bg::log::Level::Error);
  bg::Navigation::SetCacheFolder("");
  if (!bg::SceneManager::LoadSceneNow("city")) state.SkipWithError("city did not load");
  bg::Physics::SyncTransforms();
  for (auto _ : state)
    if (!bg::Navigation::Build()) state.SkipWithError("navmesh build failed");
  state.counters["polygons"] = bg::Navigation::lastBuild().polygons;
  bg::Navigation::Clear();
  bg::World::Get().Clear();
  bg::Navigation::SetCacheFolder(std::string(BG_BINARY_DIR) + "/navcache");
  bg::log::SetMinLevel(bg::log::Level::Info);
}
BENCHMARK(BM_CityNavMeshBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

// Runs a new game in the city (through the main menu, as a player enters it) and reads the
// renderer's frame statistics; the menu and loading frames come first and are mostly among the
// frames the statistics leave out.
void BM_CityFrameXvfb(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  const std::string cmd = std::string("BG_RENDER_STATS=1 ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy ") + BG_BINARY_DIR +
                          "/bastion-gate --new-game --frames 300 --windowed 1280x720 2>&1";
  for (auto _ : state) {
    double median = -1, p90 = -1;
    int draws = 0;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    if (!pipe) {
      state.SkipWithError("could not start the game");
      return;
    }
    std::array<char, 512> line{};
    while (fgets(line.data(), line.size(), pipe.get())) {
      const char* at = std::strstr(line.data(), "median frame ");
      if (at) std::sscanf(at, "median frame %lf ms, p90 %lf ms, %d draw calls", &median, &p90, &draws);
    }
    if (median < 0) {
      state.SkipWithError("the game printed no frame statistics");
      return;
    }
    state.SetIterationTime(median / 1000.0);
    state.counters["median_ms"] = median;
    state.counters["p90_ms"] = p90;
    state.counters["draw_calls"] = draws;
  }
}
BENCHMARK(BM_CityFrameXvfb)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
