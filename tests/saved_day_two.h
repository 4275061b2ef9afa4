#pragma once
// A data folder holding a game saved at the start of day 2 (the tools and the tablet's checks of
// that day open), with the preferences pointed at it, for scenarios that continue from it.
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "core/GameManager.h"
#include "core/KT_GameHelper.h"
#include "platform/storage/prefs.h"

namespace bg_test {

inline std::filesystem::path SavedDayTwo(const std::string& prefix, const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / (prefix + name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  fs::create_directories(dir / "prefs");
  std::ofstream(dir / "data" / KT::GameManager::SaveFileName)
      << R"({"m_SaveDic":{"GameManager":"{\"SaveMoney\":2500}","DayManager":"{\"Day\":2}"}})";
  bg::Prefs::UseFolder((dir / "prefs").string());
  bg::Prefs::SetInt(KT::KT_GameHelper::GameSaveKey, 1);
  return dir;
}

}  // namespace bg_test
