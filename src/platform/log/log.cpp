#include "platform/log/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace bg::log {
namespace {

struct State {
  std::mutex mutex;
  Level minLevel = std::getenv("BG_LOG_DEBUG") ? Level::Debug : Level::Info;
  FILE* file = nullptr;
  bool quiet = false;
  bool capturing = false;
  std::vector<std::string> captured;
};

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

void WriteV(Level level, const char* fmt, va_list ap) {
  State& s = S();
  if (level < s.minLevel) return;
  char buf[2048];
  vsnprintf(buf, sizeof buf, fmt, ap);
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.quiet) std::fprintf(stderr, "[%s] %s\n", LevelName(level), buf);
  if (s.file) {
    std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    std::fprintf(s.file, "%s [%s] %s\n", stamp, LevelName(level), buf);
    std::fflush(s.file);
  }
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
  if (path.empty()) return true;
  s.file = std::fopen(path.c_str(), "a");
  return s.file != nullptr;
}

void SetQuiet(bool quiet) { S().quiet = quiet; }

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
