/*
 * Builds meshes in memory and checks them as plain vertex data, without drawing anything. One
 * shared helper checks attributes, winding and submesh totals; the primitive, merge and humanoid
 * tests send their meshes through it and add checks of their own. Two further tests compare sizes
 * and polygon areas with values worked out by hand. The tests share no state, so they can run in
 * any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/humanoid_builder.h"
#include "platform/render/mesh_builder.h"

namespace {

using bg::Mesh;
using bg::MeshPtr;
namespace MB = bg::MeshBuilder;

// Checks every triangle faces the way its vertex normals say, and the attributes are sane.
void ExpectWellFormed(const Mesh& m, const std::string& what, bool uvInUnitSquare = true) {
  // The size checks are ASSERTs because the loops below index normals, uvs and tangents by vertex
  // number; a short array would be read past its end. An ASSERT leaves only this helper, so the
  // calling test carries on with its next mesh.
  ASSERT_FALSE(m.positions.empty()) << what;
  ASSERT_EQ(m.normals.size(), m.positions.size()) << what;
  ASSERT_EQ(m.uvs.size(), m.positions.size()) << what;
  ASSERT_EQ(m.tangents.size(), m.positions.size()) << what;
  ASSERT_EQ(m.indices.size() % 3, 0u) << what;
  for (size_t i = 0; i < m.normals.size(); ++i) {
    EXPECT_NEAR(glm::length(m.normals[i]), 1.0f, 1e-3f) << what << " normal " << i;
    // Only the tangent's direction is tested here; the vec3 conversion drops its fourth component.
    EXPECT_NEAR(glm::dot(glm::vec3(m.tangents[i]), m.normals[i]), 0.0f, 1e-3f) << what << " tangent " << i;
    if (uvInUnitSquare) {
      EXPECT_GE(m.uvs[i].x, -1e-5f) << what;
      EXPECT_LE(m.uvs[i].x, 1 + 1e-5f) << what;
      EXPECT_GE(m.uvs[i].y, -1e-5f) << what;
      EXPECT_LE(m.uvs[i].y, 1 + 1e-5f) << what;
    }
  }
  int wrong = 0, checked = 0;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
    // Each index must name an existing vertex before it is used to read positions and normals.
    ASSERT_LT(std::max({a, b, c}), m.positions.size()) << what;
    // The cross product points to the side from which a, b, c run counter-clockwise, and its
    // length is twice the triangle's area. The winding is right when it leans the same way as the
    // sum of the three corner normals.
    const glm::vec3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
    if (glm::length(face) < 1e-9f) continue;  // sliver at a pole
    ++checked;
    if (glm::dot(face, m.normals[a] + m.normals[b] + m.normals[c]) <= 0) ++wrong;
  }
  // Without this, a mesh made only of degenerate triangles would skip every winding check and
  // still pass.
  EXPECT_GT(checked, 0) << what;
  EXPECT_EQ(wrong, 0) << what << ": triangles wound against their normals";
  uint32_t covered = 0;
  for (const auto& s : m.submeshes) covered += s.indexCount;
  EXPECT_EQ(covered, m.indices.size()) << what << ": submeshes cover every index";
}

TEST(RenderMesh, PrimitivesAreWellFormed) {
  // Builders are stored as lambdas, so each mesh is made just before its check. Some arguments are
  // deliberately extreme: a radius of 5 on a 0.4 box far exceeds the half side of 0.2, yet the
  // result must still be well formed.
  const std::vector<std::pair<std::string, std::function<MeshPtr()>>> cases = {
      {"box", [] { return MB::Box({1, 2, 3}); }},
      {"rounded box", [] { return MB::RoundedBox({1, 0.5f, 2}, 0.15f, 3); }},
      {"rounded box, radius too big", [] { return MB::RoundedBox({0.4f, 0.4f, 0.4f}, 5.0f, 2); }},
      {"cylinder", [] { return MB::Cylinder(0.5f, 2, 16); }},
      {"open cylinder", [] { return MB::Cylinder(0.5f, 2, 8, false); }},
      {"cone", [] { return MB::Cone(0.5f, 1, 12); }},
      {"sphere", [] { return MB::Sphere(1, 16, 10); }},
      {"capsule", [] { return MB::Capsule(0.3f, 2, 12, 5); }},
      {"plane", [] { return MB::Plane({4, 2}, 3, 2); }},
      {"torus", [] { return MB::Torus(1, 0.25f, 20, 10); }},
      {"extruded concave L", [] { return MB::Extrude({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 0.5f); }},
      {"extruded clockwise star", [] {
         std::vector<glm::vec2> star;
         for (int i = 0; i < 10; ++i) {
           // Ten points, 36 degrees apart, alternate between radius 1 and 0.4, which gives five
           // tips with concave notches between them.
           const float a = -float(i) * 0.6283185f, r = i % 2 ? 0.4f : 1.0f;
           star.push_back({r * std::sin(a), r * std::cos(a)});
         }
         return MB::Extrude(star, 0.2f);
       }},
  };
  for (const auto& [name, make] : cases) ExpectWellFormed(*make(), name);
}

TEST(RenderMesh, BoundsAndShapeMatchTheAskedSize) {
  struct Case {
    const char* name;
    MeshPtr mesh;
    glm::vec3 extents;
  };
  // Extents are half sizes: a box 2 high reaches 1 from its centre. Sphere takes a radius, so 2
  // stays 2. The capsule's height of 3 includes its caps, hence 1.5, and the torus reaches 1 +
  // 0.25 in x and z but only 0.25 in y.
  const Case cases[] = {{"box", MB::Box({1, 2, 3}), {0.5f, 1, 1.5f}},
                        {"rounded box", MB::RoundedBox({1, 2, 3}, 0.2f), {0.5f, 1, 1.5f}},
                        {"sphere", MB::Sphere(2), {2, 2, 2}},
                        {"capsule", MB::Capsule(0.5f, 3), {0.5f, 1.5f, 0.5f}},
                        {"torus", MB::Torus(1, 0.25f), {1.25f, 0.25f, 1.25f}}};
  for (const Case& c : cases) {
    const glm::vec3 e = c.mesh->bounds().extents();
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(e[k], c.extents[k], 0.02f) << c.name << " axis " << k;
    EXPECT_NEAR(glm::length(c.mesh->bounds().center()), 0.0f, 1e-4f) << c.name;
  }
  // Every point of a sphere is on the sphere.
  const MeshPtr s = MB::Sphere(1.5f, 12, 8);
  for (const auto& p : s->positions) EXPECT_NEAR(glm::length(p), 1.5f, 1e-4f);
}

TEST(RenderMesh, TriangulateCoversThePolygonArea) {
  const std::vector<glm::vec2> l = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};  // area 3
  const std::vector<uint32_t> tris = MB::Triangulate(l);
  // A simple polygon with n corners splits into n - 2 triangles, so six corners give four
  // triangles, or 12 indices.
  ASSERT_EQ(tris.size(), 12u);
  float area = 0;
  for (size_t i = 0; i < tris.size(); i += 3) {
    const glm::vec2 a = l[tris[i]], b = l[tris[i + 1]], c = l[tris[i + 2]];
    // Half the 2D cross product, positive for counter-clockwise corners. For example (0,0), (2,0),
    // (2,1) gives 0.5 * (2 * 1 - 2 * 0) = 1. As each part must be positive, overlaps cannot cancel
    // out in the sum.
    const float signedArea = 0.5f * ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
    EXPECT_GT(signedArea, 0) << "counter-clockwise";
    area += signedArea;
  }
  EXPECT_NEAR(area, 3.0f, 1e-5f);
  // Two points enclose no area, so the result is an empty list.
  EXPECT_TRUE(MB::Triangulate({{0, 0}, {1, 0}}).empty());
}

TEST(RenderMesh, MergeKeepsCountsSubmeshesAndFacing) {
  const MeshPtr box = MB::Box();
  const MeshPtr ball = MB::Sphere(0.5f, 8, 6);
  const glm::mat4 moved = glm::translate(glm::mat4(1), glm::vec3(3, 0, 0));
  const glm::mat4 mirrored = glm::scale(glm::mat4(1), glm::vec3(-1, 1, 1));
  // The last field of each entry is the target submesh: the plain box goes to 0, the ball and the
  // mirrored box share 1. Scaling x by -1 turns triangles inside out, which makes the third entry
  // the winding case.
  const MeshPtr merged = MB::Merge({{box.get(), glm::mat4(1), 0}, {ball.get(), moved, 1}, {box.get(), mirrored, 1}});
  EXPECT_EQ(merged->vertexCount(), 2 * box->vertexCount() + ball->vertexCount());
  EXPECT_EQ(merged->indices.size(), 2 * box->indices.size() + ball->indices.size());
  ASSERT_EQ(merged->submeshCount(), 2);
  EXPECT_EQ(merged->submeshes[0].indexCount, box->indices.size());
  EXPECT_EQ(merged->submeshes[1].indexCount, ball->indices.size() + box->indices.size());
  // The ball sets the far edge: centre 3 plus radius 0.5.
  EXPECT_NEAR(merged->bounds().max.x, 3.5f, 1e-4f);
  // The mirrored copy still faces outward: merge flips its winding.
  ExpectWellFormed(*merged, "merged");

  // Without a target submesh each piece keeps its own numbering.
  const MeshPtr twoSubs = MB::Merge({{merged.get(), glm::mat4(1), -1}, {box.get(), glm::mat4(1), -1}});
  ASSERT_EQ(twoSubs->submeshCount(), 2);
  // Submesh 0 collects the first box from the merged mesh and the newly added one; the ball and
  // mirrored box stay in submesh 1.
  EXPECT_EQ(twoSubs->submeshes[0].indexCount, 2 * box->indices.size());
}

TEST(RenderMesh, HumanoidPiecesAreSkinnedToTheSkeleton) {
  for (bool female : {false, true}) {
    const bg::HumanoidMeshes h = bg::BuildHumanoid({0.5f, 1.0f, female});
    const std::pair<const char*, MeshPtr> pieces[] = {
        {"body", h.body},   {"head", h.head},       {"hairShort", h.hairShort}, {"hairLong", h.hairLong},
        {"beard", h.beard}, {"hat", h.hat},         {"shirt", h.shirt},         {"shortShirt", h.shortShirt},
        {"coat", h.coat},   {"pants", h.pants},     {"shoes", h.shoes}};
    for (const auto& [name, mesh] : pieces) {
      // Stops the whole test on a null piece, since the lines below dereference it.
      ASSERT_TRUE(mesh) << name;
      ExpectWellFormed(*mesh, name);
      ASSERT_TRUE(mesh->skinned()) << name;
      for (size_t i = 0; i < mesh->vertexCount(); ++i) {
        // Skinning blends bone transforms by these weights; a sum other than 1 would scale the
        // vertex towards or away from the origin.
        const glm::vec4 w = mesh->boneWeights[i];
        EXPECT_NEAR(w.x + w.y + w.z + w.w, 1.0f, 1e-4f) << name;
        for (int k = 0; k < 4; ++k) {
          // All four slots need a valid bone index, even one whose weight is zero.
          EXPECT_GE(mesh->boneIndices[i][k], 0) << name;
          EXPECT_LT(mesh->boneIndices[i][k], bg::kHumanBoneCount) << name;
        }
      }
    }
    EXPECT_EQ(h.head->submeshCount(), 3);
    EXPECT_EQ(h.beard->submeshCount(), 4) << "one material per beard piece";
    EXPECT_EQ(h.hat->submeshCount(), 2);
    // Stands on the ground, about as tall as the skeleton.
    EXPECT_NEAR(h.shoes->bounds().min.y, 0.0f, 0.03f);
    // The top of the short hair stands in for body height, accepted between 1.7 and 1.9.
    EXPECT_NEAR(h.hairShort->bounds().max.y, 1.8f, 0.1f);
  }
  // Heavier builds are wider.
  EXPECT_GT(bg::BuildHumanoid({1.0f}).body->bounds().extents().x, bg::BuildHumanoid({0.0f}).body->bounds().extents().x);
}

}  // namespace
