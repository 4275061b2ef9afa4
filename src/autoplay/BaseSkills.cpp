// The bot's base skills. Placeholders until they are played out: the bot goes on without them.
#include "autoplay/BotSkills.h"

namespace KT::autoplay {

PlayResult TendBase(BotContext& bot) {
  bot.note("tend base: not done yet, skipped");
  return PlayResult::Ok();
}

// Only what the day needs to go on: the report's Continue, unread.
PlayResult FinishDayReport(BotContext& bot) {
  bot.note("day-end report: not read yet, only closed");
  PlayResult r = bot.hands.WaitUntil([] { return PlayHands::CanTap("ReportContinue"); }, 20 * 60,
                                     "the report's Continue button");
  if (!r) return r;
  bot.hands.Step(30);
  return bot.hands.TapControl("ReportContinue");
}

}  // namespace KT::autoplay
