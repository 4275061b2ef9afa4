/*
 * Keeps the preferences as one JSON object in memory, in a static Store. Values() loads the file
 * on first access, and the getters read through Find, which goes through it too. A change edits
 * that object and then calls Save, which writes the whole object again. UseFolder drops the loaded
 * state, so the next access reads from the new folder.
 */
#include "platform/storage/prefs.h"

#include <cmath>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/log/log.h"
#include "platform/storage/atomic_file.h"

namespace bg {
namespace fs = std::filesystem;
namespace {

constexpr const char* kFileName = "prefs.json";

struct Store {
  std::optional<fs::path> folder;  // unset: the XDG default
  nlohmann::json values = nlohmann::json::object();
  bool loaded = false;
};

Store& S() {
  static Store s;
  return s;
}

fs::path Folder() {
  Store& s = S();
  if (!s.folder) s.folder = storage::XdgFolder("XDG_CONFIG_HOME", ".config");
  return *s.folder;
}

fs::path File() { return Folder() / kFileName; }

void MoveAside(const fs::path& file) {
  const fs::path aside = storage::FreeAsideName(file, ".corrupt");
  std::error_code ec;
  fs::rename(file, aside, ec);
  if (ec)
    log::Error("preferences file %s is corrupt and could not be moved aside: %s; using defaults", file.c_str(),
               ec.message().c_str());
  else
    log::Warn("preferences file %s is corrupt; kept as %s, using defaults", file.c_str(), aside.c_str());
}

// Preferences are flat: ints, floats and texts. A file nested deeper than this was not written by
// the game, and writing it back (which walks the nesting) could overflow the stack.
constexpr size_t kMaxNesting = 32;

// Walks with its own stack instead of recursion, so deep input cannot exhaust the call stack here.
// The root has depth 1: 32 containers inside one another pass, a 33rd fails, and plain values do
// not count.
bool NestsTooDeep(const nlohmann::json& root) {
  std::vector<std::pair<const nlohmann::json*, size_t>> open{{&root, 1}};
  while (!open.empty()) {
    auto [value, depth] = open.back();
    open.pop_back();
    if (!value->is_structured()) continue;
    if (depth > kMaxNesting) return true;
    for (const nlohmann::json& child : *value) open.push_back({&child, depth + 1});
  }
  return false;
}

nlohmann::json& Values() {
  Store& s = S();
  if (s.loaded) return s.values;
  // Set before reading, so a missing or corrupt file is looked at once and not on every access.
  s.loaded = true;
  s.values = nlohmann::json::object();
  const fs::path file = File();
  std::optional<std::string> text = storage::ReadWholeFile(file);
  if (!text) return s.values;  // first run: nothing stored yet
  // With exceptions off, bad text gives a discarded value, tested below.
  nlohmann::json parsed = nlohmann::json::parse(*text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object() || NestsTooDeep(parsed)) {
    // Moving the file away keeps its content from being replaced by the next Save.
    MoveAside(file);
    return s.values;
  }
  s.values = std::move(parsed);
  return s.values;
}

void Save() {
  std::error_code ec;
  const fs::path folder = Folder();
  fs::create_directories(folder, ec);
  // On failure the change stays in memory, and the next Save writes it along with the rest.
  if (ec) {
    log::Error("cannot create the preferences folder %s: %s", folder.c_str(), ec.message().c_str());
    return;
  }
  storage::WriteFileAtomic(File(), Values().dump(2) + "\n");
}

// The pointer leads into the store, so use it before anything changes or reloads the values.
const nlohmann::json* Find(const std::string& key) {
  nlohmann::json& v = Values();
  auto it = v.find(key);
  return it == v.end() ? nullptr : &*it;
}

}  // namespace

bool Prefs::HasKey(const std::string& key) { return Find(key) != nullptr; }

void Prefs::DeleteKey(const std::string& key) {
  if (Values().erase(key) > 0) Save();
}

void Prefs::DeleteAll() {
  // Going through Values() marks the store as loaded; otherwise Save would read the old file back
  // in and write it out again.
  Values() = nlohmann::json::object();
  Save();
}

int Prefs::GetInt(const std::string& key, int def) {
  const nlohmann::json* v = Find(key);
  if (!v || !v->is_number_integer()) return def;
  // Read as 64 bits so the range can be tested before narrowing: a stored 3000000000 gives def
  // instead of a wrapped int.
  const int64_t n = v->get<int64_t>();
  if (n < INT32_MIN || n > INT32_MAX) return def;  // hand-edited out of range
  return static_cast<int>(n);
}

float Prefs::GetFloat(const std::string& key, float def) {
  const nlohmann::json* v = Find(key);
  if (!v || !v->is_number()) return def;
  return v->get<float>();
}

std::string Prefs::GetString(const std::string& key, const std::string& def) {
  const nlohmann::json* v = Find(key);
  if (!v || !v->is_string()) return def;
  return v->get<std::string>();
}

void Prefs::SetInt(const std::string& key, int value) {
  Values()[key] = value;
  Save();
}

void Prefs::SetFloat(const std::string& key, float value) {
  // JSON has no NaN or infinity; the library would write null, and GetFloat would answer its
  // default after a reload.
  if (!std::isfinite(value)) {
    log::Warn("preference '%s' not set: %f is not a number", key.c_str(), value);
    return;
  }
  // Widening to double is exact, so GetFloat narrows back to the same float.
  Values()[key] = static_cast<double>(value);
  Save();
}

void Prefs::SetString(const std::string& key, const std::string& value) {
  Values()[key] = value;
  Save();
}

void Prefs::UseFolder(const std::string& path) {
  Store& s = S();
  s.folder = fs::path(path);
  s.loaded = false;
  s.values = nlohmann::json::object();
}

std::string Prefs::FilePath() { return File().string(); }

}  // namespace bg
