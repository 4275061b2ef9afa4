// The bot's base skills. Placeholders until they are played out: the bot goes on without them.
#include "autoplay/BotSkills.h"

namespace KT::autoplay {

PlayResult TendBase(BotContext& bot) {
  bot.note("tend base: not done yet, skipped");
  return PlayResult::Ok();
}

PlayResult FinishDayReport(BotContext& bot) {
  bot.note("day-end report: not done yet");
  return PlayResult::Fail("not done yet");
}

}  // namespace KT::autoplay
