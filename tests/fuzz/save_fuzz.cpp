// libFuzzer over the save loader, the whole way a save travels when the game continues it: the
// file in the data folder (enciphered as the game writes it, or in clear), the decipher, the store,
// every record read by its owner, and the game scene continued from it. A save the loader accepts
// is then written again by the game and must read back: a loader that takes in what it cannot write
// out again loses the player's game on the next day.
//
// Continuing a scene is what makes an input slow (two scene loads and their frames), so by default
// only one input in BG_FUZZ_SCENE_EVERY (16; 1 continues every input) goes the whole way; which
// ones is fixed by the input's bytes, so a finding replays. Every input, in a scene or not, has its
// file deciphered, its store read, written and read again, and every record read with its owner's
// type, written and read again: each record's loader is reached on every input.
//
// Input: the first byte picks the form, the rest is the content.
//   even: the rest is the file's bytes as they are on disk (the cipher's own input)
//   odd:  the rest is the store in clear, enciphered here the way the game writes it, so the
//         fuzzer works on records rather than on cipher text
// The mutator knows the store: half of its mutations land inside one record's text.
//
// Run it through scripts/fuzz (seed corpus tests/data/fuzz/save_corpus).
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/BaseManager.h"
#include "base/KT_Base.h"
#include "base/KT_BaseArea.h"
#include "base/KT_GoodsShelves.h"
#include "core/DayManager.h"
#include "core/GameManager.h"
#include "core/KT_GameHelper.h"
#include "core/KT_UpgradeItem.h"
#include "core/KT_SpeakData.h"
#include "platform/audio/audio_clip.h"
#include "platform/content/content.h"
#include "platform/log/log.h"
#include "platform/nav/navigation.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/transform.h"
#include "platform/scene/world.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/prefs.h"
#include "platform/text/json.h"
#include "platform/time/random.h"
#include "platform/time/scheduler.h"
#include "platform/time/time.h"
#include "player/KT_CharacterWeapon.h"
#include "survivors/KT_Survivor.h"
#include "survivors/SurvivorManager.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

namespace fs = std::filesystem;
using KT::GameManager;

fs::path g_root;  // this process's temporary folder: content links, data, prefs

void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "save fuzz: %s: %s\n", what, detail.c_str());
  std::abort();
}

// A content root that is the game's own with the fuzz scene added: every folder of content/ is
// linked, and scenes/ holds links to the game's scenes beside save_fuzz.json.
void MakeContentRoot() {
  const fs::path game = fs::path(BG_SOURCE_DIR) / "content";
  const fs::path root = g_root / "content";
  fs::create_directories(root / "scenes");
  for (const auto& e : fs::directory_iterator(game))
    if (e.path().filename() != "scenes") fs::create_symlink(e.path(), root / e.path().filename());
  for (const auto& e : fs::directory_iterator(game / "scenes"))
    fs::create_symlink(e.path(), root / "scenes" / e.path().filename());
  fs::create_symlink(fs::path(BG_FUZZ_SCENES) / "save_fuzz.json", root / "scenes" / "save_fuzz.json");
  bg::SetContentRoot(root.string());
}

// A record its owner reads is written back by the same owner on the next morning: what was read
// must write out as text that reads again. True when the record was readable.
template <class Record>
bool ReadRecord(const std::string& key, const std::string& text) {
  const std::optional<Record> record = bg::FromJsonText<Record>(text);
  if (!record) return false;
  const std::string again = bg::ToJsonText(*record);
  if (!bg::FromJsonText<Record>(again)) Fail("a record read does not read again once written", key + ": " + again.substr(0, 300));
  return true;
}

// Every record of a store read with the type its owner reads it with (the key names are the ones
// the city gives its owners). Keys nobody owns are read as a building's, the widest record.
// True when every record was readable.
bool ReadEveryRecord(const GameManager::SaveData& store) {
  bool all = true;
  for (const auto& [key, text] : store.m_SaveDic) {
    const std::string_view k = key;
    if (k == "GameManager")
      all &= ReadRecord<GameManager::GameData>(key, text);
    else if (k == "DayManager")
      all &= ReadRecord<KT::DayManager::DayData>(key, text);
    else if (k == "BaseManager")
      all &= ReadRecord<KT::BaseManager::BaseMgrData>(key, text);
    else if (k == "CharacterWeapon")
      all &= ReadRecord<KT::KT_CharacterWeapon::WeaponData>(key, text);
    else if (k.starts_with("UpgradeItem_"))
      all &= ReadRecord<KT::KT_UpgradeItem::UpgradeItemData>(key, text);
    else if (k.ends_with("Area"))
      all &= ReadRecord<KT::KT_BaseArea::BaseAreaData>(key, text);
    else if (k.ends_with("Goods"))
      all &= ReadRecord<KT::KT_GoodsShelves::GoodsShelvesData>(key, text);
    else
      all &= ReadRecord<KT::KT_Base::BaseData>(key, text);
  }
  return all;
}

// The store as the game writes it must read again, with the same keys (record texts may differ
// only where bytes that are not UTF-8 were replaced).
void WriteStoreAgain(const GameManager::SaveData& store) {
  const auto again = GameManager::SaveDataFromJson(GameManager::SaveDataToJson(store));
  if (!again) Fail("a store read does not read again once written", std::to_string(store.m_SaveDic.size()) + " records");
  if (again->m_SaveDic.size() > store.m_SaveDic.size())
    Fail("a store written again holds more records than it was read with", std::to_string(again->m_SaveDic.size()));
}

int g_sceneEvery = 16;  // BG_FUZZ_SCENE_EVERY

// Whether this input is one that continues a scene: fixed by its bytes (FNV-1a), so it replays.
bool ContinuesScene(const uint8_t* data, size_t size) {
  if (g_sceneEvery <= 1) return true;
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
  return h % static_cast<uint32_t>(g_sceneEvery) == 0;
}

void ClearFolder(const fs::path& folder) {
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder);
}

void Frames(int count) {
  for (int i = 0; i < count; ++i) bg::Scheduler::Advance(1.0f / 60.0f);
}

// Everything of the scene goes, as when the player leaves to the menu; the survivors' body
// templates stay (they are built once from content and only copied from).
void LeaveScene() {
  bg::Scheduler::Clear();
  bg::World::Get().ClearScene();
  bg::Time::Reset();
}

void KeepBodyTemplates() {
  static bool kept = false;
  if (kept) return;
  kept = true;
  if (KT::SurvivorManager* survivors = KT::SurvivorManager::Instance())
    for (const auto& t : survivors->AllSurvivors())
      if (t) bg::DontDestroyOnLoad(t->gameObject());
  for (const auto& go : bg::World::Get().objects())
    if (go->name == "BagObjectTemplates" && !go->transform()->parent()) bg::DontDestroyOnLoad(go.get());
}

// Enters the fuzz scene with Save.txt on disk and the flag that a save exists, as a start with
// --continue does, and lets the game load it and the restored survivors finish.
void ContinueInScene() {
  bg::Random::Seed(1);
  if (!bg::SceneManager::LoadSceneNow("save_fuzz")) Fail("the fuzz scene does not load", bg::SceneManager::lastError());
  KeepBodyTemplates();
  Frames(24);  // GameManager loads 0.1 s in, a new game's first day begins 0.2 s after that
  Frames(8);   // the base's checks wait a frame for each restored survivor
}

std::string DataFile(const char* name) {
  std::ifstream in(g_root / "data" / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_root = fs::temp_directory_path() / ("bg_save_fuzz_" + std::to_string(::getpid()));
  ClearFolder(g_root);
  MakeContentRoot();
  bg::DataFolder::UseFolder((g_root / "data").string());
  bg::Prefs::UseFolder((g_root / "prefs").string());
  bg::Navigation::SetCacheFolder((g_root / "navcache").string());
  // The scene's prefabs name the generated clips and the captain's lines.
  bg::LoadClipsFromFolder(bg::SoundsFolder());
  KT::KT_SpeakData::RegisterLines(bg::ContentPath("audio/voices.json"));
  bg::log::SetQuiet(true);
  bg::World::Get().SetRunning(true);
  if (const char* every = std::getenv("BG_FUZZ_SCENE_EVERY")) g_sceneEvery = std::max(1, std::atoi(every));
  // The first scene of a process builds what later ones reuse (the navmesh, the survivors' body
  // templates): entered once here, so no input is charged for it and reported as slow.
  ClearFolder(g_root / "data");
  ContinueInScene();
  LeaveScene();
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(g_root, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool inClear = data[0] & 1;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (inClear) bytes = KT::KT_GameHelper::EncryptDES(bytes, KT::KT_GameHelper::SaveKeyText);
  const bool inScene = ContinuesScene(data, size);

  if (!inScene) {
    // The read the main menu does, straight from the bytes: decipher, store, every record.
    const auto store = GameManager::SaveDataFromJson(KT::KT_GameHelper::DecryptDES(bytes, KT::KT_GameHelper::SaveKeyText));
    if (store) {
      WriteStoreAgain(*store);
      ReadEveryRecord(*store);
    }
    return 0;
  }

  LeaveScene();
  ClearFolder(g_root / "data");
  ClearFolder(g_root / "prefs");
  bg::Prefs::UseFolder((g_root / "prefs").string());
  std::ofstream(g_root / "data" / GameManager::SaveFileName, std::ios::binary) << bytes;
  bg::Prefs::SetInt(KT::KT_GameHelper::GameSaveKey, 1);

  // The read the main menu does to offer Continue, and every record on its own.
  if (auto store = GameManager::ReadSaveFile(nullptr)) {
    WriteStoreAgain(*store);
    ReadEveryRecord(*store);
  }

  ContinueInScene();
  GameManager* game = GameManager::Instance();
  KT::DayManager* day = KT::DayManager::Instance();
  if (!game || !day) Fail("the fuzz scene has no game", "GameManager or DayManager missing");

  // The game either continued the save or set it aside whole and began a new one.
  const bool continued = fs::exists(g_root / "data" / GameManager::SaveFileName);
  if (!continued) {
    if (day->Day() != 1) Fail("a save set aside but the game is not on day 1", std::to_string(day->Day()));
    bool kept = false;
    for (const auto& e : fs::directory_iterator(g_root / "data"))
      kept = kept || (e.path().filename().string().starts_with("Save.damaged") &&
                      DataFile(e.path().filename().c_str()) == bytes);
    if (!kept) Fail("a save set aside is not kept byte for byte", "no Save.damaged-N.txt holds it");
  } else {
    // What was continued is written again as the next morning would, and that save must continue.
    game->SaveGame();
    std::string why;
    auto again = GameManager::ReadSaveFile(GameManager::SaveFileName, &why);
    if (!again) Fail("the game wrote a save it cannot read", why);
    const int savedDay = day->Day();
    LeaveScene();
    ContinueInScene();
    if (!fs::exists(g_root / "data" / GameManager::SaveFileName))
      Fail("the save the game wrote after continuing was set aside", "day " + std::to_string(savedDay));
    if (KT::DayManager::Instance()->Day() != savedDay)
      Fail("the save the game wrote continues on another day",
           std::to_string(savedDay) + " -> " + std::to_string(KT::DayManager::Instance()->Day()));
  }
  LeaveScene();
  return 0;
}

// Half the mutations go inside one record of a store in clear: the record's text is mutated and
// the store written again, so the fuzzer reaches the records' members instead of breaking the
// store's own quoting.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  if (size > 1 && (data[0] & 1) && (seed & 1)) {
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (auto store = GameManager::SaveDataFromJson(text); store && !store->m_SaveDic.empty()) {
      auto it = store->m_SaveDic.begin();
      std::advance(it, (seed >> 1) % store->m_SaveDic.size());
      std::string record = it->second;
      const size_t room = record.size() * 2 + 64;
      record.resize(room);
      record.resize(LLVMFuzzerMutate(reinterpret_cast<uint8_t*>(record.data()), it->second.size(), room));
      it->second = record;
      const std::string out = GameManager::SaveDataToJson(*store);
      if (out.size() + 1 <= maxSize) {
        std::copy(out.begin(), out.end(), data + 1);
        return out.size() + 1;
      }
    }
  }
  return LLVMFuzzerMutate(data, size, maxSize);
}
