#pragma once
// Shared pieces of the animator tests: an object with an animator, frame stepping, pose measures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/log/log.h"
#include "platform/scene/world.h"

namespace animtest {

using bg::HumanBone;

class AnimatorFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    bg::World::Get().Clear();
    bg::log::SetQuiet(false);
  }

  bg::Animator* Make(const std::string& controller, const std::string& name = "body") {
    bg::GameObject* go = bg::GameObject::Create(name);
    auto* a = go->AddComponent<bg::Animator>();
    EXPECT_TRUE(a->SetController(controller)) << controller;
    return a;
  }


 public:
  static void Run(bg::Animator* a, float seconds, float dt = 1.0f / 60.0f) {
    for (float t = 0; t < seconds - 1e-6f; t += dt) a->Evaluate(dt);
  }

  static glm::vec3 ModelPos(const bg::Animator* a, HumanBone b) { return glm::vec3(a->BoneModelMatrix(b)[3]); }

  static std::array<glm::vec3, bg::kHumanBoneCount> AllModelPos(const bg::Animator* a) {
    std::array<glm::vec3, bg::kHumanBoneCount> out;
    for (int i = 0; i < bg::kHumanBoneCount; ++i) out[i] = ModelPos(a, HumanBone(i));
    return out;
  }

  // Largest distance any bone moved between two sets of positions.
  static float MaxJump(const std::array<glm::vec3, bg::kHumanBoneCount>& a,
                       const std::array<glm::vec3, bg::kHumanBoneCount>& b) {
    float m = 0;
    for (int i = 0; i < bg::kHumanBoneCount; ++i) m = std::max(m, glm::distance(a[i], b[i]));
    return m;
  }

  static bool SamePose(const bg::Pose& a, const bg::Pose& b) {
    for (int i = 0; i < bg::kHumanBoneCount; ++i)
      if (a[i].position != b[i].position || a[i].rotation != b[i].rotation || a[i].scale != b[i].scale) return false;
    return true;
  }

  // Direction a bone's +Z points relative to its parent (an eye in the head, a lid over the eye).
  static glm::vec3 LocalForward(const bg::Animator* a, HumanBone b) {
    return a->pose()[int(b)].rotation * glm::vec3(0, 0, 1);
  }

  // Direction a bone's local +Z points in model space (an eye's gaze, the face of the head).
  static glm::vec3 ModelForward(const bg::Animator* a, HumanBone b) {
    return glm::normalize(glm::vec3(a->BoneModelMatrix(b) * glm::vec4(0, 0, 1, 0)));
  }
};

// Counts log lines that contain a piece of text.
inline int CountLines(const std::vector<std::string>& lines, const std::string& piece) {
  return int(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(piece) != std::string::npos; }));
}

}  // namespace animtest
