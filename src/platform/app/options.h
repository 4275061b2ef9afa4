#pragma once
// The command line of bastion-gate.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bg {

struct AppOptions {
  bool headless = false;
  int64_t frames = -1;         // quit after this many frames; -1 runs until closed
  double dt = 0;               // fixed frame time in seconds; 0 measures real time
  std::optional<uint64_t> seed;
  std::string scene;           // start here instead of the start-up scene
  int windowWidth = 1280;
  int windowHeight = 720;
  bool windowSizeGiven = false;
  std::string screenshot;      // PNG of the last frame
  std::string camera;          // named viewpoint of the scene to look through
  std::string quality;         // "low", "medium" or "high"; empty lets the device decide
  int survivorsDay = 0;        // --survivors DAY COUNT prints generated survivors and exits
  int survivorsCount = 0;
  std::string page;            // a page of a scene to open (the gallery's "ui")
  std::string content;         // read content from this folder instead of the one found by itself
  // --new-game / --continue: the main menu starts play by itself instead of waiting for a tap.
  bool newGame = false;
  bool continueGame = false;
  // --autoplay: a bot plays the game from the main menu for autoplayDays days, then the run ends.
  bool autoplay = false;
  int autoplayDays = 1;
  std::string autoplayPolicy = "careful";  // "careful" follows the guide, "sloppy" slips now and then

  // Frame time the loop uses: the given --dt, else 1/60 s when headless, else 0 (measured).
  double EffectiveDt() const { return dt > 0 ? dt : (headless ? 1.0 / 60.0 : 0.0); }
};

enum class ParseOutcome { Run, ExitSuccess, ExitUsage };

// Fills options from argv. Help and version text go to out; a bad flag gives one line in error.
ParseOutcome ParseCommandLine(int argc, const char* const* argv, AppOptions& options, std::string& out,
                              std::string& error);

std::string UsageText();

}  // namespace bg
