#pragma once
// The checkpoint senses beyond the eyes: listening for a cough, a sneeze or hiccups from the
// survivor at the check, opening the bag laid on the table and taking out what must not come in,
// and spending a charge of the registry analyzer and reading its lamp. Each plays through the hands
// and knows only what a person at the post takes in; the tuning is in content/autoplay.json.
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "autoplay/BotSkills.h"
#include "autoplay/Ears.h"
#include "autoplay/Eyes.h"

namespace KT {
class KT_Survivor;
}

namespace KT::autoplay {

struct SenseTuning {
  // Listening: from which day sound signs are listened for, how long (game seconds from the
  // survivor's arrival at the check) the bot waits to hear one that comes at intervals, how far
  // from the survivor a sound still counts as theirs, and the quietest sound heard.
  int listenFromDay = 4;
  double listenSeconds = 22;
  float heardRadius = 1.2f;
  float quietestHeard = 0.02f;
  std::vector<SoundSign> soundSigns;
  // The bag's objects by their look: weapons (taken out), zombie remains (a sign of infection) and
  // belongings that bear infection markers (taken out, no fine). Anything else is left alone.
  std::vector<std::string> weaponLooks, zombieLooks, markedLooks;
  // The analyzer: spent on a survivor whose signs are doubtful and show nothing definite; with
  // `onlyWhenQuarantineFull` only when the Quarantine has no room left to hold them.
  bool analyzerOnDoubt = true;
  bool analyzerOnlyWhenQuarantineFull = false;
  // Recalled from the Quarantine: worth a charge too (a night there shows the infection anyway).
  bool analyzerOnRecalled = false;

  // Reads the keys of content/autoplay.json; `error` names the first bad one.
  static SenseTuning Load(std::string& error);
  // The same, with a bad file logged and the defaults kept.
  static SenseTuning LoadOrDefaults();
};

// What the bag showed.
struct BagFindings {
  bool opened = false;
  int weaponsTaken = 0, markedTaken = 0, zombieSeen = 0, leftAlone = 0;
};

// Listens at the check (the ears take in every frame) until a sound sign is heard from `s` or
// `seconds` of game time have passed since `since`; adds what was heard to `sight`.
PlayResult ListenAtCheck(BotContext& ctx, const Ears& ears, const SenseTuning& tuning, const KT_Survivor& s,
                         double since, Sight& sight);

// The bag the survivor laid on the check's table (the entrance's, or the quarantine check's):
// opened from the counter, its objects looked over and the ones that must not come in taken out.
// Marks Baggage, Weapon and ZombieBaggage in `sight` by what lay there. No bag: nothing done.
PlayResult SearchBag(BotContext& ctx, const SenseTuning& tuning, bool quarantineSide, Sight& sight,
                     BagFindings& found);

// One charge of the registry analyzer on the survivor at the check, read from its lamp: true for
// infected, false for healthy, none when it gave no answer (no charge, no tool, nothing lit).
PlayResult AskAnalyzer(BotContext& ctx, const KT_Survivor& s, std::optional<bool>& infected);
// Charges left, as the HUD's badge shows them; 0 while the analyzer is not in the holder or the
// tablet held up hides the HUD.
int AnalyzerCharges();
// Straight ahead toward the survivor at the check, up to the table, where the hand tools reach.
void StepUpToTable(BotContext& ctx, const KT_Survivor& s);

}  // namespace KT::autoplay
