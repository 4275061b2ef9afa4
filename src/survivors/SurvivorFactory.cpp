/*
 * Builds the survivor and bag object templates from the JSON files under content/survivors/ and
 * hands them to a SurvivorManager. SetUp is the way in: it registers textures and materials first,
 * because every later step finds them by name, then builds each template with its candidate parts,
 * scars, camera, bag and colliders. The results stay in one shared State, so later calls skip the
 * building and only fill in the manager. Reset empties that state. Missing names mostly fall back
 * to a default with a warning, while an unreadable core file makes SetUp return false.
 */
#include "survivors/SurvivorFactory.h"

#include <array>
#include <fstream>
#include <map>

#include <glm/gtc/quaternion.hpp>

#include "platform/anim/animator.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/collider.h"
#include "platform/physics/layers.h"
#include "platform/content/content.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/dissolve_controller.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/procedural_textures.h"
#include "platform/render/renderer.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/scene/assets.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/scene/transform.h"
#include "platform/text/json_value.h"
#include "core/KT_SpeakData.h"
#include "survivors/KT_Bag.h"
#include "survivors/KT_Object.h"
#include "survivors/KT_Survivor.h"
#include "survivors/KT_SurvivorCollision.h"
#include "survivors/SurvivorManager.h"
#include "survivors/SurvivorMeshes.h"

namespace KT::SurvivorFactory {
namespace {

using bg::JsonValue;
using bg::JsonView;

// Asks for the path on every call instead of keeping it, so reads after a change of content root
// go to the new one.
std::string Dir() { return bg::ContentPath("survivors/"); }

// Leaves `out` untouched on failure and logs the reason. The caller decides how much a missing
// file matters: SetUp gives up on the four core files but carries on without looks, scars or
// dialogs.
bool Read(const std::string& file, JsonValue& out) {
  std::ifstream in(Dir() + file);
  if (!in) {
    bg::log::Error("Survivor content: cannot read %s", file.c_str());
    return false;
  }
  std::optional<JsonValue> parsed = JsonValue::Parse(std::string(std::istreambuf_iterator<char>(in), {}));
  if (!parsed) {
    bg::log::Error("Survivor content: %s is not valid JSON", file.c_str());
    return false;
  }
  out = std::move(*parsed);
  return true;
}

float F(JsonView j) { return j.as(0.0f); }
// Three numbers are enough and get a fourth of 1, so [0.2, 0.4, 0.6] is an opaque colour. Anything
// shorter, or not an array, gives the default whole.
glm::vec4 V4(JsonView j, glm::vec4 def) {
  if (!j.is_array() || j.size() < 3) return def;
  return {F(j[0]), F(j[1]), F(j[2]), j.size() > 3 ? F(j[3]) : 1.0f};
}
glm::vec3 V3(JsonView j, glm::vec3 def = glm::vec3(0)) {
  if (!j.is_array() || j.size() < 3) return def;
  return {F(j[0]), F(j[1]), F(j[2])};
}
glm::vec2 V2(JsonView j, glm::vec2 def = glm::vec2(0)) {
  if (!j.is_array() || j.size() < 2) return def;
  return {F(j[0]), F(j[1])};
}
// A missing range becomes {-1, -1}, which BodyPart reads as no limit. The second number is
// exclusive: [0, 3] stands for candidates 0, 1 and 2.
glm::ivec2 Range(JsonView j) {
  if (!j.is_array() || j.size() < 2) return {-1, -1};
  return {j[0].as(0), j[1].as(0)};
}
// Member key when it is an array; iterating anything else gives nothing.
JsonView Arr(JsonView j, const char* key) { return j.find(key); }

template <class E>
E EnumFromName(const std::string& name, E def) {
  // A misspelt name does not stop the load; the entry is kept under the default value, and the
  // warning is the only trace.
  if (std::optional<E> value = bg::EnumFromName<E>(name)) return *value;
  bg::log::Warn("Survivor content: unknown name \"%s\"", name.c_str());
  return def;
}

// Textures and materials of our own, named assets beside the renderer's.
void LoadLooks() {
  // Textures are registered before materials, since a material looks up its texture by name.
  // Without the file nothing is registered here and Mat later makes plain materials for the names
  // it cannot find.
  JsonValue j;
  if (!Read("looks.json", j)) return;
  for (JsonView t : Arr(j.view(), "textures")) {
    bg::TextureParams p;
    // Keeps a typing slip from asking for an empty or huge image: 2000 becomes 1024 and 0 becomes
    // 4.
    p.size = std::clamp(t.value("size", 128), 4, 1024);
    p.seed = t.value("seed", 1u);
    p.colorA = V4(t.find("colorA"), p.colorA);
    p.colorB = V4(t.find("colorB"), p.colorB);
    p.scale = t.value("scale", p.scale);
    p.strength = t.value("strength", p.strength);
    p.tone = t.value("tone", p.tone);
    p.scar = bg::EnumFromName<bg::ScarKind>(t.value("scar", "cut")).value_or(bg::ScarKind::Cut);
    const std::string name = t.value("name", "");
    bg::TextureSet set = bg::ProceduralTextures::Generate(t.value("generator", ""), p);
    // An entry without a name, or whose generator yields no albedo, is skipped because nothing
    // could find or use it.
    if (name.empty() || !set.albedo) continue;
    set.albedo->name = name;
    if (t.value("clamp", false)) set.albedo->wrap = bg::TextureWrap::Clamp;
    bg::Assets::Register<bg::Texture>(name, set.albedo);
    if (set.normal) {
      // LoadScars finds the normal map by this same suffix, so the two must change together.
      set.normal->name = name + "_Normal";
      set.normal->wrap = set.albedo->wrap;
      bg::Assets::Register<bg::Texture>(set.normal->name, set.normal);
    }
  }
  for (JsonView m : Arr(j.view(), "materials")) {
    const std::string name = m.value("name", "");
    if (name.empty()) continue;
    // Works on an instance of the base so that the settings below do not alter the base itself.
    // Each material is registered at the end of its turn, so an entry can build on one listed
    // before it, but not on one listed after.
    auto base = bg::Assets::Get<bg::Material>(m.value("base", "Swatch"));
    auto mat = base ? base->Instance() : std::make_shared<bg::Material>();
    mat->name = name;
    if (m.contains("color")) mat->SetColor("_BaseColor", V4(m.find("color"), glm::vec4(1)));
    if (m.contains("texture")) mat->SetTexture("_BaseMap", bg::Assets::Get<bg::Texture>(m.value("texture", "")));
    if (m.contains("scale")) mat->SetTextureScale("_BaseMap", V2(m.find("scale"), glm::vec2(1)));
    if (m.value("transparent", false)) mat->blend = bg::BlendMode::Transparent;
    if (m.contains("smoothness")) mat->SetFloat("_Smoothness", m.value("smoothness", 0.3f));
    // Applied last, so a _Smoothness given here wins over the "smoothness" key above. Members that
    // are not numbers are ignored.
    m.find("floats").ForEachMember([&](std::string_view key, JsonView value) {
      if (value.is_number()) mat->SetFloat(std::string(key), F(value));
    });
    bg::Assets::Register<bg::Material>(name, mat);
  }
}

// Never returns null, so part lists keep their length and slot order even when a name is wrong.
// The fallback is not registered, so each further request for that name warns again and gets its
// own material.
bg::MaterialPtr Mat(const std::string& name) {
  if (auto m = bg::Assets::Get<bg::Material>(name)) return m;
  bg::log::Warn("Survivor content: no material \"%s\"", name.c_str());
  return std::make_shared<bg::Material>("Standard", name);
}

// Names that are not found are dropped without a warning, which moves the later ones up: of A,
// missing, B the result is A, B, with B at index 1.
std::vector<std::shared_ptr<bg::Texture>> Textures(JsonView part) {
  std::vector<std::shared_ptr<bg::Texture>> out;
  for (JsonView t : Arr(part, "textures"))
    if (auto tex = bg::Assets::Get<bg::Texture>(t.get_string())) out.push_back(tex);
  return out;
}

// Working data for one template, passed between the helpers while BuildTemplate runs. The skeleton
// and all meshes come from the same figure, so they agree in size. `heads` holds the shapes in
// candidate order and must be filled before hair, beards and hats are made to fit them.
struct TemplateBuild {
  KT_Survivor* survivor = nullptr;
  bg::GameObject* root = nullptr;
  bg::Transform* parts = nullptr;
  SurvivorMeshes::Figure figure;
  bg::Skeleton skeleton;
  std::vector<SurvivorMeshes::HeadShape> heads;
};

// One candidate: a hidden child with its skinned mesh and materials.
BodyPart AddPart(TemplateBuild& t, BodyType type, int index, const bg::MeshPtr& mesh,
                 std::vector<bg::MaterialPtr> materials, JsonView part) {
  bg::GameObject* go = bg::GameObject::Create(std::string(NameOf(type)) + std::to_string(index), t.parts);
  auto* r = go->AddComponent<bg::SkinnedMeshRenderer>();
  r->SetSkeleton(t.skeleton);
  r->mesh = mesh;
  r->materials = std::move(materials);
  // Every candidate starts hidden; otherwise all the alternatives of a slot would be drawn on top
  // of one another.
  go->SetActive(false);
  BodyPart p;
  p.BodyType = type;
  // Callers pass the list's size before adding the part, so Index is also its position in the
  // candidate list.
  p.Index = index;
  p.Skinned = r;
  p.Textures = Textures(part);
  p.SkinIndex = part.value("skinIndex", -1);
  p.EyeIndex = part.value("eyeIndex", -1);
  p.HairRange = Range(part.find("hair"));
  p.BeardRange = Range(part.find("beard"));
  p.HatRange = Range(part.find("hat"));
  p.IsShortShirt = part.value("sleeves", "long") == "short";
  return p;
}

// Material list of a part: "material" for one submesh or "materials" for several.
std::vector<bg::MaterialPtr> MaterialsOf(JsonView part, const char* fallback) {
  std::vector<bg::MaterialPtr> out;
  for (JsonView m : Arr(part, "materials")) out.push_back(Mat(m.get_string()));
  // "materials" wins when both keys are given; "material" and the fallback count only when that
  // list is empty. The result always has at least one entry.
  if (out.empty()) out.push_back(Mat(part.value("material", fallback)));
  return out;
}

// A hidden copy of a skin part drawn with the violet-light shader, for traces only that light shows.
void AddRevealTwin(TemplateBuild& t, KT_Survivor& s, BodyType type, const BodyPart& part) {
  bg::GameObject* go = bg::GameObject::Create("Reveal" + std::string(NameOf(type)) + std::to_string(part.Index), t.parts);
  auto* r = go->AddComponent<bg::SkinnedMeshRenderer>();
  r->SetSkeleton(t.skeleton);
  // Uses the part's own mesh and the same skeleton, so the twin covers the part exactly in every
  // pose they share.
  r->mesh = part.Skinned->mesh;
  r->materials = {Mat("SurvivorReveal")};
  // The part it lies on already casts this shadow.
  r->castShadows = false;
  go->SetActive(false);
  auto& twins = s.RevealTwins(type);
  // Keeps twins at the same index as their part, growing the list when needed: a part with Index 2
  // and an empty list gives three entries, the first two unset.
  if (twins.size() <= size_t(part.Index)) twins.resize(part.Index + 1);
  twins[part.Index] = r;
}

// An index past the end gives the last head, so with three heads 7 means heads[2]. With no heads
// it gives the default shape, which is static because a reference to it is returned.
const SurvivorMeshes::HeadShape& HeadOf(const TemplateBuild& t, size_t i) {
  static const SurvivorMeshes::HeadShape def;
  return t.heads.empty() ? def : t.heads[std::min(i, t.heads.size() - 1)];
}

// Reads the scar kinds and turns each variant's centre and size into the tiling and offset a
// material needs. It looks textures up by name, so LoadLooks must have run, and it needs the final
// number of heads. An unreadable file gives an empty list.
std::vector<ScarData> LoadScars(int headCount) {
  JsonValue j;
  std::vector<ScarData> out;
  if (!Read("scars.json", j)) return out;
  const JsonView slots = j.view().find("slots");
  // The body region decides which detail slot of the material takes the scar. Slot "2" gives
  // _DetailMap2 and _DetailNormalMap2; a region without an entry uses slot 0.
  auto slotOf = [&](const std::string& region) { return slots.value(region, std::string("0")); };
  auto variant = [&](JsonView v, PaintType region, int index, int headIndex) {
    ScarDetailData d;
    d.PaintName = v.value("name", "");
    d.PaintType = region;
    d.Index = index;
    d.HeadIndex = headIndex;
    const std::string slot = slotOf(std::string(NameOf(region)));
    d.MapName = "_DetailMap" + slot;
    d.NormalMapName = "_DetailNormalMap" + slot;
    // Where the mark lands on the region's UVs: a centre and a size, with some jitter.
    const glm::vec2 centre = V2(v.find("centre"), {0.5f, 0.5f});
    // The lower limit keeps the divisions below away from zero and caps the tiling at 100.
    const glm::vec2 size = glm::max(V2(v.find("size"), {0.2f, 0.2f}), glm::vec2(0.01f));
    const glm::vec2 jitter = V2(v.find("jitter"));
    // Texture coordinates become uv * tiling + offset. Size 0.2 gives tiling 5, and centre 0.5
    // gives offset -(0.5 - 0.1) / 0.2 = -2, so UV 0.4 maps to 0 and UV 0.6 to 1: the texture
    // exactly fills the mark.
    d.Tiling = 1.0f / size;
    const glm::vec2 o = -(centre - size * 0.5f) / size;
    // Jitter is given in UV units and must be scaled like the offset: 0.02 at size 0.2 becomes
    // 0.1, so an offset of -2 ranges from -2.1 to -1.9.
    const glm::vec2 dj = jitter / size;
    d.OffsetX = {o.x - dj.x, o.x + dj.x};
    d.OffsetY = {o.y - dj.y, o.y + dj.y};
    d.OffsetXRanage = jitter.x > 0;
    d.OffsetYRanage = jitter.y > 0;
    // Without a positive jitter both ends are set to the fixed offset, so a negative value cannot
    // leave a reversed range.
    if (!d.OffsetXRanage) d.OffsetX = {o.x, o.x};
    if (!d.OffsetYRanage) d.OffsetY = {o.y, o.y};
    return d;
  };
  for (JsonView k : Arr(j.view(), "kinds")) {
    ScarData s;
    // An unknown kind is still added, as Herpes, after a warning.
    s.ScarType = EnumFromName(k.value("kind", ""), ScarType::Herpes);
    for (JsonView r : Arr(k, "regions")) s.PaintTypes.push_back(EnumFromName(r.get_string(), PaintType::Body));
    s.DetailMap = bg::Assets::Get<bg::Texture>(k.value("texture", ""));
    s.DetailNormalMap = bg::Assets::Get<bg::Texture>(k.value("texture", "") + "_Normal");
    if (k.contains("reveal")) s.RevealMap = bg::Assets::Get<bg::Texture>(k.value("reveal", ""));
    for (JsonView v : Arr(k, "variants")) {
      const PaintType region = EnumFromName(v.value("region", "Body"), PaintType::Body);
      // A head variant is written once and made for every head model.
      if (region == PaintType::Head) {
        // Index is the position in the finished list, not in the file: with three heads, the
        // second head variant in a list of head variants takes indices 3 to 5.
        for (int h = 0; h < headCount; ++h)
          s.ScarDetailDatas.push_back(variant(v, region, static_cast<int>(s.ScarDetailDatas.size()), h));
      } else {
        // Other regions do not depend on the head, so HeadIndex stays 0.
        s.ScarDetailDatas.push_back(variant(v, region, static_cast<int>(s.ScarDetailDatas.size()), 0));
      }
    }
    out.push_back(std::move(s));
  }
  return out;
}

// The body's working parts: the agent that walks it, its voice, the colliders the player's tools
// and body meet (off until creation ends) and the interaction volume.
void AddWorkingParts(TemplateBuild& t, JsonView behaviour) {
  KT_Survivor& s = *t.survivor;
  const JsonView aj = behaviour.find("agent");
  auto* agent = t.root->AddComponent<bg::NavAgent>();
  agent->speed = aj.value("speed", 1.4f);
  agent->acceleration = aj.value("acceleration", 6.0f);
  agent->angularSpeed = aj.value("angularSpeed", 240.0f);
  agent->stoppingDistance = aj.value("stoppingDistance", 0.15f);
  agent->radius = aj.value("radius", 0.3f);
  // Heights in the file are for a figure of height 1 and scale with the template: 1.8 at 0.95
  // gives 1.71. Radii are taken as written.
  agent->height = aj.value("height", 1.8f) * t.figure.height;
  // The agent moves the root but does not turn it.
  agent->updateRotation = false;
  // Survivors keep their places in the queue and in the Block; steering round each other in the
  // narrow spots of the checkpoint only jams them, so by default they do not.
  agent->obstacleAvoidance = aj.value("avoidance", false);
  // Creation switches it on once the body stands at its spawn.
  agent->SetEnabled(false);

  const JsonView vj = behaviour.find("voice");
  auto* voice = t.root->AddComponent<bg::AudioSource>();
  // Fully positional, so the voice comes from where the survivor stands.
  voice->spatialBlend = 1.0f;
  voice->volume = vj.value("volume", 1.0f);
  voice->minDistance = vj.value("minDistance", 1.5f);
  voice->maxDistance = vj.value("maxDistance", 25.0f);
  voice->SetOutput("SFX");

  const JsonView bj = behaviour.find("body");
  const float height = bj.value("height", 1.75f) * t.figure.height;
  const int survivorLayer = bg::LayerMask::NameToLayer("Survivor");
  t.root->layer = survivorLayer;
  auto* body = t.root->AddComponent<bg::CapsuleCollider>();
  body->radius = bj.value("radius", 0.28f);
  body->height = height;
  // Half the height up puts the bottom of the capsule at the root's origin, at the feet. A height
  // of 1.75 gives a centre at 0.875.
  body->center = glm::vec3(0, height * 0.5f, 0);
  body->material = "Flesh";
  body->SetEnabled(false);

  // A child of its own, because an object has one layer and this volume must be on Interact while
  // the body is on Survivor. It is wider than the body by default, 0.45 against 0.28, so the aim
  // need not be exact.
  bg::GameObject* volume = bg::GameObject::Create("SurvivorCollision", t.root->transform());
  volume->layer = bg::LayerMask::NameToLayer("Interact");
  auto* trigger = volume->AddComponent<bg::CapsuleCollider>();
  trigger->isTrigger = true;
  trigger->radius = bj.value("interactRadius", 0.45f);
  trigger->height = height;
  trigger->center = glm::vec3(0, height * 0.5f, 0);
  trigger->SetEnabled(false);
  auto* collision = volume->AddComponent<KT_SurvivorCollision>();
  collision->SetSurvivor(&s, trigger);

  s.SetBodyContent(agent, voice, {}, {bg::Ref<bg::Collider>(body), bg::Ref<bg::Collider>(trigger)}, collision);
  const JsonView wj = behaviour.find("walk");
  s.SetWalkPatience(wj.value("stuckSeconds", 4.0f), wj.value("stuckProgress", 0.3f), wj.value("offMeshReach", 60.0f),
                    wj.value("offMeshSlack", 0.5f));
  const JsonView fj = behaviour.find("face");
  s.SetFacePauses(V2(fj.find("eyebrowPause"), {1.5f, 5.0f}), V2(fj.find("eyeballPause"), {0.6f, 2.8f}));
}

// Clips by name; those not loaded yet are looked up again the next time the content is set up.
std::vector<std::shared_ptr<bg::AudioClip>> Clips(JsonView sounds, const char* kind) {
  std::vector<std::shared_ptr<bg::AudioClip>> out;
  for (JsonView name : Arr(sounds, kind))
    if (auto clip = bg::Assets::Get<bg::AudioClip>(name.get_string())) out.push_back(clip);
  return out;
}

// Builds one complete template. The order matters: heads come before hair, beards, hats and scars,
// which depend on their shapes or number, and the figure and skeleton come before everything that
// is worn. Each slot fills the survivor's own candidate list through a reference.
KT_Survivor* BuildTemplate(JsonView tj, JsonView shared, JsonView behaviour) {
  // A template's own list replaces the shared wardrobe list and is not merged with it. An empty
  // list therefore leaves the slot without candidates.
  auto list = [&](const char* key) { return tj.contains(key) ? Arr(tj, key) : Arr(shared, key); };
  TemplateBuild t;
  // Anything other than a valid Female counts as male, including an unknown name.
  t.figure.female = bg::EnumFromName<Sex>(tj.value("sex", "Male")) == Sex::Female;
  t.figure.height = tj.value("height", 1.0f);
  t.figure.build = tj.value("build", 0.5f);
  t.skeleton = bg::Skeleton::Humanoid(t.figure.height);
  t.root = bg::GameObject::Create(tj.value("name", "Survivor"));
  // Templates stay inactive for good; CopyWithLooks switches on the copy it makes.
  t.root->SetActive(false);
  t.survivor = t.root->AddComponent<KT_Survivor>();
  t.survivor->SetSex(t.figure.female ? Sex::Female : Sex::Male);
  t.parts = bg::GameObject::Create("Parts", t.root->transform())->transform();
  t.root->AddComponent<bg::Animator>()->SetController("Survivor");

  auto& bodies = t.survivor->MutableCandidates(BodyType::Body);
  // One mesh serves every body candidate; they differ only in materials and the settings AddPart
  // reads.
  const bg::MeshPtr bodyMesh = SurvivorMeshes::Body(t.figure);
  for (JsonView p : list("bodies"))
    bodies.push_back(AddPart(t, BodyType::Body, int(bodies.size()), bodyMesh, MaterialsOf(p, "SkinMedium"), p));
  // Body and head are the only slots that get twins. AddRevealTwin needs the part's renderer, so
  // it runs once the list is filled.
  for (const BodyPart& b : bodies) AddRevealTwin(t, *t.survivor, BodyType::Body, b);

  auto& heads = t.survivor->MutableCandidates(BodyType::Head);
  for (JsonView p : list("heads")) {
    SurvivorMeshes::HeadShape h;
    const JsonView sj = p.find("shape");
    h.width = sj.value("width", 1.0f);
    h.height = sj.value("height", 1.0f);
    h.depth = sj.value("depth", 1.0f);
    h.jaw = sj.value("jaw", 1.0f);
    h.nose = sj.value("nose", 1.0f);
    h.chin = sj.value("chin", 0.0f);
    // Pushed in step with the candidate below, so the same index finds a head's shape and its
    // part.
    t.heads.push_back(h);
    heads.push_back(AddPart(t, BodyType::Head, int(heads.size()), SurvivorMeshes::Head(t.figure, h),
                            {Mat(p.value("skin", "SkinMedium")), Mat("SurvivorEyes"), Mat("SurvivorFeatures")}, p));
    // The glasses sit a little further out on a deeper face.
    const float depth = (h.depth - 1.0f) * 0.106f * t.figure.height;
    // One entry per head, in head order. A depth of 1.1 at height 1 moves the glasses 0.1 * 0.106
    // = 0.0106 forward; the rotation is the identity.
    t.survivor->GlassTrans().push_back(TransformData(glm::vec3(0, 0, depth), glm::quat(1, 0, 0, 0)));
  }

  for (const BodyPart& h : heads) AddRevealTwin(t, *t.survivor, BodyType::Head, h);

  // Hair, beards and hats fit the first head of their range; the shapes are close enough to share.
  auto& hairs = t.survivor->MutableCandidates(BodyType::Hair);
  for (JsonView p : list("hairs"))
    hairs.push_back(AddPart(t, BodyType::Hair, int(hairs.size()),
                            SurvivorMeshes::Hair(t.figure, HeadOf(t, p.value("head", 0)), p.value("style", "crop")),
                            MaterialsOf(p, "SurvivorHair"), p));
  auto& beards = t.survivor->MutableCandidates(BodyType::Beard);
  for (JsonView p : list("beards")) {
    std::vector<bg::MaterialPtr> mats;
    // The material list needs one slot per beard type, and all of them start from the same named
    // material.
    for (int i = 0; i < BeardTypeCount; ++i) mats.push_back(Mat(p.value("material", "SurvivorHair")));
    beards.push_back(AddPart(t, BodyType::Beard, int(beards.size()),
                             SurvivorMeshes::Beard(t.figure, HeadOf(t, p.value("head", 0)), p.value("size", 1.0f)), mats, p));
  }
  auto& hats = t.survivor->MutableCandidates(BodyType::Hat);
  for (JsonView p : list("hats"))
    hats.push_back(AddPart(t, BodyType::Hat, int(hats.size()),
                           SurvivorMeshes::Hat(t.figure, HeadOf(t, p.value("head", 0)), p.value("style", "cap")),
                           {Mat(p.value("material", "SurvivorCapOlive")), Mat("SurvivorHair")}, p));
  auto& shirts = t.survivor->MutableCandidates(BodyType::Shirt);
  // "sleeves" is read here for the mesh and again in AddPart for IsShortShirt. Both test for
  // "short" and treat any other word as long, and they must keep agreeing.
  for (JsonView p : list("shirts"))
    shirts.push_back(AddPart(t, BodyType::Shirt, int(shirts.size()),
                             SurvivorMeshes::Shirt(t.figure, p.value("sleeves", "long") == "short", p.value("loose", 0.0f),
                                                   p.value("collar", false)),
                             MaterialsOf(p, "SurvivorCloth"), p));
  auto& coats = t.survivor->MutableCandidates(BodyType::Coat);
  for (JsonView p : list("coats"))
    coats.push_back(AddPart(t, BodyType::Coat, int(coats.size()), SurvivorMeshes::Coat(t.figure, p.value("style", "jacket")),
                            MaterialsOf(p, "SurvivorCloth"), p));
  auto& legs = t.survivor->MutableCandidates(BodyType::Leg);
  for (JsonView p : list("legs"))
    legs.push_back(AddPart(t, BodyType::Leg, int(legs.size()), SurvivorMeshes::Legs(t.figure, p.value("style", "trousers")),
                           MaterialsOf(p, "SurvivorCloth"), p));
  auto& shoes = t.survivor->MutableCandidates(BodyType::Shoe);
  for (JsonView p : list("shoes"))
    shoes.push_back(AddPart(t, BodyType::Shoe, int(shoes.size()), SurvivorMeshes::Shoes(t.figure, p.value("style", "sneakers")),
                            MaterialsOf(p, "SurvivorShoe"), p));
  // Glasses are not body part candidates: they go into GlassParts as plain objects, and GlassTrans
  // holds their shift for each head.
  for (JsonView p : list("glasses")) {
    bg::GameObject* go = bg::GameObject::Create("Glasses" + std::to_string(t.survivor->GlassParts().size()), t.parts);
    auto* r = go->AddComponent<bg::SkinnedMeshRenderer>();
    r->SetSkeleton(t.skeleton);
    r->mesh = SurvivorMeshes::Glasses(t.figure, p.value("style", "round"));
    r->materials = {Mat(p.value("frame", "SurvivorFrame")), Mat(p.value("lens", "SurvivorLens"))};
    go->SetActive(false);
    t.survivor->GlassParts().emplace_back(go);
  }

  // Has to wait for the heads, because head variants are made once per head.
  t.survivor->ScarDatas() = LoadScars(static_cast<int>(heads.size()));

  // The papers' camera: straight in front of the face, drawing into its own target only.
  const JsonView cam = tj.find("photoCamera");
  bg::GameObject* camObj = bg::GameObject::Create("PhotoCamera", t.root->transform());
  {
    // The rest pose gives the head's place before any animation has run; column 3 of its model
    // matrix is the position.
    std::array<glm::mat4, bg::kHumanBoneCount> model;
    t.skeleton.ModelMatrices(t.skeleton.rest, model);
    const glm::vec3 head = glm::vec3(model[int(bg::HumanBone::Head)][3]);
    const glm::vec3 aim = head + V3(cam.find("aim"), {0, 0.08f, 0}) * t.figure.height;
    // The face looks along +z, so the camera stands out on that side and turns half round to look
    // back. With the defaults, a head at (0, 1.6, 0) on a figure of height 1 puts it at (0, 1.68,
    // 0.75).
    camObj->transform()->SetLocalPosition(aim + glm::vec3(0, 0, cam.value("distance", 0.75f)));
    camObj->transform()->SetLocalEulerAngles({0, 180, 0});
  }
  auto* camera = camObj->AddComponent<bg::Camera>();
  camera->fieldOfView = cam.value("fieldOfView", 20.0f);
  camera->nearClipPlane = 0.05f;
  camera->farClipPlane = 20.0f;
  camera->clearFlags = bg::CameraClear::SolidColor;
  camera->backgroundColor = V4(cam.find("background"), {0.78f, 0.8f, 0.76f, 1});
  // Belongs to the template. CopyWithLooks gives each copy a new target of the same size, as a
  // shared one would mix up the photos.
  camera->targetTexture = std::make_shared<bg::RenderTexture>(512, 512);
  camera->depth = -10;
  // A soft flash beside the lens, so every papers photo shows a lit face whatever the sun does.
  auto* flash = bg::GameObject::Create("PhotoFlash", camObj->transform())->AddComponent<bg::Light>();
  // Relative to the camera, so the light keeps its place beside the lens when the camera is moved.
  flash->transform()->SetLocalPosition({0.25f, 0.15f, 0});
  flash->type = bg::LightType::Point;
  flash->color = V4(cam.find("flashColor"), {1.0f, 0.97f, 0.92f, 1});
  flash->intensity = cam.value("flashIntensity", 1.6f);
  flash->range = 2.5f;
  // The flash is a child of the camera, so this turns off both the drawing and the light.
  camObj->SetActive(false);
  t.survivor->SetPhotoCamera(camera);

  // The bag hangs on the back, hidden until the survivor carries one.
  const JsonView bagj = tj.find("bag");
  bg::GameObject* bagPoint = bg::GameObject::Create("BagPoint", t.root->transform());
  // The default z of -0.2 is behind the body, since the face looks along +z.
  bagPoint->transform()->SetLocalPosition(V3(bagj.find("position"), {0, 1.15f, -0.2f}));
  bg::GameObject* bagObj = bg::GameObject::Create("Bag", bagPoint->transform());
  auto* bag = bagObj->AddComponent<KT_Bag>();
  bag->SetSurvivor(t.survivor);
  auto* bagLook = bg::GameObject::Create("BagLook", bagObj->transform())->AddComponent<bg::MeshRenderer>();
  bagLook->mesh = bg::MeshBuilder::RoundedBox(V3(bagj.find("size"), {0.3f, 0.38f, 0.16f}), 0.05f, 2);
  bagLook->materials = {Mat(bagj.value("material", "SurvivorBag"))};
  // The player aims at the bag on the table through this volume.
  bagObj->layer = bg::LayerMask::NameToLayer("Bag");
  auto* bagAim = bagObj->AddComponent<bg::BoxCollider>();
  bagAim->isTrigger = true;
  // Same key and default as the mesh above; change both together, or the aimed volume no longer
  // matches the visible bag.
  bagAim->size = V3(bagj.find("size"), {0.3f, 0.38f, 0.16f});
  bagObj->SetActive(false);
  t.survivor->SetBag(bag, bagPoint->transform());
  AddWorkingParts(t, behaviour);
  return t.survivor;
}

// Builds the objects of one type as hidden children of `holder`, each put together from simple
// pieces. An object's template index is its position in the list, so reordering the file renumbers
// them.
std::vector<bg::Ref<KT_Object>> BuildObjects(JsonView list, ObjectType type, bg::Transform* holder) {
  std::vector<bg::Ref<KT_Object>> out;
  for (JsonView o : list) {
    bg::GameObject* go = bg::GameObject::Create(o.value("name", "Object"), holder);
    auto* obj = go->AddComponent<KT_Object>();
    obj->SetTemplate(static_cast<int>(out.size()), type, std::clamp(o.value("grid", 1), 1, 3), V3(o.find("placePos")),
                     V3(o.find("placeAng")), o.value("infectionMarkers", false));
    // Starts inside out so that the first piece sets both corners. With no pieces lo stays above
    // hi, which the test below uses to leave out the collider.
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (JsonView piece : Arr(o, "pieces")) {
      bg::GameObject* pg = bg::GameObject::Create("Piece", go->transform());
      pg->transform()->SetLocalPosition(V3(piece.find("position")));
      pg->transform()->SetLocalEulerAngles(V3(piece.find("rotation")));
      auto* r = pg->AddComponent<bg::MeshRenderer>();
      const std::string shape = piece.value("shape", "box");
      const glm::vec3 size = V3(piece.find("size"), glm::vec3(0.1f));
      // `size` is read by shape: cylinder and capsule take x as diameter and y as height and
      // ignore z, while a sphere is a ball of diameter 1 scaled on all three axes. Any other word
      // gives a box, its edges rounded by 15 percent of the shortest side, 0.015 for a side of
      // 0.1.
      if (shape == "cylinder")
        r->mesh = bg::MeshBuilder::Cylinder(size.x * 0.5f, size.y, 16);
      else if (shape == "sphere")
        r->mesh = bg::MeshBuilder::Sphere(0.5f, 14, 10), pg->transform()->SetLocalScale(size);
      else if (shape == "capsule")
        r->mesh = bg::MeshBuilder::Capsule(size.x * 0.5f, size.y, 12, 4);
      else
        r->mesh = bg::MeshBuilder::RoundedBox(size, std::min({size.x, size.y, size.z}) * 0.15f, 1);
      r->materials = {Mat(piece.value("material", "SurvivorCloth"))};
      lo = glm::min(lo, V3(piece.find("position")) - size * 0.5f);
      hi = glm::max(hi, V3(piece.find("position")) + size * 0.5f);
    }
    // The player aims at the object on the table through a volume round its pieces.
    if (lo.x <= hi.x) {
      go->layer = bg::LayerMask::NameToLayer("Item");
      auto* aim = go->AddComponent<bg::BoxCollider>();
      aim->isTrigger = true;
      aim->center = (lo + hi) * 0.5f;
      // The minimum thickness keeps flat things easy to hit: 0.3 by 0.002 by 0.2 becomes 0.3 by
      // 0.04 by 0.2.
      aim->size = glm::max(hi - lo, glm::vec3(0.04f));
    }
    go->SetActive(false);
    out.emplace_back(obj);
  }
  return out;
}

// What is kept between SetUp calls. The Refs can turn empty when the scene objects go away, which
// SetUp checks for the templates. Tints and behaviour stay as whole JSON values because each SetUp
// reads colours and sound names from them again.
struct Built {
  std::vector<bg::Ref<KT_Survivor>> templates;
  std::map<ObjectType, std::vector<bg::Ref<KT_Object>>> objects;
  std::shared_ptr<bg::Material> alpha;
  std::vector<bg::Color> hair;
  JsonValue tints;
  JsonValue behaviour;
  bool done = false;
};
// Created on first use, so it does not depend on the order in which static objects of different
// source files are set up.
Built& State() {
  static Built b;
  return b;
}

}  // namespace

// Clears `done`, so the next SetUp reads the files again. A manager that has already been given
// templates is not changed by this.
void Reset() { State() = Built{}; }

// Builds the content if needed, then gives the manager what it lacks. It can be called repeatedly:
// templates, objects, alpha material and controller are set only where the manager has none, while
// clips and colours are set every time. It returns false only when one of the four core files
// cannot be read.
bool SetUp(SurvivorManager& manager) {
  Built& st = State();
  // The templates are scene objects and may have been destroyed since the last call, so `done`
  // alone is not enough. One lost template rebuilds everything, and an empty list counts as lost.
  const bool alive = !st.templates.empty() && std::all_of(st.templates.begin(), st.templates.end(), [](auto& r) { return bool(r); });
  if (!st.done || !alive) {
    // The renderer's content comes first, as our materials are built on its named ones.
    bg::LoadRenderContent();
    LoadLooks();
    JsonValue bodies, objects, tints, behaviour;
    if (!Read("bodies.json", bodies) || !Read("objects.json", objects) || !Read("tints.json", tints) ||
        !Read("behaviour.json", behaviour))
      return false;
    // Cleared only after all four files were read, so a failed read leaves the earlier state as it
    // was.
    st = Built{};
    const JsonView shared = bodies.view().find("wardrobe");
    for (JsonView tj : Arr(bodies.view(), "templates"))
      st.templates.emplace_back(BuildTemplate(tj, shared, behaviour.view()));
    st.behaviour = behaviour;
    bg::GameObject* holder = bg::GameObject::Create("BagObjectTemplates");
    // With the holder inactive, no template object shows, whatever its own state.
    holder->SetActive(false);
    st.objects[ObjectType::Normal] = BuildObjects(Arr(objects.view(), "normal"), ObjectType::Normal, holder->transform());
    st.objects[ObjectType::Weapon] = BuildObjects(Arr(objects.view(), "weapon"), ObjectType::Weapon, holder->transform());
    st.objects[ObjectType::ZombieBaggage] = BuildObjects(Arr(objects.view(), "zombie"), ObjectType::ZombieBaggage, holder->transform());
    st.alpha = Mat(tints.view().value("alphaMaterial", "Transparent"));
    for (JsonView c : Arr(tints.view(), "hairColors")) st.hair.push_back(bg::Color(V4(c, glm::vec4(0, 0, 0, 1))));
    st.tints = tints;
    // Set last, so content counts as built only once every step above has finished.
    st.done = true;
  }
  if (manager.AllSurvivors().empty()) manager.SetTemplates(st.templates);
  // Runs on every call, so clips loaded since the last one are picked up.
  const JsonView sounds = st.behaviour.view().find("sounds");
  for (auto& t : st.templates)
    if (t) t->SetClips(Clips(sounds, "scream"), Clips(sounds, "sneeze"), Clips(sounds, "cough"), Clips(sounds, "hiccups"));
  for (auto& [type, list] : st.objects)
    if (manager.Pre(type).empty()) manager.SetObjectTemplates(type, list);
  if (!manager.AlphaMat()) manager.SetAlphaMat(st.alpha);
  // Each colour falls back to the manager's present one, so a tint missing from the file changes
  // nothing.
  manager.SetContentColours(st.hair, V4(st.tints.view().find("yellowEye"), manager.YellowEye()),
                            V4(st.tints.view().find("redEye"), manager.RedEye()),
                            V4(st.tints.view().find("conjunctivitisEye"), manager.ConjunctivitisEye()),
                            V4(st.tints.view().find("redSkin"), manager.RedSkin()),
                            V4(st.tints.view().find("paleSkin"), manager.PaleSkin()),
                            V4(st.tints.view().find("greenSkin"), manager.GreenSkin()));
  // Not kept in State but read on every call. If it fails, the manager keeps the dialogs it had
  // and SetUp still succeeds.
  JsonValue dialogs;
  if (Read("dialogs.json", dialogs)) {
    // A line is the registered spoken line with its voices, or at least its subtitle.
    auto lines = [&](const char* kind) {
      SurvivorManager::Lines out;
      for (JsonView k : Arr(dialogs.view(), kind)) {
        const std::string key = k.get_string();
        auto line = bg::Assets::Get<KT_SpeakData>(key);
        if (!line) {
          // Not registered under the key, so a later SetUp can still find the real line once it is
          // loaded.
          line = std::make_shared<KT_SpeakData>();
          line->SpeakStr = key;
        }
        out.push_back(line);
      }
      return out;
    };
    manager.SetDialogs(lines("inspection"), lines("liquidation"), lines("allowed"), lines("confiscation"), lines("quarantine"));
  }
  if (!manager.Controller()) {
    // Takes a controller already on the object before adding one, so there are never two from
    // here.
    auto* dissolve = manager.gameObject()->GetComponent<bg::DissolveController>();
    if (!dissolve) dissolve = manager.gameObject()->AddComponent<bg::DissolveController>();
    manager.SetController(dissolve);
  }
  return true;
}

}  // namespace KT::SurvivorFactory

namespace KT {

// Expects the manager on the same object and does nothing without one. The result of SetUp is
// ignored, so a failed load shows only in the log.
void KT_SurvivorContent::Awake() {
  if (SurvivorManager* manager = gameObject()->GetComponent<SurvivorManager>()) SurvivorFactory::SetUp(*manager);
}

BG_REGISTER_COMPONENT(KT_SurvivorContent);

}  // namespace KT
