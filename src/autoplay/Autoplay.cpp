#include "autoplay/Autoplay.h"

#include <cstdio>
#include <random>
#include <string>

#include "autoplay/BotSkills.h"
#include "platform/app/app.h"
#include "platform/log/log.h"

namespace KT::autoplay {

int RunBot(bg::App& app, const bg::AppOptions& options) {
  if (!app.Init()) return 1;
  std::mt19937 rng(static_cast<uint32_t>(options.seed.value_or(1)));
  PlayHands hands([&app] { app.Step(); });
  BotContext bot{hands, rng, options.autoplayPolicy == "sloppy",
                 [](std::string_view line) { bg::log::Info("autoplay: %.*s", int(line.size()), line.data()); }};
  int code = 0;
  const PlayResult base = TendBase(bot);
  if (!base) {
    std::fprintf(stderr, "autoplay stuck: %s\n", base.message.c_str());
    code = 1;
  }
  hands.ReleaseAll();
  const int finished = app.Finish();
  return code != 0 ? code : finished;
}

}  // namespace KT::autoplay
