// The registry analyzer in hand, aimed at the survivor's chest, one press of Use: the liquid rises
// and the lamp on the device lights, red for infected and green for healthy. The bot reads the
// lamp as drawn, and the charges from the badge on the analyzer's HUD button.
#include "autoplay/Screen.h"
#include "autoplay/SenseSkills.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/transform.h"
#include "player/KT_CharacterWeapon.h"
#include "player/KT_Weapon.h"
#include "survivors/KT_Survivor.h"

namespace KT::autoplay {
namespace {

constexpr int kSeconds = 60;
constexpr int kAnalyzerSlot = 4;

// The lamp on the piece in hand as it is drawn: its glow when lit, none while dark.
std::optional<glm::vec4> LampGlow() {
  const KT_CharacterWeapon* holder = KT_CharacterWeapon::StoredInstance();
  const KT_Weapon* held = holder ? holder->Weapon() : nullptr;
  if (!held) return std::nullopt;
  for (bg::MeshRenderer* r : held->gameObject()->GetComponentsInChildren<bg::MeshRenderer>()) {
    if (r->gameObject()->name != "Result Lamp" || r->materials.empty()) continue;
    const bg::MaterialPtr& m = r->materials.back();
    if (!m || !m->IsKeywordEnabled("_EMISSION")) return std::nullopt;
    return m->GetColor("_EmissionColor", glm::vec4(0));
  }
  return std::nullopt;
}

bool InHand(BotContext& ctx, int slot, bool wanted) {
  const std::string button = "Weapon" + std::to_string(slot);
  const std::string held = button + "/Highlight";
  for (int tries = 0; tries < 3 && screen::Shown(held) != wanted; ++tries) {
    ctx.hands.Press(button);
    ctx.hands.WaitUntil([&] { return screen::Shown(held) == wanted; }, kSeconds, "the piece in hand");
  }
  ctx.hands.Step(40);
  return screen::Shown(held) == wanted;
}

}  // namespace

int AnalyzerCharges() {
  if (!PlayHands::CanTap("Weapon" + std::to_string(kAnalyzerSlot))) return 0;
  return screen::Number("Charges/Count", 0);
}

PlayResult AskAnalyzer(BotContext& ctx, const KT_Survivor& s, std::optional<bool>& infected) {
  infected.reset();
  if (AnalyzerCharges() <= 0) return PlayResult::Ok();
  ctx.note("testing with the registry analyzer");
  // It reaches as far as the stethoscope: up to the table for it.
  StepUpToTable(ctx, s);
  if (!InHand(ctx, kAnalyzerSlot, true)) return PlayResult::Fail("the registry analyzer would not come to hand");
  // Aimed at the chest, as the stethoscope is.
  const auto chest = Eyes::ChestPoint(s);
  if (!chest) return PlayResult::Fail("the survivor's chest is not in view");
  if (PlayResult r = ctx.hands.LookAt(*chest); !r) return r;
  const int before = AnalyzerCharges();
  ctx.hands.Press("Use");
  // The liquid takes 2.5 s to rise, the lamp lights a moment after.
  std::optional<glm::vec4> glow;
  ctx.hands.WaitUntil([&] { return (glow = LampGlow()).has_value(); }, 6 * kSeconds, "the analyzer's lamp to light");
  if (glow) {
    infected = glow->r > glow->g;
    ctx.note(std::string("the analyzer's lamp lights ") + (*infected ? "red: infected" : "green: healthy"));
  } else {
    ctx.note(AnalyzerCharges() < before ? "the analyzer's lamp stayed dark" : "the analyzer did not take to the survivor");
  }
  // The lamp goes dark as the test ends; the piece can be put away after.
  ctx.hands.WaitUntil([] { return !LampGlow().has_value(); }, 4 * kSeconds, "the analyzer's test to end");
  ctx.hands.Step(20);
  InHand(ctx, kAnalyzerSlot, false);
  return PlayResult::Ok();
}

}  // namespace KT::autoplay
