/*
 * Generates primitive meshes, extrusions and merged meshes as vertex and index arrays. Each
 * primitive starts a Build, adds vertices and triangles through Face, Lathe, Disc or direct calls,
 * and ends in Done, which runs Mesh::Finish. Merge fills a Mesh directly but finishes it the same
 * way. Several helpers can append to the same arrays, so each notes the vertex count first and
 * offsets its indices by it.
 */
#include "platform/render/mesh_builder.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_inverse.hpp>

namespace bg::MeshBuilder {
namespace {

constexpr float kPi = glm::pi<float>();

struct Build {
  MeshPtr mesh = std::make_shared<Mesh>();
  uint32_t V(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
    mesh->positions.push_back(p);
    mesh->normals.push_back(n);
    mesh->uvs.push_back(uv);
    return static_cast<uint32_t>(mesh->positions.size() - 1);
  }
  void Tri(uint32_t a, uint32_t b, uint32_t c) { mesh->indices.insert(mesh->indices.end(), {a, b, c}); }
  // Front when cross(p1 - p0, p2 - p0) points along the normal.
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Tri(a, b, c);
    Tri(a, c, d);
  }
  MeshPtr Done(const char* name) {
    mesh->name = name;
    mesh->Finish();
    return mesh;
  }
};

// A grid on one face: centre c, half-extent vectors u (image right) and v (image up), normal n with
// cross(v, u) = n. Coordinates in [-1, 1] along u and v come from the two lists.
void Face(Build& b, const glm::vec3& c, const glm::vec3& u, const glm::vec3& v, const glm::vec3& n,
          const std::vector<float>& su, const std::vector<float>& sv, const glm::vec2& uvScale) {
  const uint32_t base = static_cast<uint32_t>(b.mesh->positions.size());
  const int nu = static_cast<int>(su.size()), nv = static_cast<int>(sv.size());
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i)
      b.V(c + u * su[i] + v * sv[j], n, glm::vec2((su[i] + 1) * 0.5f, (sv[j] + 1) * 0.5f) * uvScale);
  for (int j = 0; j + 1 < nv; ++j)
    for (int i = 0; i + 1 < nu; ++i) {
      // p00 to p11 are the cell's corners, first digit along u, second along v. Going up v before
      // across u gives cross(v, u), which is n.
      const uint32_t p00 = base + j * nu + i, p10 = p00 + 1, p01 = p00 + nu, p11 = p01 + 1;
      b.Quad(p00, p01, p11, p10);
    }
}

// Returns segments + 1 values, so Even(2) is -1, 0, 1; segments must be at least 1.
std::vector<float> Even(int segments) {
  std::vector<float> s;
  for (int i = 0; i <= segments; ++i) s.push_back(-1.0f + 2.0f * i / segments);
  return s;
}

// The six faces of a box of half size h: normal, image-up axis.
struct FaceAxes {
  glm::vec3 n, up;
};
constexpr FaceAxes kFaces[6] = {{{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}},
                                {{0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}},  {{0, -1, 0}, {0, 0, -1}}};

// Rotates a profile (radius, height, normal in r/y) around +Y. The profile runs so that the front
// is on its clockwise side (bottom to top for an outward surface).
struct ProfilePoint {
  float r, y;
  glm::vec2 n;
  float v;
};
// Each ring has segments + 1 vertices: the last sits on the first but has u = 0 instead of 1, so
// the texture does not run backwards across the seam. Needs segments of at least 1.
void Lathe(Build& b, const std::vector<ProfilePoint>& profile, int segments) {
  const uint32_t base = static_cast<uint32_t>(b.mesh->positions.size());
  const int rows = static_cast<int>(profile.size());
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j <= segments; ++j) {
      const float t = float(j) / segments, a = t * 2 * kPi;
      const float c = std::cos(a), s = std::sin(a);
      const ProfilePoint& p = profile[i];
      b.V({p.r * c, p.y, p.r * s}, glm::normalize(glm::vec3(p.n.x * c, p.n.y, p.n.x * s)), {1.0f - t, p.v});
    }
  const int stride = segments + 1;
  for (int i = 0; i + 1 < rows; ++i)
    for (int j = 0; j < segments; ++j) {
      const uint32_t a = base + i * stride + j, bb = a + stride, c = bb + 1, d = a + 1;
      // A ring of radius 0 is a single point, which leaves one real triangle of the quad. At a low
      // pole a and d coincide, at a high pole bb and c do.
      const bool lowPole = profile[i].r < 1e-6f, highPole = profile[i + 1].r < 1e-6f;
      if (lowPole && highPole) continue;
      if (!highPole) b.Tri(a, bb, c);
      if (!lowPole) b.Tri(a, c, d);
    }
}

void Disc(Build& b, float radius, float y, bool up, int segments) {
  const glm::vec3 n(0, up ? 1.0f : -1.0f, 0);
  const uint32_t centre = b.V({0, y, 0}, n, {0.5f, 0.5f});
  const uint32_t first = static_cast<uint32_t>(b.mesh->positions.size());
  for (int j = 0; j <= segments; ++j) {
    const float a = float(j) / segments * 2 * kPi;
    const float c = std::cos(a), s = std::sin(a);
    b.V({radius * c, y, radius * s}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * (up ? s : -s)});
  }
  for (int j = 0; j < segments; ++j) {
    // The angle runs from +X towards +Z, and cross(Z, X) is +Y, so the upper side takes the later
    // rim vertex first.
    if (up)
      b.Tri(centre, first + j + 1, first + j);
    else
      b.Tri(centre, first + j, first + j + 1);
  }
}

// Shoelace sum: positive for counter-clockwise outlines, negative for clockwise. The unit square
// (0,0), (1,0), (1,1), (0,1) sums to 2 and returns 1.
float SignedArea(const std::vector<glm::vec2>& p) {
  float a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const glm::vec2& q = p[i];
    const glm::vec2& r = p[(i + 1) % p.size()];
    a += q.x * r.y - r.x * q.y;
  }
  return a * 0.5f;
}

float Cross2(const glm::vec2& a, const glm::vec2& b) { return a.x * b.y - a.y * b.x; }

}  // namespace

MeshPtr Box(const glm::vec3& size) {
  Build b;
  const glm::vec3 h = size * 0.5f;
  for (const auto& f : kFaces) {
    const glm::vec3 u = glm::cross(f.n, f.up);
    Face(b, f.n * h, u * h, f.up * h, f.n, Even(1), Even(1), {1, 1});
  }
  return b.Done("Box");
}

MeshPtr RoundedBox(const glm::vec3& size, float radius, int segments) {
  const glm::vec3 h = size * 0.5f;
  // A radius beyond the smallest half-size would turn the inner box used below inside out.
  radius = std::clamp(radius, 0.0f, std::min({h.x, h.y, h.z}));
  segments = std::max(segments, 1);
  Build b;
  for (const auto& f : kFaces) {
    const glm::vec3 u = glm::cross(f.n, f.up);
    // Grid lines bunch up in the rounded strips so the curve is smooth and the flat part one quad.
    auto lines = [&](float half) {
      std::vector<float> s;
      // With half 1, radius 0.25 and one segment the lines are -1, -0.75, 0.75 and 1: one strip
      // per edge and the flat part between.
      const float inner = half > 0 ? (half - radius) / half : 0.0f;
      for (int k = 0; k <= segments; ++k) s.push_back(-inner - (1 - inner) * std::cos(k * kPi / (2 * segments)));
      // With nothing flat left the two halves meet in one line; a second copy would make slivers.
      for (int k = inner < 1e-6f ? 1 : 0; k <= segments; ++k)
        s.push_back(inner + (1 - inner) * std::sin(k * kPi / (2 * segments)));
      return s;
    };
    const float hu = std::abs(glm::dot(u, h)), hv = std::abs(glm::dot(f.up, h));
    const uint32_t first = static_cast<uint32_t>(b.mesh->positions.size());
    Face(b, f.n * h, u * h, f.up * h, f.n, lines(hu), lines(hv), {1, 1});
    const glm::vec3 innerHalf = h - glm::vec3(radius);
    for (size_t i = first; i < b.mesh->positions.size(); ++i) {
      glm::vec3& p = b.mesh->positions[i];
      // The nearest point of the inner box is the centre of the rounding. A corner at (1, 1, 1)
      // with radius 0.25 has core (0.75, 0.75, 0.75) and moves to about 0.894 on each axis, while
      // flat points stay in place.
      const glm::vec3 core = glm::clamp(p, -innerHalf, innerHalf);
      const glm::vec3 d = p - core;
      if (glm::length(d) > 1e-7f) {
        b.mesh->normals[i] = glm::normalize(d);
        p = core + b.mesh->normals[i] * radius;
      }
    }
  }
  // The strips along each edge repeat on two faces; duplicated vertices keep the UVs per face.
  return b.Done("RoundedBox");
}

MeshPtr Cylinder(float radius, float height, int segments, bool caps) {
  Build b;
  const float h = height * 0.5f;
  Lathe(b, {{radius, -h, {1, 0}, 0}, {radius, h, {1, 0}, 1}}, segments);
  if (caps) {
    Disc(b, radius, h, true, segments);
    Disc(b, radius, -h, false, segments);
  }
  return b.Done("Cylinder");
}

MeshPtr Cone(float radius, float height, int segments) {
  Build b;
  const float h = height * 0.5f;
  // Perpendicular to the side line (-radius, height): radius 3 and height 4 give (0.8, 0.6).
  const glm::vec2 n = glm::normalize(glm::vec2(height, radius));
  Lathe(b, {{radius, -h, n, 0}, {0, h, n, 1}}, segments);
  Disc(b, radius, -h, false, segments);
  return b.Done("Cone");
}

MeshPtr Sphere(float radius, int segments, int rings) {
  Build b;
  std::vector<ProfilePoint> profile;
  for (int i = 0; i <= rings; ++i) {
    const float a = -kPi / 2 + kPi * i / rings;
    const glm::vec2 n(std::cos(a), std::sin(a));
    // The pole rings get an exact 0 instead of the cosine's rounding error, so their vertices
    // coincide.
    profile.push_back({i == 0 || i == rings ? 0.0f : radius * n.x, radius * n.y, n, float(i) / rings});
  }
  Lathe(b, profile, segments);
  return b.Done("Sphere");
}

MeshPtr Capsule(float radius, float height, int segments, int rings) {
  Build b;
  // height includes both caps: height 2 and radius 0.5 leave half at 0.5. A height below the
  // diameter gives a sphere instead.
  const float half = std::max(height * 0.5f - radius, 0.0f);
  const float total = 2 * (half + radius);
  std::vector<ProfilePoint> profile;
  auto add = [&](float a, float centre) {
    const glm::vec2 n(std::cos(a), std::sin(a));
    const float y = centre + radius * n.y;
    profile.push_back({std::abs(n.x) < 1e-6f ? 0.0f : radius * n.x, y, n, (y + half + radius) / total});
  };
  for (int i = 0; i <= rings; ++i) add(-kPi / 2 + kPi / 2 * i / rings, -half);
  // Both loops include the angle 0, at -half and at +half; the strip between these two rings is
  // the straight wall.
  for (int i = 0; i <= rings; ++i) add(kPi / 2 * i / rings, half);
  Lathe(b, profile, segments);
  return b.Done("Capsule");
}

MeshPtr Plane(const glm::vec2& size, int segmentsX, int segmentsZ, const glm::vec2& uvScale) {
  Build b;
  Face(b, glm::vec3(0), {size.x * 0.5f, 0, 0}, {0, 0, size.y * 0.5f}, {0, 1, 0}, Even(std::max(segmentsX, 1)),
       Even(std::max(segmentsZ, 1)), uvScale);
  return b.Done("Plane");
}

MeshPtr Torus(float majorRadius, float minorRadius, int segments, int sides) {
  Build b;
  std::vector<ProfilePoint> profile;
  for (int i = 0; i <= sides; ++i) {
    // Starts at the inner edge and goes round by the bottom, outside and top, which keeps the
    // front outward. The last ring repeats the first with v = 1.
    const float a = -kPi + 2 * kPi * i / sides;
    const glm::vec2 n(std::cos(a), std::sin(a));
    profile.push_back({majorRadius + minorRadius * n.x, minorRadius * n.y, n, float(i) / sides});
  }
  Lathe(b, profile, segments);
  return b.Done("Torus");
}

// Ear clipping: cuts off convex corners that hold no other point until three are left. Indices
// refer to the caller's polygon, and n points give n - 2 triangles: the square given at SignedArea
// yields {3, 0, 1} and {1, 2, 3}. The result is empty when there are fewer than three points or no
// corner can be cut.
std::vector<uint32_t> Triangulate(const std::vector<glm::vec2>& polygon) {
  std::vector<uint32_t> out;
  const size_t n = polygon.size();
  if (n < 3) return out;
  std::vector<uint32_t> ring(n);
  for (size_t i = 0; i < n; ++i) ring[i] = static_cast<uint32_t>(i);
  // Only the index ring is reversed; the corner tests below assume counter-clockwise order.
  if (SignedArea(polygon) < 0) std::reverse(ring.begin(), ring.end());
  size_t guard = 0;
  while (ring.size() > 3 && guard++ < n * n) {
    bool clipped = false;
    for (size_t i = 0; i < ring.size(); ++i) {
      const uint32_t ia = ring[(i + ring.size() - 1) % ring.size()], ib = ring[i], ic = ring[(i + 1) % ring.size()];
      const glm::vec2 a = polygon[ia], b = polygon[ib], c = polygon[ic];
      if (Cross2(b - a, c - b) <= 1e-9f) continue;  // reflex or flat corner
      bool inside = false;
      for (uint32_t k : ring) {
        if (k == ia || k == ib || k == ic) continue;
        const glm::vec2 p = polygon[k];
        // On or left of all three edges counts as inside, so a point touching the border blocks
        // the cut too.
        if (Cross2(b - a, p - a) >= 0 && Cross2(c - b, p - b) >= 0 && Cross2(a - c, p - c) >= 0) {
          inside = true;
          break;
        }
      }
      if (inside) continue;
      out.insert(out.end(), {ia, ib, ic});
      ring.erase(ring.begin() + static_cast<long>(i));
      clipped = true;
      break;
    }
    // Triangles found so far are dropped as well, so the caller gets a full set or none.
    if (!clipped) return {};
  }
  if (ring.size() == 3) out.insert(out.end(), {ring[0], ring[1], ring[2]});
  return out;
}

MeshPtr Extrude(const std::vector<glm::vec2>& outlineIn, float depth, bool caps) {
  Build b;
  std::vector<glm::vec2> outline = outlineIn;
  // Counter-clockwise order is what makes the wall normals and cap windings below point outward.
  if (SignedArea(outline) < 0) std::reverse(outline.begin(), outline.end());
  const float zf = -depth * 0.5f, zb = depth * 0.5f;
  const size_t n = outline.size();
  float perimeter = 0, run = 0;
  for (size_t k = 0; k < n; ++k) perimeter += glm::length(outline[(k + 1) % n] - outline[k]);
  for (size_t k = 0; k < n && n >= 2; ++k) {
    const glm::vec2 p = outline[k], q = outline[(k + 1) % n];
    const glm::vec2 e = q - p;
    const float len = glm::length(e);
    if (len < 1e-7f) continue;
    const glm::vec3 nn(e.y / len, -e.x / len, 0);
    // u is the share of the perimeter walked so far: a unit square's second edge runs from 0.25 to
    // 0.5.
    const float u0 = run / perimeter, u1 = (run + len) / perimeter;
    run += len;
    const uint32_t a = b.V({p, zb}, nn, {u0, 1}), c = b.V({p, zf}, nn, {u0, 0});
    const uint32_t d = b.V({q, zf}, nn, {u1, 0}), f = b.V({q, zb}, nn, {u1, 1});
    b.Quad(a, c, d, f);
  }
  if (caps && n >= 3) {
    const std::vector<uint32_t> tris = Triangulate(outline);
    glm::vec2 lo = outline[0], hi = outline[0];
    for (auto& p : outline) lo = glm::min(lo, p), hi = glm::max(hi, p);
    const glm::vec2 span = glm::max(hi - lo, glm::vec2(1e-6f));
    for (int side = 0; side < 2; ++side) {
      const bool back = side == 1;
      const glm::vec3 nn(0, 0, back ? 1.0f : -1.0f);
      const uint32_t first = static_cast<uint32_t>(b.mesh->positions.size());
      for (auto& p : outline) {
        glm::vec2 uv = (p - lo) / span;
        if (back) uv.x = 1 - uv.x;  // read the right way round from behind too
        b.V({p, back ? zb : zf}, nn, uv);
      }
      for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        // Triangulate returns counter-clockwise triangles, which face +Z; the front cap swaps two
        // corners to face -Z.
        if (back)
          b.Tri(first + tris[t], first + tris[t + 1], first + tris[t + 2]);
        else
          b.Tri(first + tris[t], first + tris[t + 2], first + tris[t + 1]);
      }
    }
  }
  return b.Done("Extrusion");
}

// Appends the parts' vertices into one array, collects triangles per target submesh, then joins
// the lists. Bone indices are copied unchanged, so skinned parts must share one bone numbering.
// Null meshes are skipped.
MeshPtr Merge(const std::vector<MergePart>& parts) {
  auto out = std::make_shared<Mesh>();
  bool skinned = false, coloured = false;
  // Optional arrays must cover all vertices or none, so one part that has them makes the others
  // get defaults: white, or full weight on bone 0.
  for (auto& p : parts)
    if (p.mesh) skinned |= p.mesh->skinned(), coloured |= !p.mesh->colors.empty();
  std::vector<std::vector<uint32_t>> perSub;
  for (const MergePart& part : parts) {
    const Mesh* m = part.mesh;
    if (!m) continue;
    const uint32_t base = static_cast<uint32_t>(out->positions.size());
    // Normals need the inverse transpose to stay perpendicular under uneven scale; the transform
    // must therefore be invertible.
    const glm::mat3 nm = glm::inverseTranspose(glm::mat3(part.transform));
    const bool mirrored = glm::determinant(glm::mat3(part.transform)) < 0;
    for (size_t i = 0; i < m->positions.size(); ++i) {
      out->positions.push_back(glm::vec3(part.transform * glm::vec4(m->positions[i], 1)));
      out->normals.push_back(glm::normalize(nm * (i < m->normals.size() ? m->normals[i] : glm::vec3(0, 1, 0))));
      out->uvs.push_back(i < m->uvs.size() ? m->uvs[i] : glm::vec2(0));
      if (coloured) out->colors.push_back(i < m->colors.size() ? m->colors[i] : glm::vec4(1));
      if (skinned) {
        out->boneIndices.push_back(m->skinned() ? m->boneIndices[i] : glm::ivec4(0));
        out->boneWeights.push_back(m->skinned() ? m->boneWeights[i] : glm::vec4(1, 0, 0, 0));
      }
    }
    std::vector<SubMesh> subs = m->submeshes;
    if (subs.empty()) subs.push_back({0, static_cast<uint32_t>(m->indices.size())});
    for (size_t s = 0; s < subs.size(); ++s) {
      // A negative submesh keeps the part's own slots; otherwise all its triangles go to the one
      // named.
      const size_t target = part.submesh >= 0 ? static_cast<size_t>(part.submesh) : s;
      if (perSub.size() <= target) perSub.resize(target + 1);
      auto& dst = perSub[target];
      for (uint32_t k = subs[s].indexStart; k + 2 < subs[s].indexStart + subs[s].indexCount; k += 3) {
        const uint32_t a = base + m->indices[k], bb = base + m->indices[k + 1], c = base + m->indices[k + 2];
        // Mirroring, such as scale (-1, 1, 1), turns triangles inside out, so two corners are
        // swapped back.
        if (mirrored)
          dst.insert(dst.end(), {a, c, bb});
        else
          dst.insert(dst.end(), {a, bb, c});
      }
    }
  }
  // Unused slots stay as empty ranges, so submesh numbers still match their targets.
  for (auto& list : perSub) {
    out->submeshes.push_back({static_cast<uint32_t>(out->indices.size()), static_cast<uint32_t>(list.size())});
    out->indices.insert(out->indices.end(), list.begin(), list.end());
  }
  out->name = "Merged";
  out->Finish();
  return out;
}

}  // namespace bg::MeshBuilder
