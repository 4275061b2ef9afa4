#include "autoplay/DefenceSkills.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/KT_GameHelper.h"
#include "defence/KT_Truck.h"
#include "defence/KT_Zombie.h"
#include "defence/ZombieManager.h"
#include "platform/render/camera.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/transform.h"
#include "platform/time/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text/rich_text.h"
#include "platform/ui/widgets/label.h"
#include "player/KT_CharacterMovement.h"

namespace KT::autoplay {

namespace {

constexpr int kSeconds = 60;  // frames of the loop the hands step

void Note(BotContext& bot, const std::string& line) {
  if (bot.note) bot.note(line);
}

bool Shown(std::string_view control) { return PlayHands::CanTap(control); }
bool Won() { return Shown("VictoryContinue"); }
bool Lost() { return Shown("DefeatRetry"); }

// The text of the label named `child` somewhere inside the control or panel named `control` (the
// launchers' stocks, the sorting panel's papers).
std::string LabelUnder(std::string_view control, std::string_view child) {
  for (bg::Canvas* canvas : bg::Canvas::enabledCanvases()) {
    std::vector<bg::Transform*> open{canvas->transform()};
    while (!open.empty()) {
      bg::Transform* t = open.back();
      open.pop_back();
      for (bg::Transform* c : t->children()) open.push_back(c);
      if (t->gameObject()->name != control || !t->gameObject()->activeInHierarchy()) continue;
      std::vector<bg::Transform*> inner(t->children().begin(), t->children().end());
      while (!inner.empty()) {
        bg::Transform* c = inner.back();
        inner.pop_back();
        for (bg::Transform* g : c->children()) inner.push_back(g);
        if (c->gameObject()->name == child)
          if (auto* label = c->gameObject()->GetComponent<bg::Label>()) return bg::StripRichText(label->text);
      }
    }
  }
  return {};
}

int Number(const std::string& text, int otherwise = -1) {
  int n = otherwise;
  return std::sscanf(text.c_str(), "%d", &n) == 1 ? n : otherwise;
}

// ---- what the drone sees ---------------------------------------------------------------------------

bg::Camera* Eye() { return bg::Camera::Main(); }

// Whether a point is on the screen of the camera (inside its view, in front of it).
bool OnScreen(const bg::Camera& cam, glm::vec3 p) {
  const glm::vec4 clip = cam.ProjectionMatrix(cam.aspect()) * cam.ViewMatrix() * glm::vec4(p, 1.0f);
  if (clip.w <= 0.1f) return false;
  const glm::vec2 ndc = glm::vec2(clip) / clip.w;
  return std::abs(ndc.x) <= 1.0f && std::abs(ndc.y) <= 1.0f;
}

// A zombie's chest: where the guns aim.
glm::vec3 Chest(const KT_Zombie& z) {
  const bg::Transform* t = z.transform();
  return t->position() + glm::vec3(0, 1.0f * t->localScale().y, 0);
}

std::vector<KT_Zombie*> ZombiesInView() {
  std::vector<KT_Zombie*> out;
  const ZombieManager* zombies = ZombieManager::Instance();
  const bg::Camera* cam = Eye();
  if (!zombies || !cam) return out;
  for (const auto& [key, z] : zombies->Zombies())
    if (z && !z->IsDead() && OnScreen(*cam, Chest(*z))) out.push_back(z.get());
  return out;
}

// The zombie in view with the most others within a few metres, and how many those are.
KT_Zombie* Crowd(const std::vector<KT_Zombie*>& seen, int& size) {
  KT_Zombie* best = nullptr;
  size = 0;
  for (KT_Zombie* a : seen) {
    int n = 0;
    for (KT_Zombie* b : seen) n += glm::length(a->transform()->position() - b->transform()->position()) < 6.0f;
    if (n > size) {
      size = n;
      best = a;
    }
  }
  return best;
}

// ---- looking with the drone's controls ---------------------------------------------------------------

// Degrees the drone's view turns for one unit of its look axes in one frame, learnt as it turns,
// so the skills need neither the turn speed nor the sensitivity setting.
struct DroneLook {
  float yawPerUnit = 0.3f, pitchPerUnit = 0.3f;
} g_look;

float Yaw(glm::vec3 d) { return glm::degrees(std::atan2(d.x, d.z)); }
float Pitch(glm::vec3 d) { return glm::degrees(std::asin(std::clamp(-d.y, -1.0f, 1.0f))); }
float Wrap(float deg) { return std::remainder(deg, 360.0f); }

// How far the view is off the point (yaw and pitch, degrees).
glm::vec2 AimError(glm::vec3 point) {
  const bg::Camera* cam = Eye();
  if (!cam) return glm::vec2(0);
  const glm::vec3 f = cam->transform()->forward();
  const glm::vec3 d = point - cam->transform()->position();
  if (glm::length(d) < 1e-3f) return glm::vec2(0);
  const glm::vec3 n = glm::normalize(d);
  return {Wrap(Yaw(n) - Yaw(f)), Pitch(n) - Pitch(f)};
}

// One frame of turning toward the point; the error left before the frame.
glm::vec2 LookStep(PlayHands& hands, glm::vec3 point) {
  const glm::vec2 err = AimError(point);
  const float yawAxis = std::clamp(0.5f * err.x / g_look.yawPerUnit, -200.0f, 200.0f);
  const float pitchAxis = std::clamp(-0.5f * err.y / g_look.pitchPerUnit, -200.0f, 200.0f);
  const bg::Camera* cam = Eye();
  const glm::vec3 before = cam ? cam->transform()->forward() : glm::vec3(0, 0, 1);
  hands.SetAxis("DroneMouseX", std::abs(err.x) < 0.2f ? 0.0f : yawAxis);
  hands.SetAxis("DroneMouseY", std::abs(err.y) < 0.2f ? 0.0f : pitchAxis);
  hands.Step();
  if ((cam = Eye())) {
    const glm::vec3 after = cam->transform()->forward();
    const float dy = Wrap(Yaw(after) - Yaw(before)), dp = Pitch(after) - Pitch(before);
    // Learn from clear turns only; a pitch at its limit says nothing about the gain.
    if (std::abs(yawAxis) > 2.0f && std::abs(err.x) >= 0.2f && dy * yawAxis > 0)
      g_look.yawPerUnit = std::clamp(0.7f * g_look.yawPerUnit + 0.3f * dy / yawAxis, 0.01f, 5.0f);
    if (std::abs(pitchAxis) > 2.0f && std::abs(err.y) >= 0.2f && -dp * pitchAxis > 0)
      g_look.pitchPerUnit = std::clamp(0.7f * g_look.pitchPerUnit - 0.3f * dp / pitchAxis, 0.01f, 5.0f);
  }
  return err;
}

void StopLooking(PlayHands& hands) {
  hands.ReleaseAxis("DroneMouseX");
  hands.ReleaseAxis("DroneMouseY");
}

// ---- walking up to a console ---------------------------------------------------------------------

// Walks in front of the console, looks at its desk and uses it once its prompt shows.
PlayResult UseConsole(BotContext& bot, const char* name, const char* promptKey) {
  PlayHands& hands = bot.hands;
  bg::Transform* console = PlayHands::Place(name);
  if (!console) return PlayResult::Fail(std::string("there is no ") + name + " in the city");
  const glm::vec3 front = console->position() + console->rotation() * glm::vec3(0, 0, 1.15f);
  Note(bot, std::string("walking to the ") + name);
  if (PlayResult r = hands.WalkToPoint(front, std::string("in front of the ") + name, 0.4f, 120 * kSeconds); !r) return r;
  const glm::vec3 desk = console->position() + glm::vec3(0, 0.8f, 0);
  if (PlayResult r = hands.LookAt(desk); !r) return r;
  const std::string prompt = KT_GameHelper::GetLocalizedText(promptKey);
  // The console lights up a moment after the day's last survivor has gone.
  PlayResult r = hands.WaitUntil([&] { return Shown("Interact") && PlayHands::LabelText("InteractName").find(prompt) != std::string::npos; },
                                 30 * kSeconds, std::string("the ") + name + "'s prompt \"" + prompt + "\" under the aim");
  if (!r) return PlayResult::Fail(r.message + " (the console is not armed, or the aim misses it)");
  hands.Press("Interact");
  return PlayResult::Ok();
}

// Taps a control n times; false when it cannot be tapped.
bool TapTimes(PlayHands& hands, const std::string& control, int n) {
  for (int i = 0; i < n; ++i)
    if (!hands.TapControl(control)) return false;
  return true;
}

// The fight's end: victory's Continue, or the defeat panel's retry or giving up.
enum class Ending { Won, Retry, GaveUp };
PlayResult CloseBattle(BotContext& bot, bool won, bool retry, Ending& ending) {
  PlayHands& hands = bot.hands;
  hands.ReleaseAll();
  const char* tap = won ? "VictoryContinue" : retry ? "DefeatRetry" : "DefeatGiveUp";
  // The panel fades in before it takes taps.
  PlayResult r = hands.WaitUntil([&] { return Shown(tap); }, 5 * kSeconds, std::string("the button ") + tap);
  if (!r) return r;
  if (r = hands.TapControl(tap); !r) return r;
  Note(bot, won ? "victory: on to the next day" : retry ? "defeat: fighting again" : "defeat: giving up");
  ending = won ? Ending::Won : retry ? Ending::Retry : Ending::GaveUp;
  return hands.WaitUntil([&] { return !Shown(tap); }, 2 * kSeconds, std::string("the panel of ") + tap + " to close");
}

}  // namespace

// ---- the drone -------------------------------------------------------------------------------------

PlayResult AimDrone(BotContext& bot, glm::vec3 point, int frameLimit) {
  for (int i = 0; i < frameLimit; ++i) {
    const glm::vec2 err = LookStep(bot.hands, point);
    if (std::abs(err.x) < 0.4f && std::abs(err.y) < 0.4f) {
      StopLooking(bot.hands);
      return PlayResult::Ok();
    }
  }
  StopLooking(bot.hands);
  const glm::vec2 err = AimError(point);
  char buf[128];
  std::snprintf(buf, sizeof buf, "the drone's view is still %.1f and %.1f degrees off its aim", err.x, err.y);
  return PlayResult::Fail(buf);
}

PlayResult UseDroneConsole(BotContext& bot) {
  if (PlayResult r = UseConsole(bot, "Drone Console", "DEFENSE_PC_START_INTRO"); !r) return r;
  return bot.hands.WaitUntil([] { return Shown("DefenceNext"); }, 5 * kSeconds, "the defence purchase panel");
}

PlayResult UseEvacuationConsole(BotContext& bot) {
  if (PlayResult r = UseConsole(bot, "Evacuation Console", "CONTEXT_EVACUATION_PC"); !r) return r;
  // The Block's survivors walk to the line-up first; the panel opens once they stand in it.
  return bot.hands.WaitUntil([] { return Shown("EvacuationFinish"); }, 180 * kSeconds, "the sorting panel");
}

PlayResult OrderDefence(BotContext& bot, const DefenceOrder& order) {
  PlayHands& hands = bot.hands;
  if (!Shown("DefenceNext")) return PlayResult::Fail("the defence purchase panel is not up");
  const char* rows[3] = {"Bomb", "Bait", "AirStrike"};
  const int wanted[3] = {order.bombs, order.bait, order.airStrikes};
  for (int i = 0; i < 3; ++i) {
    const std::string add = std::string(rows[i]) + "Add";
    // A row still locked takes the taps on its buttons.
    if (wanted[i] > 0 && Shown(add)) TapTimes(hands, add, wanted[i]);
  }
  Note(bot, "ordering for " + LabelUnder("DefencePurchase", "Price"));
  if (PlayResult r = hands.TapControl("DefenceNext"); !r) return r;
  hands.Step(2);
  if (Shown("DefenceNext")) {
    // Refused (not enough money): the order goes back to nothing and the fight starts without it.
    Note(bot, "the order was refused; fighting with the stock in hand");
    for (const char* row : rows) {
      const std::string reduce = std::string(row) + "Reduce";
      for (int i = 0; i < 20 && Shown(reduce) && Number(LabelUnder(std::string(row) + "Row", "Count"), 0) > 0; ++i)
        hands.TapControl(reduce);
    }
    if (PlayResult r = hands.TapControl("DefenceNext"); !r) return r;
  }
  return hands.WaitUntil([] { return Shown("Fire"); }, 5 * kSeconds, "the drone's controls after the order");
}

PlayResult LaunchOnCrowd(BotContext& bot, std::string_view launcher) {
  PlayHands& hands = bot.hands;
  const int stock = Number(LabelUnder(launcher, "Count"), 0);
  if (stock <= 0) return PlayResult::Fail("no " + std::string(launcher) + " left to launch");
  int size = 0;
  KT_Zombie* crowd = Crowd(ZombiesInView(), size);
  if (!crowd) return PlayResult::Fail("no zombie in view to launch the " + std::string(launcher) + " at");
  glm::vec3 at = crowd->transform()->position();
  if (launcher == "AirStrike") {
    // The strikes run from where the missile lands back toward the drone: land it beyond the crowd.
    if (const bg::Camera* cam = Eye()) {
      glm::vec3 away = at - cam->transform()->position();
      away.y = 0;
      if (glm::length(away) > 1e-3f) at += glm::normalize(away) * 8.0f;
    }
  }
  if (PlayResult r = AimDrone(bot, at, 180); !r) return r;
  hands.Press(launcher);
  const int after = Number(LabelUnder(launcher, "Count"), stock);
  if (after >= stock) return PlayResult::Fail("the " + std::string(launcher) + " did not go off (its stock still reads " +
                                              std::to_string(after) + ")");
  Note(bot, std::string(launcher) + " on a crowd of " + std::to_string(size));
  return PlayResult::Ok();
}

PlayResult FightFromDrone(BotContext& bot, const FightPlan& plan, FightReport* report) {
  PlayHands& hands = bot.hands;
  FightReport local;
  FightReport& rep = report ? *report : local;
  rep.won = rep.lost = false;
  if (!Shown("Fire") && !Won() && !Lost()) return PlayResult::Fail("the drone's controls are not up");
  const bg::Camera* start = Eye();
  // With nobody in view the drone looks around over the ground: ahead as it started, to either
  // side, and behind.
  glm::vec3 eye0 = start ? start->transform()->position() : glm::vec3(0);
  glm::vec3 ahead = start ? start->transform()->forward() : glm::vec3(0, 0, 1);
  ahead.y = 0;
  ahead = glm::length(ahead) > 1e-3f ? glm::normalize(ahead) : glm::vec3(0, 0, 1);
  auto lookout = [&](int i) {
    const float turn = glm::radians(std::array<float, 5>{0.0f, 50.0f, -50.0f, 180.0f, 0.0f}[i % 5]);
    const glm::vec3 d(ahead.x * std::cos(turn) + ahead.z * std::sin(turn), 0, -ahead.x * std::sin(turn) + ahead.z * std::cos(turn));
    const float reach = std::max(10.0f, eye0.y * 1.3f);
    return glm::vec3(eye0.x, 0, eye0.z) + d * reach;
  };
  int scan = 0, scanFrames = 0;
  const char* launchers[3] = {"Bomb", "Bait", "AirStrike"};
  std::map<int, int> skipUntil;  // zombies the guns could not bring down, left alone for a while
  bool firing = false;
  const int64_t began = bg::Time::frameCount;
  // Frames since the fight began (the skill's own waits included).
  int frame = 0;
  auto tick = [&] { frame = static_cast<int>(bg::Time::frameCount - began); };
  int nextNote = 0;
  auto fire = [&](bool on) {
    if (on == firing) return;
    firing = on;
    if (on) {
      hands.Hold("Fire");
      ++rep.gunBursts;
    } else {
      hands.Release("Fire");
    }
  };
  while (tick(), frame < plan.frameLimit) {
    if (Won() || Lost()) break;
    if (!plan.shoot) {
      hands.Step(10);
      continue;
    }
    // An empty belt: let go so the reload runs, then press again.
    if (PlayHands::LabelText("DroneBullet") == "0") {
      fire(false);
      StopLooking(hands);
      hands.Step();
      continue;
    }
    std::vector<KT_Zombie*> seen = ZombiesInView();
    if (frame >= nextNote) {
      nextNote = frame + 10 * kSeconds;
      const bg::Camera* c = Eye();
      const glm::vec3 p = c ? c->transform()->position() : glm::vec3(0), f = c ? c->transform()->forward() : glm::vec3(0);
      char buf[160];
      std::snprintf(buf, sizeof buf, "%d zombies in view of %d; the eye at (%.0f, %.0f, %.0f) looking (%.2f, %.2f, %.2f)",
                    int(seen.size()), ZombieManager::Instance() ? ZombieManager::Instance()->LiveCount() : 0, p.x, p.y, p.z,
                    f.x, f.y, f.z);
      Note(bot, buf);
    }
    int size = 0;
    Crowd(seen, size);
    bool launched = false, tried = false;
    for (int k = 0; k < 3 && !launched; ++k) {
      if (size < plan.crowdForLaunchers || Number(LabelUnder(launchers[k], "Count"), 0) <= 0) continue;
      // The gun lets go while the launcher is aimed; a launcher still cooling does not go off.
      fire(false);
      tried = true;
      if (LaunchOnCrowd(bot, launchers[k])) {
        ++rep.launches[k];
        launched = true;
        hands.Step(kSeconds / 2);
      }
    }
    if (launched) continue;
    // A launcher that was aimed but did not go off has let frames pass, in which some of the ones
    // seen may have died and gone: look again before choosing.
    if (tried) seen = ZombiesInView();
    // The gun on the zombie in view that is nearest the convoy's trucks, else nearest the drone.
    const ZombieManager* zombies = ZombieManager::Instance();
    const bg::Camera* cam = Eye();
    KT_Zombie* target = nullptr;
    float best = 1e30f;
    for (KT_Zombie* z : seen) {
      auto skip = skipUntil.find(z->Key());
      if (skip != skipUntil.end() && skip->second > frame) continue;
      const glm::vec3 p = z->transform()->position();
      float d = cam ? glm::length(p - cam->transform()->position()) : 0.0f;
      if (zombies)
        for (const auto& truck : zombies->Trucks())
          if (truck && OnScreen(*cam, truck->transform()->position())) d = std::min(d, glm::length(p - truck->transform()->position()));
      if (d < best) {
        best = d;
        target = z;
      }
    }
    if (!target) {
      // Nobody in view: back toward where they come from.
      fire(false);
      const glm::vec2 err = LookStep(hands, lookout(scan));
      if ((std::abs(err.x) < 2.0f && std::abs(err.y) < 2.0f && ++scanFrames > kSeconds / 2) || scanFrames > 3 * kSeconds) {
        ++scan;
        scanFrames = 0;
      }
      continue;
    }
    bg::Ref<KT_Zombie> alive(target);
    const int key = target->Key();
    int tracked = 0;
    for (; tracked < 2 * kSeconds && alive && !alive->IsDead() && !Won() && !Lost(); ++tracked) {
      const glm::vec2 err = LookStep(hands, Chest(*alive));
      tick();
      if (std::abs(err.x) < 3.0f && std::abs(err.y) < 3.0f && PlayHands::LabelText("DroneBullet") != "0") fire(true);
      if (PlayHands::LabelText("DroneBullet") == "0") break;
    }
    if (alive && !alive->IsDead() && tracked >= 2 * kSeconds) skipUntil[key] = frame + 10 * kSeconds;
  }
  fire(false);
  StopLooking(hands);
  rep.won = Won();
  rep.lost = Lost();
  if (!rep.won && !rep.lost) return PlayResult::Fail("the fight did not end within " + std::to_string(plan.frameLimit / kSeconds) + " s");
  return PlayResult::Ok();
}

PlayResult DefendTide(BotContext& bot, const FightPlan& plan, FightReport* report) {
  PlayHands& hands = bot.hands;
  for (int attempt = 0;; ++attempt) {
    if (!Shown("DefenceNext") && !Shown("Fire")) {
      if (PlayResult r = UseDroneConsole(bot); !r) return r;
    }
    if (Shown("DefenceNext"))
      if (PlayResult r = OrderDefence(bot, plan.order); !r) return r;
    Note(bot, "the tide: fighting from the drone");
    if (PlayResult r = FightFromDrone(bot, plan, report); !r) return r;
    Ending ending{};
    const bool won = Won();
    if (PlayResult r = CloseBattle(bot, won, attempt < plan.retries, ending); !r) return r;
    if (ending != Ending::Retry) return PlayResult::Ok();
    // The retry puts the player back on foot with the console armed again.
    hands.Step(kSeconds);
  }
}

namespace {
// The sloppy policy orders by whim and throws its launchers at small crowds.
FightPlan PlanFor(BotContext& bot) {
  FightPlan plan;
  if (bot.sloppy) {
    std::uniform_int_distribution<int> some(0, 2);
    plan.order = {some(bot.rng), some(bot.rng), some(bot.rng)};
    plan.crowdForLaunchers = 4;
  }
  return plan;
}
}  // namespace

PlayResult DefendTide(BotContext& bot) { return DefendTide(bot, PlanFor(bot), nullptr); }

// ---- the evacuation --------------------------------------------------------------------------------

PlayResult SortOntoTrucks(BotContext& bot, SortReport* report) {
  PlayHands& hands = bot.hands;
  SortReport local;
  SortReport& rep = report ? *report : local;
  if (!Shown("EvacuationFinish")) return PlayResult::Fail("the sorting panel is not up");
  const std::string womenOnly = KT_GameHelper::GetLocalizedText("RULES_FEMALE_NAME");
  int passed = 0;
  for (int guard = 0; guard < 200; ++guard) {
    const std::string page = LabelUnder("EvacuationList", "Page");
    int index = 0, total = 0;
    if (std::sscanf(page.c_str(), "%d/%d", &index, &total) != 2 || total <= 0 || passed >= total) {
      rep.left = std::max(total, 0);
      break;
    }
    // The papers read name, surname, sex, ...; the signs marked at the checkpoint stand beside them.
    const std::string papers = LabelUnder("EvacuationPapers", "Papers");
    std::vector<std::string> lines;
    for (size_t at = 0, nl; at <= papers.size(); at = nl + 1) {
      nl = papers.find('\n', at);
      if (nl == std::string::npos) nl = papers.size();
      lines.push_back(papers.substr(at, nl - at));
    }
    const bool woman = lines.size() > 2 && lines[2] == "Female";
    // The infection signs' section reads its title and "(count)"; any marked keeps the survivor off.
    const std::string definite = LabelUnder("EvacuationPapers", "DefiniteInfector");
    const size_t open = definite.find('(');
    const bool bitten = open != std::string::npos && Number(definite.substr(open + 1), 0) > 0;
    bool loaded = false;
    if (!bitten) {
      for (const char* truck : woman ? std::vector<const char*>{"RedTruck", "BlueTruck"} : std::vector<const char*>{"BlueTruck"}) {
        if (!hands.TapControl(truck)) continue;
        hands.Step();
        // No dialog: that truck has no seat left.
        if (!Shown("EvacuationAccept")) continue;
        // The dialog states the truck's rule; a man is not put on a truck for women.
        if (LabelUnder("SelectTruck", "Allow") == womenOnly && !woman) {
          hands.TapControl("EvacuationClose");
          continue;
        }
        hands.TapControl("EvacuationAccept");
        hands.Step(5);
        (std::string(truck) == "RedTruck" ? rep.red : rep.blue) += 1;
        Note(bot, std::string(lines.empty() ? "?" : lines[0]) + " onto the " + (std::string(truck) == "RedTruck" ? "red" : "blue") + " truck");
        loaded = true;
        break;
      }
    }
    if (loaded) {
      passed = 0;
      continue;
    }
    ++passed;
    if (!hands.TapControl("EvacuationNext")) break;
  }
  if (PlayResult r = hands.TapControl("EvacuationFinish"); !r) return r;
  return hands.WaitUntil([] { return !Shown("EvacuationFinish"); }, 2 * kSeconds, "the sorting panel to close");
}

PlayResult DefendConvoy(BotContext& bot, const FightPlan& plan, FightReport* report) {
  PlayHands& hands = bot.hands;
  for (int attempt = 0;; ++attempt) {
    if (Shown("DefenceNext"))
      if (PlayResult r = OrderDefence(bot, plan.order); !r) return r;
    Note(bot, "the convoy: defending it from the drone");
    if (PlayResult r = FightFromDrone(bot, plan, report); !r) return r;
    Ending ending{};
    if (PlayResult r = CloseBattle(bot, Won(), attempt < plan.retries, ending); !r) return r;
    if (ending != Ending::Retry) return PlayResult::Ok();
    // A lost convoy's retry opens the purchase again.
    if (PlayResult r = hands.WaitUntil([] { return Shown("DefenceNext"); }, 5 * kSeconds, "the purchase after the retry"); !r)
      return r;
  }
}

PlayResult Evacuate(BotContext& bot) {
  if (Shown("DefenceNext")) return DefendConvoy(bot, PlanFor(bot), nullptr);
  if (!Shown("EvacuationFinish"))
    if (PlayResult r = UseEvacuationConsole(bot); !r) return r;
  return SortOntoTrucks(bot, nullptr);
}

}  // namespace KT::autoplay
