#pragma once
// Tests that draw need a display and an OpenGL 3.3 context. On a developer's machine without them
// they skip; when CI is set they fail instead, so a run whose virtual display broke cannot pass
// with its pixel tests quietly left out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace bg_test {

// True when the CI variable is set to anything but "", "0" or "false".
inline bool DrawingRequired() {
  const char* ci = std::getenv("CI");
  if (!ci) return false;
  const std::string_view v(ci);
  return !v.empty() && v != "0" && v != "false";
}

inline bool HasDisplay() {
  const char* d = std::getenv("DISPLAY");
  return d && *d;
}

}  // namespace bg_test

// Ends the current test (or its SetUp) because it cannot draw: a skip, or a failure under CI.
#define BG_CANNOT_DRAW(why)                                            \
  do {                                                                 \
    if (bg_test::DrawingRequired()) GTEST_FAIL() << "CI: " << (why);   \
    GTEST_SKIP() << (why);                                             \
  } while (0)
