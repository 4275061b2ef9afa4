#pragma once
// Textures made by code at load time. Every generator is deterministic: the same parameters and
// seed give the same bytes on every run and machine (integer hashing, no global random state).
// All of them tile seamlessly.
#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "platform/render/texture.h"
#include "platform/scene/enum_names.h"

namespace bg {

struct TextureSet {
  TexturePtr albedo;
  TexturePtr normal;  // null where a normal map makes no sense (flat patterns)
};

// Named in content as "cut", "bite", "rash", "bruise", "burn" and "veins".
enum class ScarKind { Cut, Bite, Rash, Bruise, Burn, Veins };
BG_ENUM_NAMES(ScarKind, "cut", "bite", "rash", "bruise", "burn", "veins");

struct TextureParams {
  int size = 256;
  uint32_t seed = 1;
  glm::vec4 colorA{0.8f, 0.8f, 0.8f, 1.0f};  // main colour
  glm::vec4 colorB{0.2f, 0.2f, 0.2f, 1.0f};  // second colour (stripes, checks, wood rings...)
  float scale = 8.0f;        // features across the texture (noise cells, stripes, checks, rings)
  float strength = 1.0f;     // bump strength of the normal map
  float tone = 0.5f;         // skin: 0 very light to 1 very dark
  ScarKind scar = ScarKind::Cut;
};

namespace ProceduralTextures {

TextureSet Noise(const TextureParams& p);
TextureSet Stripes(const TextureParams& p);
TextureSet Checks(const TextureParams& p);
TextureSet Fabric(const TextureParams& p);
TextureSet Denim(const TextureParams& p);
TextureSet Wood(const TextureParams& p);
TextureSet Metal(const TextureParams& p);
TextureSet Concrete(const TextureParams& p);
TextureSet Skin(const TextureParams& p);
// A skin mark on a transparent background (alpha = coverage) for the scar slots, centred.
TextureSet Scar(const TextureParams& p);

// By generator name ("noise", "stripes", "checks", "fabric", "denim", "wood", "metal", "concrete",
// "skin", "scar"); an empty set for an unknown name.
TextureSet Generate(const std::string& generator, const TextureParams& p);

// Periodic value noise in [0, 1]; x and y in cells, repeating every `period` cells.
float TileNoise(float x, float y, int period, uint32_t seed);
float TileFbm(float x, float y, int period, uint32_t seed, int octaves = 4);

}  // namespace ProceduralTextures
}  // namespace bg
