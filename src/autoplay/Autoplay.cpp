/*
 * Drives a whole run from the main menu to the last day asked for, with a single loop and no
 * thread of its own. Run starts the game and repeats PlayDay, whose steps go through the hands;
 * the hands advance the game through Frame, which also watches for halts and throws BotHalt from
 * however deep the call is, caught in Run. Game events arriving during a step update the current
 * day's line, and OnDayBegins closes that line for Frame to print once the step is over. RunBot
 * wraps this between the app's Init and Finish.
 */
#include "autoplay/Autoplay.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "autoplay/Bot.h"
#include "autoplay/Screen.h"
#include "base/BaseManager.h"
#include "core/GameEvents.h"
#include "core/GameManager.h"
#include "defence/ZombieManager.h"
#include "platform/app/app.h"
#include "platform/content/content.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/scene/transform.h"
#include "platform/storage/data_folder.h"
#include "platform/text/json_value.h"
#include "platform/time/time.h"
#include "player/KT_Bed.h"
#include "survivors/KT_Survivor.h"
#include "ui/KT_DailyReportPanel.h"
#include "ui/KT_TabletPanel.h"

namespace KT::autoplay {
namespace {

constexpr int kSeconds = 60;  // frames at the headless step

// Days 3, 7, 11 and so on; the evacuation days below are 5, 9, 13, with day 1 kept out by the
// lower bound although 1 % 4 is also 1.
bool IsTideDay(int day) { return day > 2 && day % 4 == 3; }
bool IsEvacuationDay(int day) { return day > 4 && day % 4 == 1; }

}  // namespace

// ---- tuning ------------------------------------------------------------------------------------

std::optional<bg::JsonValue> ReadTuningFile(std::string& error) {
  const std::string path = bg::ContentPath("autoplay.json");
  auto parsed = bg::JsonValue::ParseFile(path, true);
  if (!parsed) error = "cannot read " + path + " (missing, or not JSON)";
  return parsed;
}

// Failure is told through `error`, not the return value: an unreadable file yields the defaults
// with `error` set. A key absent from the file keeps its default, as each lookup passes the
// current value as its fallback.
BotTuning BotTuning::Load(std::string& error) {
  BotTuning t;
  const auto parsed = ReadTuningFile(error);
  if (!parsed) return t;
  const std::string path = bg::ContentPath("autoplay.json");  // named in the messages below
  const bg::JsonView j = parsed->view();
  t.stuckGameSeconds = j.value("stuckGameSeconds", t.stuckGameSeconds);
  t.sloppySlipChance = j.value("sloppySlipChance", t.sloppySlipChance);
  t.sloppySkipLookChance = j.value("sloppySkipLookChance", t.sloppySkipLookChance);
  t.checkWaitSeconds = j.value("checkWaitSeconds", t.checkWaitSeconds);
  t.quarantinePlaces = j.value("quarantinePlaces", t.quarantinePlaces);
  // With zero here, Frame would call the bot stuck on the first frame where time moves and nothing
  // else does.
  if (t.stuckGameSeconds <= 0) error = path + ": stuckGameSeconds must be above 0";
  return t;
}

// ---- the bot -----------------------------------------------------------------------------------

Bot::Bot(bg::App& a, const bg::AppOptions& o, BotTuning t)
    : app(a),
      options(o),
      tuning(t),
      rng(static_cast<uint32_t>(o.seed.value_or(1))),
      hands([this] { Frame(); }),
      context{hands, rng, o.autoplayPolicy == "sloppy", [this](std::string_view l) { Note(l); }} {
  // These handlers capture `this`, so each token is kept for the destructor to unsubscribe.
  GameEvents& events = GameEvents::Get();
  dayToken = events.DayChange.Subscribe([this](int day) { OnDayBegins(day); });
  guideShownToken = events.GuideShown.Subscribe([this](bg::Transform* t) {
    if (t && std::find(pointed.begin(), pointed.end(), t) == pointed.end()) pointed.push_back(t);
  });
  guideHiddenToken = events.GuideHidden.Subscribe([this](bg::Transform* t) { std::erase(pointed, t); });
  // A survivor leaves the check once sent on (or dead): one handled.
  atCheckToken = events.SurvivorAtCheck.Subscribe([this](KT_Survivor* s) {
    // Counts only the change from somebody to nobody, so a repeated null adds nothing.
    if (atCheck && !s) ++line.handled;
    atCheck = s;
  });
}

Bot::~Bot() {
  GameEvents& events = GameEvents::Get();
  events.DayChange.Unsubscribe(dayToken);
  events.GuideShown.Unsubscribe(guideShownToken);
  events.GuideHidden.Unsubscribe(guideHiddenToken);
  events.SurvivorAtCheck.Unsubscribe(atCheckToken);
}

void Bot::Note(std::string_view l) {
  // Kept as well as logged, because Frame puts it at the head of the reason when play gets stuck.
  doing = std::string(l);
  bg::log::Info("autoplay: %.*s", static_cast<int>(l.size()), l.data());
}

// One frame of the game, then the checks the bot makes on every frame: whether the person took
// over, whether the window closed, whether play still moves.
void Bot::Frame() {
  if (!app.Step() || app.quitting()) throw BotHalt{BotHalt::Closed, "the game was closed"};
  // Only a real device moves this count (a headless run has none), never the bot's own hands.
  if (bg::Input::DeviceInputCount() != deviceInputsAtStart)
    throw BotHalt{BotHalt::TakenOver, "the player touched a control"};
  // OnDayBegins only marks the line as pending; printing waits until here so that the new day's
  // money can be read after the whole step.
  if (linePending) {
    // The day changed in this frame's step, whose new day's morning and save are done by now.
    if (const GameManager* game = GameManager::StoredInstance()) line.moneySaved = game->Money();
    PrintLine(closedLine, pendingMoneyEnd);
  }
  ears.Listen();
  // Taken on each frame because the ledger is already reset when the day change is announced;
  // OnDayBegins then uses the totals of the last frame before it.
  LedgerSnapshot();
  if (const ZombieManager* zombies = ZombieManager::StoredInstance()) {
    const int kills = zombies->KillCount();
    // A counter that falls back adds nothing and becomes the new base: 5 to 8 adds 3, 8 to 0 adds
    // none, then 0 to 2 adds 2.
    if (kills > lastKillCount) line.zombiesKilled += kills - lastKillCount;
    lastKillCount = kills;
  }
  const KT_TabletPanel* tablet = KT_TabletPanel::StoredInstance();
  const bool tabletOpen = tablet && tablet->IsOpen();
  // Closing a panel counts as progress, opening one does not; this keeps the stuck clock from
  // running on through a day's end where money and kills stand still.
  if (tabletWasOpen && !tabletOpen) ++panelsClosed;
  tabletWasOpen = tabletOpen;
  const KT_DailyReportPanel* report = KT_DailyReportPanel::StoredInstance();
  const bool reportShown = report && report->isShown();
  if (reportWasShown && !reportShown) ++panelsClosed;
  reportWasShown = reportShown;

  const GameManager* game = GameManager::StoredInstance();
  // A change in any of these five values restarts the clock, so long walks and waits must fit
  // within stuckGameSeconds unless one of them moves.
  const Progress now{screen::Day(), game ? game->Money() : 0, line.handled, panelsClosed, line.zombiesKilled};
  if (!(now == progress)) {
    progress = now;
    progressAt = bg::Time::unscaledTime;
  } else if (bg::Time::unscaledTime - progressAt > tuning.stuckGameSeconds) {
    char why[64];
    std::snprintf(why, sizeof why, " (no progress in %.0f s of game time)", tuning.stuckGameSeconds);
    throw BotHalt{BotHalt::Stuck, doing + why};
  }
}

// Splits the ledger into two positive sums: rows of 50, -20 and -5 give an income of 50 and a cost
// of 25. Without a game manager the previous totals stay.
void Bot::LedgerSnapshot() {
  const GameManager* game = GameManager::StoredInstance();
  if (!game) return;
  int income = 0, cost = 0;
  for (const auto& [type, row] : game->dailySettlements()) {
    if (row.Money > 0) income += row.Money;
    else cost -= row.Money;
  }
  ledgerIncome = income;
  ledgerCost = cost;
}

// The day counter moved: the ledger has just been reset for it, and the money is still what the
// last day left (a new day's grant comes after). The day before is closed here. A continued day
// comes with its ledger as its morning left it and the money after that morning: the day's start
// is the money before those rows.
void Bot::OnDayBegins(int day) {
  const GameManager* game = GameManager::StoredInstance();
  const int money = game ? game->Money() : 0;
  // Undoes the rows already booked: with 120 in hand and rows of 50 and -30, booked is 20 and the
  // day started with 100.
  long long booked = 0;
  if (game)
    for (const auto& [type, row] : game->dailySettlements()) booked += row.Money;
  if (line.open && day != line.day) {
    // A line still waiting would be overwritten just below, so it is printed first.
    if (linePending) PrintLine(closedLine, pendingMoneyEnd);
    // Copied out because `line` is reset for the new day before Frame gets to print the old one.
    closedLine = line;
    closedLine.income = ledgerIncome;
    closedLine.cost = ledgerCost;
    pendingMoneyEnd = money;
    linePending = true;
  }
  line = DayLine{};
  line.day = day;
  line.moneyStart = static_cast<int>(money - booked);
  // Stands when no earlier day is being closed, as at the start of a run; otherwise Frame replaces
  // it after the step.
  line.moneySaved = money;
  line.open = true;
  recalledToday.clear();
  heldToday.clear();
  recallTries.clear();
  purgedToday = false;
  // A ring remembered from the day before could make BedPointedAt end the new day's checkpoint
  // work at once.
  pointed.clear();
}

// Survivor counts, wall and save size are read at printing time, after the day has changed; the
// rest comes from the closed line. This is also what advances daysReported, and so what ends the
// loop in Run.
void Bot::PrintLine(const DayLine& d, int moneyEnd) {
  const BaseManager* base = BaseManager::StoredInstance();
  // Chooses the overload of file_size that does not throw; a missing save is reported as 0 bytes.
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(bg::DataFolder::Path() + "/" + GameManager::SaveFileName, ec);
  std::printf(
      "{\"day\":%d,\"money_start\":%d,\"money_saved\":%d,\"money_end\":%d,\"income\":%d,\"cost\":%d,\"block\":%d,"
      "\"quarantine\":%d,\"handled\":%d,\"wrong\":%d,\"zombies_killed\":%d,\"wall_hp\":%d,\"save_bytes\":%lld}\n",
      d.day, d.moneyStart, d.moneySaved, moneyEnd, d.income, d.cost, base ? base->BlockSurvivorCount() : 0,
      base ? base->QuarantineSurvivorCount() : 0, d.handled, d.wrong, d.zombiesKilled,
      base ? static_cast<int>(base->WallHP()) : 0, ec ? 0LL : static_cast<long long>(bytes));
  // Lets a program reading the output through a pipe get each day as it ends.
  std::fflush(stdout);
  linePending = false;
  ++daysReported;
}

// A decision is counted wrong when it admits an infected survivor or kills a healthy one.
void Bot::Judged(const KT_Survivor* s, Dest dest) {
  if (!s) return;
  const bool infected = s->Data().IsInfector;
  // Any other destination leaves the count alone, whatever the survivor's state.
  if ((dest == Dest::Block && infected) || (dest == Dest::Liquidation && !infected)) ++line.wrong;
}

// ---- the main menu -------------------------------------------------------------------------------

PlayResult Bot::StartFromMenu() {
  Note("waiting for the main menu");
  PlayResult r = hands.WaitUntil([] { return screen::Usable("New Game"); }, 60 * kSeconds, "the main menu");
  if (!r) return r;
  hands.Step(10);
  const bool canContinue = screen::Usable("Continue");
  if (options.continueGame && !canContinue) return PlayResult::Fail("there is no saved game to continue");
  // With neither option given, a saved game is continued if there is one.
  if (canContinue && !options.newGame) {
    Note("continuing the saved game");
    r = hands.TapControl("Continue");
  } else {
    Note("starting a new game");
    r = hands.TapControl("New Game");
    // The confirmation is expected only when there was a saved game to continue.
    if (r && canContinue) {
      hands.Step(5);
      r = hands.TapControl("Confirm New Game");
    }
  }
  if (!r) return r;
  Note("waiting for the city");
  r = hands.WaitUntil([] { return screen::Day() > 0 && screen::Shown("Status/Day"); }, 90 * kSeconds,
                      "the city to load and the day to show");
  if (r) hands.Step(30);
  return r;
}

// ---- a day ---------------------------------------------------------------------------------------

bool Bot::BedPointedAt() const {
  const bg::Transform* bed = PlayHands::Place("Quarters/Bed");
  if (!bed) return false;
  for (const bg::Transform* t : pointed)
    if (glm::distance(t->position(), bed->position()) < 2.5f) return true;
  return false;
}

// Failures returned from here end the run as stuck, except those of TendBase, which are only
// noted. The checkpoint loop ends when the guide points at the bed or an evacuation has been
// carried out; bed, report and the day's special event follow in that order.
PlayResult Bot::PlayDay() {
  const int day = screen::Day();
  Note("day " + std::to_string(day) + " begins");
  FollowRings();
  if (PlayResult base = TendBase(context); !base) Note("tend base: " + base.message);
  for (;;) {
    FollowRings();
    if (PlayResult r = TakePickUps(); !r) return r;
    if (BedPointedAt()) {
      Note("the guide points at the bed: the checkpoint is done for the day");
      break;
    }
    if (day >= 2)
      if (PlayResult r = RecallQuarantine(); !r) return r;
    if (screen::Usable("NextOne") || PlayHands::CanTap("Ring")) {
      if (PlayResult r = CallNext(); !r) return r;
      continue;
    }
    // Nobody to call yet: the next one is still on the road, or the day is done.
    if (IsEvacuationDay(day) && !screen::Usable("NextOne")) {
      // Set directly rather than through Note, which would log the same line on each pass of the
      // loop.
      doing = "waiting for the day's last survivor on an evacuation day";
    }
    if (PlayResult r = TakePost(); !r) return r;
    hands.Step(kSeconds);
    // At least one survivor must have been handled, or the quiet start of the day would pass for
    // its end.
    if (IsEvacuationDay(day) && line.handled > 0 && !screen::Usable("NextOne") && !BedPointedAt()) {
      Note("evacuation");
      if (PlayResult r = Evacuate(context); !r) return PlayResult::Fail("evacuation: " + r.message);
      break;
    }
  }
  if (PlayResult base = TendBase(context); !base) Note("tend base: " + base.message);
  if (PlayResult r = Sleep(); !r) return r;
  Note("the day's report");
  if (PlayResult r = FinishDayReport(context); !r) return PlayResult::Fail("day-end report: " + r.message);
  if (IsTideDay(day)) {
    Note("the tide");
    if (PlayResult r = DefendTide(context); !r) return PlayResult::Fail("tide: " + r.message);
  } else if (IsEvacuationDay(day)) {
    // The report closed on an evacuation day opens the convoy's defence purchase.
    hands.WaitUntil([] { return PlayHands::CanTap("DefenceNext"); }, 5 * kSeconds, "the convoy's defence purchase");
    // The wait's result is not used: if no purchase opens, the convoy is skipped and the day goes
    // on.
    if (PlayHands::CanTap("DefenceNext")) {
      Note("the convoy");
      if (PlayResult r = Evacuate(context); !r) return PlayResult::Fail("convoy: " + r.message);
    }
  }
  Note("waiting for day " + std::to_string(day + 1));
  return hands.WaitUntil([day] { return screen::Day() > day; }, 120 * kSeconds,
                         "day " + std::to_string(day + 1) + " to begin");
}

// The walk into the quarters, a look at the mattress and the Use button.
PlayResult Bot::Sleep() {
  Note("going to bed");
  CloseTablet();
  const bg::Transform* bed = PlayHands::Place("Quarters/Bed");
  if (!bed) return PlayResult::Fail("the quarters have no bed");
  PlayResult r = hands.WalkTo("Quarters/Bed", 1.6f, 90 * kSeconds);
  if (!r) return r;
  r = hands.LookAt(bed->position() + glm::vec3(-0.3f, 0.5f, -0.6f));
  if (!r) return r;
  // A survivor of the day may still be walking to its place: the bed waits for it.
  for (int attempt = 0; attempt < 5; ++attempt) {
    // Up to five rounds of a one-second wait and a five-second pause, about 30 seconds in all; the
    // aim is set again after each pause.
    r = hands.WaitUntil([] { return screen::Usable("Interact") && !screen::Text("InteractName").empty(); }, kSeconds,
                        "the bed");
    if (r) break;
    hands.Step(5 * kSeconds);
    if (PlayResult again = hands.LookAt(bed->position() + glm::vec3(-0.3f, 0.5f, -0.6f)); !again) return again;
  }
  if (!r) return PlayResult::Fail("the bed offers no rest under the aim (the day is not done for it)");
  hands.Press("Interact");
  return hands.WaitUntil([] { return PlayHands::CanTap("ReportContinue") || screen::Shown("DailyReport"); },
                         10 * kSeconds, "the day's report after lying down");
}

int Bot::Run() {
  int code = 0;
  // Taken before the first frame, since Frame compares against it from then on.
  deviceInputsAtStart = bg::Input::DeviceInputCount();
  progressAt = bg::Time::unscaledTime;
  try {
    PlayResult r = StartFromMenu();
    while (r && daysReported < options.autoplayDays) r = PlayDay();
    // Turns an ordinary failure into the same halt Frame throws, so both are reported in one
    // place.
    if (!r) throw BotHalt{BotHalt::Stuck, r.message};
  } catch (const BotHalt& halt) {
    // Comes before the takeover loop below, so that no control held by the bot stays down while
    // the person plays.
    hands.ReleaseAll();
    switch (halt.kind) {
      case BotHalt::Stuck:
        std::fprintf(stderr, "autoplay stuck: %s\n", halt.why.c_str());
        bg::log::Error("autoplay stuck: %s", halt.why.c_str());
        code = 1;
        break;
      case BotHalt::Closed:
        bg::log::Info("autoplay: %s", halt.why.c_str());
        break;
      case BotHalt::TakenOver:
        bg::log::Info("autoplay: %s; the bot lets go and the game goes on as normal play", halt.why.c_str());
        // Steps the app directly, not through Frame, so the bot's checks no longer apply; a
        // takeover ends with code 0.
        while (app.Step()) {
        }
        break;
    }
  }
  hands.ReleaseAll();
  return code;
}

int RunBot(bg::App& app, const bg::AppOptions& options) {
  if (!app.Init()) return 1;
  std::string error;
  const BotTuning tuning = BotTuning::Load(error);
  if (!error.empty()) {
    std::fprintf(stderr, "bastion-gate: %s\n", error.c_str());
    app.Finish();
    return 2;
  }
  int code = 0;
  {
    // The inner scope destroys the bot, and with it its event subscriptions, before the app is
    // finished.
    Bot bot(app, options, tuning);
    code = bot.Run();
  }
  const int finished = app.Finish();
  // The bot's own failure takes precedence over the code from Finish.
  return code != 0 ? code : finished;
}

}  // namespace KT::autoplay
