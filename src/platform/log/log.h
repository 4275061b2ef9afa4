#pragma once
// The diagnostic log: every line goes to stderr and, once a file is opened, to the log file.
#include <string>
#include <vector>

namespace bg::log {

enum class Level { Debug, Info, Warning, Error };

void Write(Level level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void Debug(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void Info(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void Warn(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void Error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Lines below this level are dropped (default Info; Debug when BG_LOG_DEBUG is set).
void SetMinLevel(Level level);
// Also append every line to this file (the data folder's log). An empty path closes it.
// When the file grows past the size limit it is moved to "<path>.1" (replacing the older one) and
// a fresh file starts, so the log never fills the device.
bool OpenFile(const std::string& path);
// The size limit of the log file (default 4 MB).
void SetMaxFileBytes(size_t bytes);
// Quiet mode keeps lines off stderr (tests that provoke errors on purpose); the file still gets them.
void SetQuiet(bool quiet);

// Tests read what was logged: every line since the last Capture call is kept while capturing.
void BeginCapture();
std::vector<std::string> EndCapture();

}  // namespace bg::log
