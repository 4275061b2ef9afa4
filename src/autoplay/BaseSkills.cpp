#include "autoplay/BaseSkills.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>

#include "core/KT_GameHelper.h"
#include "platform/content/content.h"
#include "platform/log/log.h"
#include "platform/nav/navigation.h"
#include "platform/scene/transform.h"
#include "platform/text/json_value.h"
#include "player/KT_CharacterMovement.h"

namespace KT::autoplay {

namespace {

constexpr int kSecond = 60;  // frames of the game's loop

// ---- the plan ------------------------------------------------------------------------------------

glm::vec3 Vec3(bg::JsonView j, glm::vec3 def) {
  if (!j.is_array() || j.size() < 3) return def;
  return {j[0].as(def.x), j[1].as(def.y), j[2].as(def.z)};
}

BasePlan ReadPlan() {
  BasePlan plan;
  const std::string path = bg::ContentPath("autoplay/base_plan.json");
  std::ifstream in(path);
  std::optional<bg::JsonValue> doc;
  if (in) doc = bg::JsonValue::Parse(std::string(std::istreambuf_iterator<char>(in), {}), true);
  if (!doc || !doc->view().is_object()) {
    bg::log::Warn("Autoplay: cannot read the base plan %s; the bot keeps to its defaults", path.c_str());
    return plan;
  }
  const bg::JsonView j = doc->view();
  plan.keepMoney = j.value("keepMoney", plan.keepMoney);
  plan.carryByHand = j.value("carryByHand", plan.carryByHand);
  for (bg::JsonView d : j.find("cartDays")) plan.cartDays.push_back(d.as(0));
  for (bg::JsonView g : j.find("goods"))
    plan.goods.push_back({g.value("kind", ""), g.value("shelf", ""), g.value("area", ""), g.value("tile", ""),
                          g.value("keep", 0)});
  for (bg::JsonView b : j.find("builds")) plan.builds.push_back({b.value("tile", ""), b.value("level", 1)});
  for (bg::JsonView u : j.find("upgrades")) plan.upgrades.push_back(u.as(std::string()));
  plan.slip = j.value("slip", plan.slip);
  plan.storeDoor = Vec3(j.find("storeDoor"), plan.storeDoor);
  plan.checkpoint = j.value("checkpoint", plan.checkpoint.c_str());
  return plan;
}

// ---- reading the screen --------------------------------------------------------------------------

// The whole numbers a label shows, in order, with their signs ("-$250" is -250, "3/6" is 3 and 6).
std::vector<int> Numbers(std::string_view text) {
  std::vector<int> out;
  bool negative = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '-') {
      negative = true;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      long long v = 0;
      while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        v = std::min<long long>(v * 10 + (text[i] - '0'), 1'000'000'000);
        ++i;
      }
      --i;
      out.push_back(static_cast<int>(negative ? -v : v));
      negative = false;
    } else if (c != '$') {
      negative = false;
    }
  }
  return out;
}

std::optional<int> Number(std::string_view label, size_t index = 0) {
  const std::vector<int> n = Numbers(PlayHands::LabelText(label));
  if (n.size() <= index) return std::nullopt;
  return n[index];
}

std::string Loc(std::string_view key) { return KT_GameHelper::GetLocalizedText(key); }

// The purse as the HUD shows it; the HUD hides behind the tablet, but its label keeps the sum.
int Money() { return Number("Money").value_or(0); }

int Day() { return Number("Day").value_or(0); }

std::string Dollars(int money) {
  const long long magnitude = money < 0 ? -static_cast<long long>(money) : money;
  return (money < 0 ? "-$" : "$") + std::to_string(magnitude);
}

bool Sees(std::string_view control) { return PlayHands::CanTap(control); }

// What the Interact button offers for the thing in the player's aim ("" while carrying).
bool Offers(std::string_view contextKey) {
  return Sees("Interact") && PlayHands::LabelText("InteractName") == Loc(contextKey);
}
bool Carrying() { return Sees("Interact") && PlayHands::LabelText("InteractName").empty(); }

// ---- the skill's working day ---------------------------------------------------------------------

struct Goods {
  const BaseGoods* plan = nullptr;
  bool built = false;
  int stock = 0, need = 0;   // in the building, as the dashboard shows
  int onShelf = 0, room = 0;  // on its shelf, and the shelf's capacity
  int want = 0, ordered = 0, bought = 0;
  bool byHand = true;  // carried from its shelf, rather than sent by auto-supply
};

class Tender {
 public:
  Tender(BotContext& ctx, const BasePlan& plan) : m_ctx(ctx), m_hands(ctx.hands), m_plan(plan) {}

  PlayResult Run();

 private:
  void Note(const std::string& line) { m_ctx.note(line); }
  bool Slip() { return m_ctx.sloppy && std::bernoulli_distribution(m_plan.slip)(m_ctx.rng); }

  // Waits for the control to take a finger (a guide's ring around it counts), then taps it.
  PlayResult Tap(std::string_view control, int settle = 8, int frameLimit = 3 * kSecond) {
    PlayResult r = m_hands.WaitUntil([control] { return Sees(control); }, frameLimit,
                                     "the control \"" + std::string(control) + "\" to show");
    if (!r) return r;
    r = m_hands.TapControl(control);
    if (r) m_hands.Step(settle);
    return r;
  }

  PlayResult OpenTablet();
  PlayResult CloseTablet();
  // Opens the tab, which is open once `shows` holds; open stays false (and Ok) while it is locked.
  PlayResult OpenTab(int tab, const std::function<bool()>& shows, bool& open);
  PlayResult Builds();
  PlayResult RaiseTo(const BaseBuildStep& step);
  PlayResult ReadDashboard();
  PlayResult Order();
  PlayResult Buy(const std::function<bool(const Goods&)>& pick, bool autoSupply);
  PlayResult SetAutoSupply(bool on);
  PlayResult Upgrades();
  PlayResult CarryByHand(Goods& g, int& left);
  PlayResult CarryByCart();
  PlayResult Drive(glm::vec3 to, std::string_view what);
  PlayResult BackToTheCheckpoint();

  BotContext& m_ctx;
  PlayHands& m_hands;
  const BasePlan& m_plan;
  std::vector<Goods> m_goods;
  bool m_cartDay = false;
};

PlayResult Tender::OpenTablet() {
  if (Sees("TabletClose")) return PlayResult::Ok();
  PlayResult r = Tap("TabletButton", 30, 5 * kSecond);
  if (!r) return r;
  return m_hands.WaitUntil([] { return Sees("TabletClose"); }, 2 * kSecond, "the tablet to open");
}

PlayResult Tender::CloseTablet() {
  if (!Sees("TabletClose")) return PlayResult::Ok();
  PlayResult r = Tap("TabletClose", 30);
  if (!r) return r;
  return m_hands.WaitUntil([] { return !Sees("TabletClose") && Sees("TabletButton"); }, 3 * kSecond,
                           "the tablet to close and the HUD to come back");
}

PlayResult Tender::OpenTab(int tab, const std::function<bool()>& shows, bool& open) {
  open = false;
  // Early in the game the tablet's button shows only when the guide wants it.
  if (!Sees("TabletClose") && !m_hands.WaitUntil([] { return Sees("TabletButton"); }, kSecond, "the tablet").ok)
    return PlayResult::Ok();
  PlayResult r = OpenTablet();
  if (!r) return r;
  if (!shows()) {
    const std::string button = "TabletTab" + std::to_string(tab);
    if (!Sees(button)) return PlayResult::Ok();
    r = Tap(button, 20);
    if (!r) return r;
  }
  // A locked tab takes the tap and stays shut.
  open = m_hands.WaitUntil(shows, kSecond / 2, "the tab").ok;
  return PlayResult::Ok();
}

// ---- buildings -----------------------------------------------------------------------------------

// The card's level label reads "Level N" while the building stands, and nothing before.
int CardLevel() { return Number("Card Level").value_or(0); }

PlayResult Tender::RaiseTo(const BaseBuildStep& step) {
  const std::string tile = "Tile " + step.tile;
  // A tile that waits for the building before it takes no taps.
  if (!Sees(tile)) return PlayResult::Ok();
  PlayResult r = Tap(tile, 10);
  if (!r) return r;
  r = m_hands.WaitUntil([] { return Sees("Card Close"); }, kSecond, "the building card of " + step.tile);
  if (!r) return r;
  // Power cut by a short evening comes back on by hand.
  if (Sees("Card Connect")) {
    r = Tap("Card Connect", 10);
    if (!r) return r;
    Note("reconnected " + step.tile + " to the power");
  }
  for (int tries = 0; tries < 4 && CardLevel() < step.level; ++tries) {
    const bool build = Sees("Card Build");
    const char* button = build ? "Card Build" : "Card Upgrade";
    if (!Sees(button)) break;  // at its top level
    const int price = Number(build ? "Card Build Price" : "Card Upgrade Price").value_or(0);
    const int money = Money();
    if (money - price < m_plan.keepMoney) {
      Note("saving for " + step.tile + " (" + std::to_string(price) + "$, purse " + Dollars(money) + ")");
      break;
    }
    const int before = CardLevel();
    r = Tap(button, 10);
    if (!r) return r;
    r = m_hands.WaitUntil([before] { return CardLevel() > before; }, kSecond,
                          "the card of " + step.tile + " to show its new level");
    if (!r) return r;
    Note(std::string(build ? "built " : "raised ") + step.tile + " to level " + std::to_string(CardLevel()) + " for " +
         std::to_string(price) + "$, purse " + Dollars(Money()));
  }
  for (Goods& g : m_goods)
    if (g.plan->tile == step.tile) g.built = CardLevel() > 0;
  return Tap("Card Close", 8);
}

PlayResult Tender::Builds() {
  // The buildings the goods are for are looked at first: whether they stand decides what to order.
  for (Goods& g : m_goods) {
    PlayResult r = RaiseTo({g.plan->tile, 0});
    if (!r) return r;
  }
  for (const BaseBuildStep& step : m_plan.builds) {
    PlayResult r = RaiseTo(step);
    if (!r) return r;
  }
  return PlayResult::Ok();
}

// ---- supplies ------------------------------------------------------------------------------------

const char* StockLabel(std::string_view kind) {
  if (kind == "Provision") return "Value BASE_STORAGE_FOOD";
  if (kind == "Medkits") return "Value BASE_STORAGE_MEDKITS";
  return "Value BASE_STORAGE_FUEL";
}
const char* NeedLabel(std::string_view kind) {
  if (kind == "Provision") return "Value BASE_STORAGE_FOOD_NEED";
  if (kind == "Medkits") return "Value BASE_STORAGE_MEDKITS_NEED";
  return "Value BASE_STORAGE_FUEL_NEED";
}
std::string ShelfTile(const Goods& g) { return "Shelf " + g.plan->kind; }

PlayResult Tender::ReadDashboard() {
  std::string line = "the base holds";
  for (Goods& g : m_goods) {
    g.stock = Number(StockLabel(g.plan->kind)).value_or(0);
    g.need = Number(NeedLabel(g.plan->kind)).value_or(0);
    line += " " + g.plan->kind + " " + std::to_string(g.stock) + " (today " + std::to_string(g.need) + ")";
  }
  Note(line);
  return PlayResult::Ok();
}

PlayResult Tender::SetAutoSupply(bool on) {
  const std::string state = PlayHands::LabelText("Base AutoSupply State");
  if (state.empty()) return PlayResult::Fail("the auto-supply switch shows no state");
  if ((state == Loc("BASE_ON")) == on) return PlayResult::Ok();
  PlayResult r = Tap("Base AutoSupply", 5);
  if (!r) return r;
  const std::string want = Loc(on ? "BASE_ON" : "BASE_OFF");
  r = m_hands.WaitUntil([want] { return PlayHands::LabelText("Base AutoSupply State") == want; }, kSecond / 2,
                        "the auto-supply switch to turn " + want);
  if (r) Note(std::string("auto-supply switched ") + (on ? "on" : "off"));
  return r;
}

// Taps the order for the goods `pick` selects onto the form and buys it; the form stays open.
PlayResult Tender::Buy(const std::function<bool(const Goods&)>& pick, bool autoSupply) {
  int units = 0;
  for (const Goods& g : m_goods) units += pick(g) ? g.want : 0;
  if (units == 0) return PlayResult::Ok();
  if (Day() > 3) {
    PlayResult r = SetAutoSupply(autoSupply);
    if (!r) return r;
  }
  for (Goods& g : m_goods) {
    g.ordered = 0;
    if (!pick(g)) continue;
    const std::string plus = ShelfTile(g) + " Plus", order = ShelfTile(g) + " Order";
    for (int i = 0; i < g.want; ++i) {
      const int before = Number(order).value_or(0);
      PlayResult r = Tap(plus, 2);
      if (!r) return r;
      if (Number(order).value_or(0) <= before) break;  // the shelf is full with the order
      if (Number("Base Price").value_or(0) > Money()) {
        r = Tap(ShelfTile(g) + " Minus", 2);
        if (!r) return r;
        break;
      }
    }
    g.ordered = Number(order).value_or(0);
  }
  const int price = Number("Base Price").value_or(0);
  for (Goods& g : m_goods) g.want = pick(g) && g.ordered > 0 ? std::max(0, g.want - g.ordered) : (pick(g) ? 0 : g.want);
  if (price <= 0) return PlayResult::Ok();
  const int before = Money();
  PlayResult r = Tap("Base Buy", 10);
  if (!r) return r;
  r = m_hands.WaitUntil([before, price] { return Money() == before - price; }, kSecond,
                        "the purse to pay $" + std::to_string(price) + " for the order");
  if (!r) return r;
  std::string line = "bought";
  for (Goods& g : m_goods) {
    if (g.ordered == 0) continue;
    line += " " + std::to_string(g.ordered) + " " + g.plan->kind;
    g.bought += g.ordered;
    const std::vector<int> shelf = Numbers(PlayHands::LabelText(ShelfTile(g) + " On Shelf"));
    g.onShelf = shelf.empty() ? g.onShelf : shelf[0];
  }
  Note(line + " for $" + std::to_string(price) +
       (autoSupply ? ", delivered straight to the buildings" : ", onto the shelves") + "; purse " +
       Dollars(Money()));
  return PlayResult::Ok();
}

PlayResult Tender::Order() {
  PlayResult r = Tap("Base Replenish Button", 10, 6 * kSecond);
  if (!r) return r;
  r = m_hands.WaitUntil([] { return Sees("Base Buy"); }, kSecond, "the order form");
  if (!r) return r;
  // Auto-supply exists from day 4 and takes the goods straight to the buildings; a few goods are
  // carried by hand instead, and on a cart day they all go in the cart.
  int hand = m_cartDay || Day() <= 3 ? 1 << 20 : m_plan.carryByHand;
  for (Goods& g : m_goods) {
    const std::vector<int> shelf = Numbers(PlayHands::LabelText(ShelfTile(g) + " On Shelf"));
    g.onShelf = shelf.size() > 0 ? shelf[0] : 0;
    g.room = shelf.size() > 1 ? shelf[1] : 0;
    if (!g.built) continue;
    // What the building lacks; on a cart day the guide has the shelves filled for a building
    // that holds nothing yet (the cart is to go out full).
    int want = g.need + g.plan->keep - g.stock - g.onShelf;
    if (m_cartDay && g.stock == 0) want = std::max(want, g.room - g.onShelf);
    if (Slip()) {
      const int by = std::bernoulli_distribution(0.5)(m_ctx.rng) ? 1 : -1;
      want += by;
      Note("slipped: one " + g.plan->kind + (by > 0 ? " too many" : " too few") + " in the order");
    }
    g.want = std::max(want, 0);
    g.byHand = g.onShelf + g.want <= hand;
    // What goes by hand has to fit on the shelf.
    if (g.byHand) g.want = std::min(g.want, std::max(0, g.room - g.onShelf));
    if (g.byHand) hand -= g.onShelf + g.want;
  }
  r = Buy([](const Goods& g) { return g.byHand; }, false);
  // Goods sent by auto-supply leave the shelf bare at once, so a larger order goes in rounds of a
  // shelf's worth.
  for (int round = 0; r && round < 8; ++round) {
    int left = 0;
    for (const Goods& g : m_goods) left += g.byHand ? 0 : g.want;
    if (left == 0) break;
    r = Buy([](const Goods& g) { return !g.byHand; }, true);
  }
  if (!r) return r;
  // On the guided day the guide rings the tablet's close button after the purchase instead.
  if (!Sees("Base Back")) return PlayResult::Ok();
  return Tap("Base Back", 8);
}

// ---- upgrades ------------------------------------------------------------------------------------

PlayResult Tender::Upgrades() {
  bool open = false;
  PlayResult r = OpenTab(3, [] { return Sees("Upgrade 0"); }, open);
  if (!r || !open) return r;
  for (const std::string& key : m_plan.upgrades) {
    const std::string name = Loc(key);
    std::string item;
    for (int i = 0; i < 16 && item.empty(); ++i) {
      const std::string button = "Upgrade " + std::to_string(i);
      if (PlayHands::LabelText(button) == name) item = button;
    }
    if (item.empty()) continue;
    // The details show a Buy button until the upgrade is bought, and "Bought" after. A tap on
    // the upgrade already chosen closes them instead: then a second tap opens them again.
    auto owned = [&name] {
      return PlayHands::LabelText("Upgrade Name") == name && !PlayHands::LabelText("Upgrade Owned").empty();
    };
    bool bought = false;
    for (int taps = 0; taps < 2 && !Sees("Upgrade Buy"); ++taps) {
      r = Tap(item, 8);
      if (!r) return r;
      if (Sees("Upgrade Buy")) break;
      if ((bought = owned())) break;
    }
    if (bought || !Sees("Upgrade Buy")) continue;
    const int price = Number("Upgrade Price").value_or(0);
    const int money = Money();
    if (money - price < m_plan.keepMoney) {
      Note("saving for the upgrade " + name + " ($" + std::to_string(price) + ", purse " + Dollars(money) + ")");
      break;  // in order: the first one not affordable waits
    }
    r = Tap("Upgrade Buy", 10);
    if (!r) return r;
    r = m_hands.WaitUntil([owned] { return owned() && !Sees("Upgrade Buy"); }, kSecond,
                          "the upgrade " + name + " to show as bought");
    if (!r) return r;
    Note("bought the upgrade " + name + " for $" + std::to_string(price) + ", purse " + Dollars(Money()));
  }
  return PlayResult::Ok();
}

// ---- carrying ------------------------------------------------------------------------------------

bg::Transform* PlaceOrNull(const std::string& path) { return path.empty() ? nullptr : PlayHands::Place(path); }

PlayResult Tender::CarryByHand(Goods& g, int& left) {
  bg::Transform* shelf = PlaceOrNull(g.plan->shelf);
  bg::Transform* area = PlaceOrNull(g.plan->area);
  if (!shelf || !area) return PlayResult::Fail("the plan names no shelf or drop area for " + g.plan->kind);
  while (g.onShelf > 0 && left > 0) {
    if (Slip()) {
      Note("forgot to carry the rest of the " + g.plan->kind);
      return PlayResult::Ok();
    }
    PlayResult r = m_hands.WalkToPoint(m_plan.storeDoor, "the supply room's doorway", 0.6f);
    if (!r) return r;
    r = m_hands.WalkToPoint(shelf->position() + shelf->forward() * 1.3f, "in front of the " + g.plan->shelf, 0.4f);
    if (!r) return r;
    // The goods lie on the shelf's places; the Interact button says Take over one.
    bool taken = false;
    for (int i = 0; i < 12 && !taken; ++i) {
      bg::Transform* spot = shelf->Find("Goods Spawns/Goods " + std::to_string(i));
      if (!spot) break;
      r = m_hands.LookAt(spot->position() + glm::vec3(0, 0.12f, 0), 120);
      if (!r) continue;
      m_hands.Step(3);
      if (!Offers("CONTEXT_TAKE")) continue;
      m_hands.Press("Interact");
      taken = m_hands.WaitUntil([] { return Carrying(); }, 20, "the goods in hand").ok;
    }
    if (!taken) return PlayResult::Fail("no " + g.plan->kind + " in view on the " + g.plan->shelf + " to take");
    r = m_hands.WalkToPoint(m_plan.storeDoor, "out of the supply room's doorway", 0.6f);
    if (!r) return r;
    r = m_hands.WalkToPoint(area->position(), "beside the drop area of " + g.plan->tile, 1.4f, 90 * kSecond);
    if (!r) return r;
    r = m_hands.LookAt(area->position() + glm::vec3(0, 0.3f, 0));
    if (!r) return r;
    m_hands.Step(kSecond);  // the goods swing into place before the eyes
    m_hands.Press("Interact");
    m_hands.Step(kSecond / 2);
    --g.onShelf;
    --left;
    Note("carried one " + g.plan->kind + " by hand to " + g.plan->tile);
  }
  return PlayResult::Ok();
}

// Drives the cart along the navmesh with the cart stick until it stands within a metre of `to`.
PlayResult Tender::Drive(glm::vec3 to, std::string_view what) {
  KT_CharacterMovement* body = PlayHands::Player();
  if (!body) return PlayResult::Fail("there is no player to drive");
  std::vector<glm::vec3> corners;
  glm::vec3 from = body->transform()->position(), end = to;
  bg::Navigation::SamplePosition(from, 2.0f, from);
  bg::Navigation::SamplePosition(end, 2.0f, end);
  if (!bg::Navigation::CalculatePath(from, end, corners) || corners.empty())
    return PlayResult::Fail("no way for the cart to " + std::string(what));
  size_t next = 1;
  auto flat = [](glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); };
  PlayResult result = PlayResult::Fail("the cart did not reach " + std::string(what) + " within a minute");
  float best = flat(from, to);
  int sinceHeadway = 0;
  for (int frame = 0; frame < 60 * kSecond; ++frame) {
    const glm::vec3 at = body->transform()->position();
    const float left = flat(at, to);
    if (left < 1.0f) {
      result = PlayResult::Ok();
      break;
    }
    if (left < best - 0.1f) {
      best = left;
      sinceHeadway = 0;
    } else if (++sinceHeadway > 5 * kSecond) {
      result = PlayResult::Fail("the cart is stuck " + std::to_string(left) + " m short of " + std::string(what));
      break;
    }
    while (next + 1 < corners.size() && flat(at, corners[next]) < 1.2f) ++next;
    const glm::vec3 aim = next < corners.size() ? corners[next] : to;
    const glm::vec3 fwd = body->transform()->forward(), side = body->transform()->right();
    const glm::vec2 f = glm::normalize(glm::vec2(fwd.x, fwd.z) + glm::vec2(1e-6f));
    const glm::vec2 r = glm::normalize(glm::vec2(side.x, side.z) + glm::vec2(1e-6f));
    glm::vec2 d(aim.x - at.x, aim.z - at.z);
    if (glm::length(d) > 1e-3f) d = glm::normalize(d);
    const float ahead = glm::dot(f, d), across = glm::dot(r, d);
    // Behind the cart: turn hard towards its side (the cart turns only while it rolls).
    const float steer = std::clamp(ahead < 0 ? (across >= 0 ? 1.0f : -1.0f) : across * 3.0f, -1.0f, 1.0f);
    m_hands.SetAxis("CartHor", steer);
    m_hands.SetAxis("CartVer", ahead < 0.3f ? 0.6f : 1.0f);
    m_hands.Step();
  }
  m_hands.ReleaseAxis("CartHor");
  m_hands.ReleaseAxis("CartVer");
  m_hands.Step(10);
  return result;
}

PlayResult Tender::CarryByCart() {
  bool any = false;
  for (const Goods& g : m_goods) any = any || g.onShelf > 0;
  if (!any) return PlayResult::Ok();
  PlayResult r = m_hands.WalkToPoint(m_plan.storeDoor, "the supply room's doorway", 0.6f);
  if (!r) return r;
  std::vector<const Goods*> loaded;
  for (Goods& g : m_goods) {
    bg::Transform* shelf = PlaceOrNull(g.plan->shelf);
    if (g.onShelf <= 0 || !shelf || !g.built) continue;
    loaded.push_back(&g);
    r = m_hands.WalkToPoint(shelf->position() + shelf->forward() * 1.6f, "in front of the " + g.plan->shelf, 0.4f);
    if (!r) return r;
    bg::Transform* plate = shelf->Find("Plate");
    r = m_hands.LookAt(plate ? plate->position() : shelf->position() + glm::vec3(0, 1.5f, 0));
    if (!r) return r;
    r = m_hands.WaitUntil([] { return Offers("CONTEXT_TAKE_AUTO"); }, kSecond,
                          "the Interact button to offer sending the " + g.plan->kind + " to the cart");
    if (!r) return r;
    // Each press sends the shelf's last piece gliding into the cart, until the shelf is bare.
    for (int presses = 0; presses < 16 && Offers("CONTEXT_TAKE_AUTO"); ++presses) {
      m_hands.Press("Interact");
      m_hands.Step(20);
    }
    Note("sent " + std::to_string(g.onShelf) + " " + g.plan->kind + " into the goods cart");
    g.onShelf = 0;
  }
  m_hands.Step(2 * kSecond);  // the last pieces land in the cart
  r = m_hands.WalkToPoint(m_plan.storeDoor, "out of the supply room's doorway", 0.6f);
  if (!r) return r;
  bg::Transform* cart = PlayHands::Place("Goods Cart");
  bg::Transform* exit = cart ? cart->Find("Out Cart") : nullptr;
  if (!cart || !exit) return PlayResult::Fail("there is no goods cart in the city");
  r = m_hands.WalkToPoint(exit->position(), "beside the goods cart", 0.4f);
  if (!r) return r;
  r = m_hands.LookAt(cart->position() + glm::vec3(0, 0.8f, 0));
  if (!r) return r;
  r = m_hands.WaitUntil([] { return Offers("BASE_TROLLEY_DRIVE"); }, kSecond, "the Interact button to offer the cart");
  if (!r) return r;
  m_hands.Press("Interact");
  r = m_hands.WaitUntil([] { return Sees("OutCart"); }, 3 * kSecond, "the cart's controls");
  if (!r) return r;
  m_hands.Step(kSecond);  // seated
  for (const Goods* g : loaded) {
    bg::Transform* area = PlaceOrNull(g->plan->area);
    if (!area) continue;
    r = Drive(area->position(), "the drop area of " + g->plan->tile);
    if (!r) return r;
    m_hands.Step(3 * kSecond);  // the goods jump off into the area
    Note("drove the cart to " + g->plan->tile + " and unloaded");
  }
  m_hands.Press("OutCart");
  return m_hands.WaitUntil([] { return Sees("TabletButton") && !Sees("OutCart"); }, 5 * kSecond,
                           "the player to get out of the cart");
}

PlayResult Tender::BackToTheCheckpoint() {
  if (!PlayHands::Place(m_plan.checkpoint))
    return PlayResult::Fail("there is no checkpoint \"" + m_plan.checkpoint + "\"");
  return m_hands.WalkTo(m_plan.checkpoint, 0.5f, 120 * kSecond);
}

// ---- the whole round -----------------------------------------------------------------------------

PlayResult Tender::Run() {
  for (const BaseGoods& g : m_plan.goods) m_goods.push_back({&g});
  const int day = Day();
  // The base tab stays greyed out until day 3, and the first days' guide has the tablet for the
  // checkpoint alone.
  if (day < 3) return PlayResult::Ok();
  m_cartDay = std::find(m_plan.cartDays.begin(), m_plan.cartDays.end(), day) != m_plan.cartDays.end();
  bool open = false;
  // The tab shows its dashboard, its order form, or a building card left open over the map.
  auto shows = [] { return Sees("Base Replenish Button") || Sees("Base Back") || Sees("Card Close"); };
  PlayResult r = OpenTab(2, shows, open);
  if (!r) return r;
  if (!open) return CloseTablet();
  for (const char* away : {"Card Close", "Base Back"}) {
    if (!Sees(away)) continue;
    r = Tap(away);
    if (!r) return r;
  }
  const int start = Money();
  // The dashboard is read after building: new buildings need power, and so fuel.
  r = Builds();
  if (r) r = ReadDashboard();
  if (r) r = Order();
  if (r) r = Upgrades();
  if (!r) return r;
  r = CloseTablet();
  if (!r) return r;
  if (m_cartDay) {
    r = CarryByCart();
  } else {
    int left = m_plan.carryByHand;
    for (Goods& g : m_goods) {
      if (!g.built || !g.byHand) continue;
      r = CarryByHand(g, left);
      if (!r) return r;
    }
  }
  if (!r) return r;
  r = BackToTheCheckpoint();
  if (!r) return r;
  Note("the base is tended: purse " + Dollars(start) + " -> " + Dollars(Money()));
  return PlayResult::Ok();
}

}  // namespace

const BasePlan& LoadBasePlan() {
  static bg::ContentStamp stamp;
  static BasePlan plan;
  if (stamp.Stale()) {
    plan = ReadPlan();
    stamp.Mark();
  }
  return plan;
}

PlayResult TendBase(BotContext& ctx) {
  const BasePlan plan = LoadBasePlan();
  Tender tender(ctx, plan);
  PlayResult r = tender.Run();
  ctx.hands.ReleaseAll();
  if (!r) r.message = "tending the base: " + r.message;
  return r;
}

// ---- the day's end -------------------------------------------------------------------------------

PlayResult FinishDayReport(BotContext& ctx) {
  PlayHands& hands = ctx.hands;
  PlayResult r = hands.WaitUntil(
      [] { return Sees("ReportContinue") || Sees("VictoryContinue") || Sees("DefeatRetry"); }, 20 * kSecond,
      "the daily report");
  if (!r) return r;
  if (Sees("DefeatRetry")) {
    // Fight again, pay or give up is the defence's call.
    ctx.note("the battle is lost: the defeat panel waits for the defence");
    return PlayResult::Ok();
  }
  hands.Step(kSecond / 2);  // the report fades in
  const int day = Day();
  for (int panels = 0; panels < 4; ++panels) {
    if (Sees("ReportContinue")) {
      ctx.note("day " + std::to_string(day) + " report: income " + PlayHands::LabelText("Income Total") + ", costs " +
               PlayHands::LabelText("Cost Total") + ", " + PlayHands::LabelText("DailyChange") + ", " +
               PlayHands::LabelText("MoneyAfter"));
      r = hands.TapControl("ReportContinue");
    } else if (Sees("VictoryContinue")) {
      ctx.note("the battle is won");
      r = hands.TapControl("VictoryContinue");
    } else {
      break;
    }
    if (!r) return r;
    hands.Step(kSecond / 2);
  }
  // The next morning shows a new day on the HUD; a tide or an evacuation comes before it, and its
  // own skills take it from here.
  r = hands.WaitUntil([day] { return Day() > day; }, 3 * kSecond, "the next morning");
  if (r) {
    ctx.note("morning of day " + std::to_string(Day()) + ", purse " + Dollars(Money()));
  } else {
    ctx.note("the day's battle comes before the morning");
    r = PlayResult::Ok();
  }
  return r;
}

}  // namespace KT::autoplay
