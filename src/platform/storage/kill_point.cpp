/*
 * Counts the points reached while either variable is set, and logs a point before it can kill.
 */
#include "platform/storage/kill_point.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace bg {

void KillPoint(const char* name) {
  const char* at = std::getenv("BG_KILL_AT");
  const char* logFile = std::getenv("BG_KILL_LOG");
  if (!at && !logFile) return;
  static long reached = 0;
  ++reached;
  if (logFile && *logFile)
    if (std::FILE* f = std::fopen(logFile, "a")) {
      std::fprintf(f, "%ld %s\n", reached, name);
      // Closed before the raise, because SIGKILL leaves no chance to flush buffers.
      std::fclose(f);
    }
  if (at && std::atol(at) == reached) std::raise(SIGKILL);
}

}  // namespace bg
