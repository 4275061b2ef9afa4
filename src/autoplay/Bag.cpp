// The bag at the check: laid on the counter beside the table, opened with the Interact control
// from in front of it, its objects looked over where they lie on the table's cells, and the ones
// that must not come in taken out the same way. The bot tells an object by its look, as a person
// tells a knife from a loaf; it never reads what the game files the object under.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "autoplay/Screen.h"
#include "autoplay/SenseSkills.h"
#include "core/KT_GameHelper.h"
#include "platform/math/bounds.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/transform.h"
#include "platform/scene/world.h"
#include "survivors/KT_Bag.h"
#include "survivors/KT_Survivor.h"
#include "survivors/KT_Object.h"

namespace KT::autoplay {
namespace {

constexpr int kSeconds = 60;

// What the eyes make of one thing lying on the table or the counter: where it is drawn.
struct Seen {
  // Compared, never followed, once the hands have stepped a frame since it was seen: a frame may
  // destroy it (a confiscated piece goes, a survivor's things go with them).
  bg::GameObject* object = nullptr;
  bg::Bounds bounds;
  std::string name;  // the object's look, kept from when it was seen
};

bool Drawn(bg::GameObject* go, bg::Bounds& bounds) {
  // Inside the bag its objects are shrunk to nothing (the pieces of one keep their own sizes).
  if (go->transform()->lossyScale().x < 0.5f) return false;
  bool any = false;
  for (bg::MeshRenderer* r : go->GetComponentsInChildren<bg::MeshRenderer>()) {
    if (!r->enabled() || !r->gameObject()->activeInHierarchy()) continue;
    const bg::Bounds b = r->worldBounds();
    if (!any) bounds = b;
    bounds.Encapsulate(b.min);
    bounds.Encapsulate(b.max);
    any = true;
  }
  return any;
}

// The bag drawn on the counter by the table, near its bag place.
std::optional<Seen> BagOnCounter(const glm::vec3& bagPlace) {
  for (KT_Bag* bag : bg::World::Get().FindObjectsOfType<KT_Bag>()) {
    Seen seen{bag->gameObject(), {}, bag->gameObject()->name};
    if (!Drawn(seen.object, seen.bounds)) continue;
    if (glm::distance(seen.bounds.center(), bagPlace) < 0.5f) return seen;
  }
  return std::nullopt;
}

// Objects drawn on the table top, nearest the player first.
std::vector<Seen> OnTable(const bg::Transform& table) {
  std::vector<Seen> out;
  const glm::vec3 c = table.position();
  for (KT_Object* o : bg::World::Get().FindObjectsOfType<KT_Object>()) {
    Seen seen{o->gameObject(), {}, o->gameObject()->name};
    if (!Drawn(seen.object, seen.bounds)) continue;
    const glm::vec3 at = seen.bounds.center();
    if (std::abs(at.x - c.x) > 1.15f || std::abs(at.z - c.z) > 0.55f || at.y < c.y + 0.8f || at.y > c.y + 1.4f) continue;
    out.push_back(seen);
  }
  return out;
}

// Where along the ray it enters the box; none when it misses.
std::optional<float> RayEnters(const glm::vec3& from, const glm::vec3& dir, const bg::Bounds& b) {
  float near = 0, far = std::numeric_limits<float>::max();
  for (int axis = 0; axis < 3; ++axis) {
    if (std::abs(dir[axis]) < 1e-6f) {
      if (from[axis] < b.min[axis] || from[axis] > b.max[axis]) return std::nullopt;
      continue;
    }
    float t0 = (b.min[axis] - from[axis]) / dir[axis], t1 = (b.max[axis] - from[axis]) / dir[axis];
    if (t0 > t1) std::swap(t0, t1);
    near = std::max(near, t0);
    far = std::min(far, t1);
    if (near > far) return std::nullopt;
  }
  return near;
}

// The cross in the middle of the view rests on `target` before anything else on the table.
bool CrossOn(const Seen& target, const std::vector<Seen>& others) {
  const bg::Camera* camera = Eyes::Camera();
  if (!camera) return false;
  const glm::vec3 from = camera->transform()->position(), dir = camera->transform()->forward();
  const auto hit = RayEnters(from, dir, target.bounds);
  if (!hit) return false;
  for (const Seen& o : others) {
    if (o.object == target.object) continue;
    if (const auto other = RayEnters(from, dir, o.bounds); other && *other < *hit) return false;
  }
  return true;
}

bool Listed(const std::vector<std::string>& looks, const std::string& name) {
  return std::find(looks.begin(), looks.end(), name) != looks.end();
}

PlayResult AimAndUse(BotContext& ctx, const Seen& target, const std::vector<Seen>& others, const std::string& action,
                     std::string_view what) {
  const glm::vec3 c = target.bounds.center();
  // The middle first, then a little higher (over a flat neighbour), nearer the player, and toward
  // either end (past a neighbour lying across one of them).
  const glm::vec3 e = target.bounds.extents();
  const glm::vec3 tries[] = {c, c + glm::vec3(0, e.y * 0.6f, 0), c + glm::vec3(0, 0, -e.z * 0.5f),
                             c + glm::vec3(e.x * 0.6f, 0, 0), c - glm::vec3(e.x * 0.6f, 0, 0),
                             c + glm::vec3(0, e.y * 0.9f, e.z * 0.5f)};
  std::string seen = "the aim never rested on it";
  for (const glm::vec3& point : tries) {
    if (PlayResult r = ctx.hands.LookAt(point, 3 * kSeconds); !r) continue;
    ctx.hands.Step(3);
    if (!CrossOn(target, others)) continue;
    const PlayResult r = ctx.hands.WaitUntil(
        [&] { return screen::Usable("Interact") && screen::Text("InteractName") == action; }, 20, what);
    if (!r) {
      seen = screen::Usable("Interact") ? "the aim offers '" + screen::Text("InteractName") + "'" : "no Interact to press";
      continue;
    }
    ctx.hands.Press("Interact");
    return PlayResult::Ok();
  }
  return PlayResult::Fail(std::string("could not get the aim onto ") + std::string(what) + ": " + seen);
}

}  // namespace

PlayResult SearchBag(BotContext& ctx, const SenseTuning& tuning, bool quarantineSide, Sight& sight, BagFindings& found) {
  found = {};
  const bg::Transform* table = PlayHands::Place(quarantineSide ? "Quarantine Check Table" : "Entrance Check Table");
  const bg::Transform* place = PlayHands::Place(quarantineSide ? "Quarantine Check Table/Bag Place" : "Entrance Check Table/Bag Place");
  if (!table || !place) return PlayResult::Ok();
  // The bag is set down a moment after the survivor stops at the bag place; it then lies still.
  std::optional<Seen> bag;
  glm::vec3 last(1e9f);
  int still = 0;
  ctx.hands.WaitUntil(
      [&] {
        bag = BagOnCounter(place->position());
        if (!bag) return false;
        still = glm::distance(bag->bounds.center(), last) < 0.001f ? still + 1 : 0;
        last = bag->bounds.center();
        return still >= 10;
      },
      kSeconds, "the bag to lie still on the counter");
  if (!bag) return PlayResult::Ok();
  ctx.note("a bag lies on the counter: opening it");
  sight.Add(NotInfector::Baggage);
  const glm::vec3 at = bag->bounds.center();
  const float inward = table->position().x > at.x ? 0.4f : -0.4f;
  const glm::vec3 counter(at.x + inward, 0, table->position().z - 1.1f);
  if (PlayResult r = ctx.hands.WalkToPoint(counter, "the counter in front of the bag", 0.4f, 30 * kSeconds); !r)
    return r;
  const std::string openClose = KT_GameHelper::GetLocalizedText("CONTEXT_OPENCLOSE");
  if (PlayResult r = AimAndUse(ctx, *bag, {}, openClose, "the bag"); !r) return r;
  found.opened = true;
  // The objects jump out onto the cells; looked at from above the table's middle.
  ctx.hands.LookAt(table->position() + glm::vec3(0, 0.9f, 0), 2 * kSeconds);
  std::vector<Seen> lying;
  size_t before = 0;
  int steady = 0;
  ctx.hands.WaitUntil(
      [&] {
        lying = OnTable(*table);
        steady = lying.size() == before ? steady + 1 : 0;
        before = lying.size();
        return !lying.empty() && steady >= 45;
      },
      3 * kSeconds, "the bag's objects on the table");
  const std::string confiscate = KT_GameHelper::GetLocalizedText("CONTEXT_CONFISCATE");
  for (const Seen& o : std::vector<Seen>(lying)) {
    const std::string& look = o.name;
    const bool weapon = Listed(tuning.weaponLooks, look), zombie = Listed(tuning.zombieLooks, look),
               marked = Listed(tuning.markedLooks, look);
    if (zombie) {
      ++found.zombieSeen;
      ctx.note("the bag holds zombie remains (" + look + ")");
      sight.Add(DefiniteInfector::ZombieBaggage);
      continue;
    }
    if (!weapon && !marked) {
      ++found.leftAlone;
      continue;
    }
    if (weapon) sight.Add(NotInfector::Weapon);
    ctx.note(std::string(weapon ? "taking out a weapon (" : "taking out a belonging with infection marks (") + look + ")");
    lying = OnTable(*table);
    auto still = std::find_if(lying.begin(), lying.end(), [&](const Seen& s) { return s.object == o.object; });
    if (still == lying.end()) continue;
    PlayResult r = AimAndUse(ctx, *still, lying, confiscate, look);
    if (!r) {
      // Something lies in front of it from where the player stands: along the counter to just
      // in front of it, where the look comes down past its neighbours, and once more.
      ctx.note(r.message + "; stepping along the counter");
      const glm::vec3 at = still->bounds.center();
      if (ctx.hands.WalkToPoint(glm::vec3(at.x, 0, table->position().z - 1.1f), "the counter in front of " + look, 0.3f,
                                20 * kSeconds))
        r = AimAndUse(ctx, *still, lying, confiscate, look);
    }
    if (!r) {
      ctx.note(r.message);
      continue;
    }
    ctx.hands.Step(40);  // into the pocket
    ++(weapon ? found.weaponsTaken : found.markedTaken);
  }
  return PlayResult::Ok();
}

}  // namespace KT::autoplay
