#pragma once
// The defence played through the hands: the walk to the drone console, the order on the purchase
// panel, the fight from the drone (guns on the zombies in view, a bomb run, the bait and an air
// strike), the victory and defeat panels; and on an evacuation day the evacuation console, the
// sorting panel by the rule it shows, and the convoy defended from the drone. The skills see what
// a player sees: labels and controls on screen, the zombies and trucks in the drone's view.
#include <glm/glm.hpp>

#include "autoplay/BotSkills.h"

namespace KT::autoplay {

// What is bought on the purchase panel before a fight: bomb runs, bait, air strikes.
struct DefenceOrder {
  int bombs = 1, bait = 1, airStrikes = 1;
};

// How a fight from the drone is fought.
struct FightPlan {
  DefenceOrder order;
  // Whether the guns, the bomb run, the bait and the air strike are used at all: a drone that only
  // watches loses the wall (a scenario's defeat).
  bool shoot = true;
  // Zombies seen beating on the wall (or chasing the convoy) before the launchers go at them.
  int crowdForLaunchers = 12;
  // Defeats retried before the fight is given up.
  int retries = 2;
  // Frames one fight may last before the skill says it is stuck.
  int frameLimit = 60 * 60 * 8;
};

// What one fight came to, for the log and the scenarios.
struct FightReport {
  bool won = false, lost = false;
  int launches[3] = {0, 0, 0};  // bombs, bait, air strikes sent off
  int gunBursts = 0;
};

// The drone console: walk up to it along the navmesh, look at it and use it; done when the purchase
// panel is up. Fails when the console is not armed (its interact prompt never shows).
PlayResult UseDroneConsole(BotContext&);
// The order tapped onto the open purchase panel and confirmed; rows that are locked or that the
// money cannot pay for are left out. Done when the drone's controls are up.
PlayResult OrderDefence(BotContext&, const DefenceOrder&);
// From the drone's controls being up until the victory or the defeat panel shows.
PlayResult FightFromDrone(BotContext&, const FightPlan&, FightReport*);
// Aims at the thickest crowd of zombies in view and presses the launcher's button ("Bomb", "Bait"
// or "AirStrike"); fails when none is in view or the stock shown on the button is empty.
PlayResult LaunchOnCrowd(BotContext&, std::string_view launcher);
// Turns the drone's view with its look controls toward a point.
PlayResult AimDrone(BotContext&, glm::vec3 point, int frameLimit = 240);
// The evacuation console, then the sorting panel page by page, then Finish.
struct SortReport {
  int blue = 0, red = 0, left = 0;  // survivors loaded on each truck, and left in the Block
};
PlayResult UseEvacuationConsole(BotContext&);
PlayResult SortOntoTrucks(BotContext&, SortReport*);
// The convoy from the purchase panel to its end.
PlayResult DefendConvoy(BotContext&, const FightPlan&, FightReport*);

// The same skills with a plan of the caller's.
PlayResult DefendTide(BotContext&, const FightPlan&, FightReport*);

}  // namespace KT::autoplay
