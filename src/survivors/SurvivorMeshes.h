#pragma once
// Procedural low-poly survivor parts on the shared humanoid skeleton: bodies, heads, hair styles,
// beards in four pieces, hats, shirts, coats, trousers, shoes and glasses. Each call builds one
// skinned mesh; the shapes are steered by a few numbers written in content/survivors/bodies.json.
#include <string>

#include <glm/glm.hpp>

#include "platform/anim/skeleton.h"
#include "platform/render/mesh.h"

namespace KT::SurvivorMeshes {

struct Figure {
  bool female = false;
  float height = 1.0f;  // skeleton scale
  float build = 0.5f;   // 0 slim to 1 heavy
};

// Head shape: proportions around the default head.
struct HeadShape {
  float width = 1.0f, height = 1.0f, depth = 1.0f;
  float jaw = 1.0f;   // width of the jaw
  float nose = 1.0f;  // nose size
  float chin = 0.0f;  // chin pushed forward
};

// Submeshes of a head: skin, eye whites (carry the eye tint), features (pupils, brows, lips).
enum HeadSub { HeadSkin = 0, HeadEyes = 1, HeadFeatures = 2 };

bg::MeshPtr Body(const Figure& f);
bg::MeshPtr Head(const Figure& f, const HeadShape& h);
// Styles: "crop", "long", "bob", "ponytail", "bun", "curly", "sidepart", "mohawk".
bg::MeshPtr Hair(const Figure& f, const HeadShape& h, const std::string& style);
// Four submeshes, one per piece (moustache, chin beard, goatee, sideburns); size scales them.
bg::MeshPtr Beard(const Figure& f, const HeadShape& h, float size);
// Styles: "cap", "beanie", "brim", "bandana". Submesh 0 the hat, 1 the hair showing under it.
bg::MeshPtr Hat(const Figure& f, const HeadShape& h, const std::string& style);
// Sleeves "long" or "short"; loose adds room; collar adds a ring at the neck.
bg::MeshPtr Shirt(const Figure& f, bool shortSleeves, float loose, bool collar);
// Styles: "long", "jacket", "parka", "vest".
bg::MeshPtr Coat(const Figure& f, const std::string& style);
// Styles: "trousers", "jeans", "cargo", "shorts", "skirt".
bg::MeshPtr Legs(const Figure& f, const std::string& style);
// Styles: "sneakers", "boots", "tallboots", "flats".
bg::MeshPtr Shoes(const Figure& f, const std::string& style);
// Glasses bound to the head: submesh 0 the frame, 1 the lenses. Styles "round", "square", "shades".
bg::MeshPtr Glasses(const Figure& f, const std::string& style);

}  // namespace KT::SurvivorMeshes
