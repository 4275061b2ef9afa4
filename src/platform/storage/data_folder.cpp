/*
 * Maps plain file names to paths in one data folder and reads, writes, renames and removes files
 * there. Calls that take a file name go through Resolve, which checks it with IsPlainName and then
 * asks Root for the folder. Root picks the folder and creates it when first needed, keeping both
 * facts in one static Folder that UseFolder can point elsewhere. Refused names and failed
 * operations come back as false, nullopt or an empty string.
 */
#include "platform/storage/data_folder.h"

#include <filesystem>

#include "platform/log/log.h"
#include "platform/storage/atomic_file.h"

namespace bg {
namespace fs = std::filesystem;
namespace {

struct Folder {
  std::optional<fs::path> path;
  bool created = false;
};

Folder& F() {
  static Folder f;
  return f;
}

fs::path Root() {
  Folder& f = F();
  if (!f.path) f.path = storage::XdgFolder("XDG_DATA_HOME", ".local/share");
  // The flag is set only on success, so after a failure the next call tries again; the path is
  // returned either way.
  if (!f.created) {
    std::error_code ec;
    fs::create_directories(*f.path, ec);
    if (ec) log::Error("cannot create the data folder %s: %s", f.path->c_str(), ec.message().c_str());
    else f.created = true;
  }
  return *f.path;
}

// The file's path, or nullopt (logged) for a name that would leave the folder.
std::optional<fs::path> Resolve(const std::string& name) {
  if (!DataFolder::IsPlainName(name)) {
    log::Error("refused data file name '%s': only plain names inside the data folder", name.c_str());
    return std::nullopt;
  }
  return Root() / name;
}

}  // namespace

bool DataFolder::IsPlainName(const std::string& name) {
  if (name.empty() || name.size() > 255) return false;
  // The explicit length 3 keeps the NUL in the search set, where a plain literal would end before
  // it.
  if (name.find_first_of(std::string("/\\\0", 3)) != std::string::npos) return false;
  // Two dots are refused anywhere in the name: "a..b" fails, "a.b" passes.
  return name.find("..") == std::string::npos && name != ".";
}

std::string DataFolder::Path() { return Root().string(); }

void DataFolder::UseFolder(const std::string& path) {
  F().path = fs::path(path);
  F().created = false;
}

std::optional<std::string> DataFolder::ReadText(const std::string& fileName) {
  auto path = Resolve(fileName);
  if (!path) return std::nullopt;
  return storage::ReadWholeFile(*path);
}

bool DataFolder::WriteTextAtomic(const std::string& fileName, const std::string& text) {
  auto path = Resolve(fileName);
  return path && storage::WriteFileAtomic(*path, text);
}

bool DataFolder::WriteTextAtomic(const std::string& fileName, const std::string& text, const std::string& backupName) {
  auto path = Resolve(fileName);
  auto backup = Resolve(backupName);
  return path && backup && storage::WriteFileAtomic(*path, text, *backup);
}

bool DataFolder::Exists(const std::string& fileName) {
  auto path = Resolve(fileName);
  std::error_code ec;
  return path && fs::is_regular_file(*path, ec);
}

bool DataFolder::Rename(const std::string& from, const std::string& to) {
  auto a = Resolve(from);
  auto b = Resolve(to);
  if (!a || !b) return false;
  std::error_code ec;
  fs::rename(*a, *b, ec);
  if (ec) log::Warn("cannot rename %s to %s: %s", from.c_str(), to.c_str(), ec.message().c_str());
  return !ec;
}

bool DataFolder::Remove(const std::string& fileName) {
  auto path = Resolve(fileName);
  if (!path) return false;
  std::error_code ec;
  // A file that was not there gives false without an error code, so nothing is logged for it.
  const bool removed = fs::remove(*path, ec);
  if (ec) log::Warn("cannot remove %s: %s", fileName.c_str(), ec.message().c_str());
  return removed && !ec;
}

std::string DataFolder::MoveAside(const std::string& fileName, const std::string& stem, const std::string& extension) {
  for (int n = 1; n < 100000; ++n) {
    const std::string aside = stem + "-" + std::to_string(n) + extension;
    // With -1 and -2 taken, n = 3 is used. A refused name does not loop: Exists answers false and
    // Rename then fails.
    if (Exists(aside)) continue;
    return Rename(fileName, aside) ? aside : std::string();
  }
  log::Error("no free name to keep %s aside", fileName.c_str());
  return {};
}

}  // namespace bg
