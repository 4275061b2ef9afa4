// The bot's defence skills. Placeholders until they are played out.
#include "autoplay/BotSkills.h"

namespace KT::autoplay {

PlayResult DefendTide(BotContext& bot) {
  bot.note("defend tide: not done yet");
  return PlayResult::Fail("not done yet");
}

PlayResult Evacuate(BotContext& bot) {
  bot.note("evacuate: not done yet");
  return PlayResult::Fail("not done yet");
}

}  // namespace KT::autoplay
