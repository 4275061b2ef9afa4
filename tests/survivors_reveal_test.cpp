// The violet light reaching the survivors' hidden marks, and limb scars that land on one piece.
#include <gtest/gtest.h>

#include <set>

#include "platform/render/humanoid_builder.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/scene/transform.h"
#include "survivors/KT_RevealLight.h"
#include "survivors/SurvivorMeshes.h"
#include "survivors_fixture.h"

namespace {

using namespace KT;
using Reveal = survivors_test::SurvivorWorld;

// A null sits between the two real materials, so the helper has to step over it and still reach b.
// The getters are given defaults that differ from the expected values, so a property that was
// never written fails here.
TEST_F(Reveal, HelperWritesTheLightIntoEveryMaterial) {
  auto a = std::make_shared<bg::Material>("Reveal", "A");
  auto b = std::make_shared<bg::Material>("Reveal", "B");
  KT_RevealLight::ApplyRevealLight({a, nullptr, b}, {1, 2, 3}, 0.8f, {0.5f, 0.1f, 1, 1}, 1.5f);
  for (auto& m : {a, b}) {
    EXPECT_EQ(m->GetVector("_LightPosition", {}), glm::vec4(1, 2, 3, 0));
    EXPECT_FLOAT_EQ(m->GetFloat("_LightRadius", -1), 0.8f);
    EXPECT_EQ(m->GetColor("_LightColor", {}), glm::vec4(0.5f, 0.1f, 1, 1));
    EXPECT_FLOAT_EQ(m->GetFloat("_LightFalloff", -1), 1.5f);
  }
}

TEST_F(Reveal, SpotFeedsMarkedSurvivorsOnlyAndGoesDarkWhenOff) {
  std::vector<KT_Survivor*> row = Generate(6, 2);
  ASSERT_EQ(row.size(), 2u);
  KT_Survivor* marked = row[0];
  KT_Survivor* plain = row[1];
  // Any twins left on by generation are switched off first, so the reveal materials found further
  // down come from the one scar painted in this test. Entries in the lists may be null.
  for (KT_Survivor* s : row)
    for (auto& twins : {s->RevealTwins(BodyType::Body), s->RevealTwins(BodyType::Head)})
      for (auto& t : twins)
        if (t) t->gameObject()->SetActive(false);
  EXPECT_TRUE(plain->RevealMaterials().empty());
  const ScarData* bite = marked->FindScarData(ScarType::BiteMark);
  ASSERT_NE(bite, nullptr);
  std::vector<PaintType> used;
  ASSERT_TRUE(marked->PaintScar(*bite, used, true, int(DefiniteInfector::BiteMark)));
  // Without at least one material the loops below would pass without checking anything.
  ASSERT_FALSE(marked->RevealMaterials().empty());

  bg::GameObject* go = bg::GameObject::Create("Violet");
  go->transform()->SetPosition({0.5f, 1.2f, -4});
  auto* light = go->AddComponent<bg::Light>();
  light->type = bg::LightType::Spot;
  light->color = {0.6f, 0.2f, 1, 1};
  // This is the full cone angle. Half of it, 15 degrees, gives the radius expected below: tan(15)
  // * 4, about 1.07.
  light->spotAngle = 30;
  auto* reveal = go->AddComponent<KT_RevealLight>();
  reveal->m_FocusDistance = 4;
  Frames(1);
  reveal->LateUpdate();
  for (auto& m : marked->RevealMaterials()) {
    // The unrotated light stands at z = -4 and faces +z, so a focus distance of 4 puts the written
    // point at z = 0, with x and y unchanged.
    EXPECT_EQ(glm::vec3(m->GetVector("_LightPosition", {})), glm::vec3(0.5f, 1.2f, 0));
    // No radius given: the cone's width where the beam is aimed.
    EXPECT_NEAR(m->GetFloat("_LightRadius", -1), std::tan(glm::radians(15.0f)) * 4, 1e-4);
    EXPECT_EQ(m->GetColor("_LightColor", {}), light->color);
  }
  EXPECT_TRUE(plain->RevealMaterials().empty());

  light->SetEnabled(false);
  // Called by hand with no frame in between; the radius of about 1.07 written earlier must be
  // overwritten with exactly 0.
  reveal->LateUpdate();
  for (auto& m : marked->RevealMaterials()) EXPECT_EQ(m->GetFloat("_LightRadius", -1), 0.0f);
}

// The body vertices a limb or torso variant's scar can reach (its UV window at any jitter) belong to one bone.
void ExpectEachLimbScarOnOnePiece(const bg::Mesh& body, const std::vector<ScarData>& kinds, const char* what) {
  int checked = 0;
  for (const ScarData& kind : kinds)
    for (const ScarDetailData& v : kind.ScarDetailDatas) {
      if (v.PaintType != PaintType::Arm && v.PaintType != PaintType::Leg && v.PaintType != PaintType::Body) continue;
      // duv = uv * tiling + offset must land in 0..1: the widest window over the jitter range.
      const glm::vec2 lo = -glm::vec2(v.OffsetX.y, v.OffsetY.y) / v.Tiling;
      // With a tiling of 4 and an offset range of -2 to -1, for example, lo is 1/4 = 0.25 and hi
      // is (1 + 2)/4 = 0.75.
      const glm::vec2 hi = (glm::vec2(1) - glm::vec2(v.OffsetX.x, v.OffsetY.x)) / v.Tiling;
      std::set<int> bones;
      for (size_t i = 0; i < body.uvs.size(); ++i) {
        const glm::vec2 uv = body.uvs[i];
        // Only the first bone index of a vertex counts. The set folds repeats together, so a
        // window touching two bones gives 2 and a window touching no vertex gives 0; both fail
        // below.
        if (uv.x >= lo.x && uv.y >= lo.y && uv.x <= hi.x && uv.y <= hi.y) bones.insert(body.boneIndices[i].x);
      }
      EXPECT_EQ(bones.size(), 1u) << what << ": " << v.PaintName << " of " << NameOf(kind.ScarType);
      ++checked;
    }
  // Guards against a pass in which no arm, leg or body variant was found at all.
  EXPECT_GT(checked, 0) << what;
}

TEST_F(Reveal, LimbScarWindowCoversExactlyOnePiece) {
  std::vector<KT_Survivor*> row = Generate(6, 1);
  ASSERT_EQ(row.size(), 1u);
  const std::vector<ScarData>& kinds = row[0]->ScarDatas();
  // The same scar kinds are tried on both sexes of two separately built bodies, because the
  // windows are fixed in UV space and each body brings its own layout.
  for (bool female : {false, true}) {
    SurvivorMeshes::Figure f;
    f.female = female;
    ExpectEachLimbScarOnOnePiece(*SurvivorMeshes::Body(f), kinds, female ? "survivor female" : "survivor male");
    bg::HumanoidParams p;
    p.female = female;
    ExpectEachLimbScarOnOnePiece(*bg::BuildHumanoid(p).body, kinds, female ? "humanoid female" : "humanoid male");
  }
}

}  // namespace
