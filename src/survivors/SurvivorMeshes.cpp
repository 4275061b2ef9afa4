/*
 * Builds every survivor part from simple solids placed at the joints of a skeleton scaled to the
 * figure. Each public function opens a Build, adds pieces to numbered submeshes with the bones
 * they follow, and returns the mesh from Done. Body, shirts, coats, trousers and shoes draw their
 * main pieces through Shape, so a garment is the body's own piece grown by an inset and follows
 * changes to the body. Head, Hair, Beard and Hat share headCentre and headRadii, so they fit
 * together only when given the same Figure and HeadShape. Unlisted style names fall through to a
 * default branch instead of failing.
 */
#include "survivors/SurvivorMeshes.h"

#include <algorithm>
#include <array>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/humanoid_builder.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/skinned_mesh_build.h"

namespace KT::SurvivorMeshes {
namespace {

using B = bg::HumanBone;
using bg::MeshBuilder::Capsule;
using bg::MeshBuilder::Cylinder;
using bg::MeshBuilder::RoundedBox;
using bg::MeshBuilder::Sphere;
using bg::MeshBuilder::Torus;
using UV = bg::HumanoidMeshes;

// The matrix order scales a piece about its own centre first and moves it afterwards, so the scale
// never shifts the position p.
glm::mat4 At(const glm::vec3& p, const glm::vec3& scale = glm::vec3(1)) {
  return glm::scale(glm::translate(glm::mat4(1), p), scale);
}
// Like At, with a turn about the X axis between scaling and moving: the piece is stretched along
// its own axes, then tilted, then placed.
glm::mat4 Tilted(const glm::vec3& p, float degreesX, const glm::vec3& scale = glm::vec3(1)) {
  return glm::scale(glm::rotate(glm::translate(glm::mat4(1), p), glm::radians(degreesX), glm::vec3(1, 0, 0)), scale);
}

// Parts of a body of this figure's height, gathered into one skinned mesh.
class Build : public bg::SkinnedMeshBuild {
 public:
  // The skeleton already carries the figure's height, so joint positions are used as they come;
  // only offsets and sizes written here as plain numbers are multiplied by the scale.
  explicit Build(const Figure& f) : bg::SkinnedMeshBuild(bg::Skeleton::Humanoid(f.height)) {}
  // Sets the UV area for the pieces added after it, until the next call. It therefore has to come
  // before the Add it is meant for.
  void Region(const glm::vec4& r) { SetRegion(r); }
};

// The body's measures; clothes are the same shapes blown up by a few millimetres.
struct Shape {
  // Both are references: the Figure and the Build must outlive the Shape, which holds only
  // measures and adds its pieces straight into that Build.
  const Figure& f;
  Build& b;
  // s is the height scale and bw the girth factor. A build of 0 gives bw 0.85, 0.5 gives 1.025 and
  // 1 gives 1.2; values outside 0..1 are clamped. bw acts on widths, depths and limb radii, not on
  // lengths.
  float s, bw;
  Shape(const Figure& fig, Build& build)
      : f(fig), b(build), s(fig.height), bw(0.85f + 0.35f * std::clamp(fig.build, 0.0f, 1.0f)) {}
  // At height 1 and build 0.5 a man's shoulders are 0.39 * 1.025 = 0.40 wide and a woman's 0.35.
  float shoulderW() const { return (f.female ? 0.34f : 0.39f) * bw * s; }
  // Here the order turns round: a woman's hips (0.36) are wider than her shoulders (0.34), a man's
  // (0.33) narrower than his (0.39).
  float hipW() const { return (f.female ? 0.36f : 0.33f) * bw * s; }

  // in is the distance the surface is pushed outwards. Sizes are full widths, so they grow by in *
  // 2, while the corner radius grows by in once; this keeps the gap to the skin even round the
  // corners.
  void Pelvis(int sub, float in) {
    b.Region(UV::LimbPieceUV(UV::kTorsoUV, UV::kPelvisV));
    const glm::vec3 size = glm::vec3(hipW(), 0.20f * s, 0.21f * bw * s) + in * 2;
    b.Add(sub, RoundedBox(size, 0.07f * s + in, 2), At(b.joint(B::Hips) + glm::vec3(0, -0.02f, 0) * s), B::Hips);
  }
  // extraDown lengthens the waist piece only downwards: the box grows by the whole amount and its
  // centre drops by half of it, so the top edge stays inside the chest. With 0.06 the centre moves
  // down 0.03 and the hem 0.06.
  void Torso(int sub, float in, float extraDown = 0) {
    b.Region(UV::LimbPieceUV(UV::kTorsoUV, UV::kWaistV));
    const glm::vec3 spine = b.joint(B::Spine), chest = b.joint(B::Chest);
    const glm::vec3 waist = glm::vec3(hipW() * 0.92f, 0.22f * s + extraDown, 0.19f * bw * s) + in * 2;
    b.Add(sub, RoundedBox(waist, 0.07f * s + in, 2), At(spine + glm::vec3(0, 0.05f * s - extraDown * 0.5f, 0)), B::Spine,
          B::Hips, 0.06f * s, {0, 1, 0});
    b.Region(UV::LimbPieceUV(UV::kTorsoUV, UV::kChestV));
    const glm::vec3 ch = glm::vec3(shoulderW(), 0.30f * s, 0.22f * bw * s) + in * 2;
    b.Add(sub, RoundedBox(ch, 0.08f * s + in, 2), At(chest + glm::vec3(0, 0.09f * s, 0)), B::Chest, B::Spine, 0.06f * s,
          {0, 1, 0});
    // Uses the chest's UV area set above. The spheres take the same inset as the chest, so clothes
    // cover them too.
    if (f.female)
      for (float side : {-1.0f, 1.0f})
        b.Add(sub, Sphere(0.05f * bw * s + in, 14, 10),
              At(chest + glm::vec3(side * 0.07f * s, 0.075f * s, 0.075f * bw * s), glm::vec3(1, 0.85f, 0.6f)), B::Chest);
  }
  // upperTo/lowerTo: how far down the upper and lower arm the piece reaches (0..1; 0 lower: none).
  void Arm(int sub, bool left, float in, float upperTo, float lowerTo) {
    // The left side of the skeleton lies at negative X, which is why the signs of the offsets and
    // of the blend axis swap with the side.
    const B shoulder = left ? B::LeftShoulder : B::RightShoulder;
    const B upper = left ? B::LeftUpperArm : B::RightUpperArm;
    const B lower = left ? B::LeftLowerArm : B::RightLowerArm;
    const glm::vec3 ju = b.joint(upper), jl = b.joint(lower), jh = b.joint(left ? B::LeftHand : B::RightHand);
    const float ru = 0.047f * bw * s + in, rl = 0.040f * bw * s + in;
    const glm::vec4 strip = left ? UV::kLeftArmUV : UV::kRightArmUV;
    b.Region(UV::LimbPieceUV(strip, UV::kLimbJointV));
    // A ball a quarter wider than the arm fills the gap between chest and sleeve. It is shifted
    // slightly towards the body and tied to the shoulder bone as well, so the joint stays closed
    // when the arm lifts.
    b.Add(sub, Sphere(ru * 1.25f, 14, 10), At(ju + glm::vec3(left ? 0.01f : -0.01f, -0.01f, 0) * s), upper, shoulder,
          0.05f * s, {left ? -1.0f : 1.0f, 0, 0});
    // The end of the piece is found between shoulder and elbow by height alone, and X and Z come
    // from the upper joint. This relies on arms that hang straight down in the skeleton's rest
    // pose.
    const float bottom = glm::mix(ju.y, jl.y, upperTo);
    b.Region(UV::LimbPieceUV(strip, UV::kUpperLimbV));
    // Two radii are added to the length so the round ends reach past the joints and overlap the
    // neighbouring piece; without them a bent elbow would show a gap.
    b.Add(sub, Capsule(ru, ju.y - bottom + ru * 2, 14, 4), At(glm::vec3(ju.x, (ju.y + bottom) * 0.5f, ju.z)), upper,
          shoulder, 0.04f * s);
    // At 0 the forearm is left out altogether. A zero length would still draw a capsule of two
    // radii at the elbow.
    if (lowerTo > 0) {
      const float lb = glm::mix(jl.y, jh.y, lowerTo);
      b.Region(UV::LimbPieceUV(strip, UV::kLowerLimbV));
      b.Add(sub, Capsule(rl, jl.y - lb + rl * 2, 14, 4), At(glm::vec3(jl.x, (jl.y + lb) * 0.5f, jl.z)), lower, upper,
            0.05f * s);
    }
  }
  void Hand(int sub, bool left) {
    const B hand = left ? B::LeftHand : B::RightHand;
    const glm::vec3 jh = b.joint(hand);
    b.Region(UV::kExtremitiesUV);
    b.Add(sub, RoundedBox(glm::vec3(0.045f * bw, 0.10f, 0.085f) * s, 0.02f * s, 2), At(jh + glm::vec3(0, -0.05f, 0.005f) * s),
          hand, left ? B::LeftLowerArm : B::RightLowerArm, 0.02f * s);
    // The thumb: in front of the palm, shifted towards the body and tilted 30 degrees. It hangs on
    // the hand bone alone.
    b.Add(sub, Capsule(0.014f * s, 0.07f * s, 8, 3),
          Tilted(jh + glm::vec3(left ? 0.012f : -0.012f, -0.035f, 0.05f) * s, -30.0f), hand);
  }
  // Thigh and shin; lowerTo 0..1 down the shin, thighTo for shorts.
  void Leg(int sub, bool left, float in, float lowerTo, float thighTo = 1.0f, float flare = 0) {
    const B upper = left ? B::LeftUpperLeg : B::RightUpperLeg;
    const B lower = left ? B::LeftLowerLeg : B::RightLowerLeg;
    const glm::vec3 ju = b.joint(upper), jl = b.joint(lower), jf = b.joint(left ? B::LeftFoot : B::RightFoot);
    // flare widens the shin only, so a trouser leg can be looser below the knee than on the thigh.
    const float ru = 0.075f * bw * s + in, rl = 0.055f * bw * s + in + flare;
    const glm::vec4 strip = left ? UV::kLeftLegUV : UV::kRightLegUV;
    b.Region(UV::LimbPieceUV(strip, UV::kUpperLimbV));
    // thighTo cuts the thigh short in the same way upperTo cuts the arm. Pass lowerTo 0 with it,
    // or a shin would hang below the gap.
    const float tb = glm::mix(ju.y, jl.y, thighTo);
    b.Add(sub, Capsule(ru, ju.y - tb + ru * 2, 16, 4), At(glm::vec3(ju.x, (ju.y + tb) * 0.5f, ju.z)), upper, B::Hips,
          0.06f * s);
    if (lowerTo > 0) {
      const float bottom = glm::mix(jl.y, jf.y, lowerTo);
      b.Region(UV::LimbPieceUV(strip, UV::kLowerLimbV));
      b.Add(sub, Capsule(rl, jl.y - bottom + rl * 2, 16, 4), At(glm::vec3(jl.x, (jl.y + bottom) * 0.5f, jl.z)), lower,
            upper, 0.06f * s);
    }
  }
  // The height is set from the ground, not from the ankle joint. The underside ends at -in: a bare
  // foot of 0.075 stands on 0, while a boot with in 0.014 and heightScale 1.1 is 0.1105 high and
  // runs from -0.014 to 0.0965, enclosing the foot.
  void Foot(int sub, bool left, float in, float heightScale = 1.0f, float lengthScale = 1.0f) {
    const B foot = left ? B::LeftFoot : B::RightFoot;
    const glm::vec3 jf = b.joint(foot);
    b.Region(UV::kExtremitiesUV);
    const glm::vec3 size = glm::vec3(0.09f * bw, 0.075f * heightScale, 0.25f * lengthScale) * s + in * 2;
    b.Add(sub, RoundedBox(size, 0.03f * s + in, 2), At(glm::vec3(jf.x, size.y * 0.5f - in, jf.z + 0.05f * s)), foot,
          left ? B::LeftLowerLeg : B::RightLowerLeg, 0.03f * s);
  }
  glm::vec3 headCentre() const { return b.joint(B::Head) + glm::vec3(0, 0.10f, 0.01f) * s; }
  // Half-sizes of the skull, already multiplied by the height scale. Code that puts them into a
  // vector scaled by s divides by s first. The build does not enter, so a heavy and a slim figure
  // of one height and sex have the same head.
  glm::vec3 headRadii(const HeadShape& h) const {
    return glm::vec3(0.092f * h.width, 0.118f * h.height, 0.106f * h.depth) * s * (f.female ? 0.96f : 1.0f);
  }
};

}  // namespace

// The bare skin with no inset, all in submesh 0. It is the base size that the insets of the
// clothes are measured from.
bg::MeshPtr Body(const Figure& f) {
  Build b(f);
  Shape sh(f, b);
  sh.Pelvis(0, 0);
  sh.Torso(0, 0);
  for (bool left : {true, false}) {
    sh.Arm(0, left, 0, 1.0f, 1.0f);
    sh.Hand(0, left);
    sh.Leg(0, left, 0, 1.0f);
    sh.Foot(0, left, 0);
  }
  b.Region(UV::kExtremitiesUV);
  // The neck cylinder is also tied to the chest, so its lower end stays seated in the body when
  // the neck turns.
  b.Add(0, Cylinder(0.052f * sh.s * sh.bw, 0.16f * sh.s, 14), At(b.joint(B::Neck) + glm::vec3(0, 0.04f, 0) * sh.s), B::Neck,
        B::Chest, 0.04f * sh.s, {0, 1, 0});
  return b.Done("SurvivorBody");
}

bg::MeshPtr Head(const Figure& f, const HeadShape& h) {
  Build b(f);
  Shape sh(f, b);
  const float s = sh.s;
  const glm::vec3 c = sh.headCentre(), r = sh.headRadii(h);
  // The skull: one sphere shaped into a face, so the face's UVs run unbroken for scars.
  bg::MeshPtr skull = Sphere(1.0f, 28, 20);
  // The points are still on a sphere of radius 1, so the changes are proportions and At stretches
  // them to the head's size afterwards. With jaw 1 the width shrinks to 0.89 halfway down and 0.78
  // at the chin. With chin 1 the front halfway down moves out by 0.5 * 0.25, or 12.5 percent.
  for (auto& p : skull->positions) {
    if (p.y < 0) {
      const float low = -p.y;  // 0 at the middle to 1 at the chin
      p.x *= 1.0f - (1.0f - 0.78f * h.jaw) * low;
      if (p.z > 0) p.z += h.chin * 0.25f * low * p.z;
    }
  }
  // The points were moved after the sphere was made, so its own normals no longer match the
  // surface and the lighting would be wrong on the jaw.
  skull->RecalculateNormals();
  b.Region({0, 0, 1, 1});
  b.Add(HeadSkin, skull, At(c, r), B::Head, B::Neck, 0.03f * s, {0, 1, 0});
  // Nose and ears take small corners of the UV square of their own.
  b.Region({0.74f, 0.44f, 0.02f, 0.04f});
  b.Add(HeadSkin, RoundedBox(glm::vec3(0.022f, 0.045f, 0.03f) * s * h.nose, 0.009f * s, 2),
        Tilted(c + glm::vec3(0, -0.012f, r.z / s - 0.004f) * s, 18.0f), B::Head);
  b.Region({0.0f, 0.0f, 0.05f, 0.05f});
  for (float side : {-1.0f, 1.0f})
    b.Add(HeadSkin, Sphere(1.0f, 10, 8), At(c + glm::vec3(side * r.x / s, -0.005f, -0.005f) * s, glm::vec3(0.012f, 0.03f, 0.02f) * s),
          B::Head);
  b.Region({0, 0, 1, 1});
  for (float side : {-1.0f, 1.0f}) {
    const B eye = side < 0 ? B::LeftEye : B::RightEye;
    // The eye joints belong to a head 0.106 deep, so the difference is added: depth 1.1 on a man
    // gives 0.1166 and moves the eyes 0.0106 forward. A woman's default head is 0.96 as deep and
    // moves them back 0.004. The brows use the same shift.
    const glm::vec3 je = b.joint(eye) + glm::vec3(0, 0, (r.z / s - 0.106f) * s);
    b.Add(HeadEyes, Sphere(0.015f * s, 12, 8), At(je + glm::vec3(0, 0, 0.012f) * s), eye);
    // The flattened pupil reaches 0.0235 + 0.00375 = 0.02725, just past the eyeball's front at
    // 0.012 + 0.015 = 0.027. Moving either one back or resizing the eyeball can hide it. Both
    // follow the eye bone, so they turn together.
    b.Add(HeadFeatures, Sphere(0.0075f * s, 10, 6), At(je + glm::vec3(0, 0, 0.0235f) * s, glm::vec3(1, 1, 0.5f)), eye);
    const B brow = side < 0 ? B::LeftBrow : B::RightBrow;
    b.Add(HeadFeatures, RoundedBox(glm::vec3(0.036f, 0.008f, 0.012f) * s, 0.004f * s, 1),
          At(b.joint(brow) + glm::vec3(0, -0.004f, 0.008f + (r.z / s - 0.106f)) * s), brow);
  }
  // Lips on the jaw so the mouth moves when the survivor speaks.
  b.Add(HeadFeatures, RoundedBox(glm::vec3(0.04f, 0.009f, 0.012f) * s, 0.004f * s, 1),
        At(c + glm::vec3(0, -0.062f, r.z / s - 0.01f + h.chin * 0.01f) * s), B::Jaw);
  // The submesh count has to match HeadSub.
  return b.Done("SurvivorHead", 3);
}

bg::MeshPtr Hair(const Figure& f, const HeadShape& h, const std::string& style) {
  Build b(f);
  Shape sh(f, b);
  const float s = sh.s;
  const glm::vec3 c = sh.headCentre(), r = sh.headRadii(h);
  // The hair's centre sits a little above and behind the skull's, which leaves the face free while
  // the back and top are covered.
  const glm::vec3 cap = c + glm::vec3(0, 0.022f, -0.014f) * s;
  // The cap is the skull's ellipsoid scaled a few percent, so it follows each HeadShape.
  auto Cap = [&](glm::vec3 scale) { b.Add(0, Sphere(1.0f, 22, 14), At(cap, r * scale), B::Head); };
  if (style == "crop") {
    Cap({1.04f, 0.96f, 1.03f});
  } else if (style == "long") {
    Cap({1.07f, 1.0f, 1.05f});
    // The falling hair is also tied to the neck, so its lower end does not swing fully with the
    // head.
    b.Add(0, RoundedBox(glm::vec3(0.21f, 0.30f, 0.09f) * s, 0.04f * s, 2), At(c + glm::vec3(0, -0.12f, -0.07f) * s), B::Head,
          B::Neck, 0.05f * s, {0, 1, 0});
  } else if (style == "bob") {
    Cap({1.1f, 1.02f, 1.07f});
    b.Add(0, RoundedBox(glm::vec3(0.22f, 0.14f, 0.17f) * s, 0.05f * s, 2), At(c + glm::vec3(0, -0.04f, -0.03f) * s), B::Head);
  } else if (style == "ponytail") {
    Cap({1.06f, 1.0f, 1.05f});
    b.Add(0, Capsule(0.03f * s, 0.2f * s, 10, 3), Tilted(c + glm::vec3(0, -0.03f, -0.13f) * s, 20.0f), B::Head);
  } else if (style == "bun") {
    Cap({1.05f, 1.0f, 1.04f});
    b.Add(0, Sphere(0.05f * s, 14, 10), At(c + glm::vec3(0, 0.09f, -0.08f) * s), B::Head);
  } else if (style == "curly") {
    Cap({1.08f, 1.02f, 1.06f});
    for (int i = 0; i < 14; ++i) {
      // Fourteen balls go round the cap in steps of 26 degrees, from 200 to 538, nearly a full
      // circle. Their height cycles through 0.02, 0.07 and 0.12, which breaks up the ring.
      const float a = glm::radians(200.0f + i * 26.0f), y = 0.02f + 0.05f * float(i % 3);
      b.Add(0, Sphere(0.035f * s, 10, 8), At(cap + glm::vec3(std::cos(a) * r.x * 0.95f, y * s, std::sin(a) * r.z * 0.95f)), B::Head);
    }
  } else if (style == "sidepart") {
    Cap({1.06f, 1.03f, 1.05f});
    b.Add(0, Sphere(1.0f, 16, 10), At(cap + glm::vec3(0.03f, 0.06f, 0.04f) * s, glm::vec3(0.07f, 0.04f, 0.07f) * s), B::Head);
  } else {  // mohawk
    Cap({1.01f, 0.93f, 1.01f});
    b.Add(0, RoundedBox(glm::vec3(0.03f, 0.07f, 0.2f) * s, 0.012f * s, 2), At(c + glm::vec3(0, 0.12f, -0.01f) * s), B::Head);
  }
  return b.Done("SurvivorHair_" + style);
}

bg::MeshPtr Beard(const Figure& f, const HeadShape& h, float size) {
  Build b(f);
  Shape sh(f, b);
  // size scales the pieces themselves, while the heights below use sh.s, so a larger beard grows
  // in place instead of sliding down the face.
  const float s = sh.s * size;
  const glm::vec3 c = sh.headCentre(), r = sh.headRadii(h);
  const float front = r.z;
  b.Add(0, RoundedBox(glm::vec3(0.06f, 0.014f, 0.02f) * s, 0.006f * s, 1), At(c + glm::vec3(0, -0.045f * sh.s, front - 0.002f)),
        B::Head);
  // The chin beard and the goatee hang on the jaw and move with speech; the moustache and the
  // sideburns stay with the head.
  b.Add(1, Sphere(1.0f, 14, 10), At(c + glm::vec3(0, -0.085f * sh.s, front * 0.42f), glm::vec3(0.078f, 0.05f, 0.07f) * s), B::Jaw);
  b.Add(2, RoundedBox(glm::vec3(0.035f, 0.04f, 0.02f) * s, 0.008f * s, 1), At(c + glm::vec3(0, -0.1f * sh.s, front * 0.9f)), B::Jaw);
  for (float side : {-1.0f, 1.0f})
    b.Add(3, RoundedBox(glm::vec3(0.014f, 0.06f, 0.03f) * s, 0.005f * s, 1),
          At(c + glm::vec3(side * (r.x - 0.004f * sh.s), -0.02f * sh.s, 0.02f * sh.s)), B::Head);
  return b.Done("SurvivorBeard", 4);
}

bg::MeshPtr Hat(const Figure& f, const HeadShape& h, const std::string& style) {
  Build b(f);
  Shape sh(f, b);
  const float s = sh.s;
  const glm::vec3 c = sh.headCentre(), r = sh.headRadii(h);
  if (style == "cap") {
    b.Add(0, Cylinder(r.x * 1.12f, 0.07f * s, 20), At(c + glm::vec3(0, 0.07f, -0.005f) * s), B::Head);
    b.Add(0, Sphere(1.0f, 20, 10), At(c + glm::vec3(0, 0.1f, -0.005f) * s, glm::vec3(r.x * 1.1f, 0.05f * s, r.z * 1.1f)), B::Head);
    b.Add(0, RoundedBox(glm::vec3(0.17f, 0.01f, 0.1f) * s, 0.004f * s, 1), At(c + glm::vec3(0, 0.045f, r.z / s + 0.025f) * s), B::Head);
  } else if (style == "beanie") {
    b.Add(0, Sphere(1.0f, 22, 12), At(c + glm::vec3(0, 0.045f, -0.01f) * s, r * glm::vec3(1.1f, 0.95f, 1.08f)), B::Head);
    // The ring is round, so Z is stretched by r.z / r.x to fit the oval skull: 0.106 / 0.092,
    // about 1.15, on a default head. The brim style does the same.
    b.Add(0, Torus(r.x * 1.06f, 0.014f * s, 24, 8), At(c + glm::vec3(0, 0.03f, -0.005f) * s, glm::vec3(1, 1, r.z / r.x)), B::Head);
  } else if (style == "brim") {
    b.Add(0, Cylinder(r.x * 1.0f, 0.1f * s, 20), At(c + glm::vec3(0, 0.1f, -0.005f) * s, glm::vec3(1, 1, r.z / r.x)), B::Head);
    b.Add(0, Cylinder(r.x * 1.9f, 0.012f * s, 24), At(c + glm::vec3(0, 0.055f, -0.005f) * s, glm::vec3(1, 1, r.z / r.x)), B::Head);
  } else {  // bandana
    b.Add(0, Sphere(1.0f, 20, 10), At(c + glm::vec3(0, 0.05f, -0.012f) * s, r * glm::vec3(1.06f, 0.82f, 1.05f)), B::Head);
    b.Add(0, RoundedBox(glm::vec3(0.03f, 0.06f, 0.015f) * s, 0.006f * s, 1), Tilted(c + glm::vec3(0, -0.01f, -r.z / s - 0.01f) * s, 20), B::Head);
  }
  // The hair under the hat is lower than the skull (0.74 of its height) and set back, so it shows
  // at the sides and back and stays below the crown.
  b.Add(1, Sphere(1.0f, 18, 10), At(c + glm::vec3(0, 0.0f, -0.03f) * s, r * glm::vec3(1.05f, 0.74f, 1.01f)), B::Head);
  return b.Done("SurvivorHat_" + style, 2);
}

bg::MeshPtr Shirt(const Figure& f, bool shortSleeves, float loose, bool collar) {
  Build b(f);
  Shape sh(f, b);
  // loose 0 stands 0.012 off the skin and loose 1 stands 0.022.
  const float in = (0.012f + 0.01f * loose) * sh.s;
  sh.Torso(0, in, 0.06f * sh.s);
  // Short sleeves end 45 percent down the upper arm and have no lower piece; long ones stop just
  // before the wrist.
  for (bool left : {true, false}) sh.Arm(0, left, in, shortSleeves ? 0.45f : 1.0f, shortSleeves ? 0.0f : 0.92f);
  if (collar)
    b.Add(0, Torus(0.062f * sh.s * sh.bw, 0.014f * sh.s, 16, 8), At(b.joint(B::Neck) + glm::vec3(0, 0.005f, 0.0f) * sh.s), B::Chest);
  return b.Done(shortSleeves ? "SurvivorShortShirt" : "SurvivorShirt");
}

bg::MeshPtr Coat(const Figure& f, const std::string& style) {
  Build b(f);
  Shape sh(f, b);
  const float s = sh.s;
  const bool vest = style == "vest";
  // Layers are kept apart by their insets: a shirt with loose 0.5 stands at 0.017, under a vest at
  // 0.022, a jacket or long coat at 0.028 and a parka at 0.04. A looser shirt needs checking
  // against the coat worn over it.
  const float in = (style == "parka" ? 0.04f : vest ? 0.022f : 0.028f) * s;
  sh.Torso(0, in, (style == "long" ? 0.12f : 0.07f) * s);
  const glm::vec3 hips = b.joint(B::Hips);
  if (style == "long")
    b.Add(0, RoundedBox(glm::vec3(sh.hipW() + in * 2.4f, 0.42f * s, 0.22f * sh.bw * s + in * 2.4f), 0.07f * s, 2),
          At(hips + glm::vec3(0, -0.13f, 0) * s), B::Hips);
  else if (style == "parka")
    b.Add(0, RoundedBox(glm::vec3(sh.hipW() + in * 2.2f, 0.2f * s, 0.22f * sh.bw * s + in * 2.2f), 0.07f * s, 2),
          At(hips + glm::vec3(0, -0.02f, 0) * s), B::Hips);
  if (style == "parka")
    b.Add(0, Torus(0.085f * s * sh.bw, 0.035f * s, 16, 8), At(b.joint(B::Neck) + glm::vec3(0, 0.0f, -0.015f) * s), B::Chest);
  else
    b.Add(0, Torus(0.07f * s * sh.bw, 0.022f * s, 16, 8), At(b.joint(B::Neck) + glm::vec3(0, 0.01f, 0) * s), B::Chest);
  if (!vest)
    for (bool left : {true, false}) sh.Arm(0, left, in, 1.0f, style == "jacket" ? 0.85f : 0.9f);
  return b.Done("SurvivorCoat_" + style);
}

bg::MeshPtr Legs(const Figure& f, const std::string& style) {
  Build b(f);
  Shape sh(f, b);
  const float s = sh.s;
  const float in = (style == "cargo" ? 0.02f : style == "jeans" ? 0.01f : 0.014f) * s;
  sh.Pelvis(0, in);
  if (style == "skirt") {
    const glm::vec3 hips = b.joint(B::Hips);
    // A flared skirt: the cone's tip hides in the pelvis, its hem falls to the knees.
    b.Add(0, bg::MeshBuilder::Cone(sh.hipW() * 0.82f, 0.5f * s, 20), At(hips + glm::vec3(0, -0.22f, 0) * s, glm::vec3(1, 1, 0.85f)),
          B::Hips);
    // Only a short stub of thigh closes the top under the skirt; the body's own legs show below
    // the hem.
    for (bool left : {true, false}) sh.Leg(0, left, 0.002f * s, 0.0f, 0.15f);
  } else if (style == "shorts") {
    for (bool left : {true, false}) sh.Leg(0, left, in + 0.01f * s, 0.0f, 0.55f);
  } else {
    // The legs end 90 percent down the shin, leaving the ankle to the shoe.
    for (bool left : {true, false}) sh.Leg(0, left, in, 0.9f, 1.0f, style == "cargo" ? 0.006f * s : 0.0f);
    if (style == "cargo")
      for (float side : {-1.0f, 1.0f})
        b.Add(0, RoundedBox(glm::vec3(0.03f, 0.08f, 0.07f) * s, 0.01f * s, 1),
              At(b.joint(side < 0 ? B::LeftUpperLeg : B::RightUpperLeg) + glm::vec3(side * 0.08f, -0.2f, 0) * s),
              side < 0 ? B::LeftUpperLeg : B::RightUpperLeg);
  }
  return b.Done("SurvivorLegs_" + style);
}

bg::MeshPtr Shoes(const Figure& f, const std::string& style) {
  Build b(f);
  Shape sh(f, b);
  const float s = sh.s;
  for (bool left : {true, false}) {
    if (style == "boots" || style == "tallboots") {
      sh.Foot(0, left, 0.014f * s, 1.1f, 1.02f);
      const B lower = left ? B::LeftLowerLeg : B::RightLowerLeg;
      const glm::vec3 jl = b.joint(lower), jf = b.joint(left ? B::LeftFoot : B::RightFoot);
      const float top = glm::mix(jf.y, jl.y, style == "tallboots" ? 0.75f : 0.35f);
      // The shaft runs from the ankle 35 or 75 percent of the way to the knee and follows the
      // shin, so the foot can bend under it. At build 0.5 its radius is 0.064, between the bare
      // shin at 0.056 and plain trousers at 0.070, so trousers fall over the boot.
      b.Add(0, Cylinder(0.062f * sh.bw * s, top - jf.y, 14), At(glm::vec3(jf.x, (top + jf.y) * 0.5f, jf.z)), lower);
    } else if (style == "flats") {
      // A flat shoe tops out at 0.0605, below the bare foot's 0.075, so the instep stays visible.
      sh.Foot(0, left, 0.008f * s, 0.7f, 0.98f);
    } else {
      sh.Foot(0, left, 0.014f * s, 1.0f, 1.04f);
      b.Add(0, RoundedBox(glm::vec3(0.1f * sh.bw, 0.02f, 0.27f) * s, 0.008f * s, 1),
            At(b.joint(left ? B::LeftFoot : B::RightFoot) + glm::vec3(0, 0.002f, 0.05f) * s), left ? B::LeftFoot : B::RightFoot);
    }
  }
  return b.Done("SurvivorShoes_" + style);
}

bg::MeshPtr Glasses(const Figure& f, const std::string& style) {
  Build b(f);
  const float s = f.height;
  // Built in front of the default head's eyes; each head moves them with its own glasses pose.
  const bool round = style == "round";
  // Only the height and the eye joints count here; no HeadShape is passed in.
  const glm::vec3 mid = (b.joint(B::LeftEye) + b.joint(B::RightEye)) * 0.5f + glm::vec3(0, 0.002f, 0.034f) * s;
  for (float side : {-1.0f, 1.0f}) {
    const glm::vec3 centre = mid + glm::vec3(side * 0.032f * s, 0, 0);
    if (round)
      b.Add(0, Torus(0.017f * s, 0.0025f * s, 18, 6), glm::rotate(At(centre), glm::radians(90.0f), glm::vec3(1, 0, 0)), B::Head);
    else
      b.Add(0, RoundedBox(glm::vec3(0.04f, style == "shades" ? 0.026f : 0.03f, 0.005f) * s, 0.004f * s, 1), At(centre), B::Head);
    b.Add(1, RoundedBox(glm::vec3(round ? 0.03f : 0.034f, round ? 0.03f : 0.022f, 0.002f) * s, 0.008f * s, 1),
          At(centre + glm::vec3(0, 0, 0.001f * s)), B::Head);
    // The side arms are 0.1 long and centred 0.05 behind the frame, so they start at its plane and
    // run back past the temples.
    b.Add(0, RoundedBox(glm::vec3(0.003f, 0.003f, 0.1f) * s, 0.001f * s, 1), At(mid + glm::vec3(side * 0.052f * s, 0.004f * s, -0.05f * s)),
          B::Head);
  }
  b.Add(0, RoundedBox(glm::vec3(0.022f, 0.004f, 0.004f) * s, 0.0015f * s, 1), At(mid + glm::vec3(0, 0.006f * s, 0)), B::Head);
  return b.Done("SurvivorGlasses_" + style, 2);
}

}  // namespace KT::SurvivorMeshes
