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
// The first of path + suffix, path + suffix + ".1", ".2"... that does not exist yet.
std::filesystem::path FreeAsideName(const std::filesystem::path& path, const std::string& suffix);
// $<envVar>/bastion-gate when the variable holds an absolute path, else $HOME/<fallback>/bastion-gate.
std::filesystem::path XdgFolder(const char* envVar, const char* homeFallback);

}  // namespace bg::storage
