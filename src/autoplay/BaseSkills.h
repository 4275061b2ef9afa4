#pragma once
// The bot's base skills: what a player does for the base between survivors and at the day's end.
// TendBase opens the tablet's base tab and reads the dashboard, builds and raises buildings by the
// plan, orders the supplies the buildings will need, buys upgrades, then carries the goods from
// the supply shelves to the buildings by hand or with the goods cart and walks back to the
// checkpoint. FinishDayReport reads the day-end panels and taps through them to the next morning.
// Both act only through the bot's hands and know only what the screen shows; what to buy first and
// how much money to keep back is content (content/autoplay/base_plan.json).
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "autoplay/BotSkills.h"

namespace KT::autoplay {

// One kind of goods: its shelf in the supply room, the drop area of the building that uses it and
// the building's tile on the base map, and how much the building should hold beyond today's need.
struct BaseGoods {
  std::string kind;    // "Provision", "Medkits", "Fuel": the names the order form shows them by
  std::string shelf;   // the shelf's place in the city
  std::string area;    // the drop area's place
  std::string tile;    // the building's tile on the base map
  int keep = 0;
};

// A building raised to a level (1 is built).
struct BaseBuildStep {
  std::string tile;
  int level = 1;
};

struct BasePlan {
  // Builds and upgrades never take the purse below this; supplies may.
  int keepMoney = 1000;
  // Goods carried by hand in one day at most; more than that go with auto-supply.
  int carryByHand = 4;
  // Days on which the goods go in the goods cart (the guide asks for it on day 3).
  std::vector<int> cartDays;
  // In buying order.
  std::vector<BaseGoods> goods;
  std::vector<BaseBuildStep> builds;
  // The upgrades to buy, in order, by the localisation key of their name.
  std::vector<std::string> upgrades;
  // The chance of a slip under the sloppy policy (one unit too few or too many in an order, a carry
  // forgotten).
  float slip = 0.15f;
  // The supply room's doorway (walked through on the way in and out) and where the player stands
  // at the checkpoint.
  glm::vec3 storeDoor{0, 0, -3};
  std::string checkpoint = "Checkpoint/Check Point";
};

// content/autoplay/base_plan.json; the defaults above when it cannot be read.
const BasePlan& LoadBasePlan();

}  // namespace KT::autoplay
