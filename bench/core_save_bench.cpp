// Cost of writing and reading the save file with a store the size of a late game: a full Block and
// Quarantine of survivor records, every building, shelf and upgrade.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "core/GameManager.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/world.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/prefs.h"

namespace {

struct SaveScene {
  SaveScene() {
    dir = std::filesystem::temp_directory_path() / "bg_bench_save";
    std::filesystem::create_directories(dir / "data");
    bg::DataFolder::UseFolder((dir / "data").string());
    bg::Prefs::UseFolder((dir / "prefs").string());
    game = bg::GameObject::Create("GameManager")->AddComponent<KT::GameManager>();
    // About 40 survivors of roughly a kilobyte each, and a hundred small building records.
    std::string survivors = "{\"BlockSurvivorData\":[";
    for (int i = 0; i < 40; ++i) {
      if (i) survivors += ",";
      survivors += "{\"Name\":\"Survivor " + std::to_string(i) + "\",\"Notes\":\"" + std::string(900, 'x') + "\"}";
    }
    survivors += "],\"QuarantineSurvivorData\":[]}";
    game->SetSaveData("BaseManager", survivors);
    for (int i = 0; i < 100; ++i)
      game->SetSaveData("Building_" + std::to_string(i), "{\"IsUnlock\":true,\"Level\":2,\"Count\":17}");
  }
  ~SaveScene() {
    bg::World::Get().Clear();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::filesystem::path dir;
  KT::GameManager* game = nullptr;
};

void BM_SaveGame(benchmark::State& state) {
  SaveScene scene;
  for (auto _ : state) scene.game->SaveGame();
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bg::DataFolder::ReadText("Save.txt")->size()));
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond);

void BM_ReadSaveFile(benchmark::State& state) {
  SaveScene scene;
  scene.game->SaveGame();
  for (auto _ : state) benchmark::DoNotOptimize(KT::GameManager::ReadSaveFile());
}
BENCHMARK(BM_ReadSaveFile)->Unit(benchmark::kMillisecond);

}  // namespace
