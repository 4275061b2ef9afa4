/*
 * Paints small square pictures pixel by pixel on the CPU and hands the result over as a texture.
 * DrawSignPicture lays down a card, picks a drawing by the spec's kind, paints its shapes from
 * back to front and, for all kinds but the thermometer and the heart, lets Marks add the marks.
 * Each shape is a distance function given to Canvas::Paint, which turns distance into coverage and
 * blends it, so the order of calls decides what covers what. Coordinates run from 0 to 1 with y
 * pointing down, which keeps the drawings independent of the pixel size.
 */
#include "ui/tablet/KT_SignPictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/ui/render/ui_texture.h"

namespace KT {
namespace {

// A tiny painter: shapes with soft edges blended over what is there, in 0..1 coordinates.
class Canvas {
 public:
  // The canvas starts fully transparent, so the corners outside the rounded card stay see-through.
  explicit Canvas(int size) : m_size(size), m_px(static_cast<size_t>(size) * size, glm::vec4(0)) {}

  // Coverage of a signed distance (negative inside) with a one-pixel soft edge.
  float Cover(float d) const { return std::clamp(0.5f - d * m_size, 0.0f, 1.0f); }

  // Alpha is stored straight, not premultiplied, so the mixed colour is divided by the new alpha.
  // A half-covering colour over an opaque pixel gives alpha 1 and an even mix; over an empty pixel
  // it gives alpha 0.5 and the pure colour.
  template <class Dist>
  void Paint(glm::vec4 color, Dist dist) {
    for (int y = 0; y < m_size; ++y)
      for (int x = 0; x < m_size; ++x) {
        // Sampling at pixel centres keeps shapes symmetric: at size 128 the first centre is
        // 0.5/128 and the last 127.5/128.
        const glm::vec2 p((x + 0.5f) / m_size, (y + 0.5f) / m_size);
        const float a = Cover(dist(p)) * color.a;
        if (a <= 0) continue;
        glm::vec4& dst = m_px[static_cast<size_t>(y) * m_size + x];
        const float outA = a + dst.a * (1 - a);
        const glm::vec3 rgb = (glm::vec3(color) * a + glm::vec3(dst) * dst.a * (1 - a)) / std::max(outA, 1e-5f);
        dst = glm::vec4(rgb, outA);
      }
  }
  void Disc(glm::vec2 c, float r, glm::vec4 color) {
    Paint(color, [=](glm::vec2 p) { return glm::length(p - c) - r; });
  }
  void Ellipse(glm::vec2 c, glm::vec2 r, glm::vec4 color) {
    Paint(color, [=](glm::vec2 p) {
      // This distance is exact only on the outline. Scaling by the smaller radius makes the soft
      // edge wider along the long axis: with radii 0.42 and 0.24 it is about 1.75 pixels wide at
      // the left and right ends.
      const glm::vec2 q = (p - c) / r;
      return (glm::length(q) - 1) * std::min(r.x, r.y);
    });
  }
  void Ring(glm::vec2 c, float r, float width, glm::vec4 color) {
    Paint(color, [=](glm::vec2 p) { return std::abs(glm::length(p - c) - r) - width * 0.5f; });
  }
  void Line(glm::vec2 a, glm::vec2 b, float width, glm::vec4 color) {
    Paint(color, [=](glm::vec2 p) {
      const glm::vec2 ab = b - a;
      // Clamping t to the segment gives the line round ends. The floor on the divisor keeps t
      // defined when both ends coincide, and the line then becomes a dot.
      const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
      return glm::length(p - (a + ab * t)) - width * 0.5f;
    });
  }
  void Box(glm::vec2 min, glm::vec2 max, float radius, glm::vec4 color) {
    Paint(color, [=](glm::vec2 p) {
      // The half size shrinks by the radius and the distance grows by it again, which rounds the
      // corners without enlarging the box. The radius must not exceed half the shorter side.
      const glm::vec2 c = (min + max) * 0.5f, h = (max - min) * 0.5f - glm::vec2(radius);
      const glm::vec2 q = glm::abs(p - c) - h;
      return glm::length(glm::max(q, glm::vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
    });
  }

  std::vector<uint8_t> Bytes() const {
    // Four bytes per pixel in RGBA order, row after row from the top. Adding 0.5 before the cast
    // rounds to the nearest value instead of down.
    std::vector<uint8_t> out(m_px.size() * 4);
    for (size_t i = 0; i < m_px.size(); ++i)
      for (int k = 0; k < 4; ++k) out[i * 4 + k] = static_cast<uint8_t>(std::clamp(m_px[i][k], 0.0f, 1.0f) * 255 + 0.5f);
    return out;
  }

 private:
  int m_size;
  std::vector<glm::vec4> m_px;
};

// A fixed scatter so the same sign always looks the same.
glm::vec2 Scatter(int i) {
  // Each index turns by about 137.5 degrees, so neighbours never line up, and i % 9 picks one of
  // nine distances from about 0.14 to 0.33 around the centre.
  const float a = i * 2.39996f, r = 0.08f + 0.26f * std::sqrt((i % 9 + 0.5f) / 9.0f);
  return glm::vec2(0.5f) + r * glm::vec2(std::cos(a), std::sin(a));
}

// Draws the marks around centre. The helper `at` scales their positions by spread, and ellipse
// radii are scaled too, but disc radii and line widths are not, so dots and strokes keep their
// thickness on smaller drawings. "none" and "waves" have no branch here and leave the picture as
// it is.
void Marks(Canvas& c, const SignPictureSpec& s, glm::vec2 centre, float spread) {
  const glm::vec4 m = s.markColor;
  auto at = [&](glm::vec2 p) { return centre + (p - glm::vec2(0.5f)) * spread; };
  if (s.marks == "spots") {
    for (int i = 0; i < 14; ++i) c.Disc(at(Scatter(i)), 0.018f + 0.008f * (i % 3), m);
  } else if (s.marks == "blotch") {
    c.Ellipse(at({0.46f, 0.5f}), glm::vec2(0.17f, 0.12f) * spread, glm::vec4(glm::vec3(m), m.a * 0.8f));
    c.Ellipse(at({0.58f, 0.42f}), glm::vec2(0.10f, 0.08f) * spread, m);
  } else if (s.marks == "bruise") {
    // Both layers replace the mark colour's own alpha, so the overlap in the middle comes out
    // darker than the rim.
    c.Ellipse(at({0.5f, 0.5f}), glm::vec2(0.2f, 0.15f) * spread, glm::vec4(glm::vec3(m), 0.45f));
    c.Ellipse(at({0.5f, 0.5f}), glm::vec2(0.12f, 0.09f) * spread, glm::vec4(glm::vec3(m), 0.75f));
  } else if (s.marks == "bite") {
    // Two arcs of tooth marks facing each other.
    for (int i = 0; i < 7; ++i) {
      // The angle runs from 27 to 153 degrees, leaving gaps at the sides; the mirrored sine puts
      // the second row above the first.
      const float a = 3.14159f * (0.15f + 0.7f * i / 6.0f);
      c.Ellipse(at(glm::vec2(0.5f) + 0.2f * glm::vec2(std::cos(a), std::sin(a) * 0.7f)), glm::vec2(0.028f, 0.04f) * spread, m);
      c.Ellipse(at(glm::vec2(0.5f) + 0.2f * glm::vec2(std::cos(a), -std::sin(a) * 0.7f)), glm::vec2(0.028f, 0.04f) * spread, m);
    }
  } else if (s.marks == "cuts") {
    c.Line(at({0.3f, 0.35f}), at({0.68f, 0.62f}), 0.025f, m);
    c.Line(at({0.34f, 0.55f}), at({0.6f, 0.72f}), 0.02f, m);
    c.Line(at({0.45f, 0.28f}), at({0.72f, 0.44f}), 0.018f, m);
  } else if (s.marks == "rash") {
    // Stepping the index by 3 leaves only the remainders 1, 4 and 7, so the dots fall on three
    // rings, at about 0.19, 0.26 and 0.32.
    for (int i = 0; i < 26; ++i) c.Disc(at(Scatter(i * 3 + 1)), 0.012f, m);
  } else if (s.marks == "drip") {
    c.Line(at({0.5f, 0.45f}), at({0.5f, 0.75f}), 0.045f, m);
    c.Disc(at({0.5f, 0.78f}), 0.035f, m);
  } else if (s.marks == "veins") {
    c.Line(at({0.2f, 0.5f}), at({0.45f, 0.45f}), 0.02f, m);
    c.Line(at({0.45f, 0.45f}), at({0.7f, 0.3f}), 0.018f, m);
    c.Line(at({0.45f, 0.45f}), at({0.75f, 0.6f}), 0.016f, m);
    c.Line(at({0.3f, 0.48f}), at({0.35f, 0.7f}), 0.014f, m);
  } else if (s.marks == "cross") {
    c.Line(at({0.3f, 0.3f}), at({0.7f, 0.7f}), 0.06f, m);
    c.Line(at({0.7f, 0.3f}), at({0.3f, 0.7f}), 0.06f, m);
  }
}

}  // namespace

std::shared_ptr<bg::UiTexture> DrawSignPicture(const SignPictureSpec& s, int size) {
  Canvas c(size);
  const glm::vec4 back{0.86f, 0.84f, 0.78f, 1}, dark{0.18f, 0.16f, 0.15f, 1}, white{0.98f, 0.97f, 0.95f, 1};
  c.Box({0, 0}, {1, 1}, 0.12f, back);
  const std::string& k = s.kind;
  if (k == "skin") {
    c.Disc({0.5f, 0.5f}, 0.42f, s.color);
    Marks(c, s, {0.5f, 0.5f}, 1.0f);
  } else if (k == "eye") {
    c.Ellipse({0.5f, 0.5f}, {0.42f, 0.24f}, glm::vec4(0.85f, 0.68f, 0.56f, 1));
    c.Ellipse({0.5f, 0.5f}, {0.34f, 0.18f}, white);
    c.Disc({0.5f, 0.5f}, 0.15f, s.color);
    c.Disc({0.5f, 0.5f}, 0.065f, dark);
    c.Disc({0.54f, 0.45f}, 0.025f, white);
    Marks(c, s, {0.5f, 0.5f}, 0.8f);
  } else if (k == "nose") {
    c.Disc({0.5f, 0.5f}, 0.42f, glm::vec4(0.85f, 0.68f, 0.56f, 1));
    c.Line({0.5f, 0.22f}, {0.42f, 0.58f}, 0.05f, glm::vec4(0.62f, 0.45f, 0.36f, 1));
    c.Ellipse({0.4f, 0.62f}, {0.06f, 0.04f}, dark);
    c.Ellipse({0.6f, 0.62f}, {0.06f, 0.04f}, dark);
    Marks(c, s, {0.4f, 0.42f}, 0.8f);
  } else if (k == "mouth") {
    c.Disc({0.5f, 0.5f}, 0.42f, glm::vec4(0.85f, 0.68f, 0.56f, 1));
    c.Ellipse({0.5f, 0.5f}, {0.26f, 0.12f}, glm::vec4(0.62f, 0.22f, 0.24f, 1));
    c.Line({0.27f, 0.5f}, {0.73f, 0.5f}, 0.03f, dark);
    Marks(c, s, {0.62f, 0.5f}, 0.8f);
  } else if (k == "thermometer") {
    c.Box({0.42f, 0.14f}, {0.58f, 0.74f}, 0.08f, white);
    c.Disc({0.5f, 0.78f}, 0.12f, s.color);
    // The column's top rises with the level: 0.74 at level 0, 0.46 at 0.5 and 0.18 at 1, still
    // inside the tube, which starts at 0.14. Its foot runs into the bulb so no seam shows.
    c.Box({0.46f, 0.74f - 0.56f * s.level}, {0.54f, 0.78f}, 0.03f, s.color);
    for (int i = 0; i < 5; ++i) c.Line({0.6f, 0.2f + i * 0.11f}, {0.68f, 0.2f + i * 0.11f}, 0.018f, dark);
  } else if (k == "heart") {
    c.Disc({0.38f, 0.4f}, 0.16f, s.color);
    c.Disc({0.62f, 0.4f}, 0.16f, s.color);
    c.Paint(s.color, [](glm::vec2 p) {
      // The point of the heart: a triangle under the two lobes.
      const float d1 = (p.y - 0.45f) * -1.0f, d2 = (std::abs(p.x - 0.5f) - (0.82f - p.y) * 0.75f);
      // Taking the larger distance keeps only the overlap of the two conditions: below y 0.45 and
      // between slanted sides that meet at y 0.82. At the top the half width is about 0.28, which
      // meets the outer edges of the lobes.
      return std::max(d1, d2);
    });
    // The trace of the beat across it, faster with the level.
    const int peaks = 1 + static_cast<int>(s.level * 3);
    // Level 0 gives one beat, 0.5 gives two and 1 gives four, sharing the width from 0.1 to 0.9.
    // Each beat starts where the last one ended, so the trace is unbroken.
    glm::vec2 prev{0.1f, 0.5f};
    for (int i = 0; i < peaks; ++i) {
      const float x0 = 0.1f + 0.8f * i / peaks, w = 0.8f / peaks;
      const glm::vec2 a{x0 + w * 0.35f, 0.5f}, b{x0 + w * 0.5f, 0.25f}, d{x0 + w * 0.65f, 0.68f}, e{x0 + w, 0.5f};
      c.Line(prev, a, 0.025f, white);
      c.Line(a, b, 0.025f, white);
      c.Line(b, d, 0.025f, white);
      c.Line(d, e, 0.025f, white);
      prev = e;
    }
  } else if (k == "breath") {
    c.Ellipse({0.36f, 0.55f}, {0.13f, 0.25f}, s.color);
    c.Ellipse({0.64f, 0.55f}, {0.13f, 0.25f}, s.color);
    c.Line({0.5f, 0.12f}, {0.5f, 0.35f}, 0.05f, s.color);
    const int waves = 1 + static_cast<int>(s.level * 3);
    // The rings take the mark colour whatever the marks are, and the outer ones run off the
    // picture, where they are simply cut.
    for (int i = 0; i < waves; ++i) c.Ring({0.5f, 0.3f}, 0.34f + i * 0.06f, 0.02f, glm::vec4(glm::vec3(s.markColor), 0.8f));
    if (s.marks != "waves") Marks(c, s, {0.5f, 0.55f}, 0.7f);
  } else if (k == "bag") {
    c.Box({0.2f, 0.34f}, {0.8f, 0.82f}, 0.08f, s.color);
    // The ring is centred on the bag's top edge and painted after the body, so its lower half lies
    // over the bag.
    c.Ring({0.5f, 0.34f}, 0.14f, 0.05f, dark);
    c.Box({0.2f, 0.48f}, {0.8f, 0.53f}, 0.0f, glm::vec4(glm::vec3(s.color) * 0.7f, 1));
    Marks(c, s, {0.5f, 0.62f}, 0.6f);
  }
  const std::vector<uint8_t> bytes = c.Bytes();
  return bg::UiTexture::FromPixels(size, size, bytes.data());
}

}  // namespace KT
