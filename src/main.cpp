/*
 * Parses the command line, then either prints the parser's text and exits with 0 or 2, or passes
 * the options to RunGame.
 */
#include <cstdio>
#include <string>

#include "game_main.h"

int main(int argc, char** argv) {
  bg::AppOptions options;
  std::string out, error;
  switch (bg::ParseCommandLine(argc, argv, options, out, error)) {
    case bg::ParseOutcome::ExitSuccess:
      std::fputs(out.c_str(), stdout);
      return 0;
    case bg::ParseOutcome::ExitUsage:
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    case bg::ParseOutcome::Run:
      break;
  }
  return RunGame(options);
}
