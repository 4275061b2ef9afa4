/*
 * Makes survivors without playing the game: it seeds the random generator, sets up the day,
 * document and survivor managers, then plans, creates, prints and destroys one survivor at a time.
 */
#include "survivors/SurvivorsCommand.h"

#include <ostream>

#include "core/DayManager.h"
#include "platform/log/log.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/world.h"
#include "platform/text/json.h"
#include "platform/time/random.h"
#include "survivors/DocumentManager.h"
#include "survivors/KT_Survivor.h"
#include "survivors/SurvivorFactory.h"
#include "survivors/SurvivorManager.h"

namespace KT {

// Returns 2 for bad arguments, 1 when set-up or the making of a survivor fails, and 0 otherwise,
// also on day 3, when nothing is printed.
int RunSurvivorsCommand(int day, int count, uint64_t seed, std::ostream& out) {
  if (day < 1 || count < 0) {
    bg::log::Error("--survivors needs a day of 1 or more and a count of 0 or more");
    return 2;
  }
  // Seeding comes before the managers exist, so draws made while they are set up follow the seed
  // too.
  bg::Random::Seed(seed);
  bg::World& world = bg::World::Get();
  world.SetRunning(true);
  bg::GameObject::Create("DayManager")->AddComponent<DayManager>()->SetDay(day);
  bg::GameObject::Create("DocumentManager")->AddComponent<DocumentManager>();
  SurvivorManager* manager = bg::GameObject::Create("SurvivorManager")->AddComponent<SurvivorManager>();
  if (!SurvivorFactory::SetUp(*manager)) return 1;
  if (day == 3) bg::log::Info("Day 3 brings no survivors");

  int made = 0;
  while (made < count && day != 3) {
    if (manager->TodayData().empty()) manager->PlanDay(day);
    KT_Survivor* s = manager->CreateSurvivorNow();
    if (!s) return 1;
    out << bg::ToJsonText(s->Save()) << '\n';
    bg::Destroy(s->gameObject());
    // No frame loop runs here, so destroyed survivors are cleared by hand before the next is made.
    world.FlushDestroyed();
    ++made;
  }
  out.flush();
  world.Clear();
  world.SetRunning(false);
  return 0;
}

}  // namespace KT
