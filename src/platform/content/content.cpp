#include "platform/content/content.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include <unistd.h>

namespace bg {
namespace fs = std::filesystem;
namespace {

// <exe dir>/../share/bastion-gate/<folder> when it exists: where an install puts the game's data.
std::string InstalledFolder(const std::string& exeDir, const char* folder) {
  if (exeDir.empty()) return "";
  const fs::path path = (fs::path(exeDir) / ".." / "share" / "bastion-gate" / folder).lexically_normal();
  std::error_code ec;
  return fs::is_directory(path, ec) ? path.string() : "";
}

// Absolute, without a trailing separator, so one folder named two ways is one root.
std::string Normalised(std::string root) {
  if (root.empty()) return DefaultContentRoot(ExecutableDir());
  std::error_code ec;
  fs::path path(root);
  if (path.is_relative()) {
    fs::path absolute = fs::absolute(path, ec);
    if (!ec) path = std::move(absolute);
  }
  std::string out = path.lexically_normal().string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

struct State {
  std::string root = Normalised("");
  uint64_t generation = 1;
  std::string soundsFolder;  // set explicitly; empty searches
  Event<> changed;
};

State& S() {
  // Never destroyed: components that listen for root changes may leave after static destruction.
  static State* state = new State();
  return *state;
}

}  // namespace

const std::string& ContentRoot() { return S().root; }

std::string ContentPath(std::string_view relative) {
  std::string path = S().root;
  path += '/';
  path += relative;
  return path;
}

void SetContentRoot(std::string root) {
  State& s = S();
  root = Normalised(std::move(root));
  if (root == s.root) return;
  s.root = std::move(root);
  ++s.generation;
  s.changed.Invoke();
}

std::string ContentRootProblem(const std::string& root) {
  std::error_code ec;
  const fs::file_status status = fs::status(root, ec);
  if (root.empty() || !fs::exists(status)) return "content folder not found: " + root;
  if (!fs::is_directory(status)) return "content folder is a file: " + root;
  // Listing the folder needs read permission and opening what is in it needs search permission.
  if (::access(root.c_str(), R_OK | X_OK) != 0) return "content folder cannot be read: " + root;
  return "";
}

std::string DefaultContentRoot(const std::string& exeDir) {
  std::string installed = InstalledFolder(exeDir, "content");
  if (!installed.empty()) return installed;
  return BG_SOURCE_DIR "/content";  // a developer build reads its source tree
}

std::string DefaultSoundsFolder(const std::string& exeDir) {
  std::string installed = InstalledFolder(exeDir, "sounds");
  if (!installed.empty()) return installed;
  return BG_BINARY_DIR "/sounds";  // where a developer build generates them
}

uint64_t ContentGeneration() { return S().generation; }

Event<>& onContentRootChanged() { return S().changed; }

std::string SoundsFolder() {
  if (!S().soundsFolder.empty()) return S().soundsFolder;
  if (const char* env = std::getenv("BG_SOUNDS_DIR"); env && *env) return env;
  return DefaultSoundsFolder(ExecutableDir());
}

void SetSoundsFolder(std::string folder) { S().soundsFolder = std::move(folder); }

}  // namespace bg
