// Scene loading and prefab copies: a ~2000-object scene built from JSON, a 50-object prefab copied.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/log/log.h"
#include "platform/scene/fields.h"
#include "platform/scene/prefab.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_manager.h"
#include "platform/text/json_internal.h"
#include "platform/scene/world.h"

namespace {

// Has one field of each kind a load has to fill: numbers, text, a vector, a list and an object
// reference. The names given in VisitFields must match the keys Node writes.
struct BenchPart : bg::Component {
  int m_Count = 0;
  float m_Speed = 0;
  std::string m_Label;
  glm::vec3 m_Offset{0};
  std::vector<int> m_Numbers;
  bg::Ref<bg::GameObject> m_Target;
  void VisitFields(bg::FieldVisitor& v) override {
    v.Field("m_Count", m_Count);
    v.Field("m_Speed", m_Speed);
    v.Field("m_Label", m_Label);
    v.Field("m_Offset", m_Offset);
    v.Field("m_Numbers", m_Numbers);
    v.Field("m_Target", m_Target);
  }
};
BG_REGISTER_COMPONENT(BenchPart);

// Describes one object with id "p<i>" whose m_Target refers to the object with id `target`.
// Node(7, "p3") gives id "p7" at position (7, 0, 0), turned 7 degrees about y.
bg::Json Node(int i, const std::string& target) {
  return {{"name", "Part" + std::to_string(i)},
          {"id", "p" + std::to_string(i)},
          {"transform", {{"position", {i, 0, i % 7}}, {"rotation", {0, i % 360, 0}}}},
          {"components",
           {{{"type", "BenchPart"},
             {"m_Count", i},
             {"m_Speed", 1.5},
             {"m_Label", "part"},
             {"m_Offset", {1, 2, 3}},
             {"m_Numbers", {1, 2, 3, 4}},
             {"m_Target", {{"ref", target}}}}}}};
}

// Writes the bench content once: 40 groups of 50 objects, and a prefab of 50 objects.
std::string Content() {
  // The process id in the folder name keeps two runs at the same time from writing over each
  // other's files.
  static const std::string root = [] {
    const auto dir = std::filesystem::temp_directory_path() / ("bg_scene_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "prefabs");
    std::filesystem::copy_file(BG_SOURCE_DIR "/content/layers.json", dir / "layers.json",
                               std::filesystem::copy_options::overwrite_existing);
    bg::Json objects = bg::Json::array();
    int n = 0;
    for (int g = 0; g < 40; ++g) {
      bg::Json group = {{"name", "Group" + std::to_string(g)}, {"children", bg::Json::array()}};
      // n runs on across the groups, so ids stay unique from p0 to p1959. Each part refers to the
      // one at half its number: p1959 in the last group points to p979 in group 19, and p0 points
      // to itself.
      for (int i = 0; i < 49; ++i, ++n) group["children"].push_back(Node(n, "p" + std::to_string(n / 2)));
      objects.push_back(group);
    }
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a load can read it.
    std::ofstream(dir / "scenes" / "Big.json") << bg::Json{{"objects", objects}}.dump();
    bg::Json prefab = {{"name", "Rack"}, {"id", "rack"}, {"children", bg::Json::array()}};
    // The 49 children all refer to the prefab's own root by its id.
    for (int i = 0; i < 49; ++i) prefab["children"].push_back(Node(i, "rack"));
    std::ofstream(dir / "prefabs" / "Rack.json") << prefab.dump();
    return dir.string();
  }();
  return root;
}

void BM_LoadSceneOf2000Objects(benchmark::State& state) {
  bg::log::SetQuiet(true);
  // Content() writes its files here, ahead of the loop, so that work is not timed.
  bg::SceneManager::SetContentRoot(Content());
  for (auto _ : state) {
    if (!bg::SceneManager::LoadSceneNow("Big")) state.SkipWithError("load failed");
  }
  // Counted before the Clear below, which empties the world.
  state.counters["objects"] = static_cast<double>(bg::World::Get().objects().size());
  bg::World::Get().Clear();
}
BENCHMARK(BM_LoadSceneOf2000Objects)->Unit(benchmark::kMillisecond);

void BM_Instantiate50ObjectPrefab(benchmark::State& state) {
  bg::log::SetQuiet(true);
  bg::SceneManager::SetContentRoot(Content());
  // Fetched once by name after the content root is set, so the loop times only the copies and the
  // clears.
  bg::PrefabRef rack = bg::Prefabs::Get("Rack");
  if (!rack) return state.SkipWithError("prefab failed");
  int made = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(bg::Instantiate(rack));
    // Keeps the world at 100 copies, about 5000 objects, at most. The clear is timed too, its cost
    // spread over those 100 copies.
    if (++made % 100 == 0) bg::World::Get().Clear();
  }
  bg::World::Get().Clear();
}
BENCHMARK(BM_Instantiate50ObjectPrefab)->Unit(benchmark::kMicrosecond);

}  // namespace
