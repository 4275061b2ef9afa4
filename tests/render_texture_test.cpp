/*
 * Checks generated textures and materials by reading back their bytes and properties. Each texture
 * test fills a TextureParams, calls a ProceduralTextures generator and examines the pixels of the
 * set it returns. The material test changes an instance and then looks at its source again, so
 * state shared between the two would show.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/render/material.h"
#include "platform/render/procedural_textures.h"

namespace {

using namespace bg;

const char* const kGenerators[] = {"noise", "stripes", "checks", "fabric", "denim",
                                   "wood",  "metal",   "concrete", "skin", "scar"};

TEST(RenderTexture, SameSeedGivesSameBytesOtherSeedOtherBytes) {
  for (const char* g : kGenerators) {
    TextureParams p;
    p.size = 64;
    p.seed = 7;
    // Two separate calls with equal parameters, so anything carried over from one call to the next
    // would make the bytes differ.
    const TextureSet a = ProceduralTextures::Generate(g, p), b = ProceduralTextures::Generate(g, p);
    ASSERT_TRUE(a.albedo) << g;
    EXPECT_EQ(a.albedo->width, 64) << g;
    EXPECT_EQ(a.albedo->pixels.size(), 64u * 64u * 4u) << g;
    EXPECT_EQ(a.albedo->pixels, b.albedo->pixels) << g;
    if (a.normal) {
      EXPECT_EQ(a.normal->pixels, b.normal->pixels) << g;
    }
    const std::string name = g;
    if (name == "stripes" || name == "checks") continue;  // no randomness in these patterns
    p.seed = 8;
    EXPECT_NE(ProceduralTextures::Generate(g, p).albedo->pixels, a.albedo->pixels) << g;
  }
  // An unknown name yields a set without an albedo, not some default pattern.
  EXPECT_FALSE(ProceduralTextures::Generate("plaid", {}).albedo);
}

TEST(RenderTexture, NormalMapsAreLinearUnitVectorsAndTile) {
  TextureParams p;
  p.size = 32;
  const TextureSet s = ProceduralTextures::Concrete(p);
  ASSERT_TRUE(s.normal);
  EXPECT_FALSE(s.normal->srgb);
  EXPECT_TRUE(s.albedo->srgb);
  for (int i = 0; i < 32 * 32; ++i) {
    const uint8_t* px = &s.normal->pixels[i * 4];
    // Bytes 0 to 255 map to -1 to 1, so (128, 128, 255) reads as about (0.004, 0.004, 1). One byte
    // step is about 0.008, hence the tolerance on the length.
    const glm::vec3 n(px[0] / 127.5f - 1, px[1] / 127.5f - 1, px[2] / 127.5f - 1);
    EXPECT_NEAR(glm::length(n), 1.0f, 0.03f);
    EXPECT_GT(n.z, 0.0f) << "points out of the surface";
  }
  // Tiling: the noise at a period boundary equals the noise one period on.
  for (float y : {0.0f, 0.3f, 2.7f})
    EXPECT_FLOAT_EQ(ProceduralTextures::TileNoise(0.25f, y, 4, 9), ProceduralTextures::TileNoise(4.25f, y, 4, 9));
}

TEST(RenderTexture, SkinToneDarkensAndScarsAreTransparentAroundTheMark) {
  TextureParams p;
  p.size = 32;
  // Average of red + green + blue per pixel, 0 to 765, with alpha left out. The test compares only
  // the ratio: a light mean of 600 needs a dark one below 360.
  auto mean = [](const Texture& t) {
    double sum = 0;
    for (size_t i = 0; i < t.pixels.size(); i += 4) sum += t.pixels[i] + t.pixels[i + 1] + t.pixels[i + 2];
    return sum / (t.pixels.size() / 4);
  };
  p.tone = 0.1f;
  const double light = mean(*ProceduralTextures::Skin(p).albedo);
  p.tone = 0.9f;
  EXPECT_LT(mean(*ProceduralTextures::Skin(p).albedo), light * 0.6);

  p.scar = ScarKind::Bruise;
  const TextureSet scar = ProceduralTextures::Scar(p);
  EXPECT_EQ(scar.albedo->at(0, 0)[3], 0) << "corner is clear skin";
  EXPECT_GT(scar.albedo->at(16, 16)[3], 100) << "the mark sits in the middle";
}

TEST(RenderMaterial, InstancesAndPropertiesAreIndependent) {
  Material shared("Standard", "Skin");
  shared.SetColor("_BaseColor", {1, 0, 0, 1});
  shared.SetTextureScale("_DetailMap1", {2, 3});
  shared.EnableKeyword("_NORMALMAP");
  auto copy = shared.Instance();
  copy->SetColor("_BaseColor", {0, 1, 0, 1});
  copy->SetTextureOffset("_DetailMap1", {0.5f, 0.25f});
  copy->DisableKeyword("_NORMALMAP");
  EXPECT_EQ(shared.GetColor("_BaseColor"), glm::vec4(1, 0, 0, 1));
  EXPECT_TRUE(shared.IsKeywordEnabled("_NORMALMAP"));
  EXPECT_EQ(shared.GetTextureOffset("_DetailMap1"), glm::vec2(0));
  EXPECT_EQ(copy->TextureST("_DetailMap1"), glm::vec4(0.5f, 0.25f, 2, 3)) << "offset kept the scale";
  EXPECT_EQ(copy->TextureST("_BaseMap"), glm::vec4(0, 0, 1, 1)) << "unset: no offset, unit scale";
  // The keyword is already off here, so disabling it a second time must leave the version alone.
  const uint64_t v = copy->version();
  copy->DisableKeyword("_NORMALMAP");
  EXPECT_EQ(copy->version(), v) << "no change, no new version";
}

}  // namespace
