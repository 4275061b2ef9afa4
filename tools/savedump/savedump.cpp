// bg_savedump: what a save holds, in clear, for the soak and kill scripts (bench/soak.sh,
// bench/kill_test.sh). It never changes the folder it reads.
//
//   bg_savedump FILE            the store in FILE (enciphered or in clear), every record parsed, as
//                               one JSON object with sorted keys; exit 1 when FILE is not a save
//   bg_savedump --continued DIR what a new process holds once it has continued the save in DIR
//                               (DIR/Save.txt and its backup): the game's own loop runs headless on a
//                               copy of DIR as a start with --continue does, and once the city has
//                               settled the store it writes is printed the same way; exit 1 when
//                               the game did not continue the save
//   bg_savedump --store FILE    the store in FILE exactly as the game's text holds it before
//                               enciphering
//   bg_savedump --continued DIR --keep FILE
//                               the same, and the save file the continued game wrote is copied to
//                               FILE as it is on disk (how the fuzz corpus gets saves the game wrote)
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/DayManager.h"
#include "core/GameManager.h"
#include "core/KT_GameHelper.h"
#include "core/KT_SpeakData.h"
#include "platform/anim/animation.h"
#include "platform/app/app.h"
#include "platform/audio/audio_system.h"
#include "platform/content/content.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/nav/navigation.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene_manager.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/prefs.h"
#include "platform/time/scheduler.h"
#include "platform/ui/ui.h"

namespace {

namespace fs = std::filesystem;
using KT::GameManager;

// The store with each record's text parsed (a record that is not JSON stays a string).
nlohmann::json Readable(const GameManager::SaveData& store) {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [key, text] : store.m_SaveDic) {
    nlohmann::json record = nlohmann::json::parse(text, nullptr, false);
    out[key] = record.is_discarded() ? nlohmann::json(text) : record;
  }
  return out;
}

int DumpFile(const fs::path& file, bool storeText) {
  bg::DataFolder::UseFolder(file.parent_path().empty() ? "." : file.parent_path().string());
  std::string why;
  auto store = GameManager::ReadSaveFile(file.filename().string(), &why);
  if (!store) {
    std::cerr << "bg_savedump: " << why << "\n";
    return 1;
  }
  std::cout << (storeText ? GameManager::SaveDataToJson(*store) : Readable(*store).dump()) << "\n";
  return 0;
}

int DumpContinued(const fs::path& dir, const fs::path& keep) {
  const fs::path work = fs::temp_directory_path() / ("bg_savedump_" + std::to_string(::getpid()));
  std::error_code ec;
  fs::remove_all(work, ec);
  fs::create_directories(work / "data");
  fs::create_directories(work / "prefs");
  for (const char* name : {GameManager::SaveFileName, GameManager::BackupFileName})
    if (fs::exists(dir / name)) fs::copy_file(dir / name, work / "data" / name);
  bg::DataFolder::UseFolder((work / "data").string());
  bg::Prefs::UseFolder((work / "prefs").string());
  bg::Prefs::SetInt(KT::KT_GameHelper::GameSaveKey, 1);
  bg::log::SetMinLevel(bg::log::Level::Error);

  // The game's own loop, headless, started as `bastion-gate --continue` starts it.
  bg::AppOptions o;
  o.headless = true;
  o.dt = 1.0 / 60.0;
  o.seed = 1;
  o.continueGame = true;
  bg::App app(o);
  app.AddSubsystem(std::make_unique<bg::Input>());
  app.AddSubsystem(std::make_unique<bg::SceneManager>());
  app.AddSubsystem(std::make_unique<bg::Scheduler>());
  app.AddSubsystem(std::make_unique<bg::Physics>());
  app.AddSubsystem(std::make_unique<bg::Navigation>());
  app.AddSubsystem(std::make_unique<bg::Animation>());
  app.AddSubsystem(std::make_unique<bg::Audio>());
  app.AddSubsystem(std::make_unique<bg::Renderer>());
  app.AddSubsystem(std::make_unique<bg::UI>());
  bool loaded = false;
  app.onStart = [&loaded] {
    KT::KT_SpeakData::RegisterLines(bg::ContentPath("audio/voices.json"));
    loaded = bg::SceneManager::LoadSceneNow(bg::SceneManager::StartupScene());
  };
  int code = 1;
  if (!app.Init() || !loaded) {
    std::cerr << "bg_savedump: the game did not start\n";
  } else {
    // The menu continues by itself; the city loads and GameManager continues the save, then each
    // restored survivor takes a frame or more and the goods of the drop areas fall into place.
    int settled = -1;
    for (int frame = 0; frame < 60 * 60 && app.Step() && settled < 360; ++frame) {
      const KT::DayManager* day = KT::DayManager::StoredInstance();
      if (settled >= 0 || (bg::SceneManager::activeScene().name == "city" && !bg::SceneManager::isLoading() && day &&
                           day->Day() > 1))
        ++settled;
    }
    GameManager* game = GameManager::StoredInstance();
    if (settled < 360 || !game || !fs::exists(work / "data" / GameManager::SaveFileName)) {
      std::cerr << "bg_savedump: the game did not continue the save in " << dir << "\n";
    } else {
      game->SaveGame();
      std::string why;
      if (auto store = GameManager::ReadSaveFile(GameManager::SaveFileName, &why)) {
        std::cout << Readable(*store).dump() << "\n";
        code = 0;
        if (!keep.empty()) fs::copy_file(work / "data" / GameManager::SaveFileName, keep, fs::copy_options::overwrite_existing, ec);
        if (ec) {
          std::cerr << "bg_savedump: cannot write " << keep << ": " << ec.message() << "\n";
          code = 1;
        }
      } else {
        std::cerr << "bg_savedump: the continued game wrote no readable save: " << why << "\n";
      }
    }
  }
  app.Finish();
  fs::remove_all(work, ec);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) != "--continued") return DumpFile(argv[1], false);
  if (argc == 3 && std::string(argv[1]) == "--store") return DumpFile(argv[2], true);
  if (argc == 3 && std::string(argv[1]) == "--continued") return DumpContinued(argv[2], {});
  if (argc == 5 && std::string(argv[1]) == "--continued" && std::string(argv[3]) == "--keep")
    return DumpContinued(argv[2], argv[4]);
  std::cerr << "usage: bg_savedump [--store] FILE | bg_savedump --continued DATA_DIR [--keep FILE]\n";
  return 2;
}
