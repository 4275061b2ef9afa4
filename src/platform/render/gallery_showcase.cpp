#include "platform/render/gallery_showcase.h"

#include <cmath>

#include "platform/anim/skeleton.h"
#include "platform/render/camera.h"
#include "platform/render/color_adjustments.h"
#include "platform/render/dissolve_controller.h"
#include "platform/render/humanoid_builder.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/render/trail_renderer.h"
#include "platform/scene/assets.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/time/time.h"

namespace bg {
BG_REGISTER_COMPONENT(GalleryShowcase);

namespace {

MaterialPtr Mat(const char* name) {
  if (MaterialPtr m = Assets::Get<Material>(name)) return m;
  auto m = std::make_shared<Material>("Standard", name);  // content missing: plain grey, still visible
  m->SetColor("_BaseColor", glm::vec4(0.7f, 0.7f, 0.7f, 1));
  Assets::Register<Material>(name, m);
  return m;
}

MeshPtr MeshNamed(const char* name) {
  if (MeshPtr m = Assets::Get<Mesh>(name)) return m;
  return Assets::Get<Mesh>("Box");
}

GameObject* Place(const char* name, Transform* parent, const glm::vec3& pos, const glm::vec3& euler = glm::vec3(0),
                  const glm::vec3& scale = glm::vec3(1)) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform()->SetLocalPosition(pos);
  go->transform()->SetLocalEulerAngles(euler);
  go->transform()->SetLocalScale(scale);
  return go;
}

MeshRenderer* Show(const char* name, Transform* parent, const char* mesh, const char* material, const glm::vec3& pos,
                   const glm::vec3& euler = glm::vec3(0), const glm::vec3& scale = glm::vec3(1)) {
  GameObject* go = Place(name, parent, pos, euler, scale);
  return go->AddComponent<MeshRenderer>(MeshNamed(mesh), Mat(material));
}

SkinnedMeshRenderer* Wear(GameObject* body, const char* name, const MeshPtr& mesh, std::vector<MaterialPtr> mats,
                          const Pose& pose) {
  GameObject* go = GameObject::Create(name, body->transform());
  auto* r = go->AddComponent<SkinnedMeshRenderer>();
  r->mesh = mesh;
  r->materials = std::move(mats);
  r->SetPose(pose);
  return r;
}

void Bend(Pose& pose, HumanBone bone, const glm::vec3& eulerDegrees) {
  BoneTransform& t = pose[int(bone)];
  t.rotation = t.rotation * EulerDegrees(eulerDegrees);
}

}  // namespace

void GalleryShowcase::Awake() {
  LoadRenderContent();
  if (m_BuildStage) BuildStage();
  BuildPrimitives();
  BuildSwatches();
  BuildHumans();
  BuildReveal();
  BuildLineAndTrail();
}

void GalleryShowcase::BuildStage() {
  Transform* root = transform();
  GameObject* cam = Place("Gallery Camera", root, {0.0f, 2.35f, -7.2f}, {9.0f, 0, 0});
  cam->tag = "MainCamera";
  auto* c = cam->AddComponent<Camera>();
  c->fieldOfView = 50;
  c->farClipPlane = 200;
  // Viewpoints for --camera: close looks at the people and at the violet light.
  GameObject* people = Place("Closeup People", root, {0.1f, 1.55f, -2.2f}, {6.0f, 0, 0});
  people->AddComponent<Camera>()->fieldOfView = 42;
  people->GetComponent<Camera>()->SetEnabled(false);
  GameObject* violet = Place("Closeup Violet", root, {1.9f, 1.6f, -0.6f}, {4.0f, 22.0f, 0});
  violet->AddComponent<Camera>()->fieldOfView = 45;
  violet->GetComponent<Camera>()->SetEnabled(false);
  auto* adj = cam->AddComponent<ColorAdjustments>();
  adj->saturation = -100;
  adj->area = glm::vec4(1.0f - m_GreyArea, 0, m_GreyArea, 1);

  GameObject* sun = Place("Sun", root, {0, 10, 0}, {38.0f, -55.0f, 0});
  auto* s = sun->AddComponent<Light>();
  s->type = LightType::Directional;
  s->color = {1.0f, 0.93f, 0.82f, 1};
  s->intensity = 1.6f;
  s->shadows = true;

  GameObject* settings = Place("Render Settings", root, glm::vec3(0));
  auto* rs = settings->AddComponent<RenderSettings>();
  rs->skyTop = {0.25f, 0.42f, 0.70f, 1};
  rs->skyHorizon = {0.86f, 0.80f, 0.70f, 1};
  rs->skyBottom = {0.40f, 0.37f, 0.33f, 1};
  rs->ambientSky = {0.55f, 0.65f, 0.85f, 1};
  rs->ambientEquator = {0.62f, 0.58f, 0.52f, 1};
  rs->ambientGround = {0.30f, 0.27f, 0.23f, 1};
  rs->ambientIntensity = 0.5f;
  rs->fog = FogMode::Exponential;
  rs->fogColor = rs->skyHorizon;
  rs->fogDensity = 0.018f;
}

void GalleryShowcase::BuildPrimitives() {
  Transform* root = Place("Primitives", transform(), glm::vec3(0))->transform();
  Show("Ground", root, "Ground", "Ground", {0, 0, 0});
  Show("Back Wall", root, "Wall", "ConcreteWall", {0, 1.7f, 5.0f}, {0, 0, 0}, {15.0f, 3.4f, 0.4f});
  // Front row: the straight-edged ones.
  Show("Box", root, "Block", "Hazard", {-5.5f, 0.5f, 0.2f}, {0, 18, 0});
  Show("Rounded Box", root, "Crate", "Wood", {-4.25f, 0.45f, -0.1f}, {0, -12, 0});
  Show("Cylinder", root, "Barrel", "MetalGreen", {-3.05f, 0.525f, 0.3f});
  Show("Extrusion Arrow", root, "Arrow", "FabricRed", {-1.95f, 0.3f, -0.6f}, {0, -20, 0}, glm::vec3(1.0f));
  // Back row: the round ones.
  Show("Cone", root, "TrafficCone", "Stripes", {-5.7f, 0.425f, 1.9f});
  Show("Sphere", root, "Ball", "Checks", {-4.55f, 0.45f, 2.0f}, {0, 30, 0});
  Show("Capsule", root, "Pill", "Fabric", {-3.35f, 0.55f, 2.1f});
  Show("Torus", root, "Ring", "Metal", {-2.35f, 0.5f, 1.6f}, {90, -25, 0});
  // Skin with a mark in each of its four scar slots, each slot with its own offset and scale.
  {
    MaterialPtr skin = Mat("SkinLight")->Instance();
    const char* marks[4] = {"ScarCut", "ScarBite", "ScarBurn", "ScarVeins"};
    const glm::vec2 offsets[4] = {{-0.1f, -0.15f}, {-1.3f, -0.2f}, {-0.2f, -1.25f}, {-1.25f, -1.3f}};
    for (int i = 0; i < 4; ++i) {
      const std::string map = "_DetailMap" + std::to_string(i), normal = "_DetailNormalMap" + std::to_string(i);
      skin->SetTexture(map, Assets::Get<Texture>(marks[i]));
      skin->SetTexture(normal, Assets::Get<Texture>(std::string(marks[i]) + "_Normal"));
      skin->SetTextureScale(map, {2.4f, 2.4f});
      skin->SetTextureOffset(map, offsets[i]);
    }
    GameObject* go = Place("Scar Sampler", root, {-1.35f, 0.75f, 1.7f}, {0, 200, 0}, glm::vec3(1.0f));
    go->AddComponent<MeshRenderer>(MeshBuilder::Capsule(0.34f, 1.5f, 28, 10), skin);
  }
  Show("Extrusion Star", root, "Star", "Lamp", {-4.9f, 1.35f, 4.6f}, {0, 0, 8}, glm::vec3(1.1f));
  // A merged mesh: a crate with a lid and a strap, three submeshes in one.
  static MeshPtr merged = [] {
    const MeshPtr body = MeshBuilder::RoundedBox({0.7f, 0.5f, 0.5f}, 0.04f, 2);
    const MeshPtr lid = MeshBuilder::Box({0.76f, 0.06f, 0.56f});
    const MeshPtr strap = MeshBuilder::Cylinder(0.04f, 0.76f, 12);
    glm::mat4 lidAt = glm::translate(glm::mat4(1), glm::vec3(0, 0.28f, 0));
    glm::mat4 strapAt = glm::rotate(glm::translate(glm::mat4(1), glm::vec3(0, 0.31f, 0)), glm::radians(90.0f), glm::vec3(0, 0, 1));
    MeshPtr m = MeshBuilder::Merge({{body.get(), glm::mat4(1), 0}, {lid.get(), lidAt, 1}, {strap.get(), strapAt, 2}});
    m->name = "SupplyCrate";
    Assets::Register<Mesh>("SupplyCrate", m);
    return m;
  }();
  for (int i = 0; i < 3; ++i) {
    GameObject* go = Place("Supply Crate", root, {-5.2f + i * 0.8f, 0.25f, -1.1f}, {0, -8.0f + i * 11, 0});
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = merged;
    r->materials = {Mat("MetalGreen"), Mat("Wood"), Mat("Hazard")};
  }
  // The grey strip on the right: colourful things that show the saturation cut.
  Show("Grey Ball", root, "Ball", "Checks", {5.4f, 0.45f, 0.6f});
  Show("Grey Cone", root, "TrafficCone", "Stripes", {4.7f, 0.425f, -0.3f});
  Show("Grey Box", root, "Block", "Hazard", {5.6f, 0.5f, 2.0f}, {0, -25, 0});
}

void GalleryShowcase::BuildSwatches() {
  Transform* root = Place("Texture Swatches", transform(), glm::vec3(0))->transform();
  const char* swatches[] = {"Concrete", "Noise", "Stripes", "Checks", "Fabric", "Denim",
                            "Wood",     "Metal", "SkinLight", "SkinMedium", "SkinDark"};
  const int n = int(std::size(swatches));
  for (int i = 0; i < n; ++i) {
    auto m = std::make_shared<Material>("Standard", std::string("Swatch ") + swatches[i]);
    m->SetTexture("_BaseMap", Assets::Get<Texture>(swatches[i]));
    if (TexturePtr normal = Assets::Get<Texture>(std::string(swatches[i]) + "_Normal")) {
      m->SetTexture("_BumpMap", normal);
      m->EnableKeyword("_NORMALMAP");
    }
    m->SetFloat("_Smoothness", std::string(swatches[i]) == "Metal" ? 0.7f : 0.3f);
    GameObject* go = Place(swatches[i], root, {-5.0f + i * 1.0f, 2.75f, 4.76f});
    go->AddComponent<MeshRenderer>(MeshNamed("Panel"), m);
  }
}

void GalleryShowcase::BuildHumans() {
  Transform* root = Place("Humans", transform(), glm::vec3(0))->transform();
  const Skeleton skeleton = Skeleton::Humanoid(1.0f);

  {  // A man waving: shirt, jeans, shoes, short hair.
    const HumanoidMeshes m = BuildHumanoid({0.55f, 1.0f, false});
    Pose pose = skeleton.rest;
    Bend(pose, HumanBone::RightUpperArm, {0, 0, 125});
    Bend(pose, HumanBone::RightLowerArm, {0, 0, 35});
    Bend(pose, HumanBone::LeftUpperArm, {-18, 0, -8});
    Bend(pose, HumanBone::LeftLowerArm, {-25, 0, 0});
    Bend(pose, HumanBone::LeftUpperLeg, {-16, 0, 0});
    Bend(pose, HumanBone::LeftLowerLeg, {14, 0, 0});
    Bend(pose, HumanBone::RightUpperLeg, {10, 0, 0});
    Bend(pose, HumanBone::Head, {-4, 12, 4});
    GameObject* man = Place("Waving Man", root, {-0.85f, 0, 0.4f}, {0, 166, 0});
    Wear(man, "Body", m.body, {Mat("SkinLight")}, pose);
    Wear(man, "Head", m.head, {Mat("SkinLight"), Mat("Eyes"), Mat("Hair")}, pose);
    Wear(man, "Hair", m.hairShort, {Mat("Hair")}, pose);
    Wear(man, "Beard", m.beard, {Mat("Hair"), Mat("Hair"), Mat("Transparent"), Mat("Hair")}, pose);
    Wear(man, "Shirt", m.shirt, {Mat("FabricRed")}, pose);
    Wear(man, "Pants", m.pants, {Mat("Denim")}, pose);
    Wear(man, "Shoes", m.shoes, {Mat("Shoe")}, pose);
  }
  {  // A woman under the scanner: the coat dissolves over a scarred body.
    const HumanoidMeshes m = BuildHumanoid({0.4f, 0.97f, true});
    const Skeleton sk = Skeleton::Humanoid(0.97f);
    Pose pose = sk.rest;
    Bend(pose, HumanBone::LeftUpperArm, {0, 0, -24});
    Bend(pose, HumanBone::RightUpperArm, {0, 0, 24});
    Bend(pose, HumanBone::LeftLowerArm, {-12, 0, 0});
    Bend(pose, HumanBone::RightLowerArm, {-12, 0, 0});
    Bend(pose, HumanBone::Head, {0, -10, 0});
    GameObject* woman = Place("Scanned Woman", root, {0.95f, 0, 0.9f}, {0, 192, 0});
    // Four scar slots, one per region: torso, left arm, right leg on the body; the cheek on the head.
    MaterialPtr skin = Mat("SkinMedium")->Instance();
    struct Slot {
      int slot;
      const char* texture;
      glm::vec4 region;  // where in the body's UV square
    };
    const Slot slots[] = {{0, "ScarCut", HumanoidMeshes::kTorsoUV},
                          {1, "ScarBite", HumanoidMeshes::kLeftArmUV},
                          {2, "ScarRash", HumanoidMeshes::kRightLegUV}};
    for (const Slot& s : slots) {
      const std::string map = "_DetailMap" + std::to_string(s.slot), normal = "_DetailNormalMap" + std::to_string(s.slot);
      skin->SetTexture(map, Assets::Get<Texture>(s.texture));
      skin->SetTexture(normal, Assets::Get<Texture>(std::string(s.texture) + "_Normal"));
      // The mark fills the middle of its region: uv * scale + offset maps the region onto 0..1.
      const glm::vec2 scale(1.0f / s.region.z, 1.0f / s.region.w);
      skin->SetTextureScale(map, scale * 1.4f);
      skin->SetTextureOffset(map, -glm::vec2(s.region) * scale * 1.4f - glm::vec2(0.2f));
    }
    MaterialPtr face = Mat("SkinMedium")->Instance();
    face->SetTexture("_DetailMap3", Assets::Get<Texture>("ScarBruise"));
    face->SetTexture("_DetailNormalMap3", Assets::Get<Texture>("ScarBruise_Normal"));
    face->SetTextureScale("_DetailMap3", {5.0f, 4.0f});
    face->SetTextureOffset("_DetailMap3", {-2.9f, -1.7f});
    Wear(woman, "Body", m.body, {skin}, pose);
    Wear(woman, "Head", m.head, {face, Mat("Eyes"), Mat("Hair")}, pose);
    auto* top = Wear(woman, "Shirt", m.shortShirt, {Mat("Fabric")->Instance()}, pose);
    Wear(woman, "Hair", m.hairLong, {Mat("Hair")}, pose);
    Wear(woman, "Pants", m.pants, {Mat("Denim")}, pose);
    Wear(woman, "Shoes", m.shoes, {Mat("Shoe")}, pose);
    MaterialPtr coatMat = Mat("Coat")->Instance();
    auto* coat = Wear(woman, "Coat", m.coat, {coatMat}, pose);
    auto* dissolve = woman->AddComponent<DissolveController>();
    dissolve->enabledAmount = m_DissolveAmount;
    dissolve->AddMaterial(coat->gameObject());
    dissolve->AddMaterial(top->gameObject());
    dissolve->SetState(DissolveState::Enabled);
    dissolve->SetAmount(m_DissolveAmount);
    m_dissolve = dissolve;
    // The scanner's glow ring around her.
    GameObject* ring = Place("Scanner Ring", woman->transform(), {0, 1.1f, 0}, {0, 0, 0}, {1.4f, 0.3f, 1.4f});
    ring->AddComponent<MeshRenderer>(MeshNamed("Ring"), Mat("ScanGlow"))->castShadows = false;
  }
  {  // A seated figure in plain clothes shows the rest pose with a bent sitting posture.
    const HumanoidMeshes m = BuildHumanoid({0.9f, 1.04f, false});
    const Skeleton sk = Skeleton::Humanoid(1.04f);
    Pose pose = sk.rest;
    Bend(pose, HumanBone::LeftUpperLeg, {-85, 0, -6});
    Bend(pose, HumanBone::RightUpperLeg, {-85, 0, 6});
    Bend(pose, HumanBone::LeftLowerLeg, {85, 0, 0});
    Bend(pose, HumanBone::RightLowerLeg, {85, 0, 0});
    Bend(pose, HumanBone::LeftUpperArm, {-40, 0, -6});
    Bend(pose, HumanBone::RightUpperArm, {-40, 0, 6});
    Bend(pose, HumanBone::LeftLowerArm, {-40, 0, 0});
    Bend(pose, HumanBone::RightLowerArm, {-40, 0, 0});
    Bend(pose, HumanBone::Spine, {8, 0, 0});
    pose[int(HumanBone::Hips)].position.y -= 0.45f;
    GameObject* sitter = Place("Seated Man", root, {-2.3f, 0.02f, 3.2f}, {0, 208, 0});
    Wear(sitter, "Body", m.body, {Mat("SkinDark")}, pose);
    Wear(sitter, "Head", m.head, {Mat("SkinDark"), Mat("Eyes"), Mat("Hair")}, pose);
    Wear(sitter, "Hat", m.hat, {Mat("Cap"), Mat("Hair")}, pose);
    Wear(sitter, "Shirt", m.shortShirt, {Mat("Fabric")}, pose);
    Wear(sitter, "Pants", m.pants, {Mat("Coat")}, pose);
    Wear(sitter, "Shoes", m.shoes, {Mat("Shoe")}, pose);
    Show("Seat", root, "Crate", "Wood", {-2.3f, 0.25f, 3.4f}, {0, 28, 0}, {0.75f, 0.55f, 0.75f});
  }
}

void GalleryShowcase::BuildReveal() {
  Transform* root = Place("Violet Light", transform(), glm::vec3(0))->transform();
  // A slab with a hidden mark that only the violet flashlight shows.
  Show("Reveal Slab", root, "Wall", "ConcreteWall", m_RevealPoint + glm::vec3(0, 0, 0.18f), {0, -8, 0}, {1.8f, 2.1f, 0.3f});
  MaterialPtr mark = Mat("RevealMark")->Instance();
  mark->SetVector("_LightPosition", glm::vec4(m_RevealPoint, 0));
  mark->SetFloat("_LightRadius", m_RevealRadius);
  GameObject* decal = Place("Hidden Mark", root, m_RevealPoint + glm::vec3(0, 0.1f, 0.015f), {-90, -8, 0}, {1.2f, 1.0f, 1.2f});
  auto* r = decal->AddComponent<MeshRenderer>(MeshNamed("Decal"), mark);
  r->castShadows = false;
  MaterialPtr hand = Mat("RevealHand")->Instance();
  hand->SetVector("_LightPosition", glm::vec4(m_RevealPoint, 0));
  hand->SetFloat("_LightRadius", m_RevealRadius);
  GameObject* hidden = Place("Hidden Trace", root, m_RevealPoint + glm::vec3(0.35f, -0.45f, 0.012f), {-90, -8, 0},
                             {0.9f, 1.0f, 0.9f});
  hidden->AddComponent<MeshRenderer>(MeshNamed("Decal"), hand)->castShadows = false;

  const glm::vec3 from = m_RevealPoint + glm::vec3(-1.1f, 1.6f, -2.6f);
  GameObject* spot = Place("Violet Spot", root, from);
  spot->transform()->LookAt(m_RevealPoint);
  auto* l = spot->AddComponent<Light>();
  l->type = LightType::Spot;
  l->color = {0.62f, 0.2f, 1.0f, 1};
  l->intensity = 14.0f;
  l->range = 7.0f;
  l->spotAngle = 34;
  l->innerSpotAngle = 18;
  l->shadows = true;
  // The flashlight itself.
  Show("Flashlight", spot->transform(), "Barrel", "Metal", {0, 0, -0.12f}, {90, 0, 0}, {0.12f, 0.28f, 0.12f});

  // A lamp post with a warm point light between the figures and the slab.
  Show("Lamp Post", root, "Post", "MetalGreen", {2.1f, 1.3f, -0.9f});
  Show("Lamp Bulb", root, "Bulb", "Lamp", {2.1f, 2.65f, -0.9f})->castShadows = false;
  GameObject* lamp = Place("Lamp Light", root, {2.1f, 2.45f, -0.9f});
  auto* pl = lamp->AddComponent<Light>();
  pl->type = LightType::Point;
  pl->color = {1.0f, 0.72f, 0.42f, 1};
  pl->intensity = 9.0f;
  pl->range = 6.5f;
}

void GalleryShowcase::BuildLineAndTrail() {
  Transform* root = Place("Lines", transform(), glm::vec3(0))->transform();
  GameObject* wave = Place("Pulse Line", root, {-1.9f, 2.75f, 1.2f});
  auto* line = wave->AddComponent<LineRenderer>();
  line->useWorldSpace = false;
  line->startWidth = line->endWidth = 0.035f;
  line->startColor = {0.3f, 1.0f, 0.45f, 1.0f};
  line->endColor = {0.3f, 1.0f, 0.45f, 0.15f};
  line->additive = true;
  line->SetPositionCount(120);
  m_line = line;

  m_orbiter = Place("Orbiting Light", root, {0.95f, 1.3f, 0.9f}, glm::vec3(0), glm::vec3(0.45f));
  m_orbiter->AddComponent<MeshRenderer>(MeshNamed("Bulb"), Mat("ScanGlow"))->castShadows = false;
  auto* trail = m_orbiter->AddComponent<TrailRenderer>();
  trail->time = 0.9f;
  trail->startWidth = 0.09f;
  trail->endWidth = 0.0f;
  trail->startColor = {0.45f, 0.95f, 1.0f, 1.0f};
  trail->endColor = {1.0f, 0.45f, 0.15f, 0.0f};
  trail->minVertexDistance = 0.03f;
}

void GalleryShowcase::Update() {
  m_clock += Time::deltaTime;
  if (GameObject* o = m_orbiter.get()) {
    const float a = m_clock * m_OrbitSpeed;
    o->transform()->SetLocalPosition({0.95f + std::cos(a) * m_OrbitRadius, 1.3f + 0.35f * std::sin(a * 2.0f),
                                      0.9f + std::sin(a) * m_OrbitRadius});
  }
  if (LineRenderer* l = m_line.get()) {
    // A heartbeat scrolling along the line, like the stethoscope's display.
    const int n = l->positionCount();
    for (int i = 0; i < n; ++i) {
      const float x = float(i) / float(n - 1);
      const float phase = std::fmod(x * 3.0f - m_clock * 0.8f + 100.0f, 1.0f);
      const float beat = phase < 0.1f ? std::sin(phase / 0.1f * 6.2831853f) * 0.22f * std::exp(-phase * 18.0f) * 4.0f : 0.0f;
      l->SetPosition(i, {x * 3.8f, beat, 0});
    }
  }
  if (DissolveController* d = m_dissolve.get(); d && m_DissolveCycle > 0) {
    // Scanner on for a cycle, off for a cycle, starting on.
    const bool on = std::fmod(m_clock, m_DissolveCycle * 2.0f) < m_DissolveCycle;
    d->SetState(on ? DissolveState::Enabled : DissolveState::Disabled);
  }
}

}  // namespace bg
