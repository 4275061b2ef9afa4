#pragma once
// Whole-file reads and crash-safe replacement: the new text goes to a temporary file beside the
// target, is flushed to disk, and only then renamed over it, so a crash leaves the old file whole.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace bg::storage {

// The whole file, or nullopt when it does not exist or cannot be read (the latter is logged).
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);
// Writes path + ".tmp", fsyncs it, renames it over path and fsyncs the folder. False (logged) on failure.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view text);
// The same, and the file that was at path (if any) becomes backup in the same step: it is linked
// (or copied) to backup + ".tmp", renamed over backup, and only then is the new text renamed over
// path, so at every moment both names hold a whole file. A backup that cannot be made is logged and
// the new text is still written.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view text, const std::filesystem::path& backup);
// The first of path + suffix, path + suffix + ".1", ".2"... that does not exist yet.
std::filesystem::path FreeAsideName(const std::filesystem::path& path, const std::string& suffix);
// $<envVar>/bastion-gate when the variable holds an absolute path, else $HOME/<fallback>/bastion-gate.
std::filesystem::path XdgFolder(const char* envVar, const char* homeFallback);

}  // namespace bg::storage
