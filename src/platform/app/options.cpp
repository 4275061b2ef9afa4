/*
 * Turns the command line into AppOptions, or into a help text or a one-line error.
 * ParseCommandLine reads the arguments from left to right, converting values with strict helpers
 * that accept a number only if the whole string is used. Clashes between options are checked after
 * the loop, so the order of the flags does not matter. The first problem ends the parse with the
 * earlier options already written, so the options are complete only when the outcome is Run.
 */
#include "platform/app/options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace bg {
namespace {

// Fails on an empty string, on overflow and on trailing characters: for "12x" from_chars stops at
// the x, short of the end. In that case out already holds 12, so callers must go by the result.
bool ParseInt(std::string_view s, int64_t& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// Same whole-string rule as ParseInt, but covers the full unsigned 64-bit range and refuses a
// minus sign.
bool ParseUInt(std::string_view s, uint64_t& out) {
  if (s.empty() || s[0] == '-') return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// Takes a std::string because strtod needs a terminating null. strtod also accepts "inf" and "nan"
// and returns infinity on overflow, hence the isfinite test.
bool ParseDouble(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size() && std::isfinite(out);
}

// Splits at the first x, so "1280x720" gives 1280 and 720, while "1280x720x2" fails on "720x2".
// The range is checked before the narrowing to int, and w and h are written only on success.
bool ParseSize(std::string_view s, int& w, int& h) {
  const size_t x = s.find_first_of("xX");
  if (x == std::string_view::npos) return false;
  int64_t a = 0, b = 0;
  if (!ParseInt(s.substr(0, x), a) || !ParseInt(s.substr(x + 1), b)) return false;
  if (a < 64 || b < 64 || a > 16384 || b > 16384) return false;
  w = static_cast<int>(a);
  h = static_cast<int>(b);
  return true;
}

}  // namespace

// The defaults quoted here are plain text, not read from AppOptions, so a changed default has to
// be changed here as well.
std::string UsageText() {
  return "Usage: bastion-gate [options]\n"
         "  --headless            run without a window, graphics or audio device\n"
         "  --frames N            quit after N frames (N >= 1)\n"
         "  --dt S                fixed frame time in seconds (headless default 1/60)\n"
         "  --seed N              seed of the random generator\n"
         "  --scene NAME          start in this scene instead of the start-up scene\n"
         "  --windowed WxH        window size (default 1280x720)\n"
         "  --screenshot FILE     write a PNG of the last frame (use with --frames)\n"
         "  --camera NAME         look through a named viewpoint of the scene\n"
         "  --page NAME           open a page of the scene (the gallery's \"ui\")\n"
         "  --quality LEVEL       low, medium or high\n"
         "  --survivors DAY COUNT print COUNT survivors generated as on day DAY, then exit\n"
         "  --content DIR         read the game's content from DIR\n"
         "  --new-game            start a new game from the main menu (a save stays on disk)\n"
         "  --continue            continue the saved game from the main menu\n"
         "  --autoplay            a bot plays the game from the main menu (headless or in a window)\n"
         "  --days N              with --autoplay: play N days, then quit (default 1)\n"
         "  --policy P            with --autoplay: careful (by the guide) or sloppy (random slips)\n"
         "  --help                show this text\n"
         "  --version             show the version\n";
}

ParseOutcome ParseCommandLine(int argc, const char* const* argv, AppOptions& o, std::string& out,
                              std::string& error) {
  // Moves i on to the value, so the loop does not read it as an option. Whatever comes next is
  // taken, even with a leading dash: "--frames -5" gets the range message, not "needs a value".
  auto value = [&](int& i, const char* flag, std::string& v) {
    if (i + 1 >= argc) {
      error = std::string("bastion-gate: ") + flag + " needs a value";
      return false;
    }
    v = argv[++i];
    return true;
  };
  // Returns the outcome as well, so a branch can set the message and leave in one statement.
  auto bad = [&](const char* flag, const std::string& v, const char* why) {
    error = std::string("bastion-gate: bad value for ") + flag + ": '" + v + "' (" + why + ")";
    return ParseOutcome::ExitUsage;
  };

  // The options have usable defaults (1 day, "careful"), so their values cannot show whether the
  // flags were given.
  bool daysGiven = false, policyGiven = false;
  for (int i = 1; i < argc; ++i) {
    // A repeated option overwrites the earlier value, so the last one wins.
    const std::string arg = argv[i];
    std::string v;
    // Ends the parse at once: a bad option after --help goes unnoticed, one before it is still an
    // error.
    if (arg == "--help" || arg == "-h") {
      out = UsageText();
      return ParseOutcome::ExitSuccess;
    } else if (arg == "--version") {
      out = std::string("Bastion Gate ") + BG_VERSION + "\n";
      return ParseOutcome::ExitSuccess;
    } else if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--frames") {
      if (!value(i, "--frames", v)) return ParseOutcome::ExitUsage;
      // Zero and below are refused because App::Step treats them as no limit.
      if (!ParseInt(v, o.frames) || o.frames < 1) return bad("--frames", v, "a whole number of at least 1");
    } else if (arg == "--dt") {
      if (!value(i, "--dt", v)) return ParseOutcome::ExitUsage;
      // Zero is refused because EffectiveDt reads it as not given. The upper bound matters because
      // App::Step does not cap a fixed frame time.
      if (!ParseDouble(v, o.dt) || o.dt <= 0 || o.dt > 1) return bad("--dt", v, "seconds, above 0 and at most 1");
    } else if (arg == "--seed") {
      if (!value(i, "--seed", v)) return ParseOutcome::ExitUsage;
      // Parsed into a local so that o.seed stays unset on failure; 0 is a valid seed, distinct
      // from none.
      uint64_t s = 0;
      if (!ParseUInt(v, s)) return bad("--seed", v, "a whole number of at least 0");
      o.seed = s;
    } else if (arg == "--scene") {
      if (!value(i, "--scene", v)) return ParseOutcome::ExitUsage;
      // The checks after the loop read an empty scene as no --scene.
      if (v.empty()) return bad("--scene", v, "a scene name");
      o.scene = v;
    } else if (arg == "--windowed") {
      if (!value(i, "--windowed", v)) return ParseOutcome::ExitUsage;
      if (!ParseSize(v, o.windowWidth, o.windowHeight)) return bad("--windowed", v, "WIDTHxHEIGHT, 64 to 16384 each");
      // Tells an explicit 1280x720 from the default of the same size.
      o.windowSizeGiven = true;
    } else if (arg == "--screenshot") {
      if (!value(i, "--screenshot", v)) return ParseOutcome::ExitUsage;
      if (v.empty()) return bad("--screenshot", v, "a file name");
      o.screenshot = v;
    } else if (arg == "--camera") {
      if (!value(i, "--camera", v)) return ParseOutcome::ExitUsage;
      o.camera = v;
    } else if (arg == "--page") {
      if (!value(i, "--page", v)) return ParseOutcome::ExitUsage;
      o.page = v;
    } else if (arg == "--quality") {
      if (!value(i, "--quality", v)) return ParseOutcome::ExitUsage;
      // The match is exact and case-sensitive, so "High" is refused.
      if (v != "low" && v != "medium" && v != "high") return bad("--quality", v, "low, medium or high");
      o.quality = v;
    } else if (arg == "--content") {
      if (!value(i, "--content", v)) return ParseOutcome::ExitUsage;
      if (v.empty()) return bad("--content", v, "a folder");
      o.content = v;
    } else if (arg == "--new-game") {
      o.newGame = true;
    } else if (arg == "--continue") {
      o.continueGame = true;
    } else if (arg == "--autoplay") {
      o.autoplay = true;
    } else if (arg == "--days") {
      if (!value(i, "--days", v)) return ParseOutcome::ExitUsage;
      int64_t days = 0;
      // The upper bound also keeps the cast to int below from losing digits.
      if (!ParseInt(v, days) || days < 1 || days > 100000) return bad("--days", v, "a whole number of days, 1 to 100000");
      o.autoplayDays = static_cast<int>(days);
      daysGiven = true;
    } else if (arg == "--policy") {
      if (!value(i, "--policy", v)) return ParseOutcome::ExitUsage;
      if (v != "careful" && v != "sloppy") return bad("--policy", v, "careful or sloppy");
      o.autoplayPolicy = v;
      policyGiven = true;
    } else if (arg == "--survivors") {
      std::string d, c;
      // Reads two values in order, DAY then COUNT, and stops at the first one missing.
      if (!value(i, "--survivors", d) || !value(i, "--survivors", c)) return ParseOutcome::ExitUsage;
      int64_t day = 0, count = 0;
      if (!ParseInt(d, day) || day < 1 || day > 10000) return bad("--survivors", d, "DAY, a day of at least 1");
      // COUNT is at least 1, so survivorsCount above 0 later shows that the option was given.
      if (!ParseInt(c, count) || count < 1 || count > 100000) return bad("--survivors", c, "COUNT, at least 1");
      o.survivorsDay = static_cast<int>(day);
      o.survivorsCount = static_cast<int>(count);
    } else {
      error = "bastion-gate: unknown option '" + arg + "' (see --help)";
      return ParseOutcome::ExitUsage;
    }
  }
  if (o.newGame && o.continueGame) {
    error = "bastion-gate: --new-game and --continue cannot be given together";
    return ParseOutcome::ExitUsage;
  }
  if ((daysGiven || policyGiven) && !o.autoplay) {
    // If both were given without --autoplay, the message names --days.
    error = std::string("bastion-gate: ") + (daysGiven ? "--days" : "--policy") + " is for --autoplay";
    return ParseOutcome::ExitUsage;
  }
  // The bot starts from the main menu as a player does, which --scene would skip.
  if (o.autoplay && !o.scene.empty()) {
    error = "bastion-gate: --autoplay starts from the main menu and cannot be given with --scene";
    return ParseOutcome::ExitUsage;
  }
  if (o.autoplay && o.survivorsCount > 0) {
    error = "bastion-gate: --autoplay and --survivors cannot be given together";
    return ParseOutcome::ExitUsage;
  }
  // Both start from the main menu, which another --scene would skip.
  if ((o.newGame || o.continueGame) && !o.scene.empty()) {
    // Only one of the two can be set by now, since giving both was refused above.
    error = std::string("bastion-gate: ") + (o.newGame ? "--new-game" : "--continue") +
            " starts from the main menu and cannot be given with --scene";
    return ParseOutcome::ExitUsage;
  }
  // Neither out nor error has been touched on this path.
  return ParseOutcome::Run;
}

}  // namespace bg
