/*
 * Builds a human body, head, hair, beard and clothes from simple primitives placed at the joints
 * of one skeleton. Each mesh has its own build object, and a Figure reads the joints from it and
 * adds the pieces. The same Figure methods cut skin with no inflation and clothes with a little,
 * so garments follow the body's proportions. SetRegion comes before the pieces whose UVs it
 * places, and Done ends each mesh. Lengths scale with the height parameter, so the whole figure
 * grows evenly.
 */
#include "platform/render/humanoid_builder.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/mesh_builder.h"
#include "platform/render/skinned_mesh_build.h"

namespace bg {
namespace {

using B = HumanBone;

using SkinnedBuild = SkinnedMeshBuild;

// The scale works around the piece's own origin and the move comes after it, so p is a plain
// position that the scale does not touch.
glm::mat4 At(const glm::vec3& p, const glm::vec3& scale = glm::vec3(1)) {
  return glm::scale(glm::translate(glm::mat4(1), p), scale);
}

// Everything the body and the clothes are cut from, with `inflate` metres added all round.
struct Figure {
  // Both are references: the parameters and the build must outlive the Figure, which is why each
  // block below declares the build first.
  const HumanoidParams& p;
  const SkinnedBuild& sk;
  // s scales all lengths with height; bw scales mainly widths and depths with build. A build of 0
  // gives 0.85, 0.5 gives 1.025 and 1 gives 1.2, and values outside 0 to 1 are clamped.
  float s, bw;
  Figure(const HumanoidParams& params, const SkinnedBuild& build)
      : p(params), sk(build), s(params.height), bw(0.85f + 0.35f * std::clamp(params.build, 0.0f, 1.0f)) {}

  // Full widths, not half. With default build and height the male figure gets 0.39 * 1.025, about
  // 0.40, across the shoulders and 0.34 across the hips.
  float shoulderW() const { return (p.female ? 0.34f : 0.39f) * bw * s; }
  float hipW() const { return (p.female ? 0.36f : 0.33f) * bw * s; }

  // Sizes are full extents, so inflate counts twice, once per side. The corner radius grows by the
  // same amount, which keeps the cloth at an even distance around the corners.
  void Pelvis(SkinnedBuild& b, int sub, float inflate) const {
    b.SetRegion(HumanoidMeshes::LimbPieceUV(HumanoidMeshes::kTorsoUV, HumanoidMeshes::kPelvisV));
    const glm::vec3 c = sk.joint(B::Hips) + glm::vec3(0, -0.02f, 0) * s;
    const glm::vec3 size = glm::vec3(hipW(), 0.20f * s, 0.21f * bw * s) + inflate * 2;
    b.Add(sub, MeshBuilder::RoundedBox(size, 0.07f * s + inflate, 2), At(c), B::Hips);
  }
  // extraDown lengthens the waist box at the bottom only: the height grows by all of it and the
  // centre drops by half. At s = 1 without inflation, 0.06 gives height 0.28 centred at 0.02, so
  // the top stays 0.16 above the spine joint while the bottom goes from -0.06 to -0.12.
  void Torso(SkinnedBuild& b, int sub, float inflate, float extraDown = 0) const {
    b.SetRegion(HumanoidMeshes::LimbPieceUV(HumanoidMeshes::kTorsoUV, HumanoidMeshes::kWaistV));
    const glm::vec3 spine = sk.joint(B::Spine), chest = sk.joint(B::Chest);
    const glm::vec3 waistSize = glm::vec3(hipW() * 0.92f, 0.22f * s + extraDown, 0.19f * bw * s) + inflate * 2;
    b.Add(sub, MeshBuilder::RoundedBox(waistSize, 0.07f * s + inflate, 2),
          At(spine + glm::vec3(0, 0.05f * s - extraDown * 0.5f, 0)), B::Spine, B::Hips, 0.06f * s, {0, 1, 0});
    b.SetRegion(HumanoidMeshes::LimbPieceUV(HumanoidMeshes::kTorsoUV, HumanoidMeshes::kChestV));
    const glm::vec3 chestSize = glm::vec3(shoulderW(), 0.30f * s, 0.22f * bw * s) + inflate * 2;
    b.Add(sub, MeshBuilder::RoundedBox(chestSize, 0.08f * s + inflate, 2), At(chest + glm::vec3(0, 0.09f * s, 0)),
          B::Chest, B::Spine, 0.06f * s, {0, 1, 0});
    if (p.female) {
      for (float side : {-1.0f, 1.0f}) {
        const float r = 0.05f * bw * s + inflate;
        b.Add(sub, MeshBuilder::Sphere(r, 14, 10),
              At(chest + glm::vec3(side * 0.07f * s, 0.075f * s, 0.075f * bw * s), glm::vec3(1, 0.85f, 0.6f)), B::Chest);
      }
    }
  }
  // upperFrom says how far from shoulder to elbow the upper piece reaches, lowerTo how far from
  // elbow to wrist the lower one does. The shoulder ball is added in each case. Pieces are upright
  // and take x and z from their upper joint, so the skeleton's rest pose must have the arms
  // hanging down.
  void Arm(SkinnedBuild& b, int sub, bool left, float inflate, float upperFrom, float lowerTo) const {
    const B shoulder = left ? B::LeftShoulder : B::RightShoulder;
    const B upper = left ? B::LeftUpperArm : B::RightUpperArm;
    const B lower = left ? B::LeftLowerArm : B::RightLowerArm;
    const glm::vec3 ju = sk.joint(upper), jl = sk.joint(lower), jh = sk.joint(left ? B::LeftHand : B::RightHand);
    const float ru = 0.047f * bw * s + inflate, rl = 0.040f * bw * s + inflate;
    const glm::vec4 strip = left ? HumanoidMeshes::kLeftArmUV : HumanoidMeshes::kRightArmUV;
    // Shoulder ball.
    b.SetRegion(HumanoidMeshes::LimbPieceUV(strip, HumanoidMeshes::kLimbJointV));
    b.Add(sub, MeshBuilder::Sphere(ru * 1.25f, 14, 10), At(ju + glm::vec3(left ? 0.01f : -0.01f, -0.01f, 0) * s),
          upper, shoulder, 0.05f * s, {left ? -1.0f : 1.0f, 0, 0});
    // Upper arm from its joint down to the elbow (upperFrom 0..1 trims it for short sleeves).
    {
      const float top = glm::mix(ju.y, jl.y, 0.0f), bottom = glm::mix(ju.y, jl.y, upperFrom);
      // One radius goes in here and another in the Capsule call, so the length is the joint
      // distance plus a radius at each end. With 0.28 between the joints and a radius of 0.048
      // that makes 0.376, and neighbouring pieces overlap at the elbow.
      const float len = top - bottom + ru;
      b.SetRegion(HumanoidMeshes::LimbPieceUV(strip, HumanoidMeshes::kUpperLimbV));
      b.Add(sub, MeshBuilder::Capsule(ru, len + ru, 14, 4), At(glm::vec3(ju.x, (top + bottom) * 0.5f, ju.z)), upper,
            shoulder, 0.04f * s);
    }
    // At 0 the forearm is left out altogether; otherwise even a tiny value would leave a capsule
    // two radii long at the elbow.
    if (lowerTo > 0) {
      const float top = jl.y, bottom = glm::mix(jl.y, jh.y, lowerTo);
      b.SetRegion(HumanoidMeshes::LimbPieceUV(strip, HumanoidMeshes::kLowerLimbV));
      b.Add(sub, MeshBuilder::Capsule(rl, top - bottom + rl * 2, 14, 4), At(glm::vec3(jl.x, (top + bottom) * 0.5f, jl.z)),
            lower, upper, 0.05f * s);
    }
  }
  // A flat box for the palm and fingers, and a thumb in front of it. Only the thumb's sideways
  // offset changes sign between the hands.
  void Hand(SkinnedBuild& b, int sub, bool left) const {
    const B hand = left ? B::LeftHand : B::RightHand;
    const glm::vec3 jh = sk.joint(hand);
    b.SetRegion(HumanoidMeshes::kExtremitiesUV);
    b.Add(sub, MeshBuilder::RoundedBox(glm::vec3(0.045f, 0.10f, 0.085f) * s * glm::vec3(bw, 1, 1), 0.02f * s, 2),
          At(jh + glm::vec3(0, -0.05f, 0.005f) * s), hand, left ? B::LeftLowerArm : B::RightLowerArm, 0.02f * s);
    // The turn is applied after the move in the matrix chain, so the thumb tilts around its own
    // centre and not around the figure's origin.
    b.Add(sub, MeshBuilder::Capsule(0.014f * s, 0.07f * s, 8, 3),
          glm::rotate(At(jh + glm::vec3(left ? 0.012f : -0.012f, -0.035f, 0.05f) * s), glm::radians(-30.0f), glm::vec3(1, 0, 0)),
          hand);
  }
  // The thigh always runs from hip to knee; lowerTo shortens only the shin, which trouser legs
  // use. As with the arms, the pieces are upright, so the rest pose needs straight legs.
  void Leg(SkinnedBuild& b, int sub, bool left, float inflate, float lowerTo) const {
    const B upper = left ? B::LeftUpperLeg : B::RightUpperLeg;
    const B lower = left ? B::LeftLowerLeg : B::RightLowerLeg;
    const glm::vec3 ju = sk.joint(upper), jl = sk.joint(lower), jf = sk.joint(left ? B::LeftFoot : B::RightFoot);
    const float ru = 0.075f * bw * s + inflate, rl = 0.055f * bw * s + inflate;
    const glm::vec4 strip = left ? HumanoidMeshes::kLeftLegUV : HumanoidMeshes::kRightLegUV;
    b.SetRegion(HumanoidMeshes::LimbPieceUV(strip, HumanoidMeshes::kUpperLimbV));
    b.Add(sub, MeshBuilder::Capsule(ru, ju.y - jl.y + ru * 2, 16, 4), At(glm::vec3(ju.x, (ju.y + jl.y) * 0.5f, ju.z)),
          upper, B::Hips, 0.06f * s);
    const float bottom = glm::mix(jl.y, jf.y, lowerTo);
    b.SetRegion(HumanoidMeshes::LimbPieceUV(strip, HumanoidMeshes::kLowerLimbV));
    b.Add(sub, MeshBuilder::Capsule(rl, jl.y - bottom + rl * 2, 16, 4), At(glm::vec3(jl.x, (jl.y + bottom) * 0.5f, jl.z)),
          lower, upper, 0.06f * s);
  }
  void Foot(SkinnedBuild& b, int sub, bool left, float inflate) const {
    const B foot = left ? B::LeftFoot : B::RightFoot;
    const glm::vec3 jf = sk.joint(foot);
    b.SetRegion(HumanoidMeshes::kExtremitiesUV);
    const glm::vec3 size = glm::vec3(0.09f * bw, 0.075f, 0.25f) * s + inflate * 2;
    // Subtracting inflate keeps the centre at the same height for foot and shoe. At s = 1 the foot
    // is 0.075 high and centred at 0.0375; a shoe with inflate 0.012 is 0.099 high and still
    // centred there, so it wraps the foot evenly, sole included.
    b.Add(sub, MeshBuilder::RoundedBox(size, 0.03f * s + inflate, 2), At(glm::vec3(jf.x, size.y * 0.5f - inflate, jf.z + 0.05f * s)),
          foot, left ? B::LeftLowerLeg : B::RightLowerLeg, 0.03f * s);
  }
  glm::vec3 headCentre() const { return sk.joint(B::Head) + glm::vec3(0, 0.10f, 0.01f) * s; }
  // Half-axes, used as the scale of a unit sphere to make the head's ellipsoid; hair and hat build
  // on them too, so they follow a change here.
  glm::vec3 headRadii() const { return glm::vec3(0.092f, 0.118f, 0.106f) * s * (p.female ? 0.96f : 1.0f); }
};

}  // namespace

// Each block builds one output from the same skeleton, so the bones match between the pieces and
// they can be worn together. The blocks don't depend on each other's results.
HumanoidMeshes BuildHumanoid(const HumanoidParams& params) {
  const Skeleton skeleton = Skeleton::Humanoid(params.height);
  HumanoidMeshes out;
  out.skeleton = skeleton;
  const float s = params.height;

  {  // Body: the skin under the clothes.
    SkinnedBuild b(skeleton);
    Figure f(params, b);
    f.Pelvis(b, 0, 0);
    f.Torso(b, 0, 0);
    for (bool left : {true, false}) {
      f.Arm(b, 0, left, 0, 1.0f, 1.0f);
      f.Hand(b, 0, left);
      f.Leg(b, 0, left, 0, 1.0f);
      f.Foot(b, 0, left, 0);
    }
    b.SetRegion(HumanoidMeshes::kExtremitiesUV);
    // The neck is added here and not by a Figure method, since no garment is cut from it. It
    // reaches into both head and chest, which hides the seam between the separate meshes.
    b.Add(0, MeshBuilder::Cylinder(0.052f * s * f.bw, 0.16f * s, 14), At(b.joint(B::Neck) + glm::vec3(0, 0.04f, 0) * s),
          B::Neck, B::Chest, 0.04f * s, {0, 1, 0});
    out.body = b.Done("HumanBody");
  }
  {  // Head: skin, eyes, brows.
    SkinnedBuild b(skeleton);
    Figure f(params, b);
    const glm::vec3 c = f.headCentre(), r = f.headRadii();
    b.Add(HumanoidMeshes::HeadSkin, MeshBuilder::Sphere(1.0f, 24, 16), At(c, r), B::Head, B::Neck, 0.03f * s, {0, 1, 0});
    // Jaw and chin: a smaller ball low at the front so the face is not an egg.
    b.Add(HumanoidMeshes::HeadSkin, MeshBuilder::Sphere(1.0f, 18, 12),
          At(c + glm::vec3(0, -0.065f, 0.03f) * s, glm::vec3(0.07f, 0.06f, 0.075f) * s), B::Jaw);
    // The nose: a cone tipped 70 degrees around X, so its axis points mostly forward along +Z.
    b.Add(HumanoidMeshes::HeadSkin, MeshBuilder::Cone(0.018f * s, 0.05f * s, 10),
          glm::rotate(At(c + glm::vec3(0, -0.012f, 0.105f) * s), glm::radians(70.0f), glm::vec3(1, 0, 0)), B::Head);
    // Ears are placed by side, while eyes and brows take their place from their own joints, so
    // side only picks the bone there.
    for (float side : {-1.0f, 1.0f}) {
      b.Add(HumanoidMeshes::HeadSkin, MeshBuilder::Sphere(1.0f, 10, 8),
            At(c + glm::vec3(side * 0.092f, -0.005f, -0.005f) * s, glm::vec3(0.012f, 0.03f, 0.02f) * s), B::Head);
      const B eye = side < 0 ? B::LeftEye : B::RightEye;
      b.Add(HumanoidMeshes::HeadEyes, MeshBuilder::Sphere(0.015f * s, 12, 8), At(b.joint(eye) + glm::vec3(0, 0, 0.012f) * s), eye);
      // The pupil barely clears the eyeball: at s = 1 the eyeball's front is at 0.012 + 0.015 =
      // 0.027 and the pupil's at 0.0235 + 0.00375 = 0.02725. A slightly larger eyeball would
      // swallow it. Both hang on the eye bone, so they turn together.
      b.Add(HumanoidMeshes::HeadBrows, MeshBuilder::Sphere(0.0075f * s, 10, 6), At(b.joint(eye) + glm::vec3(0, 0, 0.0235f) * s, glm::vec3(1, 1, 0.5f)), eye);
      const B brow = side < 0 ? B::LeftBrow : B::RightBrow;
      b.Add(HumanoidMeshes::HeadBrows, MeshBuilder::RoundedBox(glm::vec3(0.036f, 0.008f, 0.012f) * s, 0.004f * s, 1),
            At(b.joint(brow) + glm::vec3(0, -0.004f, 0.008f) * s), brow);
    }
    b.SetRegion({0, 0, 1, 1});
    // The lips, on the jaw bone so that they move with the chin.
    b.Add(HumanoidMeshes::HeadBrows, MeshBuilder::RoundedBox(glm::vec3(0.04f, 0.008f, 0.012f) * s, 0.004f * s, 1),
          At(c + glm::vec3(0, -0.062f, 0.1f) * s), B::Jaw);
    out.head = b.Done("HumanHead");
  }
  {  // Hair, short and long.
    for (int variant = 0; variant < 2; ++variant) {
      SkinnedBuild b(skeleton);
      Figure f(params, b);
      const glm::vec3 c = f.headCentre(), r = f.headRadii();
      // Wider than the head but pushed back, so the face stays free. For the male figure at s = 1
      // the sides reach 0.098 against the head's 0.092, while the front ends at 0.097, behind the
      // head's 0.106.
      b.Add(0, MeshBuilder::Sphere(1.0f, 22, 14), At(c + glm::vec3(0, 0.022f, -0.014f) * s, r * glm::vec3(1.07f, 1.0f, 1.05f)),
            B::Head);
      if (variant == 1)
        b.Add(0, MeshBuilder::RoundedBox(glm::vec3(0.2f, 0.26f, 0.09f) * s, 0.04f * s, 2),
              At(c + glm::vec3(0, -0.1f, -0.07f) * s), B::Head, B::Neck, 0.05f * s, {0, 1, 0});
      (variant ? out.hairLong : out.hairShort) = b.Done(variant ? "HumanHairLong" : "HumanHairShort");
    }
  }
  {  // Beard, four pieces.
    SkinnedBuild b(skeleton);
    Figure f(params, b);
    const glm::vec3 c = f.headCentre();
    // Moustache and sideburns hang on the head, chin beard and goatee on the jaw, so only the
    // lower pieces move when the mouth opens. Each has its own submesh and can be shown or
    // coloured separately.
    b.Add(HumanoidMeshes::Moustache, MeshBuilder::RoundedBox(glm::vec3(0.06f, 0.014f, 0.02f) * s, 0.006f * s, 1),
          At(c + glm::vec3(0, -0.045f, 0.104f) * s), B::Head);
    b.Add(HumanoidMeshes::ChinBeard, MeshBuilder::Sphere(1.0f, 14, 10),
          At(c + glm::vec3(0, -0.085f, 0.045f) * s, glm::vec3(0.078f, 0.05f, 0.07f) * s), B::Jaw);
    b.Add(HumanoidMeshes::Goatee, MeshBuilder::RoundedBox(glm::vec3(0.035f, 0.04f, 0.02f) * s, 0.008f * s, 1),
          At(c + glm::vec3(0, -0.1f, 0.095f) * s), B::Jaw);
    for (float side : {-1.0f, 1.0f})
      b.Add(HumanoidMeshes::Sideburns, MeshBuilder::RoundedBox(glm::vec3(0.014f, 0.06f, 0.03f) * s, 0.005f * s, 1),
            At(c + glm::vec3(side * 0.088f, -0.02f, 0.02f) * s), B::Head);
    out.beard = b.Done("HumanBeard");
  }
  {  // Cap with a brim, and the hair showing under it.
    SkinnedBuild b(skeleton);
    Figure f(params, b);
    const glm::vec3 c = f.headCentre(), r = f.headRadii();
    b.Add(0, MeshBuilder::Cylinder(r.x * 1.12f, 0.07f * s, 20), At(c + glm::vec3(0, 0.07f, -0.005f) * s), B::Head);
    b.Add(0, MeshBuilder::Sphere(1.0f, 20, 10), At(c + glm::vec3(0, 0.1f, -0.005f) * s, glm::vec3(r.x * 1.1f, 0.05f * s, r.z * 1.1f)),
          B::Head);
    b.Add(0, MeshBuilder::RoundedBox(glm::vec3(0.17f, 0.01f, 0.1f) * s, 0.004f * s, 1), At(c + glm::vec3(0, 0.045f, 0.13f) * s),
          B::Head);
    // Flattened to three quarters of the head's height so it stays inside the cap: for the male
    // figure at s = 1 it tops out at 0.0885 above the head's centre, and the cap's band reaches
    // 0.105.
    b.Add(1, MeshBuilder::Sphere(1.0f, 18, 10), At(c + glm::vec3(0, 0.0f, -0.03f) * s, r * glm::vec3(1.06f, 0.75f, 1.02f)), B::Head);
    out.hat = b.Done("HumanHat");
  }
  {  // Shirts.
    for (int variant = 0; variant < 2; ++variant) {
      SkinnedBuild b(skeleton);
      Figure f(params, b);
      // Layers are kept apart by inflation: skin 0, shirt 0.012, coat 0.028. A new garment needs a
      // value that fits between its neighbours.
      const float in = 0.012f * s;
      f.Torso(b, 0, in, 0.06f * s);
      for (bool left : {true, false}) f.Arm(b, 0, left, in, 1.0f, variant == 0 ? 0.92f : 0.0f);
      if (variant == 1)
        for (bool left : {true, false}) f.Arm(b, 0, left, in, 0.45f, 0.0f);
      (variant ? out.shortShirt : out.shirt) = b.Done(variant ? "HumanShortShirt" : "HumanShirt");
    }
  }
  {  // Coat: over the shirt, longer, with a collar.
    SkinnedBuild b(skeleton);
    Figure f(params, b);
    const float in = 0.028f * s;
    f.Torso(b, 0, in, 0.12f * s);
    const glm::vec3 hips = b.joint(B::Hips);
    // The coat's skirt runs from 0.08 above the hip joint to 0.28 below it at s = 1. It follows
    // the hips alone, so it does not bend with the legs. The factor 2.4 instead of 2 makes it
    // flare slightly past the evenly inflated size.
    b.Add(0, MeshBuilder::RoundedBox(glm::vec3(f.hipW() + in * 2.4f, 0.36f * s, 0.22f * f.bw * s + in * 2.4f), 0.07f * s, 2),
          At(hips + glm::vec3(0, -0.1f, 0) * s), B::Hips);
    // The collar sits at the neck joint but is bound to the chest, so it stays still when the head
    // turns.
    b.Add(0, MeshBuilder::Torus(0.07f * s * f.bw, 0.022f * s, 16, 8), At(b.joint(B::Neck) + glm::vec3(0, 0.01f, 0) * s),
          B::Chest);
    for (bool left : {true, false}) f.Arm(b, 0, left, in, 1.0f, 0.88f);
    out.coat = b.Done("HumanCoat");
  }
  {  // Trousers.
    SkinnedBuild b(skeleton);
    Figure f(params, b);
    const float in = 0.013f * s;
    f.Pelvis(b, 0, in);
    // The legs stop at nine tenths of the shin, plus the capsule's rounded end, while the skin
    // below runs on to the foot joint.
    for (bool left : {true, false}) f.Leg(b, 0, left, in, 0.9f);
    out.pants = b.Done("HumanPants");
  }
  {  // Shoes.
    SkinnedBuild b(skeleton);
    Figure f(params, b);
    for (bool left : {true, false}) f.Foot(b, 0, left, 0.012f * s);
    out.shoes = b.Done("HumanShoes");
  }
  return out;
}

}  // namespace bg
