/*
 * Paints textures on the CPU from hashed noise and simple formulas. Each generator builds a
 * Canvas, and Fill calls its lambda once per texel for a colour and a height. Albedo then turns
 * the colours into bytes, and Normal turns the slopes of the heights into a normal map, so Fill
 * has to run before either. The only random source is Hash, fed with lattice cell and seed;
 * generators offset the seed to get noise layers that differ. Generate picks a generator by name.
 */
#include "platform/render/procedural_textures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace bg::ProceduralTextures {
namespace {

constexpr float kTau = 6.28318530718f;

// Mixes a lattice cell and the seed into 32 well-scattered bits. It relies on unsigned arithmetic
// wrapping on overflow, which the language defines, so the types must stay unsigned. Changing a
// constant or a shift changes every texture built on noise.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return h;
}
// Takes the low 24 bits, which a float holds exactly, so the result runs from 0 to 1 with both
// ends possible.
float Rand01(uint32_t x, uint32_t y, uint32_t seed) { return (Hash(x, y, seed) & 0xffffff) / float(0xffffff); }

// Eases t so the slope is zero at 0 and 1; without it the noise would show creases along the cell
// borders.
float Smooth(float t) { return t * t * (3 - 2 * t); }
float Fract(float v) { return v - std::floor(v); }

// The % operator keeps the sign of v, so negatives are moved up: with period 8, -1 becomes 7 and 8
// becomes 0. The period must be above zero.
int Wrap(int v, int period) {
  const int m = v % period;
  return m < 0 ? m + period : m;
}

// Only drops alpha; the colour values pass through unconverted.
glm::vec3 Lin(const glm::vec4& c) { return glm::vec3(c); }

// A height field and a colour field over the texture, turned into the two textures.
struct Canvas {
  // Must stay the first member: members initialise in declaration order, and both vectors are
  // sized from the clamped size, not from the raw argument.
  int size;
  std::vector<glm::vec4> color;
  std::vector<float> height;
  explicit Canvas(int s) : size(std::max(s, 4)), color(size_t(size) * size), height(size_t(size) * size, 0.0f) {}
  template <class F>
  void Fill(F&& f) {
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        // Samples texel centres, so u and v never reach 0 or 1: at size 256 they run from about
        // 0.002 to 0.998.
        const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
        // Reset for each texel, so a lambda that leaves h alone gets a flat height.
        float h = 0;
        color[size_t(y) * size + x] = f(u, v, h);
        height[size_t(y) * size + x] = h;
      }
  }
  TexturePtr Albedo(const char* name) const {
    auto t = std::make_shared<Texture>(size, size);
    t->name = name;
    for (size_t i = 0; i < color.size(); ++i) {
      // Generators may shade a colour beyond 1; the clamp here keeps the cast to a byte in range.
      const glm::vec4 c = glm::clamp(color[i], 0.0f, 1.0f);
      for (int k = 0; k < 4; ++k) t->pixels[i * 4 + k] = uint8_t(std::lround(c[k] * 255.0f));
    }
    return t;
  }
  // Takes the slope from the neighbours on both sides of each texel. The neighbours wrap around
  // the border, so opposite edges of a tiling height field agree. Flat ground gives the normal (0,
  // 0, 1), stored as 128, 128, 255.
  TexturePtr Normal(const char* name, float strength) const {
    auto t = std::make_shared<Texture>(size, size);
    t->name = name;
    // The bytes are directions, not colours, so they must not go through sRGB decoding.
    t->srgb = false;
    auto h = [&](int x, int y) { return height[size_t(Wrap(y, size)) * size + Wrap(x, size)]; };
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        // Height in texels of the normal map's own resolution, so strength means the same at any size.
        const float dx = (h(x + 1, y) - h(x - 1, y)) * strength * size / 64.0f;
        // Doubling the size halves the height step between neighbours, and size / 64 makes up for
        // it: the factor is 4 at 256 and 8 at 512.
        const float dy = (h(x, y + 1) - h(x, y - 1)) * strength * size / 64.0f;
        const glm::vec3 n = glm::normalize(glm::vec3(-dx, -dy, 1.0f));
        uint8_t* p = t->at(x, y);
        p[0] = uint8_t(std::lround((n.x * 0.5f + 0.5f) * 255));
        p[1] = uint8_t(std::lround((n.y * 0.5f + 0.5f) * 255));
        p[2] = uint8_t(std::lround((n.z * 0.5f + 0.5f) * 255));
        p[3] = 255;
      }
    return t;
  }
};

// Clamps t, unlike glm::mix, so callers may pass weights that overshoot 1.
glm::vec4 Mix(const glm::vec4& a, const glm::vec4& b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

}  // namespace

// Hashes the four corners of the cell around (x, y) and blends them with eased weights. Corners
// wrap by period before hashing, so with period 8 the cell at 7.5 blends corners 7 and 0 and meets
// the first cell without a step. The same period applies to both axes.
float TileNoise(float x, float y, int period, uint32_t seed) {
  period = std::max(period, 1);
  const int xi = int(std::floor(x)), yi = int(std::floor(y));
  const float fx = Smooth(x - xi), fy = Smooth(y - yi);
  auto r = [&](int a, int b) { return Rand01(uint32_t(Wrap(a, period)), uint32_t(Wrap(b, period)), seed); };
  const float a = r(xi, yi), b = r(xi + 1, yi), c = r(xi, yi + 1), d = r(xi + 1, yi + 1);
  return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

// Adds octaves of halving strength and doubling frequency. The period doubles along with x and y,
// so every octave still repeats over the same stretch of texture. Dividing by the summed weights
// (0.96875 for five octaves) brings the result back to 0 to 1; octaves must be at least 1, or that
// sum is zero.
float TileFbm(float x, float y, int period, uint32_t seed, int octaves) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += TileNoise(x, y, period, seed + uint32_t(o) * 1013u) * amp;
    norm += amp;
    amp *= 0.5f;
    x *= 2;
    y *= 2;
    period *= 2;
  }
  return sum / norm;
}

TextureSet Noise(const TextureParams& p) {
  Canvas c(p.size);
  // A whole number of cells spans the texture, so the noise meets itself at the borders; a scale
  // of 8.9 counts as 8.
  const int period = std::max(1, int(p.scale));
  c.Fill([&](float u, float v, float& h) {
    h = TileFbm(u * period, v * period, period, p.seed, 5);
    return Mix(p.colorB, p.colorA, h);
  });
  return {c.Albedo("Noise"), c.Normal("Noise_Normal", p.strength)};
}

TextureSet Stripes(const TextureParams& p) {
  Canvas c(p.size);
  const int count = std::max(1, int(p.scale));
  c.Fill([&](float u, float, float& h) {
    const float s = Fract(u * count);
    h = 0;
    // A soft edge keeps the stripes from shimmering when the texture is minified.
    const float edge = std::clamp((std::abs(s - 0.5f) - 0.25f) * count * 2.0f + 0.5f, 0.0f, 1.0f);
    // edge is 0 in the middle of a stripe period and 1 at its ends: with count 8, s = 0.5 gives 0
    // (colorA), s = 0.25 gives an even mix and s = 0 gives 1 (colorB).
    return Mix(p.colorA, p.colorB, edge);
  });
  return {c.Albedo("Stripes"), nullptr};
}

TextureSet Checks(const TextureParams& p) {
  Canvas c(p.size);
  const int cells = std::max(1, int(p.scale));
  c.Fill([&](float u, float v, float& h) {
    // The parity of column plus row picks the colour: with 8 cells, u = 0.3 and v = 0.2 fall in
    // column 2, row 1, and the odd sum 3 gives colorB.
    const int cx = int(u * cells), cy = int(v * cells);
    h = 0;
    return ((cx + cy) & 1) ? p.colorB : p.colorA;
  });
  return {c.Albedo("Checks"), nullptr};
}

TextureSet Fabric(const TextureParams& p) {
  Canvas c(p.size);
  // Rounding first makes the thread count a multiple of 8, so whole threads fit and the over-under
  // parity carries on across the border. A scale of 8 gives 64 threads.
  const float threads = std::max(4.0f, std::round(p.scale)) * 8;
  c.Fill([&](float u, float v, float& h) {
    // Plain weave: warp and weft threads over and under each other.
    const float wu = Fract(u * threads), wv = Fract(v * threads);
    const bool over = (int(u * threads) + int(v * threads)) & 1;
    // Half a sine wave per thread: 0 at its edges and 1 along its middle, which rounds the thread.
    const float warp = std::sin(wu * kTau * 0.5f), weft = std::sin(wv * kTau * 0.5f);
    h = over ? warp * 0.6f : weft * 0.6f;
    const float fuzz = TileFbm(u * 16, v * 16, 16, p.seed, 3);
    // Uses the weave height alone, so it has to come before the fuzz is added to h.
    const float shade = 0.82f + 0.18f * h + 0.12f * (fuzz - 0.5f);
    h += fuzz * 0.3f;
    return glm::vec4(Lin(p.colorA) * shade, 1.0f);
  });
  return {c.Albedo("Fabric"), c.Normal("Fabric_Normal", p.strength * 0.6f)};
}

TextureSet Denim(const TextureParams& p) {
  Canvas c(p.size);
  const float threads = std::max(4.0f, std::round(p.scale)) * 8;
  c.Fill([&](float u, float v, float& h) {
    // Twill: the diagonal ribs of denim, blue warp over white weft.
    const float diag = Fract((u + v) * threads * 0.5f);
    const float rib = std::sin(diag * kTau) * 0.5f + 0.5f;
    const float weft = Fract(v * threads) < 0.3f ? 1.0f : 0.0f;
    const float wear = TileFbm(u * 8, v * 8, 8, p.seed, 4);
    h = rib * 0.7f + wear * 0.3f;
    // Ribs stand out in the colour as well as in the height: a crest is brighter than the groove
    // beside it.
    const glm::vec3 blue = Lin(p.colorA) * (0.75f + 0.35f * rib);
    const glm::vec3 white = Lin(p.colorB);
    // The two white weights reach at most 0.18 + 0.32 = 0.5, so glm::mix needs no clamp here.
    glm::vec3 col = glm::mix(blue, white, weft * 0.18f + std::max(0.0f, wear - 0.6f) * 0.8f);
    return glm::vec4(col, 1.0f);
  });
  return {c.Albedo("Denim"), c.Normal("Denim_Normal", p.strength * 0.5f)};
}

TextureSet Wood(const TextureParams& p) {
  Canvas c(p.size);
  const int rings = std::max(1, int(p.scale));
  c.Fill([&](float u, float v, float& h) {
    // Planks along v: rings bent by noise, fine grain across, dark seams between planks.
    const float warp = TileFbm(u * 4, v * 2, 4, p.seed, 4);
    // Noise shifts the ring position by up to 1.8 rings, which bends the straight bands.
    const float ring = Fract(u * rings + warp * 1.8f);
    const float grain = TileNoise(u * 96, v * 6, 96, p.seed + 7);
    const float plank = Fract(u * 4);
    // The texture holds four planks. At size 256 each is 64 texels wide, and just its first and
    // last texel (0.008 and 0.992) fall inside the limits, so a seam is two texels wide.
    const float seam = plank < 0.015f || plank > 0.985f ? 1.0f : 0.0f;
    // The cube keeps most of a ring light and darkens it quickly towards its end, where the next
    // ring starts light again.
    const float t = std::pow(ring, 3.0f) * 0.7f + grain * 0.3f;
    h = 1.0f - t * 0.4f - seam;
    glm::vec4 col = Mix(p.colorA, p.colorB, t);
    col = Mix(col, p.colorB * 0.5f, seam);
    // Halving colorB for the seam halves its alpha too, so the wood is made opaque again.
    col.a = 1;
    return col;
  });
  return {c.Albedo("Wood"), c.Normal("Wood_Normal", p.strength * 0.5f)};
}

TextureSet Metal(const TextureParams& p) {
  Canvas c(p.size);
  const int period = std::max(1, int(p.scale));
  c.Fill([&](float u, float v, float& h) {
    // Brushed along u, a few scratches, faint rust blotches.
    const float brush = TileNoise(u * 2, v * 256, 256, p.seed) * 0.6f + TileNoise(u * 4, v * 128, 128, p.seed + 3) * 0.4f;
    // Blotches show only where this noise passes 0.62, so they cover a small part of the surface.
    const float blot = TileFbm(u * period, v * period, period, p.seed + 11, 4);
    const float scratch = Fract((u * 3 + v * 7) * 9.0f + TileNoise(u * 8, v * 8, 8, p.seed + 5)) < 0.01f ? 1.0f : 0.0f;
    // A scratch is cut into the height here and whitened in the colour below.
    h = brush * 0.3f - scratch * 0.5f;
    glm::vec4 col = glm::vec4(Lin(p.colorA) * (0.85f + 0.2f * brush), 1.0f);
    col = Mix(col, p.colorB, std::max(0.0f, blot - 0.62f) * 2.5f);
    col = Mix(col, glm::vec4(1), scratch * 0.35f);
    col.a = 1;
    return col;
  });
  return {c.Albedo("Metal"), c.Normal("Metal_Normal", p.strength * 0.4f)};
}

TextureSet Concrete(const TextureParams& p) {
  Canvas c(p.size);
  const int period = std::max(1, int(p.scale));
  c.Fill([&](float u, float v, float& h) {
    const float base = TileFbm(u * period, v * period, period, p.seed, 5);
    const float pits = TileNoise(u * 64, v * 64, 64, p.seed + 9);
    // Stretches the top tenth of the noise to 0 to 1, so a value of 0.95 gives a pit of half depth
    // and anything up to 0.9 gives none.
    const float pit = pits > 0.9f ? (pits - 0.9f) * 10 : 0.0f;
    const float stain = TileFbm(u * 2, v * 2, 2, p.seed + 21, 3);
    h = base - pit * 0.3f;
    glm::vec3 col = Lin(p.colorA) * (0.78f + 0.4f * base - pit * 0.12f);
    col = glm::mix(col, Lin(p.colorB), std::max(0.0f, stain - 0.55f) * 1.5f);
    return glm::vec4(col, 1.0f);
  });
  return {c.Albedo("Concrete"), c.Normal("Concrete_Normal", p.strength)};
}

TextureSet Skin(const TextureParams& p) {
  Canvas c(p.size);
  // Tone runs from pale to deep brown through a warm middle.
  const glm::vec3 light(0.96f, 0.80f, 0.69f), mid(0.78f, 0.57f, 0.42f), dark(0.36f, 0.23f, 0.16f);
  const float t = std::clamp(p.tone, 0.0f, 1.0f);
  // Two straight blends that meet at mid: a tone of 0.25 lies halfway from light to mid, 0.75
  // halfway from mid to dark. The colours come from tone alone; colorA and colorB are not read.
  const glm::vec3 tone = t < 0.5f ? glm::mix(light, mid, t * 2) : glm::mix(mid, dark, (t - 0.5f) * 2);
  c.Fill([&](float u, float v, float& h) {
    const float blotch = TileFbm(u * 4, v * 4, 4, p.seed, 4);
    const float pores = TileNoise(u * 128, v * 128, 128, p.seed + 1);
    // Pores are the noise peaks above 0.8. They dent the height by up to 0.4 and darken the colour
    // by up to 6 percent.
    h = blotch * 0.3f - (pores > 0.8f ? (pores - 0.8f) * 2 : 0.0f);
    glm::vec3 col = tone * (0.92f + 0.12f * blotch);
    col.r += 0.03f * (blotch - 0.5f);
    col *= 1.0f - (pores > 0.8f ? (pores - 0.8f) * 0.3f : 0.0f);
    return glm::vec4(col, 1.0f);
  });
  return {c.Albedo("Skin"), c.Normal("Skin_Normal", p.strength * 0.3f)};
}

// Each kind works out a, the coverage of the mark at this texel, from the offset to the centre and
// the noise n. The shared lines after the switch turn a into depth and alpha, so a new kind only
// has to set a.
TextureSet Scar(const TextureParams& p) {
  Canvas c(p.size);
  const glm::vec4 colour = p.colorA;
  c.Fill([&](float u, float v, float& h) {
    const float x = u - 0.5f, y = v - 0.5f;
    const float n = TileFbm(u * 8, v * 8, 8, p.seed, 4);
    float a = 0;
    switch (p.scar) {
      case ScarKind::Cut: {
        // A long gash, thicker in the middle, ragged edges and stitches.
        const float along = x * 0.8f + y * 0.6f, across = -x * 0.6f + y * 0.8f;
        // Half-width of the gash: 0.05 in the middle, 0.025 at along = 0.2, and only the noise
        // term at the tips. That term can be zero, hence the lower bound in the division below.
        const float width = 0.05f * (1 - std::min(1.0f, std::abs(along) / 0.4f)) + 0.01f * n;
        a = std::clamp(1 - std::abs(across) / std::max(width, 1e-3f), 0.0f, 1.0f) * (std::abs(along) < 0.4f);
        const float stitch = Fract(along * 14) < 0.15f && std::abs(across) < 0.06f && std::abs(along) < 0.36f;
        a = std::max(a, stitch * 0.8f);
        break;
      }
      case ScarKind::Bite: {
        // Two arcs of tooth marks around a bruised centre.
        const float r = std::sqrt(x * x + y * y * 1.6f);
        const float ang = std::atan2(y, x);
        // Seven cosine peaks around the circle, sharpened by the power. The max drops the negative
        // half, which an even power would turn into extra teeth.
        const float teeth = std::pow(std::max(0.0f, std::cos(ang * 7)), 4.0f);
        // Teeth sit near radius 0.22. The sine test removes the peak pointing along +x and leaves
        // three teeth above and three below.
        const float arc = std::exp(-std::pow((r - 0.22f) / 0.035f, 2.0f)) * teeth * (std::abs(std::sin(ang)) > 0.25f);
        const float bruise = std::exp(-r * r / 0.03f) * 0.55f * (0.7f + 0.6f * n);
        a = std::max(arc, bruise);
        break;
      }
      case ScarKind::Rash: {
        const float spots = TileNoise(u * 24, v * 24, 24, p.seed + 4);
        // Reaches zero 0.4 from the centre, so no spot touches the border.
        const float fade = std::clamp(1 - (x * x + y * y) / 0.16f, 0.0f, 1.0f);
        a = std::clamp((spots - 0.45f) * 3.0f, 0.0f, 1.0f) * fade;
        break;
      }
      case ScarKind::Bruise: {
        const float r2 = x * x + y * y * 1.3f;
        a = std::exp(-r2 / 0.025f) * (0.6f + 0.5f * n);
        break;
      }
      case ScarKind::Burn: {
        // Noise scales the squared distance by 0.8 to 1.4, so the rim wanders between about 0.34
        // and 0.25 from the centre.
        const float r2 = (x * x + y * y) * (0.8f + 0.6f * n);
        a = std::clamp((0.09f - r2) * 18.0f, 0.0f, 1.0f);
        break;
      }
      case ScarKind::Veins: {
        // Dark branching lines spreading out: ridges of noise.
        const float ridge = 1 - std::abs(TileFbm(u * 6, v * 6, 6, p.seed + 8, 5) * 2 - 1);
        const float fade = std::clamp(1 - std::sqrt(x * x + y * y) / 0.45f, 0.0f, 1.0f);
        // Lines appear where the noise lies within 0.09 of 0.5, the crest of the ridge.
        a = std::clamp((ridge - 0.82f) * 7.0f, 0.0f, 1.0f) * fade;
        break;
      }
    }
    a = std::clamp(a, 0.0f, 1.0f);
    // The mark sinks into the surface by its coverage, so the normal map shades its rim.
    h = -a;
    glm::vec3 col = Lin(colour) * (0.75f + 0.35f * n);
    // Colour is written even where alpha is zero, so filtering at the rim does not pull in a
    // foreign colour.
    return glm::vec4(col, a * colour.a);
  });
  return {c.Albedo("Scar"), c.Normal("Scar_Normal", p.strength)};
}

// The table is built on the first call and searched in order; names must match exactly, case
// included.
TextureSet Generate(const std::string& g, const TextureParams& p) {
  static const std::vector<std::pair<std::string, std::function<TextureSet(const TextureParams&)>>> table = {
      {"noise", Noise}, {"stripes", Stripes},   {"checks", Checks}, {"fabric", Fabric}, {"denim", Denim},
      {"wood", Wood},   {"metal", Metal},       {"concrete", Concrete}, {"skin", Skin}, {"scar", Scar}};
  for (auto& [name, fn] : table)
    if (name == g) return fn(p);
  return {};
}

}  // namespace bg::ProceduralTextures
