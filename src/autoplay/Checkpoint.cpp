// The bot at the checkpoint: the post behind the table, the guide's rings, the tools on the shelf,
// the Next button, the look over each survivor with the eyes, the scanner, the violet light and the
// multitool, the marks on the symptom guide, the decision by the guide's rule and the send from the
// inspection tab; from day 2 the Quarantine's survivors called back to their check.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "autoplay/Bot.h"
#include "autoplay/Eyes.h"
#include "autoplay/Screen.h"
#include "core/KT_GameHelper.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/transform.h"
#include "platform/scene/world.h"
#include "platform/scene/enum_names.h"
#include "player/KT_CharacterFlashlight.h"
#include "player/KT_CharacterWeapon.h"
#include "player/KT_Stethoscope.h"
#include "player/PulseWave.h"
#include "platform/render/line_renderer.h"
#include "platform/log/log.h"
#include "platform/time/time.h"
#include "survivors/KT_Survivor.h"
#include "survivors/SignCatalogue.h"

namespace KT::autoplay {
namespace {

constexpr int kSeconds = 60;

const char* const kEntranceCheck = "Checkpoint/Entrance Check/Check";
const char* const kEntranceSpot = "Checkpoint/Entrance Check/Player Spot";
const char* const kQuarantineCheck = "Checkpoint/Quarantine Check/Check";
const char* const kPickUps[] = {"Flashlight", "Scanner", "Stethoscope", "Thermometer Pulse", "Handgun", "Registry Analyzer"};

// Where the player stands for the quarantine check: behind its table, as for the entrance.
glm::vec3 QuarantineSpot() {
  const bg::Transform* check = PlayHands::Place(kQuarantineCheck);
  const bg::Transform* spot = PlayHands::Place(kEntranceSpot);
  const bg::Transform* entrance = PlayHands::Place(kEntranceCheck);
  if (!check || !spot || !entrance) return glm::vec3(2.2f, 0, 17.8f);
  return check->position() + (spot->position() - entrance->position());
}

template <class E>
std::string SignControl(E sign) {
  const char* category = std::is_same_v<E, NotInfector>        ? "NotInfector"
                         : std::is_same_v<E, PossibleInfector> ? "PossibleInfector"
                                                               : "DefiniteInfector";
  const char* name = bg::EnumToName(sign);
  return std::string("Sign_") + category + "." + (name ? name : "?");
}

const char* DestControl(Dest d) {
  switch (d) {
    case Dest::Quarantine: return "DestQuarantine";
    case Dest::Liquidation: return "DestLiquidation";
    case Dest::Block: break;
  }
  return "DestBlock";
}

const char* DestName(Dest d) {
  switch (d) {
    case Dest::Quarantine: return "the Quarantine";
    case Dest::Liquidation: return "Liquidation";
    case Dest::Block: break;
  }
  return "the Block";
}

// "36.6" from the tablet's temperature; 0 while it shows none.
float Temperature() { return static_cast<float>(std::atof(screen::Text("Temperature/Value").c_str())); }
int Pulse() { return std::atoi(screen::Text("Pulse/Value").c_str()); }

}  // namespace

int Bot::FollowRings(int most) {
  int tapped = 0;
  for (; tapped < most && PlayHands::CanTap("Ring"); ++tapped) {
    doing = "tapping the guide's ring";
    if (!hands.TapControl("Ring")) break;
    hands.Step(15);
  }
  return tapped;
}

void Bot::CloseTablet() {
  for (int i = 0; i < 3 && screen::Usable("TabletClose"); ++i) {
    hands.TapControl("TabletClose");
    hands.Step(30);
  }
}

PlayResult Bot::TakePost(bool quarantineSide) {
  CloseTablet();
  const glm::vec3 spot = quarantineSide ? QuarantineSpot() : PlayHands::Place(kEntranceSpot)->position();
  const glm::vec3 at = PlayHands::PlayerPosition();
  if (glm::length(glm::vec2(at.x - spot.x, at.z - spot.z)) <= 0.6f) return PlayResult::Ok();
  doing = quarantineSide ? "walking to the quarantine check" : "walking to the post";
  return hands.WalkToPoint(spot, quarantineSide ? "the quarantine check's post" : "the post", 0.4f, 90 * kSeconds);
}

// Tools lie on the shelf by the staff door on the days they come: the bot takes what it sees there.
PlayResult Bot::TakePickUps() {
  for (const char* name : kPickUps) {
    bg::Transform* t = PlayHands::Place(std::string("PickUps/") + name);
    if (!t || !t->gameObject()->activeInHierarchy()) continue;
    Note(std::string("taking the ") + name + " from the shelf");
    CloseTablet();
    PlayResult r = hands.WalkToPoint(t->position() + glm::vec3(0, 0, 1.0f), std::string("in front of the ") + name, 0.35f,
                                     60 * kSeconds);
    // Stopped short by the shelf's corner: the hand reaches as far as the aim (3 m) does.
    if (!r && glm::distance(PlayHands::PlayerPosition() + glm::vec3(0, 1.5f, 0), t->position()) > 2.6f) return r;
    r = hands.LookAt(t->position());
    if (!r) return r;
    const std::string take = KT_GameHelper::GetLocalizedText("CONTEXT_TAKE");
    r = hands.WaitUntil([&] { return screen::Usable("Interact") && screen::Text("InteractName") == take; }, kSeconds,
                        std::string("the ") + name + " to be in reach");
    if (!r) return r;
    hands.Press("Interact");
    hands.Step(10);
    FollowRings();
  }
  return PlayResult::Ok();
}

// Every survivor in the pen who may come out (the aim offers "call to inspection") is called back
// to the quarantine check and decided on again. One held over a night that cannot come out has
// turned, and a body lies where a turned one killed: from day 3 the pen's gas clears it all.
PlayResult Bot::RecallQuarantine() {
  const bg::Transform* pen = PlayHands::Place("Quarantine Pen/Quarantine");
  if (!pen) return PlayResult::Ok();
  const std::string call = KT_GameHelper::GetLocalizedText("ROOT_CATEGORY_INSPECTION");
  bool purge = false;
  // Walks and checks play frames, in which any survivor may be destroyed (sent to liquidation,
  // cleared by the gas): the pen is looked over afresh for each one, and the one walked to is
  // looked for again once there.
  auto alive = [](const KT_Survivor* s) {
    for (const KT_Survivor* c : bg::World::Get().FindObjectsOfType<KT_Survivor>())
      if (c == s) return true;
    return false;
  };
  auto nextInPen = [&]() -> KT_Survivor* {
    for (KT_Survivor* s : bg::World::Get().FindObjectsOfType<KT_Survivor>()) {
      if (!s->gameObject()->activeInHierarchy() || recalledToday.count(s) || heldToday.count(s)) continue;
      const glm::vec3 at = s->transform()->position();
      if (std::abs(at.x - pen->position().x) > 6.5f || std::abs(at.z - pen->position().z) > 5.5f) continue;
      return s;
    }
    return nullptr;
  };
  while (KT_Survivor* s = nextInPen()) {
    const glm::vec3 at = s->transform()->position();
    recalledToday.insert(s);
    if (s->IsDeath) {
      purge = true;
      continue;
    }
    Note("looking at a survivor in the Quarantine");
    CloseTablet();
    PlayResult r = hands.WalkToPoint(at, "a survivor in the Quarantine", 1.4f, 90 * kSeconds);
    if (!alive(s)) continue;
    const auto chest = Eyes::ChestPoint(*s);
    // Others in the way stop the walk short; the aim still reaches them from a little further off.
    if (!r && (!chest || glm::distance(PlayHands::PlayerPosition() + glm::vec3(0, 1.5f, 0), *chest) > 2.6f)) {
      Note("cannot reach them: " + r.message);
      // Walked to again (a few times a day at most), once the others may have moved.
      if (++recallTries[s] < 3) recalledToday.erase(s);
      continue;
    }
    if (!chest || !hands.LookAt(*chest)) continue;
    hands.Step(3);
    if (!(screen::Usable("Interact") && screen::Text("InteractName") == call)) {
      purge = true;
      continue;
    }
    Note("calling them back to the quarantine check");
    hands.Press("Interact");
    if (PlayResult post = TakePost(true); !post) return post;
    KT_Survivor* back = nullptr;
    if (PlayResult wait = WaitAtCheck(true, back); !wait) return wait;
    // Two standing close in the pen: the aim may have rested on the one behind, and it is that one
    // who came. The one looked at is still inside and is looked at again.
    if (back != s) {
      Note("another of them came out than the one looked at");
      recalledToday.erase(s);
      recalledToday.insert(back);
    }
    if (PlayResult done = HandleAtCheck(back, true); !done) return done;
  }
  if (purge && !purgedToday && screen::Day() >= 3) return PurgeQuarantine();
  return PlayResult::Ok();
}

PlayResult Bot::PurgeQuarantine() {
  purgedToday = true;
  bg::Transform* lever = PlayHands::Place("Quarantine Pen/Purge Switch");
  if (!lever) return PlayResult::Ok();
  Note("clearing the Quarantine with its switch");
  CloseTablet();
  PlayResult r = hands.WalkToPoint(lever->position() + glm::vec3(1.3f, 0, 0), "in front of the Quarantine's switch", 0.4f,
                                   90 * kSeconds);
  if (!r) return r;
  r = hands.LookAt(lever->position() + glm::vec3(0, 1.35f, 0));
  if (!r) return r;
  const std::string press = KT_GameHelper::GetLocalizedText("CONTEXT_PRESS");
  r = hands.WaitUntil([&] { return screen::Usable("Interact") && screen::Text("InteractName") == press; }, kSeconds,
                      "the Quarantine's switch under the aim");
  if (!r) return r;
  hands.Press("Interact");
  hands.Step(3 * kSeconds);
  return PlayResult::Ok();
}

PlayResult Bot::CallNext() {
  if (PlayResult r = TakePost(); !r) return r;
  Note("calling the next survivor");
  // On day 1 the guide's ring over the Next button takes the tap.
  PlayResult r = PlayHands::CanTap("Ring") ? hands.TapControl("Ring") : hands.TapControl("NextOne");
  if (!r) return r;
  KT_Survivor* s = nullptr;
  if (r = WaitAtCheck(false, s); !r) return r;
  return HandleAtCheck(s, false);
}

// Waits for a survivor to stand still at the check (it has walked up and stopped there).
PlayResult Bot::WaitAtCheck(bool quarantineSide, KT_Survivor*& s) {
  const bg::Transform* check = PlayHands::Place(quarantineSide ? kQuarantineCheck : kEntranceCheck);
  if (!check) return PlayResult::Fail("the checkpoint has no check to stand at");
  doing = "waiting for the survivor to reach the check";
  glm::vec3 last(1e9f);
  int still = 0;
  PlayResult r = hands.WaitUntil(
      [&] {
        s = Eyes::SurvivorNear(check->position(), 0.6f);
        if (!s) return false;
        const glm::vec3 at = s->transform()->position();
        still = glm::distance(at, last) < 0.002f ? still + 1 : 0;
        last = at;
        return still >= 20;
      },
      tuning.checkWaitSeconds * kSeconds, "the called survivor to stand at the check");
  // The survivor stops, then turns to the table; the tablet takes it a moment later.
  if (r) hands.Step(30);
  return r;
}

void Bot::StepUpTo(KT_Survivor& s) {
  doing = "stepping up to the table";
  StepUpToTable(context, s);
}

// Straight ahead from where the player stands toward the survivor, stopping at the table.
void StepUpToTable(BotContext& ctx, const KT_Survivor& s) {
  PlayHands& hands = ctx.hands;
  const glm::vec3 me = PlayHands::PlayerPosition(), there = s.transform()->position();
  glm::vec3 towards = there - me;
  towards.y = 0;
  if (glm::length(towards) > 1.6f) {
    const glm::vec3 to = me + glm::normalize(towards) * (glm::length(towards) - 1.6f);
    hands.SetAxis("Vertical", 0.6f);
    for (int i = 0; i < 2 * kSeconds; ++i) {
      const glm::vec3 now = PlayHands::PlayerPosition();
      if (glm::dot(to - now, towards) <= 0) break;
      hands.LookAt(glm::vec3(there.x, now.y + 1.5f, there.z), 1);
      hands.SetAxis("Vertical", 0.6f);
      hands.Step();
    }
  }
  hands.ReleaseAll();
}

// A hand piece taken out with its button, and put away with it again: the HUD marks the one in
// hand, and the swap takes a moment more.
bool Bot::TakeInHand(int slot) {
  const std::string button = "Weapon" + std::to_string(slot);
  const std::string held = button + "/Highlight";
  for (int tries = 0; tries < 3 && !screen::Shown(held); ++tries) {
    hands.Press(button);
    hands.WaitUntil([&] { return screen::Shown(held); }, kSeconds, "the piece in hand");
  }
  hands.Step(40);
  return screen::Shown(held);
}

void Bot::PutAway(int slot) {
  const std::string button = "Weapon" + std::to_string(slot);
  const std::string held = button + "/Highlight";
  for (int tries = 0; tries < 3 && screen::Shown(held); ++tries) {
    hands.Press(button);
    hands.WaitUntil([&] { return !screen::Shown(held); }, kSeconds, "the piece put away");
  }
  hands.Step(40);
}

// The look over: the face first, then (when the tools are in hand) the bared skin under the
// scanner, the violet light over face and body, and the multitool's reading.
Sight Bot::Inspect(KT_Survivor& s) {
  Sight sight;
  measured = false;
  doing = "looking the survivor over";
  if (const auto head = Eyes::HeadPoint(s)) {
    hands.LookAt(*head);
    hands.Step(3);
    sight.Merge(Eyes::Look(s));
  }
  const bool skipLook = context.sloppy && std::uniform_real_distribution<double>(0, 1)(rng) < tuning.sloppySkipLookChance;
  if (skipLook) Note("sloppy: no scanner or violet light for this one");
  if (PlayHands::CanTap("Weapon0") && !skipLook) {
    Note("looking under the scanner");
    TakeInHand(0);
    if (const auto chest = Eyes::ChestPoint(s)) hands.LookAt(*chest);
    hands.Hold("Use");
    hands.WaitUntil([&] { return Eyes::Look(s).skinBared; }, 3 * kSeconds, "the clothing to dissolve");
    hands.Step(2);
    sight.Merge(Eyes::Look(s));
    // The violet light (Light: on, then violet) swept over the bared body and the face.
    const KT_CharacterFlashlight* light = KT_CharacterFlashlight::StoredInstance();
    if (light && PlayHands::CanTap("Light")) {
      Note("looking under the violet light");
      for (int press = 0; press < 3 && light->Mode() != FlashlightMode::Purple; ++press) hands.Press("Light");
      const auto chest = Eyes::ChestPoint(s);
      const auto head = Eyes::HeadPoint(s);
      if (chest && head) {
        const glm::vec3 down = glm::vec3(0, -1, 0), side = glm::normalize(glm::cross(*head - *chest, glm::vec3(0, 0, 1)) +
                                                                          glm::vec3(1e-4f, 0, 0));
        const glm::vec3 points[] = {*head, *chest, *chest + side * 0.3f, *chest - side * 0.3f, *chest + down * 0.3f,
                                    *chest + down * 0.65f + side * 0.12f, *chest + down * 0.65f - side * 0.12f,
                                    *chest + down * 1.05f + side * 0.12f, *chest + down * 1.05f - side * 0.12f};
        for (const glm::vec3& p : points) {
          hands.LookAt(p, 90);
          hands.Step(5);
          sight.Merge(Eyes::Look(s));
        }
      }
      for (int press = 0; press < 3 && light->Mode() != FlashlightMode::Off; ++press) hands.Press("Light");
    }
    hands.Release("Use");
    PutAway(0);
  }
  // The stethoscope and the multitool reach 2.5 m from the eyes: up to the table for them.
  if (PlayHands::CanTap("Weapon1") || PlayHands::CanTap("Weapon2")) StepUpTo(s);
  if (PlayHands::CanTap("Weapon1")) {
    // The stethoscope on the chest: the breath's wave on its screen, as tall as the guide's
    // samples show a normal, a sick and an infected breath.
    Note("listening with the stethoscope");
    TakeInHand(1);
    if (const auto chest = Eyes::ChestPoint(s)) hands.LookAt(*chest);
    hands.Hold("Use");
    float wave = 0;
    for (int i = 0; i < 90; ++i) {
      hands.Step();
      const KT_CharacterWeapon* holder = KT_CharacterWeapon::StoredInstance();
      const KT_Weapon* held = holder ? holder->Weapon() : nullptr;
      const PulseWave* screen = held ? held->gameObject()->GetComponentInChildren<PulseWave>() : nullptr;
      const bg::LineRenderer* line = screen ? screen->lineRenderer.get() : nullptr;
      if (!line || !line->gameObject()->activeInHierarchy()) continue;
      for (const glm::vec3& p : line->positions) wave = std::max(wave, std::abs(p.y));
    }
    char heard[64];
    std::snprintf(heard, sizeof heard, "the breath's wave stands %.4f high", wave);
    Note(heard);
    if (wave > 0.0215f) sight.Add(DefiniteInfector::VirusBreath);
    else if (wave > 0.0115f) sight.Add(PossibleInfector::SickBreath);
    hands.Release("Use");
    PutAway(1);
  }
  if (PlayHands::CanTap("Weapon2")) {
    measured = true;
    Note("taking temperature and pulse");
    TakeInHand(2);
    if (const auto chest = Eyes::ChestPoint(s)) hands.LookAt(*chest);
    hands.Hold("Use");
    hands.Step(75);
    hands.Release("Use");
    PutAway(2);
  }
  return sight;
}

// Each sign seen is marked on the symptom guide: the page that has it, then its card (a card
// already ticked is left alone, so a survivor's earlier marks stay).
PlayResult Bot::MarkSigns(const Sight& sight) {
  if (sight.empty()) return PlayResult::Ok();
  doing = "marking the signs on the symptom guide";
  return MarkOnGuide(context, sight);
}

PlayResult MarkOnGuide(BotContext& ctx, const Sight& sight) {
  if (sight.empty()) return PlayResult::Ok();
  if (PlayResult r = ctx.hands.TapControl("TabletTab1"); !r) return r;
  ctx.hands.Step(10);
  std::vector<std::string> controls;
  for (NotInfector s : sight.harmless) controls.push_back(SignControl(s));
  for (PossibleInfector s : sight.possible) controls.push_back(SignControl(s));
  for (DefiniteInfector s : sight.definite) controls.push_back(SignControl(s));
  for (const std::string& control : controls) {
    bool found = PlayHands::CanTap(control);
    for (int page = 0; !found && page < 8; ++page) {
      const std::string button = "GuidePage" + std::to_string(page);
      if (!PlayHands::CanTap(button)) break;
      ctx.hands.TapControl(button);
      ctx.hands.Step(3);
      found = PlayHands::CanTap(control);
    }
    if (!found) {
      ctx.note("the guide has no card " + control + " to tap");
      continue;
    }
    if (screen::Shown(control + "/Marked/Tick")) continue;
    ctx.note("marking " + control.substr(5));
    if (PlayResult r = ctx.hands.TapControl(control); !r) return r;
    ctx.hands.Step(3);
  }
  return PlayResult::Ok();
}

bool InDoubt(const Sight& sight, float temperature, int pulse) {
  const bool definite = !sight.definite.empty() || temperature > 41.0f || pulse >= 180;
  return !definite && (!sight.possible.empty() || temperature > 37.0f || pulse > 120);
}

Dest GuideRule(const Sight& sight, float temperature, int pulse, bool roomInQuarantine, bool recalled,
               std::optional<bool> analyzerSaysInfected) {
  const bool definite = !sight.definite.empty() || temperature > 41.0f || pulse >= 180;
  if (definite) return Dest::Liquidation;
  if (analyzerSaysInfected) return *analyzerSaysInfected ? Dest::Liquidation : Dest::Block;
  const bool doubtful = !recalled && InDoubt(sight, temperature, pulse);
  return doubtful && roomInQuarantine ? Dest::Quarantine : Dest::Block;
}

Dest Bot::Decide(const Sight& sight, float temperature, int pulse, bool roomInQuarantine, bool recalled) {
  Dest d = GuideRule(sight, temperature, pulse, roomInQuarantine, recalled, analyzerSaid);
  if (context.sloppy && std::uniform_real_distribution<double>(0, 1)(rng) < tuning.sloppySlipChance) {
    const Dest slip = static_cast<Dest>(std::uniform_int_distribution<int>(0, 2)(rng));
    if (slip != d) Note(std::string("sloppy: sends to ") + DestName(slip) + " instead of " + DestName(d));
    d = slip;
  }
  return d;
}

PlayResult Bot::Send(KT_Survivor* s, Dest dest, bool quarantineSide) {
  (void)quarantineSide;
  doing = std::string("sending the survivor to ") + DestName(dest);
  if (PlayResult r = hands.TapControl("TabletTab0"); !r) return r;
  hands.Step(10);
  Dest chosen = dest;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!screen::Usable(DestControl(chosen))) {
      // Locked (day 1 before the first is held) or refused: the next place the rule allows.
      chosen = chosen == Dest::Quarantine ? Dest::Block : Dest::Quarantine;
      continue;
    }
    if (PlayResult r = hands.TapControl(DestControl(chosen)); !r) return r;
    hands.Step(3);
    if (PlayResult r = hands.TapControl("SendButton"); !r) return r;
    hands.Step(10);
    if (!screen::Usable("TabletClose")) {
      Note(std::string("sent to ") + DestName(chosen));
      if (chosen == Dest::Quarantine) heldToday.insert(s);
      Judged(s, chosen);
      return PlayResult::Ok();
    }
    // Still open: the Quarantine was full. The choice is cleared and another place taken.
    if (screen::Shown("SendText")) hands.TapControl(DestControl(chosen));
    chosen = Dest::Block;
  }
  return PlayResult::Fail("the tablet would not send the survivor anywhere");
}

PlayResult Bot::HandleAtCheck(KT_Survivor* s, bool quarantineSide) {
  if (!s) return PlayResult::Fail("nobody stands at the check");
  Note(std::string("a survivor stands at the ") + (quarantineSide ? "quarantine" : "entrance") + " check");
  // Day 1's first survivor: the guide rings every step of the inspection; a person follows them.
  hands.Step(10);
  if (PlayHands::CanTap("Ring")) {
    bg::Ref<KT_Survivor> held(s);
    Note("following the guide's rings through the first inspection");
    for (int i = 0; i < 10 && !screen::Usable("NextOne"); ++i) {
      if (FollowRings() == 0) hands.Step(30);
      if (!screen::Usable("TabletClose") && i > 0 && !PlayHands::CanTap("Ring")) break;
    }
    Judged(held.get(), Dest::Quarantine);
    return PlayResult::Ok();
  }
  const double arrived = bg::Time::time;
  analyzerSaid.reset();
  Sight sight = Inspect(*s);
  // The badge on the analyzer's button, read while the tablet is down and the HUD shows.
  const int charges = AnalyzerCharges();
  BagFindings bag;
  if (PlayResult r = SearchBag(context, senses, quarantineSide, sight, bag); !r) Note("the bag: " + r.message);
  // A sound sign comes at intervals: wait for one unless the call is already plain.
  if (screen::Day() >= senses.listenFromDay && sight.definite.empty())
    ListenAtCheck(context, ears, senses, *s, arrived, sight);
  doing = "opening the tablet";
  if (PlayResult r = OpenTablet(); !r) return r;
  if (PlayResult r = MarkSigns(sight); !r) return r;
  if (PlayResult r = hands.TapControl("TabletTab0"); !r) return r;
  hands.Step(10);
  const int held = screen::Number("QuarantineCount", 0);
  const bool room = held < tuning.quarantinePlaces;
  if (measured)
    Note("the tablet reads " + screen::Text("Temperature/Value") + " degrees, pulse " + screen::Text("Pulse/Value"));
  // Still in doubt with the rest looked at: a charge of the analyzer settles it.
  if (InDoubt(sight, Temperature(), Pulse()) && senses.analyzerOnDoubt && (!senses.analyzerOnlyWhenQuarantineFull || !room) &&
      (!quarantineSide || senses.analyzerOnRecalled) && charges > 0) {
    const float temperature = Temperature();
    const int pulse = Pulse();
    if (PlayResult r = TakePost(quarantineSide); !r) return r;
    doing = "testing with the registry analyzer";
    if (PlayResult r = AskAnalyzer(context, *s, analyzerSaid); !r) Note("the analyzer: " + r.message);
    if (PlayResult r = OpenTablet(); !r) return r;
    if (PlayResult r = hands.TapControl("TabletTab0"); !r) return r;
    hands.Step(10);
    const Dest dest = Decide(sight, temperature, pulse, room, quarantineSide);
    return SendAndCount(s, dest, quarantineSide, sight);
  }
  const Dest dest = Decide(sight, Temperature(), Pulse(), room, quarantineSide);
  return SendAndCount(s, dest, quarantineSide, sight);
}

PlayResult Bot::OpenTablet() {
  if (screen::Usable("TabletClose")) return PlayResult::Ok();
  if (PlayResult r = hands.TapControl("TabletButton"); !r) return r;
  if (PlayResult r = hands.WaitUntil([] { return screen::Usable("TabletTab0"); }, 2 * kSeconds, "the tablet to open"); !r)
    return r;
  hands.Step(10);
  return PlayResult::Ok();
}

// The send, and for the log (never for the call) what the check had found when a call the day's
// report will count wrong was made.
PlayResult Bot::SendAndCount(KT_Survivor* s, Dest dest, bool quarantineSide, const Sight& sight) {
  const int wrongBefore = line.wrong;
  const bool full = screen::Number("QuarantineCount", 0) >= tuning.quarantinePlaces;
  const std::string temperature = screen::Text("Temperature/Value"), pulse = screen::Text("Pulse/Value");
  PlayResult r = Send(s, dest, quarantineSide);
  if (line.wrong > wrongBefore) {
    std::string found;
    for (NotInfector x : sight.harmless) found += std::string(" ") + bg::EnumToName(x);
    for (PossibleInfector x : sight.possible) found += std::string(" ") + bg::EnumToName(x);
    for (DefiniteInfector x : sight.definite) found += std::string(" ") + bg::EnumToName(x);
    bg::log::Info("autoplay: a wrong call: sent to %s from the %s check, quarantine %s, found:%s, tablet %s/%s%s",
                  DestName(dest), quarantineSide ? "quarantine" : "entrance", full ? "full" : "with room",
                  found.empty() ? " nothing" : found.c_str(), temperature.c_str(), pulse.c_str(), analyzerSaid ? " (analyzer used)" : "");
  }
  return r;
}

}  // namespace KT::autoplay
