// The running executable's folder. Linux names it in /proc; a port to another system replaces
// this file.
#include <filesystem>
#include <system_error>

#include "platform/content/content.h"

namespace bg {

std::string ExecutableDir() {
#if defined(__linux__)
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && exe.has_parent_path()) return exe.parent_path().string();
#endif
  return "";
}

}  // namespace bg
