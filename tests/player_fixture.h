/*
 * Builds a throwaway world for each test, puts a player with its camera rig into it and advances
 * time by hand. SetUp and TearDown reset the world, timers, input and clock, which are shared by
 * the whole process, so one test cannot leak into the next. A test first places a floor and the
 * player, then usually settles the body, and from there alternates input overrides with frames.
 * Everything that moves does so inside Frame, so a state set through the input shows up after the
 * next frame at the earliest.
 */
#pragma once
// A player body on a floor, stepped like the main loop does it: input, fixed steps with the
// physics, Update, timers and tweens, LateUpdate. Controls are driven through the input overrides.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/input/input.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/world.h"
#include "platform/storage/prefs.h"
#include "platform/time/scheduler.h"
#include "platform/time/time.h"
#include "player/KT_CharacterFP.h"
#include "player/KT_CharacterMovement.h"
#include "player/KT_CharacterCollision.h"
#include "player_field_setter.h"

namespace player_test {

class PlayerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep saved preferences apart when several test processes
    // run at once.
    m_dir = std::filesystem::temp_directory_path() /
            ("bg_player_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(m_dir);
    bg::Prefs::UseFolder(m_dir.string());
    bg::World::Get().Clear();
    bg::Scheduler::Clear();
    bg::Time::Reset();
    bg::Input::Reset();
    bg::Physics::SetGravity({0, -9.81f, 0});
  }
  void TearDown() override {
    bg::World::Get().Clear();
    bg::Scheduler::Clear();
    bg::Input::Reset();
    bg::Time::Reset();
    // The error_code overload reports a failed removal instead of throwing out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }

  // The position is the centre of the box, so a floor one unit thick placed at y = -0.5 has its
  // top at zero.
  bg::GameObject* Box(const std::string& name, glm::vec3 pos, glm::vec3 size, std::string tag = "Untagged",
                      bool trigger = false) {
    bg::GameObject* go = bg::GameObject::Create(name);
    go->tag = std::move(tag);
    go->layer = bg::LayerMask::NameToLayer(trigger ? "Trigger" : "Default");
    go->transform()->SetPosition(pos);
    auto* box = go->AddComponent<bg::BoxCollider>();
    box->size = size;
    box->isTrigger = trigger;
    return go;
  }

  // The body as the player prefab builds it: controller and capsule on the body, the pivot at eye
  // height with the camera rig under it.
  KT::KT_CharacterMovement* MakePlayer(glm::vec3 feet, float angleXRange = 70) {
    // The body's origin is at its feet: a controller 1.5 high centred at 0.75 spans 0 to 1.5,
    // which also puts the pivot, at 1.5, level with its top.
    bg::GameObject* body = bg::GameObject::Create("Player");
    body->layer = bg::LayerMask::NameToLayer("Player");
    body->transform()->SetPosition(feet);
    auto* cc = body->AddComponent<bg::CharacterController>();
    cc->radius = 0.3f;
    cc->height = 1.5f;
    cc->center = {0, 0.75f, 0};
    auto* capsule = body->AddComponent<bg::CapsuleCollider>();
    capsule->radius = 0.3f;
    capsule->height = 1.6f;
    capsule->center = {0, 0.75f, 0};
    bg::GameObject* pivot = bg::GameObject::Create("FPTrans", body->transform());
    pivot->transform()->SetLocalPosition({0, 1.5f, 0});
    bg::GameObject* probe = bg::GameObject::Create("MovementProbe", pivot->transform());
    bg::GameObject* shoulder = bg::GameObject::Create("Shoulder", pivot->transform());
    bg::GameObject* kick = bg::GameObject::Create("CameraParent", shoulder->transform());
    bg::GameObject* cam = bg::GameObject::Create("Camera", kick->transform());
    m_camera = cam->AddComponent<bg::Camera>();
    bg::GameObject* video = bg::GameObject::Create("VideoCamera", kick->transform());
    m_videoCamera = video->AddComponent<bg::Camera>();
    bg::GameObject* weapon = bg::GameObject::Create("WeaponParent", shoulder->transform());

    auto* move = body->AddComponent<KT::KT_CharacterMovement>();
    // SetField returns false when no field has both this name and this exact type, so a renamed or
    // retyped field fails here instead of leaving the body half wired.
    EXPECT_TRUE(SetField(move, "m_FPTRans", bg::Ref<bg::Transform>(pivot->transform())));
    EXPECT_TRUE(SetField(move, "m_Camera", bg::Ref<bg::Camera>(m_camera)));
    EXPECT_TRUE(SetField(move, "m_VideoCamera", bg::Ref<bg::Camera>(m_videoCamera)));
    EXPECT_TRUE(SetField(move, "m_AngleXRange", angleXRange));
    std::vector<std::shared_ptr<bg::AudioClip>> clips;
    // 800 zero samples at 8000 Hz make a silent clip of 0.1 s.
    for (int i = 0; i < 2; ++i)
      clips.push_back(bg::AudioClip::FromSamples("step" + std::to_string(i), std::vector<int16_t>(800), 1, 8000));
    EXPECT_TRUE(SetField(move, "m_FootStepClips", clips));
    body->AddComponent<KT::KT_CharacterCollision>();

    auto* fp = body->AddComponent<KT::KT_CharacterFP>();
    fp->fpCamera = m_camera;
    fp->fpCameraParent = kick->transform();
    fp->movementProbe = probe->transform();
    fp->shoulderParent = shoulder->transform();
    fp->weaponParent = weapon->transform();
    fp->player = move;
    m_fp = fp;
    return move;
  }

  // One frame of dt seconds, as the app runs it.
  void Frame(float dt = 1.0f / 60.0f) {
    bg::Input::NewFrame();
    m_accumulator += dt;
    // Fixed steps run on saved-up time. With a step of 0.02 s and frames of 1/60 s, the first
    // frame runs none and the next five run one each. The small tolerance keeps rounding from
    // pushing a step that is exactly due into the next frame.
    while (m_accumulator >= bg::Time::fixedDeltaTime - 1e-6f) {
      bg::Time::inFixedStep = true;
      // Code inside a fixed step reads the step length from deltaTime; the frame's own length is
      // put back before Update.
      bg::Time::deltaTime = bg::Time::fixedDeltaTime;
      bg::World::Get().RunFixedUpdate();
      bg::Physics::Step(bg::Time::fixedDeltaTime);
      bg::Time::fixedTime += bg::Time::fixedDeltaTime;
      m_accumulator -= bg::Time::fixedDeltaTime;
    }
    bg::Time::inFixedStep = false;
    bg::Time::deltaTime = dt;
    bg::Time::unscaledDeltaTime = dt;
    bg::Time::time += dt;
    bg::Time::unscaledTime += dt;
    bg::World::Get().RunUpdate();
    bg::Scheduler::Tick();
    bg::World::Get().RunLateUpdate();
    bg::World::Get().FlushDestroyed();
    ++bg::Time::frameCount;
  }
  void Frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) Frame(dt);
  }
  // Frames until the body stands (and may jump), at most two seconds.
  void Settle(KT::KT_CharacterMovement* body) {
    // The condition is tested before the first frame, so a body already standing costs no time.
    for (int i = 0; i < 120 && !(body->IsGrounded() && body->CanJump()); ++i) Frame();
  }
  // A button held for exactly one frame (down on it, up on the next).
  void Tap(const char* button) {
    // The press is set before the frame that sees it and the release before the one after, so a
    // tap advances the world by two frames.
    bg::Input::PressButton(button);
    Frame();
    bg::Input::ReleaseButton(button);
    Frame();
  }

  std::filesystem::path m_dir;
  float m_accumulator = 0;
  bg::Camera* m_camera = nullptr;
  bg::Camera* m_videoCamera = nullptr;
  // The world owns the objects behind these pointers. MakePlayer overwrites them, so they refer to
  // the player made last.
  KT::KT_CharacterFP* m_fp = nullptr;
};

}  // namespace player_test
