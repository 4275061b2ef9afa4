/*
 * Opens a log file already over its limit and then writes past the limit again, checking that the
 * full file moves to a single ".1" copy and the newest line is kept.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/log/log.h"

namespace {

namespace fs = std::filesystem;

TEST(LogFile, GrowsToItsLimitThenStartsOverKeepingOneOldFile) {
  char tmpl[] = "/tmp/bg-log-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path dir = tmpl;
  const fs::path file = dir / "bastion-gate.log";
  std::ofstream(file) << std::string(5000, 'x') << "\n";  // left full by the last run

  bg::log::SetMaxFileBytes(4000);
  bg::log::SetQuiet(true);
  ASSERT_TRUE(bg::log::OpenFile(file.string()));
  // 5000 letters and a newline, moved whole on opening because they exceed 4000.
  EXPECT_EQ(fs::file_size(dir / "bastion-gate.log.1"), 5001u);
  // The messages alone come to 5490 bytes, so the file fills again and its old copy is replaced.
  for (int i = 0; i < 200; ++i) bg::log::Info("line %d of the wall's watch", i);
  bg::log::OpenFile("");
  bg::log::SetQuiet(false);
  bg::log::SetMaxFileBytes(4u << 20);

  // The spare 100 bytes allow for a line that crosses the limit.
  EXPECT_LE(fs::file_size(file), 4100u);
  EXPECT_LE(fs::file_size(dir / "bastion-gate.log.1"), 4100u);
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("line 199 of the wall's watch"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "bastion-gate.log.2"));
  fs::remove_all(dir);
}

}  // namespace
