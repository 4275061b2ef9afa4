/*
 * Reads whole files and replaces them by way of a temporary file and a rename. Both forms of
 * WriteFileAtomic run WriteTemp and then RenameOver; the form with a backup calls KeepAsBackup in
 * between, while path still names the old contents. The order matters: data is flushed before the
 * rename, and the folder after it.
 */
#include "platform/storage/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/log/log.h"
#include "platform/storage/kill_point.h"

namespace bg::storage {
namespace fs = std::filesystem;

std::optional<std::string> ReadWholeFile(const fs::path& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    log::Warn("cannot read %s: %s", path.c_str(), std::strerror(errno));
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // An empty file sets the fail bit on text, not the bad bit on in, so it is returned as an empty
  // string rather than nullopt.
  if (in.bad()) {
    log::Warn("reading %s failed", path.c_str());
    return std::nullopt;
  }
  return text.str();
}

namespace {

bool WriteAll(int fd, std::string_view text) {
  size_t done = 0;
  // write may take fewer bytes than asked: if 4 of 10 go out, the next call starts at offset 4
  // with 6 left. An interrupted call wrote nothing and is repeated.
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

void SyncFolder(const fs::path& folder) {
  // A bare file name has an empty parent path, which stands for the working directory.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);  // makes the rename itself durable; failure here loses nothing already written
  ::close(fd);
}

// Writes path + ".tmp" and flushes it; the temporary's name, or empty (logged) on failure.
fs::path WriteTemp(const fs::path& path, std::string_view text) {
  fs::path temp = path;
  temp += ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    log::Error("cannot write %s: %s", temp.c_str(), std::strerror(errno));
    return {};
  }
  const bool half = WriteAll(fd, text.substr(0, text.size() / 2));
  KillPoint("storage: the temporary file half written");
  // Without this fsync the rename could reach the disk before the data, and a crash would leave a
  // broken file under the real name.
  const bool written = half && WriteAll(fd, text.substr(text.size() / 2)) && ::fsync(fd) == 0;
  // Saved because close may overwrite errno. The close runs even after a failed write, so the
  // descriptor is not leaked, and its own failure counts as a failed write.
  const int savedErrno = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    log::Error("cannot write %s: %s", temp.c_str(), std::strerror(written ? errno : savedErrno));
    ::unlink(temp.c_str());
    return {};
  }
  return temp;
}

bool RenameOver(const fs::path& temp, const fs::path& path) {
  KillPoint("storage: the temporary file written, before its rename");
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    log::Error("cannot replace %s: %s", path.c_str(), std::strerror(errno));
    ::unlink(temp.c_str());
    return false;
  }
  KillPoint("storage: renamed, before the folder is synced");
  SyncFolder(path.parent_path());
  return true;
}

// Makes backup a whole copy of the current file at path. A hard link costs nothing; folders that
// cannot link (some phone storage) get a copy.
bool KeepAsBackup(const fs::path& path, const fs::path& backup) {
  fs::path temp = backup;
  temp += ".tmp";
  ::unlink(temp.c_str());
  // link refuses a name that exists, hence the unlink of any leftover temporary first.
  if (::link(path.c_str(), temp.c_str()) != 0) {
    std::optional<std::string> old = ReadWholeFile(path);
    if (!old) return false;
    temp = WriteTemp(backup, *old);
    if (temp.empty()) return false;
  }
  // After a link, path and backup name the same file until the caller renames the new text over
  // path; then backup alone keeps the old contents.
  return RenameOver(temp, backup);
}

}  // namespace

bool WriteFileAtomic(const fs::path& path, std::string_view text) {
  const fs::path temp = WriteTemp(path, text);
  return !temp.empty() && RenameOver(temp, path);
}

bool WriteFileAtomic(const fs::path& path, std::string_view text, const fs::path& backup) {
  const fs::path temp = WriteTemp(path, text);
  // Leaving here keeps the current file and the previous backup untouched.
  if (temp.empty()) return false;
  std::error_code ec;
  if (fs::is_regular_file(path, ec) && !KeepAsBackup(path, backup))
    log::Error("could not keep %s as %s; writing the new file anyway", path.c_str(), backup.c_str());
  return RenameOver(temp, path);
}

fs::path FreeAsideName(const fs::path& path, const std::string& suffix) {
  fs::path candidate = path;
  candidate += suffix;
  std::error_code ec;
  for (int n = 1; fs::exists(candidate, ec) && n < 10000; ++n) {
    // Rebuilt from path each round so numbers do not pile up: with "a.bad" and "a.bad.1" taken,
    // the result is "a.bad.2".
    candidate = path;
    candidate += suffix + "." + std::to_string(n);
  }
  return candidate;
}

fs::path XdgFolder(const char* envVar, const char* homeFallback) {
  const char* base = std::getenv(envVar);
  // An empty or relative value fails this test and falls through to HOME.
  if (base && base[0] == '/') return fs::path(base) / "bastion-gate";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return fs::path(home) / homeFallback / "bastion-gate";
  // No usable home (a bare service account): keep the files beside the working directory.
  std::error_code ec;
  return fs::current_path(ec) / ".bastion-gate";
}

}  // namespace bg::storage
