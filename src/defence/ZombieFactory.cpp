/*
 * Turns the zombie content file into ready template objects and keeps them for later calls.
 * Templates reads the JSON and calls Build for each entry, which generates the body parts and
 * their materials, merges them into one skinned mesh, and adds the animator, agent, collider and
 * KT_Zombie. The clothes get their wear from Tear, which paints hash noise into the generated
 * cloth texture, so a given seed tears the same way each time. The cached list is reused while its
 * objects are alive and built afresh after that or after Reset.
 */
#include "defence/ZombieFactory.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "defence/KT_Zombie.h"
#include "platform/anim/animator.h"
#include "platform/content/content.h"
#include "platform/log/log.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/collider.h"
#include "platform/physics/layers.h"
#include "platform/render/material.h"
#include "platform/render/procedural_textures.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/render/humanoid_builder.h"
#include "platform/render/texture.h"
#include "platform/scene/gameobject.h"
#include "platform/text/json_value.h"
#include "survivors/SurvivorMeshes.h"

namespace KT::ZombieFactory {
namespace {

using bg::JsonValue;
using bg::JsonView;
using UV = bg::HumanoidMeshes;

std::vector<bg::Ref<KT_Zombie>> s_templates;
// The world the templates were made in: a cleared world makes them again.
std::weak_ptr<char> s_madeWith;

// A missing or non-numeric value gives the default, so the content may leave keys out.
float F(JsonView j, float def = 0) { return j.is_number() ? j.as(def) : def; }
// Three entries are enough: [0.2, 0.3, 0.4] becomes (0.2, 0.3, 0.4, 1). Anything shorter, or not
// an array, gives def as a whole.
glm::vec4 V4(JsonView j, glm::vec4 def) {
  if (!j.is_array() || j.size() < 3) return def;
  return {F(j[0]), F(j[1]), F(j[2]), j.size() > 3 ? F(j[3]) : 1.0f};
}

// Writes out only on success; on failure it logs the reason and leaves out untouched.
bool Read(JsonValue& out) {
  const std::string path = bg::ContentPath("defence/zombies.json");
  std::ifstream in(path);
  if (!in) {
    bg::log::Error("Zombie content: cannot read %s", path.c_str());
    return false;
  }
  std::optional<JsonValue> parsed = JsonValue::Parse(std::string(std::istreambuf_iterator<char>(in), {}), true);
  if (!parsed) {
    bg::log::Error("Zombie content: %s is not valid JSON", path.c_str());
    return false;
  }
  out = std::move(*parsed);
  return true;
}

// A cheap repeatable hash noise in [0, 1].
float Hash(int x, int y, uint32_t seed) {
  // Unsigned arithmetic wraps, so negative cells and large products are well defined and the same
  // cell and seed give the same value on every run.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFFu) / 65535.0f;
}
// Value noise: hashes the four corners of the cell around the point and blends them. With cell 14,
// x = 21 lies at 1.5, halfway between columns 1 and 2. The easing of tx and ty flattens the slope
// at the cell borders, which softens the grid.
float Smooth(float x, float y, float cell, uint32_t seed) {
  const float fx = x / cell, fy = y / cell;
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  const float tx = fx - ix, ty = fy - iy;
  const float a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed), c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
  const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  return glm::mix(glm::mix(a, b, sx), glm::mix(c, d, sx), sy);
}

// Cuts a ragged hem across a limb strip (at `hem` of the strip's height, bottom up) and torn holes
// across the cloth, and darkens it with stains of dirt and old blood.
void Tear(bg::Texture& tex, JsonView tear, uint32_t seed, bool sleeves) {
  const float holes = F(tear.find("holes"), 0.3f);
  const float stains = F(tear.find("stains"), 0.4f);
  const float hem = F(tear.find("hem"), 0.3f);
  const glm::vec4 blood = V4(tear.find("stainColor"), {0.25f, 0.08f, 0.06f, 1});
  const int n = tex.width;
  auto inStrip = [](float u, float v, const glm::vec4& s) {
    return u >= s.x && u < s.x + s.z && v >= s.y && v < s.y + s.w;
  };
  // The hem is cut only in the strips of this garment, arms or legs; holes and stains are tested
  // on every texel.
  const glm::vec4 limbs[] = {sleeves ? UV::kLeftArmUV : UV::kLeftLegUV, sleeves ? UV::kRightArmUV : UV::kRightLegUV};
  for (int y = 0; y < tex.height; ++y)
    for (int x = 0; x < n; ++x) {
      const float u = (x + 0.5f) / n, v = (y + 0.5f) / tex.height;
      uint8_t* px = tex.at(x, y);
      bool cut = false;
      for (const glm::vec4& s : limbs)
        if (inStrip(u, v, s)) {
          // The two noises shift the hem by at most 0.06 and 0.025 either way, so a hem of 0.3
          // wanders between 0.215 and 0.385 of the strip. They depend on x and not on y, so each
          // column is cut cleanly below one height.
          const float ragged = hem + 0.12f * (Smooth(static_cast<float>(x), 0, 3.0f, seed) - 0.5f) +
                               0.05f * (Hash(x, 7, seed) - 0.5f);
          cut = cut || (v - s.y) / s.w < ragged;
        }
      const float hole = Smooth(static_cast<float>(x), static_cast<float>(y), 14.0f, seed + 11) * 0.8f +
                         Smooth(static_cast<float>(x), static_cast<float>(y), 4.0f, seed + 17) * 0.2f;
      // The weights 0.8 and 0.2 keep hole within 0 to 1. With holes at 0.3 the threshold is 0.895,
      // so only the peaks of the noise tear through; a larger value lowers it.
      cut = cut || hole > 1.0f - holes * 0.35f;
      const float stain = Smooth(static_cast<float>(x), static_cast<float>(y), 20.0f, seed + 23);
      if (stain > 1.0f - stains * 0.5f) {
        // Stains fade in from their rim: with stains at 0.4 the threshold is 0.8, and noise of 0.9
        // gives 0.1 * 6 * 0.8 = 0.48 of the stain colour. The cap of 0.8 lets some of the cloth
        // show through.
        const float k = std::min(1.0f, (stain - (1.0f - stains * 0.5f)) * 6.0f) * 0.8f;
        for (int c = 0; c < 3; ++c) px[c] = static_cast<uint8_t>(px[c] * (1 - k) + blood[c] * 255.0f * k);
      }
      // Alpha is either 0 or 255, which the cutoff of 0.5 in ClothMaterial separates; whatever
      // alpha the generator left is overwritten.
      px[3] = cut ? 0 : 255;
    }
  tex.Apply();
}

bg::MaterialPtr ClothMaterial(const std::string& name, JsonView part, uint32_t seed, bool sleeves) {
  bg::TextureParams p;
  p.size = 256;
  p.seed = seed;
  p.colorA = V4(part.find("color"), {0.4f, 0.4f, 0.38f, 1});
  p.scale = F(part.find("weave"), 6.0f);
  bg::TextureSet set = bg::ProceduralTextures::Generate(part.value("fabric", "fabric"), p);
  auto mat = std::make_shared<bg::Material>("Standard", name);
  // Tear edits the generated texture in place before the material gets it. Without an albedo the
  // cloth stays plain and whole.
  if (set.albedo) {
    Tear(*set.albedo, part.find("tear"), seed, sleeves);
    mat->SetTexture("_BaseMap", set.albedo);
  }
  mat->blend = bg::BlendMode::Cutout;
  mat->SetFloat("_Cutoff", 0.5f);
  mat->SetFloat("_Smoothness", 0.08f);
  return mat;
}

bg::MaterialPtr Plain(const std::string& name, const glm::vec4& color, float smoothness, const glm::vec4& emission = {}) {
  auto mat = std::make_shared<bg::Material>("Standard", name);
  mat->SetColor("_BaseColor", color);
  mat->SetFloat("_Smoothness", smoothness);
  // The default emission is black, which leaves the keyword off; alpha plays no part in the test.
  if (emission.x + emission.y + emission.z > 0) {
    mat->SetColor("_EmissionColor", emission);
    mat->EnableKeyword("_EMISSION");
  }
  return mat;
}

bg::MaterialPtr SkinMaterial(JsonView skin, uint32_t seed) {
  bg::TextureParams p;
  p.seed = seed;
  p.tone = F(skin.find("tone"), 0.3f);
  bg::TextureSet set = bg::ProceduralTextures::Generate("skin", p);
  auto mat = std::make_shared<bg::Material>("Standard", "ZombieSkin");
  if (set.albedo) mat->SetTexture("_BaseMap", set.albedo);
  mat->SetColor("_BaseColor", V4(skin.find("tint"), {0.62f, 0.72f, 0.55f, 1}));
  mat->SetFloat("_Smoothness", 0.2f);
  return mat;
}

// The parts of one zombie gathered into one skinned mesh, a submesh per material: a horde of
// hundreds then poses and draws one renderer per zombie instead of one per part.
struct Parts {
  // The lists run in parallel: materials[p] belongs to meshes[p], with its entries in submesh
  // order.
  std::vector<bg::MeshPtr> meshes;
  std::vector<std::vector<bg::MaterialPtr>> materials;
};

void AddPart(Parts& parts, const bg::MeshPtr& mesh, std::vector<bg::MaterialPtr> materials) {
  // A part without a mesh is dropped along with its materials, which keeps the two lists aligned.
  if (!mesh) return;
  parts.meshes.push_back(mesh);
  parts.materials.push_back(std::move(materials));
}

// Keeps each vertex attribute as long as the positions: when a part's data does not have count
// entries, count copies of fill go in instead, so the vertices of later parts still line up with
// their own data.
template <class T>
void Append(std::vector<T>& to, const std::vector<T>& from, size_t count, const T& fill) {
  if (from.size() == count)
    to.insert(to.end(), from.begin(), from.end());
  else
    to.insert(to.end(), count, fill);
}

void Merge(bg::GameObject* root, const bg::Skeleton& skeleton, const Parts& parts) {
  auto mesh = std::make_shared<bg::Mesh>();
  mesh->name = root->name;
  std::vector<bg::MaterialPtr> materials;
  bool tangents = true;
  // Tangents are kept only if every part has a full set; a single part without them drops them
  // from the whole merged mesh.
  for (const bg::MeshPtr& m : parts.meshes) tangents = tangents && m->tangents.size() == m->vertexCount();
  for (size_t p = 0; p < parts.meshes.size(); ++p) {
    const bg::Mesh& m = *parts.meshes[p];
    // A part's indices count from its own first vertex, so they are shifted by the vertices
    // already merged: after a part of 100 vertices, index 5 becomes 105.
    const uint32_t base = static_cast<uint32_t>(mesh->positions.size());
    const size_t n = m.vertexCount();
    mesh->positions.insert(mesh->positions.end(), m.positions.begin(), m.positions.end());
    Append(mesh->normals, m.normals, n, glm::vec3(0, 1, 0));
    Append(mesh->uvs, m.uvs, n, glm::vec2(0));
    if (tangents) Append(mesh->tangents, m.tangents, n, glm::vec4(1, 0, 0, 1));
    // Bone indices are copied unchanged, so every part has to be weighted for this one skeleton. A
    // part without weights follows bone 0 entirely.
    Append(mesh->boneIndices, m.boneIndices, n, glm::ivec4(0));
    Append(mesh->boneWeights, m.boneWeights, n, glm::vec4(1, 0, 0, 0));
    // A mesh without submeshes is treated as a single one covering all its indices.
    const std::vector<bg::SubMesh> subs =
        m.submeshes.empty() ? std::vector<bg::SubMesh>{{0, static_cast<uint32_t>(m.indices.size())}} : m.submeshes;
    for (size_t s = 0; s < subs.size(); ++s) {
      bg::SubMesh sub{static_cast<uint32_t>(mesh->indices.size()), subs[s].indexCount};
      for (uint32_t i = 0; i < subs[s].indexCount; ++i) mesh->indices.push_back(base + m.indices[subs[s].indexStart + i]);
      mesh->submeshes.push_back(sub);
      const auto& mats = parts.materials[p];
      // The last material repeats when a part has more submeshes than materials, so the merged
      // lists stay one to one.
      materials.push_back(mats.empty() ? nullptr : mats[std::min(s, mats.size() - 1)]);
    }
  }
  mesh->Finish();
  auto* r = root->AddComponent<bg::SkinnedMeshRenderer>();
  r->SetSkeleton(skeleton);
  r->mesh = mesh;
  r->materials = std::move(materials);
}

KT_Zombie* Build(JsonView tj, JsonView shared, int index) {
  SurvivorMeshes::Figure figure;
  figure.female = tj.value("sex", std::string("Male")) == "Female";
  figure.height = F(tj.find("height"), 1.0f);
  figure.build = F(tj.find("build"), 0.5f);
  const bg::Skeleton skeleton = bg::Skeleton::Humanoid(figure.height);
  // Without a seed of its own, the template at index 2 gets 100 + 2 * 17 = 134. Shirt and legs add
  // 1 and 2 to it, so the two garments do not tear alike.
  const uint32_t seed = tj.value("seed", 100u + static_cast<uint32_t>(index) * 17u);

  bg::GameObject* root = bg::GameObject::Create(tj.value("name", std::string("Zombie")));
  root->SetActive(false);
  root->layer = bg::LayerMask::NameToLayer("Zombie");
  root->tag = "Zombie";

  Parts parts;
  const bg::MaterialPtr skin = SkinMaterial(shared.find("skin"), seed);
  AddPart(parts, SurvivorMeshes::Body(figure), {skin});
  SurvivorMeshes::HeadShape head;
  head.width = F(tj.find("headWidth"), 1.0f);
  head.jaw = F(tj.find("jaw"), 1.1f);
  const JsonView eyes = shared.find("eyes");
  AddPart(parts, SurvivorMeshes::Head(figure, head),
          {skin, Plain("ZombieEyes", V4(eyes.find("color"), {0.85f, 0.8f, 0.35f, 1}), 0.7f, V4(eyes.find("glow"), {})),
           Plain("ZombieFeatures", V4(shared.find("features"), {0.12f, 0.08f, 0.07f, 1}), 0.3f)});
  // Hair and shoes are left out when their key is absent; shirt and legs are requested for every
  // template.
  if (tj.contains("hair"))
    AddPart(parts, SurvivorMeshes::Hair(figure, head, tj.value("hair", std::string("crop"))),
            {Plain("ZombieHair", V4(tj.find("hairColor"), {0.15f, 0.13f, 0.11f, 1}), 0.2f)});
  const JsonView shirt = tj.find("shirt");
  AddPart(parts,
          SurvivorMeshes::Shirt(figure, shirt.value("sleeves", std::string("long")) == "short", F(shirt.find("loose"), 0.3f),
                                false),
          {ClothMaterial("ZombieShirt", shirt, seed + 1, true)});
  const JsonView legs = tj.find("legs");
  AddPart(parts, SurvivorMeshes::Legs(figure, legs.value("style", std::string("trousers"))),
          {ClothMaterial("ZombieLegs", legs, seed + 2, false)});
  if (tj.contains("shoes"))
    AddPart(parts, SurvivorMeshes::Shoes(figure, tj.value("shoes", std::string("boots"))),
            {Plain("ZombieShoes", V4(tj.find("shoeColor"), {0.14f, 0.11f, 0.09f, 1}), 0.3f)});

  Merge(root, skeleton, parts);

  auto* animator = root->AddComponent<bg::Animator>();
  animator->SetController("Zombie");

  const JsonView aj = shared.find("agent");
  auto* agent = root->AddComponent<bg::NavAgent>();
  agent->speed = F(aj.find("speed"), 0.9f);
  agent->acceleration = F(aj.find("acceleration"), 4.0f);
  agent->angularSpeed = F(aj.find("angularSpeed"), 180.0f);
  agent->stoppingDistance = F(aj.find("stoppingDistance"), 0.6f);
  agent->radius = F(aj.find("radius"), 0.35f);
  agent->height = F(aj.find("height"), 1.8f) * figure.height;
  // KT_Zombie::Update turns a walking zombie toward its velocity, and an agent that also set the
  // rotation would work against it.
  agent->updateRotation = false;
  agent->obstacleAvoidance = false;
  // The agent stays off in the template; KT_Zombie::Init switches it on once the zombie has been
  // placed.
  agent->SetEnabled(false);

  const JsonView bj = shared.find("body");
  auto* body = root->AddComponent<bg::CapsuleCollider>();
  const float height = F(bj.find("height"), 1.75f) * figure.height;
  body->radius = F(bj.find("radius"), 0.3f);
  body->height = height;
  // Raising the centre by half the height puts the foot of the capsule at the root's origin: a
  // figure height of 1.1 with the default 1.75 gives 1.925, centred at 0.9625.
  body->center = glm::vec3(0, height * 0.5f, 0);
  body->material = "Flesh";

  auto* zombie = root->AddComponent<KT_Zombie>();
  // Fields a copy carries: set through the same declaration scene files use.
  (void)zombie;
  return zombie;
}

}  // namespace

std::vector<bg::Ref<KT_Zombie>> Templates() {
  bool alive = !s_templates.empty();
  // One lost template is enough to have the whole set built again.
  for (const auto& t : s_templates) alive = alive && t;
  if (alive) return s_templates;
  s_templates.clear();
  JsonValue j;
  // A failed read leaves the list empty, so the next call tries again.
  if (!Read(j)) return {};
  const JsonView root = j.view();
  int index = 0;
  for (JsonView tj : root.find("templates")) {
    // The index feeds the default seed, so inserting an entry changes the look of later ones that
    // name no seed.
    KT_Zombie* z = Build(tj, root, index++);
    if (z) s_templates.emplace_back(z);
  }
  return s_templates;
}

// Drops the references and destroys nothing itself; the next Templates call reads the content
// again.
void Reset() { s_templates.clear(); }

}  // namespace KT::ZombieFactory
