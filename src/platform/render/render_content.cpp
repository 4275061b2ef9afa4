// Named render assets: the built-in meshes, and the textures, meshes and materials written down in
// content/render/*.json. Loaded once per content root (a new root registers its assets over the
// old ones); a bad file is reported and skipped.
#include <fstream>
#include <sstream>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "platform/content/content.h"
#include "platform/log/log.h"
#include "platform/render/material.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/procedural_textures.h"
#include "platform/render/renderer.h"
#include "platform/scene/assets.h"

namespace bg {
namespace {

using json = nlohmann::json;

// The member as an object or array, or an empty one of that kind.
const json& Member(const json& j, const char* key, bool array) {
  // Static, because the function returns references that must outlive the call. A missing member
  // or one of the wrong kind gives the empty value, so callers can loop over the result without a
  // check.
  static const json emptyObject = json::object(), emptyArray = json::array();
  auto it = j.find(key);
  if (it != j.end() && (array ? it->is_array() : it->is_object())) return *it;
  return array ? emptyArray : emptyObject;
}

// The null it returns for a missing key is not an array, so the Vec readers below fall back to
// their default.
const json& Get(const json& j, const char* key) {
  static const json null;
  auto it = j.find(key);
  return it == j.end() ? null : *it;
}

// Too short or not an array gives def; three numbers get alpha 1 whatever def holds. An element
// that is not a number throws, which ends in the catch of LoadRenderContent.
glm::vec4 Vec4(const json& j, const glm::vec4& def) {
  if (!j.is_array() || j.size() < 3) return def;
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.0f};
}
glm::vec3 Vec3(const json& j, const glm::vec3& def) {
  if (!j.is_array() || j.size() < 3) return def;
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}
glm::vec2 Vec2(const json& j, const glm::vec2& def) {
  if (!j.is_array() || j.size() < 2) return def;
  return {j[0].get<float>(), j[1].get<float>()};
}

// A file that cannot be opened returns false without a message, so each content file is optional.
// Broken JSON is logged and also returns false, with out left as it was.
bool ReadJson(const std::string& path, json& out) {
  std::ifstream in(path);
  if (!in) return false;
  try {
    out = json::parse(in);
    return true;
  } catch (const std::exception& e) {
    log::Error("Render content: %s is not valid JSON: %s", path.c_str(), e.what());
    return false;
  }
}

// A misspelt kind turns into a cut without a warning.
ScarKind ScarKindOf(const std::string& s) { return EnumFromName<ScarKind>(s).value_or(ScarKind::Cut); }

// Builds each texture, registers it under its name and, where there is a normal map, registers
// that under the name plus "_Normal". Materials can refer to both names.
void LoadTextures(const json& list) {
  for (const json& t : list) {
    const std::string name = t.value("name", "");
    const std::string gen = t.value("generator", "");
    TextureParams p;
    p.size = t.value("size", p.size);
    p.seed = t.value("seed", p.seed);
    p.colorA = Vec4(Get(t, "colorA"), p.colorA);
    p.colorB = Vec4(Get(t, "colorB"), p.colorB);
    p.scale = t.value("scale", p.scale);
    p.strength = t.value("strength", p.strength);
    p.tone = t.value("tone", p.tone);
    p.scar = ScarKindOf(t.value("scar", "cut"));
    // Has to come before the generator runs and before p is captured below, so a refill makes the
    // same number of pixels.
    p.size = std::clamp(p.size, 4, 2048);
    TextureSet set = ProceduralTextures::Generate(gen, p);
    // Generate returns an empty set for a name it does not know. Entries without a name end up
    // here too, since nothing could look them up.
    if (name.empty() || !set.albedo) {
      log::Warn("Render content: texture \"%s\" has an unknown generator \"%s\"", name.c_str(), gen.c_str());
      continue;
    }
    // The generators are deterministic, so once on the GPU the pixels can go and be made again
    // from the same parameters should a new GL context need them.
    auto refill = [gen, p](bool normal) {
      // Copies gen, p and normal, because the loop variables are gone by the time a refill is
      // asked for.
      return [gen, p, normal](Texture& out) {
        TextureSet again = ProceduralTextures::Generate(gen, p);
        // Hands over the pixels only, so the name and wrap mode set at load stay. The whole set is
        // made again even when one of the two is wanted.
        if (TexturePtr& from = normal ? again.normal : again.albedo) out.pixels = std::move(from->pixels);
      };
    };
    set.albedo->name = name;
    set.albedo->refill = refill(false);
    // Must be set before the normal map copies the wrap mode below, so both sample alike at the
    // border.
    if (t.value("clamp", false)) set.albedo->wrap = TextureWrap::Clamp;
    Assets::Register<Texture>(name, set.albedo);
    // Stripes and checks have no normal map.
    if (set.normal) {
      set.normal->name = name + "_Normal";
      set.normal->refill = refill(true);
      set.normal->wrap = set.albedo->wrap;
      Assets::Register<Texture>(set.normal->name, set.normal);
    }
  }
}

// Picks the builder by name and fills members left out with defaults. An unknown builder gives
// null, which LoadMeshes reports before going on to the next entry.
MeshPtr BuildMesh(const json& m) {
  const std::string b = m.value("builder", "");
  if (b == "box") return MeshBuilder::Box(Vec3(Get(m, "size"), glm::vec3(1)));
  if (b == "roundedBox")
    return MeshBuilder::RoundedBox(Vec3(Get(m, "size"), glm::vec3(1)), m.value("radius", 0.1f), m.value("segments", 3));
  if (b == "cylinder")
    return MeshBuilder::Cylinder(m.value("radius", 0.5f), m.value("height", 1.0f), m.value("segments", 24), m.value("caps", true));
  if (b == "cone") return MeshBuilder::Cone(m.value("radius", 0.5f), m.value("height", 1.0f), m.value("segments", 24));
  if (b == "sphere") return MeshBuilder::Sphere(m.value("radius", 0.5f), m.value("segments", 24), m.value("rings", 16));
  if (b == "capsule")
    return MeshBuilder::Capsule(m.value("radius", 0.5f), m.value("height", 2.0f), m.value("segments", 20), m.value("rings", 8));
  if (b == "plane")
    return MeshBuilder::Plane(Vec2(Get(m, "size"), glm::vec2(1)), m.value("segmentsX", 1), m.value("segmentsZ", 1),
                              Vec2(Get(m, "uvScale"), glm::vec2(1)));
  if (b == "torus")
    return MeshBuilder::Torus(m.value("majorRadius", 0.5f), m.value("minorRadius", 0.15f), m.value("segments", 32),
                              m.value("sides", 16));
  if (b == "extrude") {
    std::vector<glm::vec2> outline;
    // A point that is not an array of at least two numbers becomes (0, 0) and still counts as a
    // corner.
    for (const json& p : Member(m, "outline", true)) outline.push_back(Vec2(p, glm::vec2(0)));
    // Fewer than three points enclose no area.
    if (outline.size() < 3) return nullptr;
    return MeshBuilder::Extrude(outline, m.value("depth", 0.2f), m.value("caps", true));
  }
  return nullptr;
}

void LoadMeshes(const json& list) {
  for (const json& m : list) {
    const std::string name = m.value("name", "");
    MeshPtr mesh = BuildMesh(m);
    if (name.empty() || !mesh) {
      log::Warn("Render content: mesh \"%s\" could not be built", name.c_str());
      continue;
    }
    mesh->name = name;
    Assets::Register<Mesh>(name, mesh);
  }
}

BlendMode BlendOf(const std::string& s) { return EnumFromName<BlendMode>(s).value_or(BlendMode::Opaque); }

// Looks textures up by name while building each material, so LoadTextures must have run first.
void LoadMaterials(const json& list) {
  for (const json& j : list) {
    const std::string name = j.value("name", "");
    if (name.empty()) continue;
    auto m = std::make_shared<Material>(j.value("shader", "Standard"), name);
    m->blend = BlendOf(j.value("blend", "opaque"));
    // Only the exact word "off" disables culling; any other string culls back faces.
    m->cull = j.value("cull", "back") == "off" ? CullMode::Off : CullMode::Back;
    m->renderQueue = j.value("queue", 0);
    // A colour that is not an array of at least three numbers becomes white.
    for (auto& [k, v] : Member(j, "colors", false).items()) m->SetColor(k, Vec4(v, glm::vec4(1)));
    for (auto& [k, v] : Member(j, "floats", false).items())
      if (v.is_number()) m->SetFloat(k, v.get<float>());
    for (auto& [k, v] : Member(j, "textures", false).items()) {
      // A slot is either a plain name, as in "denim", or an object such as {"texture": "denim",
      // "scale": [2, 2]} that can also set scale and offset.
      const std::string tex = v.is_string() ? v.get<std::string>() : v.value("texture", "");
      TexturePtr t = Assets::Get<Texture>(tex);
      if (!t) {
        log::Warn("Render content: material \"%s\" names a missing texture \"%s\"", name.c_str(), tex.c_str());
        // Only this slot is left out; the material is still registered with the rest.
        continue;
      }
      m->SetTexture(k, t);
      if (v.is_object()) {
        m->SetTextureScale(k, Vec2(Get(v, "scale"), glm::vec2(1)));
        m->SetTextureOffset(k, Vec2(Get(v, "offset"), glm::vec2(0)));
      }
    }
    for (const json& k : Member(j, "keywords", true))
      if (k.is_string()) m->EnableKeyword(k.get<std::string>());
    Assets::Register<Material>(name, m);
  }
}

void RegisterBuiltinMeshes() {
  const std::pair<const char*, MeshPtr> builtins[] = {
      {"Box", MeshBuilder::Box()},
      {"RoundedBox", MeshBuilder::RoundedBox(glm::vec3(1), 0.12f, 3)},
      {"Cylinder", MeshBuilder::Cylinder(0.5f, 1.0f)},
      {"Cone", MeshBuilder::Cone(0.5f, 1.0f)},
      {"Sphere", MeshBuilder::Sphere(0.5f)},
      {"Capsule", MeshBuilder::Capsule(0.5f, 2.0f)},
      {"Plane", MeshBuilder::Plane(glm::vec2(10.0f), 1, 1)},
      {"Quad", MeshBuilder::Plane(glm::vec2(1.0f), 1, 1)},
      {"Torus", MeshBuilder::Torus(0.5f, 0.15f)},
  };
  for (auto& [n, m] : builtins) {
    m->name = n;
    Assets::Register<Mesh>(n, m);
  }
  // A supply crate merged from three pieces, one submesh each: body, lid, strap.
  const MeshPtr body = MeshBuilder::RoundedBox({0.7f, 0.5f, 0.5f}, 0.04f, 2);
  const MeshPtr lid = MeshBuilder::Box({0.76f, 0.06f, 0.56f});
  const MeshPtr strap = MeshBuilder::Cylinder(0.04f, 0.76f, 12);
  // The body is 0.5 high, so its top is at 0.25. The lid is 0.06 thick and centred at 0.28, so it
  // spans 0.25 to 0.31 and rests on the body.
  const glm::mat4 lidAt = glm::translate(glm::mat4(1), glm::vec3(0, 0.28f, 0));
  // The cylinder is first turned from Y to X, then lifted, so its 0.76 length runs the full width
  // of the lid. Centred on the lid's top at 0.31, half of it shows.
  const glm::mat4 strapAt =
      glm::rotate(glm::translate(glm::mat4(1), glm::vec3(0, 0.31f, 0)), glm::radians(90.0f), glm::vec3(0, 0, 1));
  // Merge gets raw pointers, so body, lid and strap must stay alive until it returns.
  MeshPtr crate = MeshBuilder::Merge({{body.get(), glm::mat4(1), 0}, {lid.get(), lidAt, 1}, {strap.get(), strapAt, 2}});
  crate->name = "SupplyCrate";
  Assets::Register<Mesh>("SupplyCrate", crate);
}

// Per preset, how small an object or a shadow caster may get before it is left out.
void LoadQuality(const json& j) {
  const std::pair<const char*, QualityLevel> levels[] = {
      {"low", QualityLevel::Low}, {"medium", QualityLevel::Medium}, {"high", QualityLevel::High}};
  for (const auto& [name, level] : levels) {
    const json& q = Member(j, name, false);
    // The present values serve as defaults, so a preset or number left out of the file keeps what
    // it has.
    const QualityPreset& now = Renderer::Preset(level);
    Renderer::SetCulling(level, q.value("smallestPixels", now.smallestPixels),
                         q.value("smallestCasterTexels", now.smallestCasterTexels));
  }
}

}  // namespace

void LoadRenderContent() {
  static ContentStamp stamp;
  if (!stamp.Stale()) return;
  // Marked before the work starts, so a load that stops halfway is not repeated by the next call
  // for the same root.
  stamp.Mark();
  // Comes before the files, so a mesh in meshes.json can be registered over a built-in of the same
  // name.
  RegisterBuiltinMeshes();
  const std::string dir = ContentPath("render/");
  json j;
  // One try covers all four files: a wrongly typed value in textures.json also keeps the meshes,
  // materials and quality settings from loading. Broken JSON, in contrast, is caught in ReadJson
  // and skips just its own file.
  try {
    if (ReadJson(dir + "textures.json", j)) LoadTextures(Member(j, "textures", true));
    if (ReadJson(dir + "meshes.json", j)) LoadMeshes(Member(j, "meshes", true));
    if (ReadJson(dir + "materials.json", j)) LoadMaterials(Member(j, "materials", true));
    if (ReadJson(dir + "quality.json", j)) LoadQuality(j);
  } catch (const std::exception& e) {
    // A wrongly typed value: keep what loaded so far and say where it stopped.
    log::Error("Render content: %s", e.what());
  }
}

}  // namespace bg
