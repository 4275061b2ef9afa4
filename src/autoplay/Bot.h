#pragma once
// The autoplay bot's inner workings, shared by its source files: the run (Autoplay.cpp) and the
// checkpoint play (Checkpoint.cpp). The bot decides only from what the screen shows (labels,
// controls, what Eyes sees) and acts only through the hands; the watchdog and the day's report
// line read the game's state, never to decide.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "autoplay/BotSkills.h"
#include "autoplay/Ears.h"
#include "autoplay/Eyes.h"
#include "autoplay/SenseSkills.h"
#include "platform/app/options.h"
#include "platform/time/event.h"

namespace bg {
class App;
class Transform;
}  // namespace bg

namespace KT {
class KT_Survivor;
}

namespace KT::autoplay {

// Tuning read from content/autoplay.json.
struct BotTuning {
  double stuckGameSeconds = 300;    // no progress for this long: the run is stuck
  double sloppySlipChance = 0.3;    // the sloppy policy sends a survivor somewhere at random
  double sloppySkipLookChance = 0.4;  // ... or skips the scanner and the violet light
  int checkWaitSeconds = 120;       // a called survivor has this long to reach the check
  int quarantinePlaces = 4;         // what the Quarantine label counts up to

  static BotTuning Load(std::string& error);
};

// Why the run stops before its days are done; thrown out of a frame to unwind every skill.
struct BotHalt {
  enum Kind { Stuck, TakenOver, Closed } kind;
  std::string why;
};

// Destinations as the tablet numbers them.
enum class Dest { Quarantine = 0, Liquidation = 1, Block = 2 };

// The guide's rule on what the check found, as careful play follows it: a definite sign (or the
// analyzer's red lamp) to Liquidation, the analyzer's green lamp to the Block, a doubtful sign to
// the Quarantine while it has room, nothing doubtful to the Block. One called back from the
// Quarantine has had its night there, where the infection shows, so what is doubtful about them
// now is an ordinary illness.
Dest GuideRule(const Sight& sight, float temperature, int pulse, bool roomInQuarantine, bool recalled,
               std::optional<bool> analyzerSaysInfected = std::nullopt);
// Each sign in `sight` ticked on the symptom guide of the open tablet: the page that has it, then
// its card (a card already ticked is left alone, so a survivor's earlier marks stay).
PlayResult MarkOnGuide(BotContext& ctx, const Sight& sight);
// Whether what the check found leaves the call in doubt: no definite sign, but a doubtful one.
bool InDoubt(const Sight& sight, float temperature, int pulse);

class Bot {
 public:
  Bot(bg::App& app, const bg::AppOptions& options, BotTuning tuning);
  ~Bot();
  int Run();

  // ---- the frame -----------------------------------------------------------------------------
  void Frame();
  void Note(std::string_view line);

  // ---- the menu and the day (Autoplay.cpp) ---------------------------------------------------
  PlayResult StartFromMenu();
  PlayResult PlayDay();
  PlayResult Sleep();

  // ---- the checkpoint (Checkpoint.cpp) -------------------------------------------------------
  // Taps the guide's rings while they are up (the ring takes every other tap); how many it tapped.
  int FollowRings(int most = 12);
  // The tablet held up keeps the feet still: put it down before a walk.
  void CloseTablet();
  PlayResult TakePost(bool quarantineSide = false);
  PlayResult TakePickUps();
  PlayResult RecallQuarantine();
  PlayResult CallNext();
  // The survivor standing at a check: looked over, marked on the tablet, decided and sent.
  PlayResult HandleAtCheck(KT_Survivor* s, bool quarantineSide);
  PlayResult WaitAtCheck(bool quarantineSide, KT_Survivor*& s);
  Sight Inspect(KT_Survivor& s);
  bool TakeInHand(int slot);
  void PutAway(int slot);
  PlayResult MarkSigns(const Sight& sight);
  Dest Decide(const Sight& sight, float temperature, int pulse, bool roomInQuarantine, bool recalled);
  PlayResult Send(KT_Survivor* s, Dest dest, bool quarantineSide);
  bool BedPointedAt() const;

  bg::App& app;
  bg::AppOptions options;
  BotTuning tuning;
  std::mt19937 rng;
  PlayHands hands;
  BotContext context;

  // What the guide's pointers are over now (a person sees them on screen).
  std::vector<bg::Transform*> pointed;
  std::set<const KT_Survivor*> recalledToday, heldToday;  // called back / sent to the Quarantine today
  std::map<const KT_Survivor*, int> recallTries;           // walks toward one in the pen that fell short today
  bool purgedToday = false;
  bool measured = false;  // the multitool was on the survivor at the check

  // ---- the senses beyond the eyes (Ears.cpp, Bag.cpp, Analyzer.cpp) -----------------------
  SenseTuning senses = SenseTuning::LoadOrDefaults();
  Ears ears{senses.soundSigns, senses.quietestHeard};  // takes in every frame
  std::optional<bool> analyzerSaid;  // the analyzer's lamp on the survivor at the check
  // Up to the table in front of the survivor, where the hand tools reach them.
  void StepUpTo(KT_Survivor& s);
  PlayResult OpenTablet();
  PlayResult SendAndCount(KT_Survivor* s, Dest dest, bool quarantineSide, const Sight& sight);
  PlayResult PurgeQuarantine();

  // ---- the day's report line -------------------------------------------------------------
  struct DayLine {
    int day = 0;
    int moneyStart = 0;
    int moneySaved = 0;  // the money the day's morning save holds (after the morning's bookings)
    int income = 0, cost = 0;
    int handled = 0, wrong = 0;
    int zombiesKilled = 0;
    bool open = false;
  } line, closedLine;
  int daysReported = 0;
  int pendingMoneyEnd = 0;
  bool linePending = false;  // closed at the day's change, printed once the morning's save is on disk
  int lastKillCount = 0;
  int ledgerIncome = 0, ledgerCost = 0;  // the ledger as the last frame left it
  void LedgerSnapshot();
  void OnDayBegins(int day);
  void PrintLine(const DayLine& day, int moneyEnd);
  void Judged(const KT_Survivor* s, Dest dest);

  // ---- the watchdog -------------------------------------------------------------------------
  struct Progress {
    int day = 0, money = 0, handled = 0, closed = 0, kills = 0;
    bool operator==(const Progress&) const = default;
  } progress;
  double progressAt = 0;  // game time of the last progress
  int panelsClosed = 0;
  bool tabletWasOpen = false, reportWasShown = false;
  std::string doing = "starting";  // what the bot is at, for the stuck message

  uint64_t deviceInputsAtStart = 0;

  const KT_Survivor* atCheck = nullptr;  // for the count of survivors handled
  bg::EventToken dayToken, guideShownToken, guideHiddenToken, atCheckToken;
};

}  // namespace KT::autoplay
