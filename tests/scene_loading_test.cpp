/*
 * Loads scenes from JSON and checks the world they produce, the order of callbacks, and the
 * messages and untouched world left by a failed load. LoadSceneNow is used where the result is
 * wanted at once, while the SceneBackground tests call LoadScene and step Frame() until the swap.
 * Content comes from the fixture folder or from a TempContent folder, which has to be made the
 * content root before anything is loaded from it. Further tests run the whole game headless, chain
 * one scene to the next, and write a loaded scene back to JSON to compare it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/text/json_internal.h"
#include "game_main.h"
#include "platform/storage/data_folder.h"
#include "platform/scene/layers.h"
#include "scene_test_support.h"

namespace scene_test {
namespace {

using bg::GameObject;
using bg::SceneManager;
using bg::World;

class SceneLoading : public SceneTest {};

// Looks up an object by path: the part before the first slash names a root, and the rest goes to
// Transform::Find. "Tent 1/Door" looks for "Door" below the root "Tent 1"; a path without a slash
// returns the root itself. The first root with a matching name decides the result, so a second
// root of the same name is not searched. Returns null when nothing matches.
GameObject* Find(const std::string& path) {
  const size_t slash = path.find('/');
  for (GameObject* root : World::Get().RootObjects())
    if (root->name == path.substr(0, slash)) {
      if (slash == std::string::npos) return root;
      bg::Transform* t = root->transform()->Find(path.substr(slash + 1));
      return t ? t->gameObject() : nullptr;
    }
  return nullptr;
}

TEST_F(SceneLoading, BuildsObjectsComponentsPrefabsAndReferences) {
  ASSERT_TRUE(SceneManager::LoadSceneNow("Checkpoint")) << Logged();
  EXPECT_EQ(SceneManager::activeScene().name, "Checkpoint");

  GameObject* head = Find("Queue/Head");
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->tag, "CheckPoint");
  EXPECT_EQ(head->layer, 10);
  EXPECT_EQ(head->transform()->position(), glm::vec3(1, 2, 3));
  EXPECT_EQ(head->transform()->localScale(), glm::vec3(2));
  // Compared with a tolerance because the angle is derived from the stored rotation and may carry
  // rounding error.
  EXPECT_NEAR(head->transform()->localEulerAngles().y, 90.0f, 1e-3);
  EXPECT_EQ(Find("Manager")->GetComponent<SceneProbe>()->m_Target.get(), head);

  GameObject* tent = Find("Tent 1");
  ASSERT_NE(tent, nullptr) << "the instance takes the name the scene gives it";
  EXPECT_EQ(tent->layer, bg::Layers::NameToLayer("Building"));
  GameObject* door = Find("Tent 1/Door");
  GameObject* bed = Find("Tent 1/Bed");
  ASSERT_TRUE(door && bed);
  // This is a world position. The door stands 1.5 along z inside the prefab, so the 10 along x
  // comes from where the scene puts the instance.
  EXPECT_EQ(door->transform()->position(), glm::vec3(10, 0, 1.5f));
  auto* doorBag = door->GetComponent<FieldBag>();
  EXPECT_EQ(doorBag->m_Label, "front door") << "the override wins";
  EXPECT_EQ(doorBag->m_Numbers, (std::vector<int>{1, 2})) << "fields the override does not name stay";
  EXPECT_EQ(doorBag->m_Target.get(), bed) << "references inside the prefab point into this instance";
  EXPECT_EQ(doorBag->m_Any.get(), Find("Manager")->GetComponent<SceneProbe>()) << "overrides reach scene ids";
  EXPECT_EQ(bed->GetComponent<FieldBag>()->m_Peer.get(), doorBag);
  EXPECT_EQ(tent->GetComponent<SceneProbe>()->m_Target.get(), door);

  auto* board = Find("Board")->GetComponent<FieldBag>();
  ASSERT_EQ(board->m_Links.size(), 2u);
  EXPECT_EQ(board->m_Links[0].get(), door) << "ids inside an instance read \"instance/inner\"";
  EXPECT_EQ(board->m_Anchor.get(), head->transform());
  EXPECT_FALSE(Find("Hidden")->activeSelf());
}

}  // namespace
}  // namespace scene_test

namespace scene_test {
namespace {

using bg::GameObject;
using bg::SceneManager;
using bg::World;

class SceneLoadingLife : public SceneTest {};

TEST_F(SceneLoadingLife, WholeSceneWakesTogetherWithItsFieldsSet) {
  ASSERT_TRUE(SceneManager::LoadSceneNow("Checkpoint")) << Logged();
  const std::vector<std::string>& calls = Calls();
  const auto firstEnable = std::find_if(calls.begin(), calls.end(),
                                        [](const std::string& c) { return c.find(".OnEnable") != std::string::npos; });
  // Searching backwards and taking base() gives the position just after the last Awake. With
  // Awakes at 0 to 2 and the first OnEnable at 3, both iterators are at 3, which is why the check
  // below allows equality.
  const auto lastAwake = std::find_if(calls.rbegin(), calls.rend(), [](const std::string& c) {
                           return c.find(".Awake") != std::string::npos;
                         }).base();
  ASSERT_NE(firstEnable, calls.end());
  EXPECT_LE(lastAwake, firstEnable) << "every Awake of the batch before any OnEnable";
  EXPECT_NE(std::find(calls.begin(), calls.end(), "manager.Awake(target Head)"), calls.end())
      << "references are set before Awake";
  EXPECT_NE(std::find(calls.begin(), calls.end(), "tent.Awake(target Door)"), calls.end());
  for (const std::string& c : calls) EXPECT_EQ(c.find("hidden"), std::string::npos) << "an inactive object sleeps";

  // The callbacks from loading are dropped so that the comparison covers the first frame alone.
  Calls().clear();
  Frame();
  const std::vector<std::string> want = {"manager.Start", "head.Start", "tent.Start",
                                         "manager.Update", "head.Update", "tent.Update"};
  EXPECT_EQ(Calls(), want) << "Start for all before the first Update";

  Calls().clear();
  GameObject* hidden = nullptr;
  for (GameObject* root : World::Get().RootObjects())
    if (root->name == "Hidden") hidden = root;
  ASSERT_NE(hidden, nullptr);
  // The target in the expected Awake entry shows that references of an inactive object are filled
  // in during loading, although its Awake waits for this activation.
  hidden->SetActive(true);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"hidden.Awake(target Manager)", "hidden.OnEnable"}));
}

// Every broken file fails with one message naming the file, the object and the field, and the
// world is left exactly as it was.
TEST_F(SceneLoadingLife, BrokenScenesFailCleanly) {
  TempContent content;
  content.Write("scenes/Start.json", R"({"objects": [{"name": "Existing", "components": [{"type": "SceneProbe", "m_Id": "existing"}]}]})");
  content.Write("prefabs/Loop.json", R"({"name": "Loop", "children": [{"prefab": "Loop"}]})");
  // Wraps one child in a parent with the id "yard". Messages can then be checked for the full path
  // 'Yard/Gate', and the child has a valid id to refer to or to clash with.
  const auto scene = [](const std::string& gate) {
    return R"({"objects": [{"name": "Yard", "id": "yard", "children": [)" + gate + "]}]}";
  };
  struct Case {
    // The text is the complete scene file, so cases can also break the outer structure that the
    // scene helper would otherwise supply.
    std::string name, text;
    std::vector<std::string> expect;
  } cases[] = {
      {"json error", "{\"objects\": [\n  {\"name\": \"Gate\",, }\n]}", {"Bad.json:2:19: JSON error"}},
      {"unknown component", scene(R"({"name": "Gate", "components": [{"type": "KT_Nope"}]})"),
       {"object 'Yard/Gate'", "unknown component type \"KT_Nope\""}},
      {"wrong field type", scene(R"({"name": "Gate", "components": [{"type": "FieldBag", "m_Count": "many"}]})"),
       {"object 'Yard/Gate', FieldBag.m_Count: expected a whole number"}},
      {"dangling reference", scene(R"({"name": "Gate", "components": [{"type": "FieldBag", "m_Links": [{"ref": "yard"}, {"ref": "nobody"}]}]})"),
       {"object 'Yard/Gate', FieldBag.m_Links[1]: reference to unknown id \"nobody\""}},
      {"missing component on target", scene(R"({"name": "Gate", "components": [{"type": "FieldBag", "m_Peer": {"ref": "yard"}}]})"),
       {"FieldBag.m_Peer: reference \"yard\" (Yard) has no FieldBag"}},
      {"unknown asset", scene(R"({"name": "Gate", "components": [{"type": "FieldBag", "m_Mesh": "Barrel"}]})"),
       {"object 'Yard/Gate', FieldBag.m_Mesh: unknown TestMesh asset \"Barrel\""}},
      {"unknown prefab", scene(R"({"prefab": "Nope"})"), {"prefab \"Nope\" could not be used", "Nope.json: file not found"}},
      {"prefab inside itself", scene(R"({"prefab": "Loop"})"), {"Loop", "contains an instance of itself"}},
      {"bad override", scene(R"({"prefab": "Tent", "overrides": {"Window": {}}})"), {"has no object \"Window\""}},
      {"missing required field", scene(R"({"name": "Gate", "components": [{"type": "SceneProbe"}]})"),
       {"object 'Yard/Gate', SceneProbe.m_Id: required field is missing"}},
      {"transform as a component", scene(R"({"name": "Gate", "components": [{"type": "Transform"}]})"),
       {"Transform is not a component entry"}},
      {"unknown layer", scene(R"({"name": "Gate", "layer": "Sky"})"), {"object 'Yard/Gate'", "unknown layer \"Sky\""}},
      {"duplicate id", scene(R"({"name": "Gate", "id": "yard"})"), {"the id \"yard\" is used twice"}},
      {"not a scene", R"([1, 2])", {"Bad.json: a scene file is {\"objects\": [...]}"}},
  };
  // This Tent has a Door and no Window, which is what makes the "bad override" case fail on the
  // name and not on a missing prefab.
  content.Write("prefabs/Tent.json", R"({"name": "Tent", "children": [{"name": "Door"}]})");
  SceneManager::SetContentRoot(content.root());
  // Start is the scene that has to survive the failures. Its object count, name and "Existing"
  // object are compared again after each broken load.
  ASSERT_TRUE(SceneManager::LoadSceneNow("Start")) << Logged();
  const size_t before = ObjectCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases reuse one file name, so the scene file has to be read afresh on each load.
    content.Write("scenes/Bad.json", c.text);
    Calls().clear();
    // The log keeps growing, so its length is noted first and just the text added by this load is
    // searched. A message from an earlier case could otherwise satisfy this one.
    const std::string logBefore = Logged();
    EXPECT_FALSE(SceneManager::LoadSceneNow("Bad"));
    const std::string log = Logged().substr(logBefore.size());
    EXPECT_NE(log.find("scene \"Bad\" not loaded: "), std::string::npos) << log;
    EXPECT_NE(log.find(content.root()), std::string::npos) << "names the file: " << log;
    for (const std::string& e : c.expect) EXPECT_NE(log.find(e), std::string::npos) << log;
    EXPECT_EQ(ObjectCount(), before);
    EXPECT_EQ(SceneManager::activeScene().name, "Start");
    EXPECT_TRUE(Calls().empty()) << "nothing of the broken scene woke";
    EXPECT_NE(World::Get().Find("Existing"), nullptr);
  }
  // Prefabs are cached by name, and the Tent from this temporary folder differs from the
  // fixture's, so the cache is emptied before the folder goes away.
  bg::Prefabs::Clear();
}

// One misspelt key belongs to the object and one to a component. Both must be reported with the
// place they occur in, yet the load still succeeds.
TEST_F(SceneLoadingLife, UnknownKeysAreWarnings) {
  TempContent content;
  content.Write("scenes/Typos.json",
                R"({"objects": [{"name": "Gate", "tga": "x", "components": [{"type": "SceneProbe", "m_Id": "a", "m_Targt": null}]}]})");
  SceneManager::SetContentRoot(content.root());
  ASSERT_TRUE(SceneManager::LoadSceneNow("Typos"));
  const std::string log = Logged();
  EXPECT_NE(log.find("object 'Gate': unknown key \"tga\""), std::string::npos) << log;
  EXPECT_NE(log.find("object 'Gate', SceneProbe: unknown field \"m_Targt\""), std::string::npos) << log;
}

// A scene of many objects loads over several frames while the old one keeps running; the swap
// keeps DontDestroyOnLoad objects and drops the rest.
class SceneBackground : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // The generous time budget leaves the limit of 8 objects as the one that splits the load, so
    // the number of frames does not depend on the speed of the machine. The order list also gives
    // Old build index 0 and Big index 1.
    content.Write("scenes/scenes.json", R"({"order": ["Old", "Big"], "loading": {"objectsPerFrame": 8, "msPerFrame": 1000}})");
    content.Write("scenes/Old.json", R"({"objects": [{"name": "OldThing", "components": [{"type": "SceneProbe", "m_Id": "old"}]}]})");
    bg::Json objects = bg::Json::array();
    // The extra level of braces makes "components" an array holding one object; with one level
    // fewer it would become a plain object.
    objects.push_back({{"name", "Boss"}, {"components", {{{"type", "ProbeManager"}}}}});
    // Each object refers to its mirror image, so Big0 points at Big59, which is built much later.
    // References can therefore not be resolved while objects are being created one after the
    // other.
    for (int i = 0; i < 60; ++i)
      objects.push_back({{"name", "Big" + std::to_string(i)},
                         {"id", "big" + std::to_string(i)},
                         {"components", {{{"type", "FieldBag"}, {"m_Target", {{"ref", "big" + std::to_string(59 - i)}}}}}}});
    content.Write("scenes/Big.json", bg::Json{{"objects", objects}}.dump());
    SceneManager::SetContentRoot(content.root());
    ASSERT_TRUE(SceneManager::LoadSceneNow("Old"));
    // Created by hand after Old was loaded and then marked persistent, so it belongs to the
    // running world but has to outlive the swap that removes OldThing.
    keeper = GameObject::Create("Keeper");
    keeper->AddComponent<SceneProbe>()->m_Id = "keeper";
    bg::DontDestroyOnLoad(keeper);
    old = World::Get().Find("OldThing")->GetComponent<SceneProbe>();
  }
  TempContent content;
  GameObject* keeper = nullptr;
  // A raw pointer that dangles once the old scene is dropped. Tests that look at it across a swap
  // must wrap it in a Ref before the load starts.
  SceneProbe* old = nullptr;
};

TEST_F(SceneBackground, LoadsOverFramesAndKeepsPersistentObjects) {
  std::vector<std::string> loaded;
  SceneManager::onSceneLoaded.Subscribe([&](const bg::Scene& s) { loaded.push_back(s.name); });
  bg::Ref<SceneProbe> oldRef(old);
  SceneManager::LoadScene("Big");
  std::vector<float> progress;
  int frames = 0, oldUpdates = 0;
  // The limit of 100 frames turns a load that never finishes into a failed test instead of a hang.
  while (SceneManager::isLoading() && frames < 100) {
    Frame();
    ++frames;
    progress.push_back(SceneManager::progress());
    // The Frame() that ends the load also performs the swap, so the checks on the old world apply
    // only while loading still goes on. Progress is recorded before this test, so the final value
    // is in the list too.
    if (SceneManager::isLoading()) {
      EXPECT_EQ(World::Get().Find("Big0"), nullptr) << "nothing half-built is visible";
      EXPECT_EQ(ProbeManager::Instance(), nullptr) << "a singleton is not taken from the scene being built";
      ASSERT_TRUE(oldRef) << "the old scene runs until the swap";
      oldUpdates = oldRef->m_Updates;
    }
  }
  // Boss and the 60 numbered objects make 61. Seven frames build at most 56 of them, so an eighth
  // is needed.
  EXPECT_GE(frames, 8) << "60 objects at 8 a frame";
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  // The search compares floats exactly, so progress has to report 0.9f itself and not a computed
  // value close to it.
  EXPECT_NE(std::find(progress.begin(), progress.end(), 0.9f), progress.end()) << "0.9 once built";
  EXPECT_FLOAT_EQ(SceneManager::progress(), 1.0f);
  EXPECT_GT(oldUpdates, 3) << "the old scene kept updating";
  EXPECT_FALSE(oldRef) << "the old scene is gone";
  EXPECT_EQ(World::Get().Find("Keeper"), keeper) << "DontDestroyOnLoad survives";
  EXPECT_EQ(loaded, (std::vector<std::string>{"Big"}));
  EXPECT_EQ(SceneManager::activeScene().buildIndex, 1);
  GameObject* big0 = World::Get().Find("Big0");
  ASSERT_NE(big0, nullptr);
  EXPECT_EQ(big0->GetComponent<FieldBag>()->m_Target.get(), World::Get().Find("Big59"));
  EXPECT_NE(ProbeManager::Instance(), nullptr);
  EXPECT_EQ(ProbeManager::Instance()->gameObject()->name, "Boss");
}

TEST_F(SceneBackground, ActivationCanBeHeldAtNinetyPercent) {
  SceneManager::SetAllowActivation(false);
  SceneManager::LoadScene("Big");
  // Building needs about 8 frames, so after 40 the load can be waiting for nothing but permission
  // to activate.
  for (int i = 0; i < 40; ++i) Frame();
  EXPECT_TRUE(SceneManager::isLoading());
  EXPECT_FLOAT_EQ(SceneManager::progress(), 0.9f);
  EXPECT_NE(World::Get().Find("OldThing"), nullptr);
  // Once permission is given a single Frame() must complete the swap, since everything is already
  // built. This also puts the flag back for later tests.
  SceneManager::SetAllowActivation(true);
  Frame();
  EXPECT_FALSE(SceneManager::isLoading());
  EXPECT_NE(World::Get().Find("Big30"), nullptr);
}

TEST_F(SceneBackground, AFailedLoadLeavesTheSceneRunning) {
  // A and B are valid and come before the faulty C, so objects already built have to be thrown
  // away again for the count to stay the same.
  content.Write("scenes/Broken.json",
                R"({"objects": [{"name": "A"}, {"name": "B"}, {"name": "C", "components": [{"type": "FieldBag", "m_Target": {"ref": "gone"}}]}]})");
  std::string failed;
  SceneManager::onSceneLoadFailed.Subscribe([&](const std::string& name, const std::string&) { failed = name; });
  const size_t before = ObjectCount();
  SceneManager::LoadScene("Broken");
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_FALSE(SceneManager::isLoading());
  EXPECT_EQ(failed, "Broken");
  EXPECT_EQ(ObjectCount(), before);
  EXPECT_EQ(SceneManager::activeScene().name, "Old");
  EXPECT_NE(SceneManager::lastError().find("reference to unknown id \"gone\""), std::string::npos);
  // The handler captures a local variable by reference and the event outlives this test, so it
  // must be removed before the function returns.
  SceneManager::onSceneLoadFailed.Clear();
}

// Game code may ask for a scene from inside Update; the swap must not pull the world from under it.
struct SceneSwitcher : bg::Component {
  // Inside Update the call returns true for an accepted request, before the swap has happened.
  // Storing the result stops further requests; a refused one would be tried again in the next
  // Update.
  void Update() override {
    if (!asked) asked = SceneManager::LoadSceneNow("Old");
  }
  bool asked = false;
};

TEST_F(SceneBackground, LoadSceneNowFromACallbackSwapsAtTheNextFrame) {
  GameObject::Create("Switcher")->AddComponent<SceneSwitcher>();
  // The request is made during this frame, which must end with the switcher still alive and the
  // load pending. The second Frame() carries out the swap and removes it.
  Frame();
  EXPECT_TRUE(SceneManager::isLoading());
  EXPECT_NE(World::Get().Find("Switcher"), nullptr);
  Frame();
  EXPECT_FALSE(SceneManager::isLoading());
  EXPECT_EQ(World::Get().Find("Switcher"), nullptr);
}

TEST_F(SceneLoadingLife, MissingStartSceneStopsTheGameWithAClearError) {
  TempContent dataFolder;  // the game writes its log there
  bg::DataFolder::UseFolder(dataFolder.root());
  bg::AppOptions options;
  options.headless = true;
  // The frame limit lets RunGame return by itself, with 1 when the start scene cannot be loaded
  // and 0 after a normal run.
  options.frames = 3;
  options.scene = "NoSuchScene";
  EXPECT_EQ(RunGame(options), 1);
  const std::string log = Logged();
  EXPECT_NE(log.find("scene \"NoSuchScene\" not loaded: " + FixtureRoot() + "/scenes/NoSuchScene.json: file not found"),
            std::string::npos)
      << log;
  // A name that climbs out of the scene folder must be refused because of its form, so the
  // expected message differs from the "file not found" above.
  options.scene = "../../../etc/hostname";
  EXPECT_EQ(RunGame(options), 1);
  EXPECT_NE(Logged().find("is not a valid name"), std::string::npos);
  // A good scene is run last, in the same process, to show that the two failed starts leave
  // nothing behind that blocks a later one.
  options.scene = "Checkpoint";
  EXPECT_EQ(RunGame(options), 0);
  bg::log::OpenFile("");
  bg::DataFolder::UseFolder(dataFolder.root());  // made again if a later test asks for it
}

}  // namespace
}  // namespace scene_test

#include "platform/scene/scene_builder.h"

namespace scene_test {
namespace {

TEST_F(SceneLoadingLife, AScenePassesOnToTheNextFromItsOwnOnEnable) {
  TempContent content;
  content.Write("scenes/First.json", R"({"objects": [{"name": "Init", "components": [{"type": "SceneChainer", "m_Next": "Menu"}]}]})");
  content.Write("scenes/Menu.json", R"({"objects": [{"name": "MenuPanel"}]})");
  bg::SceneManager::SetContentRoot(content.root());
  ASSERT_TRUE(bg::SceneManager::LoadSceneNow("First"));
  // The request comes from a callback while First is waking, so LoadSceneNow returns with First
  // loaded and Menu already under way. The frames below finish that second load.
  EXPECT_EQ(bg::SceneManager::loadingScene(), "Menu");
  for (int i = 0; i < 5 && bg::SceneManager::isLoading(); ++i) Frame();
  EXPECT_EQ(bg::SceneManager::activeScene().name, "Menu");
  EXPECT_NE(bg::World::Get().Find("MenuPanel"), nullptr);
  EXPECT_EQ(bg::World::Get().Find("Init"), nullptr);
}

TEST_F(SceneLoadingLife, AWrittenSceneLoadsBackTheSame) {
  ASSERT_TRUE(bg::SceneManager::LoadSceneNow("Checkpoint"));
  // Collects the roots at the moment of the call. It has to be called again after the second load,
  // because the objects from the first one have been replaced.
  const auto roots = [] {
    std::vector<const bg::GameObject*> out;
    for (bg::GameObject* r : bg::World::Get().RootObjects()) out.push_back(r);
    return out;
  };
  std::string error;
  const bg::Json first = bg::WriteObjects(roots(), error);
  ASSERT_TRUE(error.empty()) << error;
  TempContent content;
  content.Write("scenes/Again.json", first.dump(2));
  bg::SceneManager::SetContentRoot(content.root());
  ASSERT_TRUE(bg::SceneManager::LoadSceneNow("Again")) << Logged();
  // Comparing the two JSON values covers names, fields and the ids used for references at once, so
  // writing must give the same ids for an equal scene.
  EXPECT_EQ(bg::WriteObjects(roots(), error), first);
  bg::GameObject* board = bg::World::Get().Find("Board");
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->GetComponent<FieldBag>()->m_Links[0]->name, "Door") << "references survive the round trip";

  bg::GameObject* lone = bg::GameObject::Create("Lone");
  lone->AddComponent<FieldBag>()->m_Target = board;
  // Board is in the world but not among the objects passed in, so a reference to it could not be
  // resolved from the file. The writer then returns null JSON and names the target in the error.
  EXPECT_TRUE(bg::WriteObjects({lone}, error).is_null());
  EXPECT_NE(error.find("'Board', which is not in this file"), std::string::npos) << error;
}

}  // namespace
}  // namespace scene_test
