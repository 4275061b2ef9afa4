/*
 * Turns what is drawn of a survivor into a Sight. Look takes the head and the body in turn, drops
 * a part that is off screen, and compares the tints and textures of its materials with the colours
 * of the SurvivorManager and the survivor's scar pictures. For an undissolved body it also works
 * out where a scar picture lands and whether a garment lies over it. Under the purple flashlight
 * it then reads the reveal twins. The findings go through Sight::Add, so each sign is listed once
 * however many ways it was found.
 */
#include "autoplay/Eyes.h"

#include <algorithm>
#include <cmath>

#include "platform/math/bounds.h"
#include "platform/render/camera.h"
#include "platform/render/dissolve_controller.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/world.h"
#include "player/KT_CharacterFlashlight.h"
#include "player/KT_CharacterMovement.h"
#include "survivors/KT_Survivor.h"
#include "survivors/SignCatalogue.h"
#include "survivors/SurvivorContent.h"
#include "survivors/SurvivorManager.h"

namespace KT::autoplay {
namespace {

constexpr float kSightMetres = 6.0f;  // farther than this a mark is too small to tell
// Allowed difference for each colour channel: 0.50 against 0.53 matches, 0.50 against 0.55 does
// not.
constexpr float kTintTolerance = 0.04f;

template <class T>
void AddOnce(std::vector<T>& list, T value) {
  if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

// Alpha is left out, so a tint matches whatever its transparency.
bool Near(const glm::vec4& a, const bg::Color& b) {
  return std::abs(a.r - b.r) < kTintTolerance && std::abs(a.g - b.g) < kTintTolerance &&
         std::abs(a.b - b.b) < kTintTolerance;
}

// On screen: in front of the eyes, inside the view and near enough to make out.
bool OnScreen(const bg::Camera& camera, const bg::RendererBase& r) {
  if (!r.enabled() || !r.gameObject()->activeInHierarchy()) return false;
  // One point stands for the whole part: a half-visible part counts or not by where the middle of
  // its bounds falls.
  const glm::vec3 centre = r.worldBounds().center();
  const glm::vec4 clip = camera.ProjectionMatrix(camera.aspect()) * camera.ViewMatrix() * glm::vec4(centre, 1.0f);
  // Points behind the eyes have a negative w, and dividing by it would mirror them into the view.
  // The small margin also keeps the division below away from zero.
  if (clip.w <= 0.05f) return false;
  const glm::vec3 ndc = glm::vec3(clip) / clip.w;
  if (std::abs(ndc.x) > 1.0f || std::abs(ndc.y) > 1.0f) return false;
  return glm::distance(camera.transform()->position(), centre) <= kSightMetres;
}

// The clothing is drawn see-through: the scanner's effect is on and has run its course.
bool ClothingDissolved() {
  const SurvivorManager* manager = SurvivorManager::StoredInstance();
  const bg::DissolveController* c = manager ? manager->Controller() : nullptr;
  // The effect has to be enabled and at least 95 percent through; without a manager or controller
  // the clothing counts as solid.
  return c && c->state() == bg::DissolveState::Enabled && c->amount() >= 0.95f;
}

void AddScar(Sight& sight, ScarType kind) {
  // The number only has meaning together with its category, because each category casts it to a
  // different enum. Cast to the wrong one, it would name an unrelated sign.
  const int sign = SignCatalogue::SignOf(kind);
  switch (SignCatalogue::CategoryOf(kind)) {
    case SymptomType::NotInfector: sight.Add(static_cast<NotInfector>(sign)); break;
    case SymptomType::PossibleInfector: sight.Add(static_cast<PossibleInfector>(sign)); break;
    case SymptomType::DefiniteInfector: sight.Add(static_cast<DefiniteInfector>(sign)); break;
  }
}

int DominantBone(const bg::Mesh& mesh, size_t v) {
  // -1 stands for a vertex without skinning data.
  if (v >= mesh.boneWeights.size() || v >= mesh.boneIndices.size()) return -1;
  const glm::vec4 w = mesh.boneWeights[v];
  // On equal weights the earlier slot stays. Weights (0.2, 0.5, 0.3, 0) pick slot 1, whose bone
  // index is returned.
  int best = 0;
  for (int k = 1; k < 4; ++k)
    if (w[k] > w[best]) best = k;
  return mesh.boneIndices[v][best];
}

// Where on the body (the mesh's rest pose) a scar picture lands, from the texture's placement: the
// body's vertices whose UVs fall inside it, and the bone most of them follow.
struct Spot {
  // The average rest-pose position of the vertices under the picture, which is meaningful only
  // when `found` is true.
  glm::vec3 at{0};
  int bone = -1;
  bool found = false;
};
Spot SpotOf(const bg::Mesh& body, const glm::vec4& st) {
  Spot spot;
  const glm::vec2 offset(st.x, st.y), scale(st.z, st.w);
  // A zero scale has no inverse, so the spot is reported as not found.
  if (scale.x == 0 || scale.y == 0) return spot;
  // The texture is sampled at uv * scale + offset, so this solves for the body UVs where that
  // gives 0 and 1. With scale 4 and offset -1 the picture covers 0.25 to 0.5.
  const glm::vec2 a = -offset / scale, b = (glm::vec2(1) - offset) / scale;
  // A negative scale mirrors the picture and swaps the two ends, so they are put in order before
  // the range test.
  const glm::vec2 lo = glm::min(a, b), hi = glm::max(a, b);
  std::vector<int> bones;
  int count = 0;
  for (size_t v = 0; v < body.positions.size() && v < body.uvs.size(); ++v) {
    const glm::vec2 uv = body.uvs[v];
    if (uv.x < lo.x || uv.y < lo.y || uv.x > hi.x || uv.y > hi.y) continue;
    spot.at += body.positions[v];
    ++count;
    bones.push_back(DominantBone(body, v));
  }
  // No vertex lies inside the picture, and the average below would divide by zero.
  if (count == 0) return spot;
  spot.at /= static_cast<float>(count);
  // Sorting puts equal bones side by side, so the longest run is the most common bone. For 3, 3,
  // 7, 7, 7 that is 7; on a tie the lower index stays, as only a longer run replaces it.
  std::sort(bones.begin(), bones.end());
  int run = 0, bestRun = 0;
  for (size_t i = 0; i < bones.size(); ++i) {
    run = i > 0 && bones[i] == bones[i - 1] ? run + 1 : 1;
    if (run > bestRun) {
      bestRun = run;
      spot.bone = bones[i];
    }
  }
  spot.found = true;
  return spot;
}

// A worn garment is drawn over the spot: it has surface there that moves with the same bone (so a
// trouser leg beside a hanging hand does not count as a sleeve).
bool Covered(const KT_Survivor& s, const Spot& spot) {
  // Measured between rest-pose positions, so the survivor's current pose has no effect on the
  // result. Bone indices are compared directly, which needs the garment and the body to number
  // their bones alike.
  constexpr float kCover = 0.1f;
  for (BodyType type : {BodyType::Shirt, BodyType::Coat, BodyType::Leg, BodyType::Shoe}) {
    const BodyPart* part = s.ActivePart(type);
    // A garment that is missing, hidden or without a mesh covers nothing.
    if (!part || !part->Skinned || !part->Skinned->gameObject()->activeInHierarchy() || !part->Skinned->mesh) continue;
    const bg::Mesh& mesh = *part->Skinned->mesh;
    for (size_t v = 0; v < mesh.positions.size(); ++v)
      if (glm::distance(mesh.positions[v], spot.at) < kCover && (spot.bone < 0 || DominantBone(mesh, v) == spot.bone))
        return true;
  }
  return false;
}

// The scar pictures the guide shows, found among the textures the skin is drawn with. On the body
// only those not under clothing count, unless the scanner has the clothing dissolved.
void ReadSkin(Sight& sight, const KT_Survivor& s, const bg::Material& skin, bool head, const bg::Mesh* body = nullptr,
              bool bared = true) {
  const SurvivorManager* manager = SurvivorManager::StoredInstance();
  if (manager) {
    // The tints are tested independently of each other, and red skin is accepted on the head only.
    const glm::vec4 tint = skin.GetColor("_BaseColor");
    if (head && Near(tint, manager->RedSkin())) sight.Add(NotInfector::RedSkin);
    if (Near(tint, manager->PaleSkin())) sight.Add(PossibleInfector::PaleSkin);
    if (Near(tint, manager->GreenSkin())) sight.Add(DefiniteInfector::GreenSkin);
  }
  for (const auto& [property, texture] : skin.textures()) {
    // The base map is the skin's own picture, not a scar laid over it.
    if (!texture || property == "_BaseMap") continue;
    for (const ScarData& kind : const_cast<KT_Survivor&>(s).ScarDatas()) {
      if (kind.DetailMap != texture) continue;
      // The head skips the clothing test. So does a body whose clothing is dissolved, which also
      // saves the walk over the mesh vertices.
      if (!head && !bared) {
        // Without a body mesh the spot stays not found, and the picture is left out rather than
        // guessed to be visible.
        const Spot spot = body ? SpotOf(*body, skin.TextureST(property)) : Spot{};
        if (!spot.found || Covered(s, spot)) continue;
      }
      AddScar(sight, kind.ScarType);
    }
  }
}

void ReadEyes(Sight& sight, const bg::Material& eyes) {
  const SurvivorManager* manager = SurvivorManager::StoredInstance();
  if (!manager) return;
  const glm::vec4 tint = eyes.GetColor("_BaseColor");
  if (Near(tint, manager->YellowEye())) sight.Add(NotInfector::YellowEyes);
  if (Near(tint, manager->ConjunctivitisEye())) sight.Add(PossibleInfector::Conjunctivitis);
  if (Near(tint, manager->RedEye())) sight.Add(DefiniteInfector::RedEyes);
}

// A violet trace glows where the beam's point lies on its part, within the beam's reach.
void ReadTraces(Sight& sight, const KT_Survivor& s, const bg::Camera& camera, BodyType type) {
  auto& twins = const_cast<KT_Survivor&>(s).RevealTwins(type);
  for (const auto& twin : twins) {
    // Each twin has its own screen test, since its bounds may differ from those of the part it
    // belongs to.
    if (!twin || !OnScreen(camera, *twin)) continue;
    const auto m = twin->sharedMaterial(0);
    if (!m) continue;
    const auto trace = m->GetTexture("_BaseMap");
    const glm::vec3 beam = glm::vec3(m->GetVector("_LightPosition"));
    const float reach = m->GetFloat("_LightRadius", 0);
    bg::Bounds b = twin->worldBounds();
    // Clamping gives the point of the box nearest to the beam. With a box from 0 to 1 in x and the
    // beam at x 1.5, that is 1, so a reach of 0.5 just touches it. A beam inside the box has
    // distance 0.
    const glm::vec3 nearest = glm::clamp(beam, b.min, b.max);
    if (reach <= 0 || glm::distance(nearest, beam) > reach) continue;
    // The null check on RevealMap matters: without it, a twin with no base map would match every
    // kind that has no reveal picture.
    for (const ScarData& kind : const_cast<KT_Survivor&>(s).ScarDatas())
      if (kind.RevealMap && kind.RevealMap == trace) {
        AddScar(sight, kind.ScarType);
        sight.violetTrace = true;
      }
  }
}

}  // namespace

void Sight::Add(NotInfector s) { AddOnce(harmless, s); }
void Sight::Add(PossibleInfector s) { AddOnce(possible, s); }
void Sight::Add(DefiniteInfector s) { AddOnce(definite, s); }

void Sight::Merge(const Sight& other) {
  for (NotInfector s : other.harmless) Add(s);
  for (PossibleInfector s : other.possible) Add(s);
  for (DefiniteInfector s : other.definite) Add(s);
  // The flags are only ever switched on here, so merging the looks of several frames keeps
  // whatever was seen in one of them.
  headSeen = headSeen || other.headSeen;
  skinBared = skinBared || other.skinBared;
  violetTrace = violetTrace || other.violetTrace;
}

bg::Camera* Eyes::Camera() {
  KT_CharacterMovement* body = KT_CharacterMovement::Instance();
  return body ? body->gameObject()->GetComponentInChildren<bg::Camera>() : nullptr;
}

KT_Survivor* Eyes::SurvivorNear(glm::vec3 place, float radius) {
  KT_Survivor* best = nullptr;
  // Starts at the radius, so one value serves as both the limit and the best so far. A survivor
  // exactly on the radius still counts.
  float bestDistance = radius;
  for (KT_Survivor* s : bg::World::Get().FindObjectsOfType<KT_Survivor>()) {
    if (!s->gameObject()->activeInHierarchy() || s->IsDeath) continue;
    const glm::vec3 at = s->transform()->position();
    const float d = glm::length(glm::vec2(at.x - place.x, at.z - place.z));
    if (d <= bestDistance) {
      best = s;
      bestDistance = d;
    }
  }
  return best;
}

std::optional<glm::vec3> Eyes::HeadPoint(const KT_Survivor& s) {
  const BodyPart* head = s.ActivePart(BodyType::Head);
  if (!head || !head->Skinned) return std::nullopt;
  return head->Skinned->worldBounds().center();
}

std::optional<glm::vec3> Eyes::ChestPoint(const KT_Survivor& s) {
  const BodyPart* body = s.ActivePart(BodyType::Body);
  if (!body || !body->Skinned) return std::nullopt;
  const bg::Bounds b = body->Skinned->worldBounds();
  // The chest is taken at 72 percent of the height of the body's bounds: for a box from y 0 to 1.5
  // that is 1.08.
  return glm::vec3(b.center().x, b.min.y + 0.72f * (b.max.y - b.min.y), b.center().z);
}

Sight Eyes::Look(const KT_Survivor& s) {
  Sight sight;
  const bg::Camera* camera = Camera();
  // Without a camera the sight comes back empty with headSeen false, which tells it apart from a
  // face that was seen and had no marks.
  if (!camera) return sight;
  if (const BodyPart* head = s.ActivePart(BodyType::Head); head && head->Skinned && OnScreen(*camera, *head->Skinned)) {
    sight.headSeen = true;
    // A negative index means the part has no such material, so eyes and skin are each checked
    // before use.
    if (head->EyeIndex >= 0)
      if (auto m = head->Skinned->sharedMaterial(head->EyeIndex)) ReadEyes(sight, *m);
    if (head->SkinIndex >= 0)
      if (auto m = head->Skinned->sharedMaterial(head->SkinIndex)) ReadSkin(sight, s, *m, true);
  }
  // Read once, so the skin and the traces below are judged by the same state of the clothing.
  const bool bared = ClothingDissolved();
  if (const BodyPart* body = s.ActivePart(BodyType::Body); body && body->Skinned && OnScreen(*camera, *body->Skinned)) {
    // Set only with the body on screen, so a dissolved but unseen body does not pass for an
    // examined one.
    sight.skinBared = bared;
    if (body->SkinIndex >= 0)
      if (auto m = body->Skinned->sharedMaterial(body->SkinIndex))
        ReadSkin(sight, s, *m, false, body->Skinned->mesh.get(), bared);
  }
  const KT_CharacterFlashlight* light = KT_CharacterFlashlight::StoredInstance();
  if (light && light->Mode() == FlashlightMode::Purple) {
    // Head traces need the face in view, and body traces need the clothing dissolved; the scar
    // pictures above can count on a clothed body, the traces cannot.
    if (sight.headSeen) ReadTraces(sight, s, *camera, BodyType::Head);
    if (bared) ReadTraces(sight, s, *camera, BodyType::Body);
  }
  return sight;
}

}  // namespace KT::autoplay
