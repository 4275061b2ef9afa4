#pragma once
// The skills the autoplay bot strings together over a day. Each one plays through the hands only
// (named actions, taps on controls by name, walks, looks) and knows only what the screen shows.
#include <functional>
#include <random>
#include <optional>
#include <string>
#include <string_view>

#include "autoplay/PlayHands.h"
#include "platform/text/json_value.h"

namespace KT::autoplay {

// content/autoplay.json, the bot's tuning, read with its comments; empty (and `error` says why)
// when it is missing or not JSON.
std::optional<bg::JsonValue> ReadTuningFile(std::string& error);

struct BotContext {
  PlayHands& hands;                             // the only way to act
  std::mt19937& rng;                            // the run's seed
  bool sloppy;                                  // the sloppy policy makes random slips
  std::function<void(std::string_view)> note;   // a line in the log about what the bot does
};

// Each returns Ok when done or nothing was to do, Fail with the reason when it is stuck.
PlayResult TendBase(BotContext&);         // supplies, shelves, buildings, upgrades
PlayResult FinishDayReport(BotContext&);  // read and close the day-end panels
PlayResult DefendTide(BotContext&);       // console, purchases, fight, retry/give up
PlayResult Evacuate(BotContext&);         // sorting panel, convoy defence

}  // namespace KT::autoplay
