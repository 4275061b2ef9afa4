#pragma once
// Procedural meshes with normals, tangents and UVs, centred on the origin unless said otherwise.
// Front faces follow the normals: cross(b - a, c - a) points outward, which in our left-handed world
// reads clockwise when seen from outside.
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/mesh.h"

namespace bg::MeshBuilder {

MeshPtr Box(const glm::vec3& size = glm::vec3(1.0f));
MeshPtr RoundedBox(const glm::vec3& size, float radius, int segments = 3);
// Along +Y; caps flat and hard-edged.
MeshPtr Cylinder(float radius, float height, int segments = 24, bool caps = true);
// Base at -height/2, tip at +height/2.
MeshPtr Cone(float radius, float height, int segments = 24);
MeshPtr Sphere(float radius, int segments = 24, int rings = 16);
// Total height along +Y, including both half-spheres.
MeshPtr Capsule(float radius, float height, int segments = 20, int rings = 8);
// In the XZ plane facing +Y; uvScale repeats the texture.
MeshPtr Plane(const glm::vec2& size, int segmentsX = 1, int segmentsZ = 1, const glm::vec2& uvScale = glm::vec2(1.0f));
// Lies in the XZ plane around +Y.
MeshPtr Torus(float majorRadius, float minorRadius, int segments = 32, int sides = 16);
// A simple polygon in XY (either winding) pushed along Z from -depth/2 to +depth/2, hard edges.
MeshPtr Extrude(const std::vector<glm::vec2>& outline, float depth, bool caps = true);

// One piece of a merge: the mesh, where it goes and which submesh of the result receives it
// (-1 keeps the piece's own submesh numbers).
struct MergePart {
  const Mesh* mesh = nullptr;
  glm::mat4 transform{1.0f};
  int submesh = -1;
};
MeshPtr Merge(const std::vector<MergePart>& parts);

// Triangles of a simple polygon by ear clipping, counter-clockwise in XY order; empty when it fails.
std::vector<uint32_t> Triangulate(const std::vector<glm::vec2>& polygon);

}  // namespace bg::MeshBuilder
