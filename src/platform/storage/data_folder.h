#pragma once
// The persistent data folder ($XDG_DATA_HOME/bastion-gate): the save file and the log.
// File names are plain names inside the folder; names with a path separator or ".." are refused
// (logged), since save names come from content.
#include <optional>
#include <string>

namespace bg {

class DataFolder {
 public:
  // The folder, created on first use.
  static std::string Path();
  // Tests point it at a temporary folder.
  static void UseFolder(const std::string& path);

  // The whole text, or nullopt when missing, unreadable or the name is refused.
  static std::optional<std::string> ReadText(const std::string& fileName);
  // Replaces the file's text atomically; the old text stays whole if anything fails.
  static bool WriteTextAtomic(const std::string& fileName, const std::string& text);
  // The same, and the file it replaces becomes backupName in the same atomic step.
  static bool WriteTextAtomic(const std::string& fileName, const std::string& text, const std::string& backupName);
  static bool Exists(const std::string& fileName);
  // Renames inside the folder, replacing an existing target.
  static bool Rename(const std::string& from, const std::string& to);
  static bool Remove(const std::string& fileName);
  // Renames fileName to the first free name stem + "-1" + extension, "-2"...: a name no save is
  // written under, so nothing overwrites it later. The new name, or empty (logged) on failure.
  static std::string MoveAside(const std::string& fileName, const std::string& stem, const std::string& extension);

  // True for a plain file name this folder accepts.
  static bool IsPlainName(const std::string& fileName);
};

}  // namespace bg
