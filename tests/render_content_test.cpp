/*
 * Checks the render content against the code that loads it. The first test reads the JSON lists
 * itself and looks up each listed name in Assets after LoadRenderContent, so an entry the loader
 * drops is noticed. The second loads the gallery scene in a headless App, steps it a few frames
 * and looks for its exhibits, lights, scanner and camera.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/app/app.h"
#include "platform/render/camera.h"
#include "platform/render/dissolve_controller.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_registry.h"
#include "platform/render/renderer.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/scene/assets.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace {

using namespace bg;

// The path starts at the source folder, so the working directory does not matter. The two flags
// let the parser throw and skip comments in the JSON; a missing or malformed file therefore ends
// the test with an exception.
nlohmann::json ReadContent(const std::string& file) {
  std::ifstream in(std::string(BG_SOURCE_DIR) + "/content/render/" + file);
  return nlohmann::json::parse(in, nullptr, true, true);
}

TEST(RenderContent, EveryNamedAssetLoadsAndMaterialsFindTheirTextures) {
  // Must come before the lookups below, which find assets by name.
  LoadRenderContent();
  const nlohmann::json textures = ReadContent("textures.json"), meshes = ReadContent("meshes.json"),
                       materials = ReadContent("materials.json");
  for (const auto& t : textures["textures"]) {
    const std::string name = t["name"];
    EXPECT_TRUE(Assets::Get<Texture>(name)) << name;
  }
  for (const auto& m : meshes["meshes"]) {
    const std::string name = m["name"];
    const MeshPtr mesh = Assets::Get<Mesh>(name);
    ASSERT_TRUE(mesh) << name;
    EXPECT_GT(mesh->indices.size(), 0u) << name;
  }
  for (const auto& m : materials["materials"]) {
    const std::string name = m["name"];
    const MaterialPtr mat = Assets::Get<Material>(name);
    ASSERT_TRUE(mat) << name;
    // Textures are optional for a material; only those that name some are checked, property by
    // property.
    if (!m.contains("textures")) continue;
    for (auto& [prop, value] : m["textures"].items()) {
      EXPECT_TRUE(mat->GetTexture(prop)) << name << "." << prop << " names a texture that does not exist";
    }
  }
  for (const char* builtin : {"Box", "RoundedBox", "Cylinder", "Cone", "Sphere", "Capsule", "Plane", "Torus", "SupplyCrate"})
    EXPECT_TRUE(Assets::Get<Mesh>(builtin)) << builtin;
  EXPECT_EQ(Assets::Get<Mesh>("SupplyCrate")->submeshCount(), 3);
}

TEST(RenderContent, GallerySceneLoadsHeadlessWithEveryExhibit) {
  AppOptions o;
  o.headless = true;
  App app(o);
  app.AddSubsystem(std::make_unique<Renderer>());
  ASSERT_TRUE(app.Init());
  ASSERT_TRUE(SceneManager::LoadSceneNow("gallery")) << SceneManager::lastError();
  // A few frames let the scene's components start and update before their state is read.
  for (int i = 0; i < 3; ++i) app.Step();
  World& w = World::Get();
  for (const char* name : {"Gallery Camera", "Sun", "Violet Spot", "Lamp Light", "Waving Man", "Scanned Woman",
                           "Seated Man", "Waiting Survivor", "Scar Sampler", "Pulse Line", "Orbiting Light"})
    EXPECT_NE(w.Find(name), nullptr) << name;
  // Counted by the light type's number. The checks ask for at least one of each kind, so more
  // lights can be added to the scene without breaking them.
  int kinds[3] = {0, 0, 0};
  for (Light* l : RenderRegistry::lights) ++kinds[int(l->type)];
  EXPECT_GE(kinds[int(LightType::Directional)], 1);
  EXPECT_GE(kinds[int(LightType::Spot)], 1);
  EXPECT_GE(kinds[int(LightType::Point)], 1);
  auto* scanner = w.Find("Scanned Woman")->GetComponent<DissolveController>();
  ASSERT_NE(scanner, nullptr);
  EXPECT_EQ(scanner->materialCount(), 2u) << "coat and shirt";
  EXPECT_GT(scanner->amount(), 0.0f);
  // The hidden marks look at where the violet light lands.
  Transform* spot = w.Find("Violet Spot")->transform();
  // Both vectors have unit length, so the dot product is the cosine of the angle between them:
  // above 0.999 means the spot points within about 2.6 degrees of the marks' spot.
  EXPECT_GT(glm::dot(spot->forward(), glm::normalize(glm::vec3(3.0f, 1.25f, 2.4f) - spot->position())), 0.999f);
  EXPECT_NE(Camera::Main(), nullptr);
  // Headless, the photo is blank but still has the size asked for.
  const Image photo = Camera::Main()->RenderToImage(512, 512);
  EXPECT_EQ(photo.width, 512);
  app.Shutdown();
}

}  // namespace
