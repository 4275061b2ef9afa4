/*
 * Gives scene tests components whose fields and callbacks can be checked, a temporary content
 * folder, and a fixture that puts the process-wide scene state back after a test. SceneProbe
 * appends its callbacks to the shared Calls() list, which SceneTest empties in SetUp, so a test
 * drives the scene with Frame() and then reads the order of events from that list. Log capture is
 * open from SetUp to TearDown, and Logged() closes and reopens it to hand out the text in between.
 * A test that writes its own files makes a TempContent and points the scene manager at its root.
 */
#pragma once
// Components and helpers shared by the scene tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "platform/scene/fields.h"
#include "platform/scene/prefab.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/singleton.h"
#include "platform/scene/world.h"

namespace scene_test {

BG_ENUM(Mood, int, Calm, Angry, Scared);

// The values have a gap and no zero, so an enumerator's position differs from its number: Cough
// comes second but is 4.
BG_ENUM(Sign, int, RedSkin = 1, Cough = 4);

struct TestMesh {
  std::string label;
};

// A nested plain record, as stand and queue places are.
struct Spot {
  glm::vec3 position{0};
  // glm takes w first, so this is the identity rotation.
  glm::quat rotation{1, 0, 0, 0};
  bg::Ref<bg::GameObject> marker;
  void VisitFields(bg::FieldVisitor& v) {
    v.Field("position", position);
    v.Field("rotation", rotation);
    v.Field("marker", marker);
  }
};

// One field of every kind.
struct FieldBag : bg::Component {
  bool m_Flag = false;
  int m_Count = 0;
  int64_t m_Big = 0;
  uint8_t m_Small = 0;
  float m_Speed = 0;
  double m_Precise = 0;
  std::string m_Label;
  glm::vec2 m_V2{0};
  glm::vec3 m_V3{0};
  glm::vec4 m_V4{0};
  glm::quat m_Rot{1, 0, 0, 0};
  bg::Color m_Tint;
  Mood m_Mood = Mood::Calm;
  Sign m_Sign = Sign::RedSkin;
  std::vector<int> m_Numbers;
  // vector<bool> hands out proxy objects instead of bool references, so its elements need handling
  // of their own.
  std::vector<bool> m_Switches;
  std::vector<Mood> m_Moods;
  std::vector<std::string> m_Names;
  std::vector<Spot> m_Spots;
  bg::Ref<bg::GameObject> m_Target;
  bg::Ref<bg::Transform> m_Anchor;
  bg::Ref<bg::Component> m_Any;
  bg::Ref<FieldBag> m_Peer;
  std::vector<bg::Ref<bg::GameObject>> m_Links;
  std::shared_ptr<TestMesh> m_Mesh;
  bg::PrefabRef m_Spawn;

  // A visitor learns of a field only through this list: a member added above must be added here
  // too.
  void VisitFields(bg::FieldVisitor& v) override {
    v.Field("m_Flag", m_Flag);
    v.Field("m_Count", m_Count);
    v.Field("m_Big", m_Big);
    v.Field("m_Small", m_Small);
    v.Field("m_Speed", m_Speed);
    v.Field("m_Precise", m_Precise);
    v.Field("m_Label", m_Label);
    v.Field("m_V2", m_V2);
    v.Field("m_V3", m_V3);
    v.Field("m_V4", m_V4);
    v.Field("m_Rot", m_Rot);
    v.Field("m_Tint", m_Tint);
    v.Field("m_Mood", m_Mood);
    v.Field("m_Sign", m_Sign);
    v.Field("m_Numbers", m_Numbers);
    v.Field("m_Switches", m_Switches);
    v.Field("m_Moods", m_Moods);
    v.Field("m_Names", m_Names);
    v.Field("m_Spots", m_Spots);
    v.Field("m_Target", m_Target);
    v.Field("m_Anchor", m_Anchor);
    v.Field("m_Any", m_Any);
    v.Field("m_Peer", m_Peer);
    v.Field("m_Links", m_Links);
    v.Field("m_Mesh", m_Mesh);
    v.Field("m_Spawn", m_Spawn);
  }
};

// Records its lifecycle calls (with what it saw of its fields at Awake) into Calls().
inline std::vector<std::string>& Calls() {
  // One list for the whole test program, since the function is inline. It outlives each test, so a
  // fixture other than SceneTest has to clear it itself.
  static std::vector<std::string> calls;
  return calls;
}

struct SceneProbe : bg::Component {
  std::string m_Id = "?";
  bg::Ref<bg::GameObject> m_Target;
  int m_Updates = 0;
  void VisitFields(bg::FieldVisitor& v) override {
    v.Field("m_Id", m_Id, bg::Required);
    v.Field("m_Target", m_Target);
  }
  // With m_Id "a" and a target named Door this records "a.Awake(target Door)", without a target
  // just "a.Awake". The entry therefore shows whether the reference was already set when Awake
  // ran.
  void Awake() override { Calls().push_back(m_Id + ".Awake" + (m_Target ? "(target " + m_Target->name + ")" : "")); }
  void OnEnable() override { Calls().push_back(m_Id + ".OnEnable"); }
  void Start() override { Calls().push_back(m_Id + ".Start"); }
  void Update() override {
    // Only the first update is recorded, so the list stays short however many frames run;
    // m_Updates goes on counting.
    if (m_Updates++ == 0) Calls().push_back(m_Id + ".Update");
  }
  void OnDestroy() override { Calls().push_back(m_Id + ".OnDestroy"); }
};

// Asks for the next scene as soon as it is active, as the start-up scene's component does.
struct SceneChainer : bg::Component {
  std::string m_Next;
  void VisitFields(bg::FieldVisitor& v) override { v.Field("m_Next", m_Next, bg::Required); }
  void OnEnable() override { bg::SceneManager::LoadScene(m_Next); }
};

struct ProbeManager : bg::Singleton<ProbeManager> {};

// A content folder of its own under the temp dir, for files a test writes.
class TempContent {
 public:
  // The process id keeps test programs running side by side apart, and the counter keeps several
  // folders within one program apart.
  TempContent() {
    static int counter = 0;
    m_root = std::filesystem::temp_directory_path() /
             ("bg_scene_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(m_root / "scenes");
    std::filesystem::create_directories(m_root / "prefabs");
    std::filesystem::copy_file(BG_SOURCE_DIR "/content/layers.json", m_root / "layers.json");
  }
  ~TempContent() {
    // With an error code a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
  }
  // The stream is a temporary, so the file is closed when this returns and can be loaded at once.
  // An existing file is replaced. The parent folder must exist: the constructor makes only scenes
  // and prefabs.
  void Write(const std::string& relative, const std::string& text) const {
    std::ofstream(m_root / relative) << text;
  }
  std::string root() const { return m_root.string(); }

 private:
  std::filesystem::path m_root;
};

inline std::string FixtureRoot() { return BG_SOURCE_DIR "/tests/data/scenes"; }

// Clean world, fixture content, captured log; everything put back afterwards.
class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Calls().clear();
    bg::SceneManager::SetContentRoot(FixtureRoot());
    bg::SceneManager::SetAllowActivation(true);
    bg::log::SetQuiet(true);
    bg::log::BeginCapture();
  }
  void TearDown() override {
    bg::log::EndCapture();
    bg::log::SetQuiet(false);
    bg::SceneManager::Cancel();
    // The event outlives the test, and a handler left on it could refer to locals that are gone.
    bg::SceneManager::onSceneLoaded.Clear();
    bg::World::Get().Clear();
    bg::World::Get().SetRunning(false);
    bg::Prefabs::Clear();
    bg::SceneManager::SetContentRoot(BG_SOURCE_DIR "/content");
  }
  // Everything logged so far in this test, one line each.
  std::string Logged() {
    std::string all;
    // EndCapture hands over the lines since the last BeginCapture, so they are added to m_log
    // before capture starts again. If "a" is logged, then Logged() called, then "b" logged, the
    // second call returns both lines.
    for (const std::string& line : bg::log::EndCapture()) all += line + "\n";
    m_log += all;
    bg::log::BeginCapture();
    return m_log;
  }
  // Deferred destroys come last, so an object marked during the updates is removed only after the
  // late update.
  static void Frame() {
    bg::SceneManager::Tick();
    bg::World::Get().RunUpdate();
    bg::World::Get().RunLateUpdate();
    bg::World::Get().FlushDestroyed();
  }
  static size_t ObjectCount() { return bg::World::Get().objects().size(); }

 private:
  std::string m_log;
};

}  // namespace scene_test
