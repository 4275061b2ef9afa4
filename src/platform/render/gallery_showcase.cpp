/*
 * Builds a demonstration scene in code and animates it. Awake loads the shared content and then
 * runs the builders, which hang material samples, dressed figures, hidden marks and a line under
 * this object's Transform. The builders leave references to the dissolve, the line and the
 * orbiting object, and Update moves those three from one running clock, testing each reference
 * first. Shared materials are looked up by name and instanced where a builder changes them.
 */
#include "platform/render/gallery_showcase.h"

#include <cmath>

#include "platform/anim/animator.h"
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
#include "platform/scene/fields.h"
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

// An unknown name shows up as a box, which keeps the object visible in the scene.
MeshPtr MeshNamed(const char* name) {
  if (MeshPtr m = Assets::Get<Mesh>(name)) return m;
  return Assets::Get<Mesh>("Box");
}

// Position, angles in degrees and scale are all relative to the parent.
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

// Each garment is a child object with its own renderer. Body and clothes must get the same
// skeleton and pose, or the cloth would no longer follow the limbs beneath it.
SkinnedMeshRenderer* Wear(GameObject* body, const char* name, const MeshPtr& mesh, std::vector<MaterialPtr> mats,
                          const Pose& pose, const Skeleton& skeleton) {
  GameObject* go = GameObject::Create(name, body->transform());
  auto* r = go->AddComponent<SkinnedMeshRenderer>();
  r->SetSkeleton(skeleton);
  r->mesh = mesh;
  r->materials = std::move(mats);
  r->SetPose(pose);
  return r;
}

void Bend(Pose& pose, HumanBone bone, const glm::vec3& eulerDegrees) {
  BoneTransform& t = pose[int(bone)];
  // Multiplying on the right turns the bone about its own axes, on top of the rotation it already
  // has. Calls on the same bone add up, so start from a fresh copy of the rest pose.
  t.rotation = t.rotation * EulerDegrees(eulerDegrees);
}

}  // namespace

void GalleryShowcase::VisitFields(FieldVisitor& v) {
  v.Field("m_VioletLight", m_VioletLight);
  v.Field("m_SwatchStart", m_SwatchStart);
  v.Field("m_SwatchSpacing", m_SwatchSpacing);
  v.Field("m_OrbitRadius", m_OrbitRadius);
  v.Field("m_OrbitSpeed", m_OrbitSpeed);
  v.Field("m_DissolveAmount", m_DissolveAmount);
  v.Field("m_DissolveCycle", m_DissolveCycle);
  v.Field("m_RevealPoint", m_RevealPoint);
  v.Field("m_RevealRadius", m_RevealRadius);
  v.Field("m_ManPlace", m_ManPlace);
  v.Field("m_WomanPlace", m_WomanPlace);
  v.Field("m_SitterPlace", m_SitterPlace);
  v.Field("m_SamplerPlace", m_SamplerPlace);
  v.Field("m_IdlePlace", m_IdlePlace);
}

void GalleryShowcase::Awake() {
  LoadRenderContent();
  BuildScarSampler();
  BuildSwatches();
  BuildHumans();
  BuildReveal();
  BuildLineAndTrail();
}

void GalleryShowcase::BuildScarSampler() {
  // Skin with a mark in each of its four scar slots, each slot with its own offset and scale.
  MaterialPtr skin = Mat("SkinLight")->Instance();
  // The order matches the offsets below, and the index also picks the slot in the property names.
  const char* marks[4] = {"ScarCut", "ScarBite", "ScarBurn", "ScarVeins"};
  // Two columns by two rows on one side of the capsule (u runs around it, v along it).
  const glm::vec2 offsets[4] = {{-2.5f, -0.15f}, {-3.6f, -0.2f}, {-2.5f, -1.25f}, {-3.6f, -1.3f}};
  for (int i = 0; i < 4; ++i) {
    const std::string map = "_DetailMap" + std::to_string(i), normal = "_DetailNormalMap" + std::to_string(i);
    skin->SetTexture(map, Assets::Get<Texture>(marks[i]));
    skin->SetTexture(normal, Assets::Get<Texture>(std::string(marks[i]) + "_Normal"));
    skin->SetTextureScale(map, {4.8f, 2.4f});
    // A mark covers the UVs that land in 0..1. For slot 0, u * 4.8 - 2.5 runs from 0 to 1 between
    // u 0.52 and 0.73; for slot 1, with -3.6, between 0.75 and 0.96. The two columns therefore sit
    // side by side without overlap.
    skin->SetTextureOffset(map, offsets[i]);
  }
  // The place fields pack a position in xyz and a yaw in degrees in w; the figures below use
  // theirs the same way.
  GameObject* go = Place("Scar Sampler", transform(), glm::vec3(m_SamplerPlace), {0, m_SamplerPlace.w, 0}, glm::vec3(0.75f));
  go->AddComponent<MeshRenderer>(MeshBuilder::Capsule(0.34f, 1.5f, 28, 10), skin);
}

// Lays out one panel per texture in a row along X, each with a new material of its own so that no
// shared material is touched.
void GalleryShowcase::BuildSwatches() {
  Transform* root = Place("Texture Swatches", transform(), glm::vec3(0))->transform();
  const char* swatches[] = {"Concrete", "Noise", "Stripes", "Checks", "Fabric", "Denim",
                            "Wood",     "Metal", "SkinLight", "SkinMedium", "SkinDark"};
  const int n = int(std::size(swatches));
  for (int i = 0; i < n; ++i) {
    auto m = std::make_shared<Material>("Standard", std::string("Swatch ") + swatches[i]);
    m->SetTexture("_BaseMap", Assets::Get<Texture>(swatches[i]));
    // Not every texture needs a normal map; the keyword is enabled only when one is found, so the
    // shader is not told to read a map that is not set.
    if (TexturePtr normal = Assets::Get<Texture>(std::string(swatches[i]) + "_Normal")) {
      m->SetTexture("_BumpMap", normal);
      m->EnableKeyword("_NORMALMAP");
    }
    m->SetFloat("_Smoothness", std::string(swatches[i]) == "Metal" ? 0.7f : 0.3f);
    // Panel i stands i spacings from the start, so the eleven panels span ten spacings.
    GameObject* go = Place(swatches[i], root, m_SwatchStart + glm::vec3(i * m_SwatchSpacing, 0, 0));
    go->AddComponent<MeshRenderer>(MeshNamed("Panel"), m);
  }
}

// Builds four figures under one root. Each block makes its own meshes and skeleton, bends a copy
// of the rest pose, and dresses the figure piece by piece through Wear.
void GalleryShowcase::BuildHumans() {
  Transform* root = Place("Humans", transform(), glm::vec3(0))->transform();
  {  // A man waving: shirt, jeans, shoes, short hair.
    const HumanoidMeshes m = BuildHumanoid({0.55f, 1.0f, false});
    Pose pose = m.skeleton.rest;
    // The forearm hangs from the upper arm, so its 35 degrees come on top of the 125 that lift the
    // arm.
    Bend(pose, HumanBone::RightUpperArm, {0, 0, 125});
    Bend(pose, HumanBone::RightLowerArm, {0, 0, 35});
    Bend(pose, HumanBone::LeftUpperArm, {-18, 0, -8});
    Bend(pose, HumanBone::LeftLowerArm, {-25, 0, 0});
    Bend(pose, HumanBone::LeftUpperLeg, {-16, 0, 0});
    Bend(pose, HumanBone::LeftLowerLeg, {14, 0, 0});
    Bend(pose, HumanBone::RightUpperLeg, {10, 0, 0});
    Bend(pose, HumanBone::Head, {-4, 12, 4});
    GameObject* man = Place("Waving Man", root, glm::vec3(m_ManPlace), {0, m_ManPlace.w, 0});
    Wear(man, "Body", m.body, {Mat("SkinLight")}, pose, m.skeleton);
    // The list gives one material for each part of the head mesh, so the order matters: skin,
    // eyes, hair.
    Wear(man, "Head", m.head, {Mat("SkinLight"), Mat("Eyes"), Mat("Hair")}, pose, m.skeleton);
    Wear(man, "Hair", m.hairShort, {Mat("Hair")}, pose, m.skeleton);
    Wear(man, "Beard", m.beard, {Mat("Hair"), Mat("Hair"), Mat("Transparent"), Mat("Hair")}, pose, m.skeleton);
    Wear(man, "Shirt", m.shirt, {Mat("FabricRed")}, pose, m.skeleton);
    Wear(man, "Pants", m.pants, {Mat("Denim")}, pose, m.skeleton);
    Wear(man, "Shoes", m.shoes, {Mat("Shoe")}, pose, m.skeleton);
  }
  {  // A woman under the scanner: the coat dissolves over a scarred body.
    const HumanoidMeshes m = BuildHumanoid({0.4f, 0.97f, true});
    Pose pose = m.skeleton.rest;
    Bend(pose, HumanBone::LeftUpperArm, {0, 0, -24});
    Bend(pose, HumanBone::RightUpperArm, {0, 0, 24});
    Bend(pose, HumanBone::LeftLowerArm, {-12, 0, 0});
    Bend(pose, HumanBone::RightLowerArm, {-12, 0, 0});
    Bend(pose, HumanBone::Head, {0, -10, 0});
    GameObject* woman = Place("Scanned Woman", root, glm::vec3(m_WomanPlace), {0, m_WomanPlace.w, 0});
    // Four scar slots, one per region: torso, left arm, right leg on the body; the cheek on the head.
    MaterialPtr skin = Mat("SkinMedium")->Instance();
    struct Slot {
      int slot;
      const char* texture;
      glm::vec4 region;  // where in the body's UV square
    };
    // The slot number picks the property names, while the region says where on the body's UV
    // square the mark goes. Slot 3 is left to the face material below.
    const Slot slots[] = {{0, "ScarCut", HumanoidMeshes::LimbPieceUV(HumanoidMeshes::kTorsoUV, HumanoidMeshes::kChestV)},
                          {1, "ScarBite", HumanoidMeshes::kLeftArmUV},
                          {2, "ScarRash", HumanoidMeshes::kRightLegUV}};
    for (const Slot& s : slots) {
      const std::string map = "_DetailMap" + std::to_string(s.slot), normal = "_DetailNormalMap" + std::to_string(s.slot);
      skin->SetTexture(map, Assets::Get<Texture>(s.texture));
      skin->SetTexture(normal, Assets::Get<Texture>(std::string(s.texture) + "_Normal"));
      // The mark fills the middle of its region: uv * scale + offset maps the region onto 0..1.
      const glm::vec2 scale(1.0f / s.region.z, 1.0f / s.region.w);
      skin->SetTextureScale(map, scale * 1.4f);
      // The factor 1.4 and the shift of 0.2 map the region onto -0.2..1.2, so the mark fills the
      // middle 71 percent. With a region starting at 0.5 and 0.25 wide, the scale is 5.6 and the
      // offset -3: u 0.5 gives -0.2, the centre 0.625 gives 0.5, and 0.75 gives 1.2.
      skin->SetTextureOffset(map, -glm::vec2(s.region) * scale * 1.4f - glm::vec2(0.2f));
    }
    // A second instance keeps the bruise off the body, and the body's marks off the head, although
    // both start from the same skin.
    MaterialPtr face = Mat("SkinMedium")->Instance();
    face->SetTexture("_DetailMap3", Assets::Get<Texture>("ScarBruise"));
    face->SetTexture("_DetailNormalMap3", Assets::Get<Texture>("ScarBruise_Normal"));
    face->SetTextureScale("_DetailMap3", {5.0f, 4.0f});
    // Puts the bruise between u 0.58 and 0.78 and v 0.425 and 0.675 of the head's UVs: 0.58 * 5 -
    // 2.9 = 0 and 0.78 * 5 - 2.9 = 1.
    face->SetTextureOffset("_DetailMap3", {-2.9f, -1.7f});
    Wear(woman, "Body", m.body, {skin}, pose, m.skeleton);
    Wear(woman, "Head", m.head, {face, Mat("Eyes"), Mat("Hair")}, pose, m.skeleton);
    // The dissolve writes into the material itself, so the shirt needs an instance; the seated man
    // wears the shared Fabric and would dissolve along with her.
    auto* top = Wear(woman, "Shirt", m.shortShirt, {Mat("Fabric")->Instance()}, pose, m.skeleton);
    Wear(woman, "Hair", m.hairLong, {Mat("Hair")}, pose, m.skeleton);
    Wear(woman, "Pants", m.pants, {Mat("Denim")}, pose, m.skeleton);
    Wear(woman, "Shoes", m.shoes, {Mat("Shoe")}, pose, m.skeleton);
    // Instanced for the same reason: two other figures have trousers made of the shared Coat
    // material.
    MaterialPtr coatMat = Mat("Coat")->Instance();
    auto* coat = Wear(woman, "Coat", m.coat, {coatMat}, pose, m.skeleton);
    auto* dissolve = woman->AddComponent<DissolveController>();
    dissolve->enabledAmount = m_DissolveAmount;
    dissolve->AddMaterial(coat->gameObject());
    dissolve->AddMaterial(top->gameObject());
    dissolve->SetState(DissolveState::Enabled);
    // Has to follow the AddMaterial calls, since it writes only to materials already registered.
    // Setting the amount directly shows her dissolved from the start instead of fading in from 0.
    dissolve->SetAmount(m_DissolveAmount);
    // Update uses this reference to switch the scanner on and off.
    m_dissolve = dissolve;
    // The scanner's glow ring around her.
    GameObject* ring = Place("Scanner Ring", woman->transform(), {0, 1.1f, 0}, {0, 0, 0}, {1.4f, 0.3f, 1.4f});
    // The ring stands for light, so it must not throw a shadow on her.
    ring->AddComponent<MeshRenderer>(MeshNamed("Ring"), Mat("ScanGlow"))->castShadows = false;
  }
  {  // A survivor waiting in line, breathing and shifting her weight: the animator drives her pose.
    const HumanoidMeshes m = BuildHumanoid({0.7f, 0.95f, true});
    GameObject* idle = Place("Waiting Survivor", root, glm::vec3(m_IdlePlace), {0, m_IdlePlace.w, 0});
    // Only a starting pose; the animator added below takes over from it.
    const Pose pose = m.skeleton.rest;
    Wear(idle, "Body", m.body, {Mat("SkinDark")}, pose, m.skeleton);
    Wear(idle, "Head", m.head, {Mat("SkinDark"), Mat("Eyes"), Mat("Hair")}, pose, m.skeleton);
    Wear(idle, "Hair", m.hairShort, {Mat("Hair")}, pose, m.skeleton);
    Wear(idle, "Shirt", m.shirt, {Mat("Checks")}, pose, m.skeleton);
    Wear(idle, "Coat", m.coat, {Mat("Denim")}, pose, m.skeleton);
    Wear(idle, "Pants", m.pants, {Mat("Coat")}, pose, m.skeleton);
    Wear(idle, "Shoes", m.shoes, {Mat("Shoe")}, pose, m.skeleton);
    auto* animator = idle->AddComponent<Animator>();
    // The animator gets the same skeleton as the garments, so its bones correspond to theirs.
    animator->SetSkeleton(m.skeleton);
    animator->SetController(std::string_view("Survivor"));
  }
  {  // A seated figure in plain clothes shows the rest pose with a bent sitting posture.
    const HumanoidMeshes m = BuildHumanoid({0.9f, 1.04f, false});
    Pose pose = m.skeleton.rest;
    // The shin inherits the thigh's turn, so -85 at the hip and 85 at the knee cancel out and the
    // lower leg hangs almost straight down. The 6 degrees, mirrored left and right, spread the
    // knees a little.
    Bend(pose, HumanBone::LeftUpperLeg, {-85, 0, -6});
    Bend(pose, HumanBone::RightUpperLeg, {-85, 0, 6});
    Bend(pose, HumanBone::LeftLowerLeg, {85, 0, 0});
    Bend(pose, HumanBone::RightLowerLeg, {85, 0, 0});
    Bend(pose, HumanBone::LeftUpperArm, {-40, 0, -6});
    Bend(pose, HumanBone::RightUpperArm, {-40, 0, 6});
    Bend(pose, HumanBone::LeftLowerArm, {-40, 0, 0});
    Bend(pose, HumanBone::RightLowerArm, {-40, 0, 0});
    Bend(pose, HumanBone::Spine, {8, 0, 0});
    // Bending the legs does not lower the body, so the hips are moved down by hand to bring him
    // onto the seat.
    pose[int(HumanBone::Hips)].position.y -= 0.45f;
    GameObject* sitter = Place("Seated Man", root, glm::vec3(m_SitterPlace), {0, m_SitterPlace.w, 0});
    Wear(sitter, "Body", m.body, {Mat("SkinDark")}, pose, m.skeleton);
    Wear(sitter, "Head", m.head, {Mat("SkinDark"), Mat("Eyes"), Mat("Hair")}, pose, m.skeleton);
    Wear(sitter, "Hat", m.hat, {Mat("Cap"), Mat("Hair")}, pose, m.skeleton);
    Wear(sitter, "Shirt", m.shortShirt, {Mat("Fabric")}, pose, m.skeleton);
    Wear(sitter, "Pants", m.pants, {Mat("Coat")}, pose, m.skeleton);
    Wear(sitter, "Shoes", m.shoes, {Mat("Shoe")}, pose, m.skeleton);
    // A child of the sitter, so the crate follows when his place or yaw changes.
    Show("Seat", sitter->transform(), "Crate", "Wood", {0, 0.23f, -0.2f}, {0, 0, 0}, {0.75f, 0.55f, 0.75f});
  }
}

void GalleryShowcase::BuildReveal() {
  Transform* root = Place("Hidden Marks", transform(), glm::vec3(0))->transform();
  // Marks on the slab that only the violet flashlight shows, fed its light as the game does.
  struct Mark {
    const char* material;
    glm::vec3 offset;
    float size;
  };
  const Mark marks[] = {{"RevealMark", {0, 0.1f, 0.015f}, 1.2f}, {"RevealHand", {0.35f, -0.45f, 0.012f}, 0.9f}};
  for (const Mark& m : marks) {
    // The light values below belong to this showcase alone, so they go into an instance and not
    // into the shared material.
    MaterialPtr mat = Mat(m.material)->Instance();
    mat->SetVector("_LightPosition", glm::vec4(m_RevealPoint, 0));
    mat->SetFloat("_LightRadius", m_RevealRadius);
    // The size scales X and Z, the plane the decal lies in, and the -90 degrees about X stand it
    // upright.
    GameObject* decal = Place(m.material, root, m_RevealPoint + m.offset, {-90, -8, 0}, {m.size, 1.0f, m.size});
    decal->AddComponent<MeshRenderer>(MeshNamed("Decal"), mat)->castShadows = false;
  }
  // The light is an optional scene reference; without one the marks are still built, but nothing
  // is aimed at them.
  if (Transform* light = m_VioletLight.get()) light->LookAt(m_RevealPoint);
}

void GalleryShowcase::BuildLineAndTrail() {
  Transform* root = Place("Lines", transform(), glm::vec3(0))->transform();
  GameObject* wave = Place("Pulse Line", root, {-1.9f, 2.75f, 1.2f});
  auto* line = wave->AddComponent<LineRenderer>();
  // Update writes points from the object's own origin, so they must be read as local; in world
  // space the line would ignore where the object was placed.
  line->useWorldSpace = false;
  line->startWidth = line->endWidth = 0.035f;
  line->startColor = {0.3f, 1.0f, 0.45f, 1.0f};
  line->endColor = {0.3f, 1.0f, 0.45f, 0.15f};
  line->additive = true;
  // Reserves the points only; Update fills in their positions each frame. Over a length of 3.8
  // they lie about 0.03 apart, fine enough for the narrow spikes.
  line->SetPositionCount(120);
  m_line = line;

  // Starts at the centre of the circle; the first Update moves it out to the orbit radius.
  m_orbiter = Place("Orbiting Light", root, glm::vec3(m_WomanPlace) + glm::vec3(0, 1.3f, 0), glm::vec3(0), glm::vec3(0.45f));
  m_orbiter->AddComponent<MeshRenderer>(MeshNamed("Bulb"), Mat("ScanGlow"))->castShadows = false;
  auto* trail = m_orbiter->AddComponent<TrailRenderer>();
  trail->time = 0.9f;
  trail->startWidth = 0.09f;
  // Width and alpha both run out to 0, so the trail tapers away instead of ending in a hard edge.
  trail->endWidth = 0.0f;
  trail->startColor = {0.45f, 0.95f, 1.0f, 1.0f};
  trail->endColor = {1.0f, 0.45f, 0.15f, 0.0f};
  trail->minVertexDistance = 0.03f;
}

void GalleryShowcase::Update() {
  // The orbit, the pulse line and the scanner cycle all read this clock, so they follow scaled or
  // paused time together.
  m_clock += Time::deltaTime;
  if (GameObject* o = m_orbiter.get()) {
    // The angle is in radians. The bob uses twice the angle, so the light rises and falls twice
    // per lap, between 0.95 and 1.65 above her place.
    const float a = m_clock * m_OrbitSpeed;
    // Around the scanned woman, bobbing up and down.
    o->transform()->SetLocalPosition(glm::vec3(m_WomanPlace) + glm::vec3(std::cos(a) * m_OrbitRadius, 1.3f + 0.35f * std::sin(a * 2.0f),
                                                                       std::sin(a) * m_OrbitRadius));
  }
  if (LineRenderer* l = m_line.get()) {
    // A heartbeat scrolling along the line, like the stethoscope's display.
    const int n = l->positionCount();
    for (int i = 0; i < n; ++i) {
      // Runs from 0 at the first point to exactly 1 at the last, which needs at least two points;
      // BuildLineAndTrail sets 120.
      const float x = float(i) / float(n - 1);
      const float phase = std::fmod(x * 3.0f - m_clock * 0.8f + 100.0f, 1.0f);
      // One sine wave squeezed into a tenth of the beat and damped, with a flat line after it.
      // Phase 0.025 gives a peak of about 0.56 (0.88 * exp(-0.45)), and phase 0.075 a shallower
      // dip of about -0.23.
      const float beat = phase < 0.1f ? std::sin(phase / 0.1f * 6.2831853f) * 0.22f * std::exp(-phase * 18.0f) * 4.0f : 0.0f;
      l->SetPosition(i, {x * 3.8f, beat, 0});
    }
  }
  // A cycle of 0 or less turns the switching off and leaves the scanner enabled as BuildHumans set
  // it; it also keeps a zero out of the fmod below.
  if (DissolveController* d = m_dissolve.get(); d && m_DissolveCycle > 0) {
    // Scanner on for a cycle, off for a cycle, starting on.
    const bool on = std::fmod(m_clock, m_DissolveCycle * 2.0f) < m_DissolveCycle;
    // With a cycle of 4 s, clock 3 is on, 5 is off, and 9 wraps to 1 and is on again. Only the
    // state changes here; the controller's own Update does the gradual fade.
    d->SetState(on ? DissolveState::Enabled : DissolveState::Disabled);
  }
}

}  // namespace bg
