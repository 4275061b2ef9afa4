#pragma once
// The autoplay bot: plays the game inside its own process, from the main menu through the days,
// as a person would, through the hands only. One JSON line per day on stdout; the run ends with
// 0 after the days asked, or 1 and "autoplay stuck: <reason>" on stderr when play stops moving.
#include "platform/app/options.h"

namespace bg {
class App;
}

namespace KT::autoplay {

// Runs `app` (not yet initialised) under the bot; returns the process's exit code.
int RunBot(bg::App& app, const bg::AppOptions& options);

}  // namespace KT::autoplay
