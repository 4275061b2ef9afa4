// The content root: which folders can be one, the game refusing a bad one, and every cache of
// content following a change of root within one run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "game_main.h"
#include "platform/anim/controller.h"
#include "platform/app/options.h"
#include "platform/audio/audio_mixer.h"
#include "platform/content/content.h"
#include "platform/log/log.h"
#include "platform/nav/navigation.h"
#include "platform/physics/layers.h"
#include "platform/physics/physics.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/scene/assets.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/prefab.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/text/string_table.h"
#include "survivors/DocumentManager.h"
#include "survivors/SurvivorFactory.h"
#include "survivors/SurvivorManager.h"

namespace {
namespace fs = std::filesystem;

// BG_SOURCE_DIR has to expand to a string literal, because the compiler joins it to the one after
// it. This is the root TearDown goes back to, and the one an empty root is expected to give.
const std::string kGameContent = BG_SOURCE_DIR "/content";

// A scratch folder, removed with everything in it afterwards.
class Scratch {
 public:
  // The process id keeps test programs that run at the same time apart, and the counter keeps
  // apart the folders of one program: in process 812 the second Scratch is bg_content_812_1. An
  // earlier process may have had the same id, so leftovers are removed before the folder is made.
  Scratch() {
    static int counter = 0;
    m_root = fs::temp_directory_path() / ("bg_content_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::remove_all(m_root);
    fs::create_directories(m_root);
  }
  // Every call here takes an error_code, because an exception leaving a destructor would end the
  // program. A folder without permissions cannot be listed and so cannot be emptied, hence
  // "locked" gets its owner's rights back first; where a test made no such folder, the error lands
  // in ec and is ignored.
  ~Scratch() {
    std::error_code ec;
    fs::permissions(m_root / "locked", fs::perms::owner_all, ec);
    fs::remove_all(m_root, ec);
  }
  // An ofstream does not create folders, so the parents are made first. The stream is a temporary
  // that closes at the end of its statement, so the text can be read back as soon as Write
  // returns. Writing the same path again replaces the file.
  void Write(const std::string& relative, const std::string& text) const {
    fs::create_directories((m_root / relative).parent_path());
    std::ofstream(m_root / relative) << text;
  }
  // The empty case is separate because joining an empty path would add a trailing slash, and the
  // tests compare this string exactly with what ContentRoot returns.
  std::string Path(const std::string& relative = "") const {
    return relative.empty() ? m_root.string() : (m_root / relative).string();
  }

 private:
  fs::path m_root;
};

// Every test here ends back on the game's own content.
class ContentRootTest : public ::testing::Test {
 protected:
  void SetUp() override { bg::log::SetQuiet(true); }
  // The world, the content root and the quiet flag are global to the process, so they would leak
  // into the next test. GoogleTest runs TearDown after a failed ASSERT too, which is why the
  // resets are here and not at the end of each test.
  void TearDown() override {
    bg::World::Get().Clear();
    bg::World::Get().SetRunning(false);
    bg::SceneManager::SetContentRoot(kGameContent);
    bg::log::SetQuiet(false);
  }
};

// ContentRootProblem answers with an empty string for a usable folder and otherwise with a
// sentence that ends in the path; both are compared whole. The "good" folder holds just an empty
// strings folder, so being a root asks for a readable folder and not for particular files.
TEST_F(ContentRootTest, OnlyAFolderTheGameCanReadCanBeTheRoot) {
  Scratch dir;
  dir.Write("a_file", "not a folder");
  fs::create_directories(dir.Path("good/strings"));
  fs::create_directories(dir.Path("locked"));
  fs::permissions(dir.Path("locked"), fs::perms::none);
  struct Case {
    const char* what;
    std::string root;
    std::string problem;  // "" for a usable root
  };
  const Case cases[] = {
      {"missing folder", dir.Path("nope"), "content folder not found: " + dir.Path("nope")},
      {"a file", dir.Path("a_file"), "content folder is a file: " + dir.Path("a_file")},
      {"unreadable folder", dir.Path("locked"), "content folder cannot be read: " + dir.Path("locked")},
      {"readable folder", dir.Path("good"), ""},
      {"the game's content", kGameContent, ""},
  };
  for (const Case& c : cases) {
    if (std::string(c.what) == "unreadable folder" && ::geteuid() == 0) continue;  // root reads everything
    EXPECT_EQ(bg::ContentRootProblem(c.root), c.problem) << c.what;
  }
}

// The root is kept in one normal form: a trailing slash and a "/./" both come down to the bare
// path. The generation number is how a change of root shows, so it must stay the same when only
// the spelling differs.
TEST_F(ContentRootTest, OneFolderNamedTwoWaysIsOneRoot) {
  Scratch dir;
  bg::SetContentRoot(dir.Path() + "/");
  EXPECT_EQ(bg::ContentRoot(), dir.Path());
  EXPECT_EQ(bg::ContentPath("strings/Localization.csv"), dir.Path() + "/strings/Localization.csv");
  // Taken after the first call, so that the comparison below covers the second spelling alone.
  const uint64_t generation = bg::ContentGeneration();
  bg::SetContentRoot(dir.Path() + "/./");
  EXPECT_EQ(bg::ContentGeneration(), generation) << "the same folder again reloads nothing";
  // An empty root means the default one. The root really moves here, from the scratch folder to
  // the source tree, so the generation has to change.
  bg::SetContentRoot("");
  EXPECT_EQ(bg::ContentRoot(), kGameContent) << "a build that is not installed reads its source tree";
  EXPECT_NE(bg::ContentGeneration(), generation);
}

// From a folder such as prefix/bin the lookup goes to prefix/share/bastion-gate and takes content
// and sounds from there. A folder that does not exist, or an empty executable folder, falls back
// to the source tree for content and to the build tree for sounds.
TEST_F(ContentRootTest, AnInstalledGameReadsTheShareFolderBesideItsExecutable) {
  Scratch prefix;
  fs::create_directories(prefix.Path("bin"));
  fs::create_directories(prefix.Path("share/bastion-gate/content"));
  fs::create_directories(prefix.Path("share/bastion-gate/sounds"));
  Scratch bare;  // an executable with nothing installed beside it
  fs::create_directories(bare.Path("bin"));
  struct Case {
    const char* what;
    std::string exeDir;
    std::string content, sounds;
  };
  const Case cases[] = {
      {"installed", prefix.Path("bin"), prefix.Path("share/bastion-gate/content"), prefix.Path("share/bastion-gate/sounds")},
      {"nothing installed", bare.Path("bin"), kGameContent, BG_BINARY_DIR "/sounds"},
      {"executable unknown", "", kGameContent, BG_BINARY_DIR "/sounds"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bg::DefaultContentRoot(c.exeDir), c.content) << c.what;
    EXPECT_EQ(bg::DefaultSoundsFolder(c.exeDir), c.sounds) << c.what;
  }
  // The content folder stays in place, so a lookup that decided once for both folders would still
  // name the missing sounds folder.
  fs::remove_all(prefix.Path("share/bastion-gate/sounds"));
  EXPECT_EQ(bg::DefaultSoundsFolder(prefix.Path("bin")), BG_BINARY_DIR "/sounds") << "each folder is found by itself";
}

// The args vectors count the program name but carry no closing null pointer as main's argv does,
// so the parser has to stop at the count. With two arguments "--content" is the last one and there
// is no value after it to read.
TEST_F(ContentRootTest, TheCommandLineNamesTheContentFolder) {
  struct Case {
    std::vector<const char*> args;
    bg::ParseOutcome outcome;
    std::string content;
  };
  const Case cases[] = {
      {{"bastion-gate", "--content", "/data/bg", "--headless"}, bg::ParseOutcome::Run, "/data/bg"},
      {{"bastion-gate", "--content"}, bg::ParseOutcome::ExitUsage, ""},
      {{"bastion-gate", "--content", ""}, bg::ParseOutcome::ExitUsage, ""},
  };
  for (const Case& c : cases) {
    // Fresh options for each case: a refused command line is expected to leave content empty,
    // which a value from the case before would spoil.
    bg::AppOptions options;
    std::string out, error;
    EXPECT_EQ(bg::ParseCommandLine(static_cast<int>(c.args.size()), c.args.data(), options, out, error), c.outcome)
        << c.args.size();
    EXPECT_EQ(options.content, c.content);
    if (c.outcome == bg::ParseOutcome::ExitUsage) {
      EXPECT_NE(error.find("--content"), std::string::npos) << error;
    }
  }
  EXPECT_NE(bg::UsageText().find("--content DIR"), std::string::npos);
}

// The exit code is 2, and stderr is compared whole, so a second line of output fails the test just
// as a wrong message does.
TEST_F(ContentRootTest, TheGameStopsWithOneLineWhenItsContentFolderIsMissing) {
  Scratch dir;
  bg::AppOptions options;
  options.headless = true;
  options.frames = 1;
  options.content = dir.Path("missing");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RunGame(options), 2);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "bastion-gate: content folder not found: " + dir.Path("missing") + "\n");
}

// Two small roots that say different things in every file a cache keeps.
TEST_F(ContentRootTest, EveryCacheOfContentFollowsTheRoot) {
  // One row for each cache. seenA and seenB have to differ, or a cache that kept the old root's
  // content would pass unnoticed.
  struct Case {
    const char* what;
    const char* file;
    std::string a, b;               // the file's text in each root
    std::function<std::string()> read;  // what the game sees
    std::string seenA, seenB;
  };
  // The nine fixed names take layers 0 to 8, so Probe is layer 8 and the varying name is layer 9.
  // The readers below ask for those two numbers, and the collision matrix names Probe as well, so
  // moving an entry breaks several rows.
  const auto layers = [](const char* last) {
    return std::string(R"({"layers": ["Default", "TransparentFX", "IgnoreRaycast", "", "Water", "UI", "", "", "Probe", ")") +
           last + "\"]}";
  };
  // The two roots differ in the controller's name alone. Its one state plays a clip defined in the
  // same text, so the file needs nothing from elsewhere.
  const auto controllers = [](const char* name) {
    return std::string(R"({"clips": {"Stand": {"kind": "Locomotion"}}, "controllers": {")") + name +
           R"(": {"parameters": [{"name": "Speed"}], "states": [{"name": "S", "clip": "Stand"}]}}})";
  };
  // Joins the whole list, so a name left over from the previous root shows up as "FromA,FromB" and
  // fails, where a search for the new name would pass.
  const auto join = [](const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ",") + n;
    return out;
  };
  const Case cases[] = {
      {"string table", "strings/Localization.csv", "Key,en\nPROBE,from A\n", "Key,en\nPROBE,from B\n",
       [] { return bg::StringTables::Get("Localization", "PROBE"); }, "from A", "from B"},
      {"layer names", "layers.json", layers("OnlyA"), layers("OnlyB"), [] { return bg::LayerMask::LayerToName(9); },
       "OnlyA", "OnlyB"},
      {"collision matrix", "physics/collision_matrix.json", R"({"ignore": [["Probe", "Probe"]]})", R"({"ignore": []})",
       [] { return std::string(bg::CollisionMatrix::Collides(8, 8) ? "collide" : "pass"); }, "pass", "collide"},
      {"physics materials", "physics/materials.json", R"({"materials": {"Probe": {"friction": 0.25}}})",
       R"({"materials": {"Probe": {"friction": 0.75}}})",
       [] { return std::to_string(bg::Physics::FindMaterial("Probe").friction); }, "0.250000", "0.750000"},
      {"mixer", "audio/mixer.json", R"({"groups": [{"name": "Master"}], "exposed": {"FromA": "Master"}})",
       R"({"groups": [{"name": "Master"}], "exposed": {"FromB": "Master"}})",
       [&join] { return join(bg::AudioMixer::Main()->exposedParameters()); }, "FromA", "FromB"},
      {"animator controllers", "anim/controllers.json", controllers("CA"), controllers("CB"),
       [&join] { return join(bg::AnimatorControllers::Names()); }, "CA", "CB"},
      {"render materials", "render/materials.json",
       R"({"materials": [{"name": "ContentProbe", "shader": "Standard", "colors": {"_BaseColor": [1, 0, 0, 1]}}]})",
       R"({"materials": [{"name": "ContentProbe", "shader": "Standard", "colors": {"_BaseColor": [0, 0, 1, 1]}}]})",
       [] {
         // This reader loads before it looks the material up, so the row tests that loading again
         // under another root gives the new colours.
         bg::LoadRenderContent();
         auto m = bg::Assets::Get<bg::Material>("ContentProbe");
         // The red channel is 1 in the first root and 0 in the second, so 0.5 divides them. A
         // missing material reads as "none", which matches neither root and fails without
         // following a null pointer.
         return m ? std::string(m->GetColor("_BaseColor").r > 0.5f ? "red" : "blue") : std::string("none");
       },
       "red", "blue"},
      {"scene settings", "scenes/scenes.json", R"({"startup": "StartA"})", R"({"startup": "StartB"})",
       [] { return bg::SceneManager::StartupScene(); }, "StartA", "StartB"},
      {"navigation settings", "physics/navigation.json", R"({"agentRadius": 0.25})", R"({"agentRadius": 0.5})",
       [] { return std::to_string(bg::Navigation::settings().agentRadius); }, "0.250000", "0.500000"},
      {"prefabs", "prefabs/Probe.json", R"({"name": "ProbeA"})", R"({"name": "ProbeB"})",
       [] {
         // The lookup uses the file's name, Probe, which is the same in both roots; the name
         // inside the file tells which root was read.
         auto p = bg::Prefabs::Get("Probe");
         return p && p->root() ? p->root()->name : std::string("none");
       },
       "ProbeA", "ProbeB"},
  };
  Scratch a, b;
  // All files are in place before the first read, since some lean on others: the matrix's "Probe"
  // means nothing without layers.json.
  for (const Case& c : cases) {
    a.Write(c.file, c.a);
    b.Write(c.file, c.b);
  }
  // There and back again: the first root's content is read afresh, not kept from before.
  for (const auto& [root, first] : {std::pair{&a, true}, std::pair{&b, false}, std::pair{&a, true}}) {
    bg::SceneManager::SetContentRoot(root->Path());
    // All rows are read before the root moves on, so each cache is already filled from one root
    // when the next is set.
    for (const Case& c : cases) EXPECT_EQ(c.read(), first ? c.seenA : c.seenB) << c.what << " under " << root->Path();
  }
}

TEST_F(ContentRootTest, NameListsAndSurvivorTemplatesFollowTheRoot) {
  Scratch a;
  a.Write("names/Name.txt", "Anouk\n");
  bg::World::Get().SetRunning(true);
  auto* documents = bg::GameObject::Create("DocumentManager")->AddComponent<KT::DocumentManager>();
  auto* manager = bg::GameObject::Create("SurvivorManager")->AddComponent<KT::SurvivorManager>();
  // No root is set first: the test counts on the game's content being current, by default or
  // through the TearDown before it.
  ASSERT_TRUE(KT::SurvivorFactory::SetUp(*manager));
  ASSERT_FALSE(documents->names().empty());
  // Makes sure that the equality after the switch was not true from the start.
  EXPECT_NE(documents->names(), std::vector<std::string>{"Anouk"});

  bg::SceneManager::SetContentRoot(a.Path());
  EXPECT_EQ(documents->names(), std::vector<std::string>{"Anouk"}) << "a live manager reads the new lists";
  EXPECT_FALSE(KT::SurvivorFactory::SetUp(*manager)) << "this root has no survivor content to build from";

  // The managers are the same objects throughout, so the failed SetUp in between must not keep a
  // later one from working.
  bg::SceneManager::SetContentRoot(kGameContent);
  EXPECT_NE(documents->names(), std::vector<std::string>{"Anouk"});
  EXPECT_TRUE(KT::SurvivorFactory::SetUp(*manager));
}

}  // namespace
