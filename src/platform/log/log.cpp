/*
 * Formats each message once and hands it to stderr, the log file and the capture list, whichever
 * are switched on. The public functions package their arguments for WriteV, which drops low
 * levels, then holds one mutex while it writes. All settings and the open file live in a single
 * shared State. The file's size is counted as lines are written, so rotation needs no file query
 * per line.
 */
#include "platform/log/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <sys/stat.h>

namespace bg::log {
namespace {

struct State {
  std::mutex mutex;
  Level minLevel = std::getenv("BG_LOG_DEBUG") ? Level::Debug : Level::Info;
  FILE* file = nullptr;
  std::string path;
  size_t fileBytes = 0;
  size_t maxFileBytes = 4u << 20;
  bool quiet = false;
  bool capturing = false;
  std::vector<std::string> captured;
};

// Created on first use, so code that logs while other statics are being initialized still finds a
// working State.
State& S() {
  static State s;
  return s;
}

const char* LevelName(Level l) {
  switch (l) {
    case Level::Debug: return "debug";
    case Level::Info: return "info";
    case Level::Warning: return "warning";
    case Level::Error: return "error";
  }
  return "?";
}

// Moves a full log aside and starts a new one. Called with the mutex held.
void RotateIfFull(State& s) {
  // The limit is tested after a line is written, so a file can pass it by part of that last line.
  if (!s.file || s.fileBytes < s.maxFileBytes) return;
  std::fclose(s.file);
  const std::string old = s.path + ".1";
  std::rename(s.path.c_str(), old.c_str());
  // If this open fails, file is null and later lines skip the file branch, while stderr and
  // capture carry on.
  s.file = std::fopen(s.path.c_str(), "w");
  s.fileBytes = 0;
}

void WriteV(Level level, const char* fmt, va_list ap) {
  State& s = S();
  if (level < s.minLevel) return;
  // Longer messages are cut to 2047 characters plus the terminator.
  char buf[2048];
  vsnprintf(buf, sizeof buf, fmt, ap);
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.quiet) std::fprintf(stderr, "[%s] %s\n", LevelName(level), buf);
  if (s.file) {
    std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    const int n = std::fprintf(s.file, "%s [%s] %s\n", stamp, LevelName(level), buf);
    // Flushed per line so that what was logged before a crash has already left the process's
    // buffer.
    std::fflush(s.file);
    if (n > 0) s.fileBytes += static_cast<size_t>(n);
    RotateIfFull(s);
  }
  // Captured lines hold the bare message, without stamp or level, and are kept in quiet mode too.
  if (s.capturing) s.captured.emplace_back(buf);
}

}  // namespace

void Write(Level level, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  WriteV(level, fmt, ap);
  va_end(ap);
}

#define BG_LOG_FN(NAME, LEVEL)        \
  void NAME(const char* fmt, ...) {   \
    va_list ap;                       \
    va_start(ap, fmt);                \
    WriteV(LEVEL, fmt, ap);           \
    va_end(ap);                       \
  }
BG_LOG_FN(Debug, Level::Debug)
BG_LOG_FN(Info, Level::Info)
BG_LOG_FN(Warn, Level::Warning)
BG_LOG_FN(Error, Level::Error)
#undef BG_LOG_FN

void SetMinLevel(Level level) { S().minLevel = level; }

bool OpenFile(const std::string& path) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  s.path = path;
  s.fileBytes = 0;
  if (path.empty()) return true;
  s.file = std::fopen(path.c_str(), "a");
  if (!s.file) return false;
  struct stat st;
  // Appending continues an existing file, so the count has to start from its current size for the
  // limit to hold across runs.
  if (::stat(path.c_str(), &st) == 0) s.fileBytes = static_cast<size_t>(st.st_size);
  RotateIfFull(s);  // a log left full by the last run starts over
  return s.file != nullptr;
}

void SetQuiet(bool quiet) { S().quiet = quiet; }

void SetMaxFileBytes(size_t bytes) {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().maxFileBytes = bytes;
}

void BeginCapture() {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().capturing = true;
  S().captured.clear();
}

std::vector<std::string> EndCapture() {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().capturing = false;
  return std::move(S().captured);
}

}  // namespace bg::log
