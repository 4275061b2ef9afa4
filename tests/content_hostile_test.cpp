// Broken content: values out of range, nesting too deep, lists of the wrong shape. Each is refused
// when read, with a message naming the file, the object and the field, and never crashes or
// stalls the start.
#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>
#include <filesystem>
#include <limits>
#include <fstream>
#include <string>
#include <vector>

#include "core/KT_SpeakData.h"
#include "platform/audio/audio_mixer.h"
#include "platform/physics/physics.h"
#include "nav_fixture.h"
#include "platform/log/log.h"
#include "platform/nav/navmesh_builder.h"
#include "platform/scene/prefab.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"

namespace {

namespace fs = std::filesystem;

// A content root of its own in a temporary folder, holding only what a test writes into it.
class ContentRoot : public ::testing::Test {
 protected:
  // The folder name joins the process id and the test name, so test processes running side by side
  // don't write into one another's content. Removing it first drops what an aborted run with the
  // same id may have left. The content root and the world are shared by the whole process, which
  // is why TearDown has to put both back.
  void SetUp() override {
    m_root = fs::path(::testing::TempDir()) /
             ("bg_content_" + std::to_string(getpid()) + "_" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(m_root);
    fs::create_directories(m_root / "scenes");
    fs::create_directories(m_root / "prefabs");
    bg::SceneManager::SetContentRoot(m_root.string());
    bg::World::Get().SetRunning(true);
  }
  void TearDown() override {
    bg::World::Get().Clear();
    bg::World::Get().SetRunning(false);
    // Later tests in this process expect the real content, so the root is pointed back at it
    // before the temporary folder goes.
    bg::SceneManager::SetContentRoot(std::string(BG_SOURCE_DIR) + "/content");
    fs::remove_all(m_root);
  }
  // Returns the full path, which the tests pass to the loaders and look for in their messages.
  // Missing parent folders are made here, so a test can write to physics/ or audio/ although SetUp
  // doesn't create them.
  std::string Write(const std::string& relative, const std::string& text) {
    const fs::path path = m_root / relative;
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and can be read at once. An existing file is replaced, which lets a loop of cases reuse one
    // name.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  // Loads the scene quietly; the error, or empty when it loaded.
  static std::string LoadError(const std::string& scene) {
    bg::log::SetQuiet(true);
    const bool loaded = bg::SceneManager::LoadSceneNow(scene);
    bg::log::SetQuiet(false);
    // The stored error is read after a failed load alone, so a message left from an earlier case
    // can't turn a success into a failure.
    return loaded ? std::string() : bg::SceneManager::lastError();
  }
  fs::path m_root;
};

// Wraps a leaf in the given number of parents, giving depth + 1 objects: Nested(2) is n0 holding
// n1 holding leaf. The text is built with loops, not recursion, so 100,000 levels cost no stack
// here.
std::string Nested(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += R"({"name":"n)" + std::to_string(i) + R"(","children":[)";
  text += R"({"name":"leaf"})";
  for (int i = 0; i < depth; ++i) text += "]}";
  return text;
}

TEST_F(ContentRoot, OutOfRangePlacesAndDeepNestingAreRefusedByName) {
  struct Case {
    const char* what;
    std::string objects;               // the scene's "objects" array
    std::vector<std::string> message;  // each must be in the error
  };
  // 1e30 still fits in a float, so that case needs a range check, while 1e300 is beyond the
  // largest float, about 3.4e38. The first case also expects the parent in the object's name, as
  // in 'Town/Wall'. kMaxDepth + 1 here and kMaxDepth in the scene that loads pin the limit from
  // both sides.
  const std::vector<Case> cases = {
      {"a wall at x = 1e30", R"([{"name":"Town","children":[{"name":"Wall","transform":{"position":[1e30,0,0]}}]}])",
       {"far.json", "object 'Town/Wall'", "transform.position", "out of range"}},
      {"a position past a float", R"([{"name":"Post","transform":{"position":[0,1e300,0]}}])",
       {"object 'Post'", "transform.position"}},
      {"a scale of 1e20", R"([{"name":"Huge","transform":{"scale":1e20}}])", {"object 'Huge'", "transform.scale"}},
      {"100,000 levels of children", "[" + Nested(100000) + "]", {"far.json", "nest deeper than"}},
      {"one level too deep", "[" + Nested(bg::SceneBuilder::kMaxDepth + 1) + "]", {"nest deeper than"}},
  };
  for (const Case& c : cases) {
    Write("scenes/far.json", R"({"objects":)" + c.objects + "}");
    const std::string error = LoadError("far");
    // An empty error means the broken scene loaded. The test stops there, since the message checks
    // below would have nothing to search.
    ASSERT_FALSE(error.empty()) << c.what;
    for (const std::string& part : c.message) EXPECT_NE(error.find(part), std::string::npos) << c.what << ": " << error;
    // Empties the world so that objects from one case can't affect the next.
    bg::World::Get().Clear();
  }
  // The deepest nesting allowed, and places at the edge of the range, still load.
  Write("scenes/fine.json", R"({"objects":[)" + Nested(bg::SceneBuilder::kMaxDepth) +
                                R"(,{"name":"Edge","transform":{"position":[99999,-99999,0],"scale":[1,2,3]}}]})");
  EXPECT_EQ(LoadError("fine"), "");
}

// The scene itself is two levels deep and the excess lies inside the prefab's own file, so the
// message has to name the prefab for its author to find it.
TEST_F(ContentRoot, APrefabNestedTooDeepIsRefusedWhereItIsUsed) {
  Write("prefabs/Tower.json", Nested(1000));
  Write("scenes/uses.json", R"({"objects":[{"name":"Base","children":[{"prefab":"Tower"}]}]})");
  const std::string error = LoadError("uses");
  EXPECT_NE(error.find("Tower"), std::string::npos) << error;
  EXPECT_NE(error.find("nest deeper than"), std::string::npos) << error;
}

TEST_F(ContentRoot, AChainOfPrefabsInsidePrefabsStopsAtItsLimit) {
  // P0 refers to P1 and so on up to P5000, which ends the chain. Each file nests a single level,
  // so a limit counted per file would never trip; the depth has to carry over from one prefab into
  // the next.
  const int files = 5000;
  for (int i = 0; i < files; ++i)
    Write("prefabs/P" + std::to_string(i) + ".json",
          R"({"name":"p)" + std::to_string(i) + R"(","children":[{"prefab":"P)" + std::to_string(i + 1) + R"("}]})");
  Write("prefabs/P" + std::to_string(files) + ".json", R"({"name":"last"})");
  Write("scenes/chain.json", R"({"objects":[{"prefab":"P0"}]})");
  const std::string error = LoadError("chain");
  // The error is cut to 400 characters so that a failure here stays readable even if the message
  // spells out a long chain.
  EXPECT_NE(error.find("nest deeper than"), std::string::npos) << error.substr(0, 400);
  // A short chain loads.
  Write("scenes/short.json", R"({"objects":[{"prefab":"P0"}]})");
  // The new P3 has no children, so the chain is now P0, P1, P2, P3 and the later files are out of
  // reach. Clearing the prefabs keeps this load from depending on what the refused one left
  // behind.
  bg::Prefabs::Clear();
  Write("prefabs/P3.json", R"({"name":"last"})");
  EXPECT_EQ(LoadError("short"), "");
}

TEST_F(ContentRoot, NavigationSettingsOutOfRangeKeepTheBuiltInOnes) {
  struct Case {
    const char* what;
    const char* json;
    const char* field;
  };
  const Case cases[] = {
      {"a nanometre cell", R"({"cellSize": 1e-9})", "cellSize"},
      {"a tile too big to hold", R"({"tileSize": 1e300})", "tileSize"},
      {"no agents", R"({"maxAgents": -5})", "maxAgents"},
      {"a height as text", R"({"agentHeight": "tall"})", "agentHeight"},
      {"a slope past upright", R"({"agentMaxSlope": 400})", "agentMaxSlope"},
  };
  const bg::NavSettings builtIn;
  for (const Case& c : cases) {
    // settings() hands out the shared settings by reference. Each case starts from the defaults,
    // so a value that slipped through in one case isn't blamed on the next.
    bg::Navigation::settings() = builtIn;
    const std::string path = Write("physics/navigation.json", c.json);
    bg::log::SetQuiet(true);
    bg::log::BeginCapture();
    EXPECT_FALSE(bg::Navigation::LoadSettings(path)) << c.what;
    const auto lines = bg::log::EndCapture();
    bg::log::SetQuiet(false);
    // The path and the quoted field name must stand in the same log line; two separate lines that
    // mention one each don't count.
    const bool named = std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find(path) != std::string::npos && l.find(std::string("\"") + c.field + "\"") != std::string::npos;
    });
    EXPECT_TRUE(named) << c.what << ": the message names the file and the field";
    // Compared exactly, not within a tolerance, because a refused file must leave these values
    // untouched.
    EXPECT_EQ(bg::Navigation::settings().cellSize, builtIn.cellSize) << c.what;
    EXPECT_EQ(bg::Navigation::settings().tileSize, builtIn.tileSize) << c.what;
  }
  const std::string path = Write("physics/navigation.json", R"({"cellSize": 0.25, "tileSize": 128})");
  EXPECT_TRUE(bg::Navigation::LoadSettings(path));
  EXPECT_FLOAT_EQ(bg::Navigation::settings().cellSize, 0.25f);
  // TearDown doesn't reset the navigation settings, so the 0.25 cell and the 128 tile would
  // otherwise carry over into later tests.
  bg::Navigation::settings() = builtIn;
}

TEST_F(ContentRoot, ABrokenVoiceListSaysWhatIsWrong) {
  struct Case {
    const char* what;
    const char* json;
    const char* message;
  };
  const Case cases[] = {
      {"not JSON", R"({"lines": [)", "is not JSON"},
      {"not an object", R"([1, 2])", "not a JSON object"},
      {"no lines", R"({"speakers": {}})", "\"lines\""},
      {"lines of the wrong kind", R"({"lines": 5})", "\"lines\""},
      {"a speaker that is a number", R"({"speakers": {"male": 3}, "lines": []})", "speaker \"male\""},
      {"a suffix that is a number", R"({"speakers": {"male": {"suffix": 7}}, "lines": []})", "\"suffix\""},
      {"a group of numbers", R"({"groups": {"survivor": [1, 2]}, "lines": []})", "group \"survivor\""},
      {"a speaker given as a number", R"({"lines": [{"key": "HELLO", "by": 4}]})", "line \"HELLO\""},
  };
  for (const Case& c : cases) {
    const std::string path = Write("audio/voices.json", c.json);
    std::string error;
    bg::log::SetQuiet(true);
    // The result is 0 for a broken list and for a missing one alike, so the error text is what
    // tells the two apart.
    EXPECT_EQ(KT::KT_SpeakData::RegisterLines(path, &error), 0) << c.what;
    bg::log::SetQuiet(false);
    EXPECT_NE(error.find(path), std::string::npos) << c.what << ": " << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
  std::string error;
  bg::log::SetQuiet(true);
  // The cases above have already created the audio folder, so what is missing here is the file
  // alone.
  EXPECT_EQ(KT::KT_SpeakData::RegisterLines((m_root / "audio/missing.json").string(), &error), 0);
  bg::log::SetQuiet(false);
  EXPECT_EQ(error, "") << "a content folder without voices has no spoken lines, and that is no error";
}

// Values of the wrong type in the smaller content files are refused or defaulted; none throws.
TEST_F(ContentRoot, WrongTypesInContentFilesAreRefusedNotThrown) {
  const std::string materials = Write("physics/materials.json", R"({"default": {"friction": "slippery"},
      "materials": {"Ice": {"friction": 1e300, "bounciness": -2}, "Glue": 5, "Rubber": {"friction": 1.4}}})");
  bg::log::SetQuiet(true);
  // Bad entries don't fail the file as a whole: loading reports success, Ice falls back to the
  // built-in friction and bounciness, and Rubber after it keeps its 1.4, a friction above 1 being
  // allowed.
  EXPECT_TRUE(bg::Physics::LoadMaterials(materials));
  bg::log::SetQuiet(false);
  const bg::Physics::Material builtIn;
  EXPECT_EQ(bg::Physics::FindMaterial("Ice").friction, builtIn.friction);
  EXPECT_EQ(bg::Physics::FindMaterial("Ice").bounciness, builtIn.bounciness);
  EXPECT_FLOAT_EQ(bg::Physics::FindMaterial("Rubber").friction, 1.4f);
  // The material table outlives this test, so the game's own list is loaded again in place of the
  // one written above.
  bg::Physics::LoadMaterials(std::string(BG_SOURCE_DIR) + "/content/physics/materials.json");

  struct Mixer {
    const char* what;
    const char* json;
    bool made;
  };
  // A group that isn't an object or has no text for a name leaves no mixer, whereas a wrong parent
  // or volume still gives one.
  const Mixer mixers[] = {
      {"a group that is a number", R"({"groups": [5]})", false},
      {"a name that is a number", R"({"groups": [{"name": 7}]})", false},
      {"a parent that is a list", R"({"groups": [{"name": "Master"}, {"name": "Music", "parent": [1]}]})", true},
      {"a volume as text", R"({"groups": [{"name": "Master", "volume": "loud"}]})", true},
  };
  for (const Mixer& m : mixers) {
    bg::log::SetQuiet(true);
    const auto mixer = bg::AudioMixer::FromJson(m.json, "mixer.json");
    bg::log::SetQuiet(false);
    EXPECT_EQ(mixer != nullptr, m.made) << m.what;
  }

  Write("scenes/scenes.json", R"({"startup": "one", "loading": {"objectsPerFrame": "many", "msPerFrame": 1e300}})");
  Write("scenes/one.json", R"({"objects": [{"name": "Only"}]})");
  // The loading limits beside it are unusable, yet the startup scene must still be read from the
  // same file, and the scene must then load under those limits.
  EXPECT_EQ(bg::SceneManager::StartupScene(), "one");
  EXPECT_EQ(LoadError("one"), "");
}

// Places geometry straight into the world instead of reading a scene file, so the range check on
// scene positions can't catch the far wall first and the navigation build has to refuse it itself.
class NavFarGeometry : public nav_test::NavFixture {};

TEST_F(NavFarGeometry, OneFarAwayWallFailsTheBuildWithAMessage) {
  struct Case {
    const char* what;
    glm::vec3 wall;
  };
  const Case cases[] = {
      {"x = 1e30", {1e30f, 0, 0}},
      {"z = -1e30", {0, 0, -1e30f}},
      {"100 km out", {100000.0f, 0, 0}},
      {"past a float", {std::numeric_limits<float>::infinity(), 0, 0}},
  };
  for (const Case& c : cases) {
    bg::World::Get().Clear();
    bg::Navigation::Clear();
    // The floor is ordinary in each case, which leaves the wall as the one thing that can make the
    // build fail.
    Floor({0, 0, 0}, 20, 20);
    Box("wall", c.wall, {1, 3, 1}, "Wall");
    bg::log::SetQuiet(true);
    bg::log::BeginCapture();
    EXPECT_FALSE(bg::Navigation::Build()) << c.what;
    const auto lines = bg::log::EndCapture();
    bg::log::SetQuiet(false);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("position out of place") != std::string::npos; }))
        << c.what;
  }
  // The same floor with the wall nearby builds.
  bg::World::Get().Clear();
  // The last case left a wall at infinity, so the world and the navigation data are emptied before
  // the build that must succeed.
  bg::Navigation::Clear();
  Floor({0, 0, 0}, 20, 20);
  Box("wall", {3, 1, 0}, {1, 3, 1}, "Wall");
  EXPECT_TRUE(bg::Navigation::Build());
}

}  // namespace
