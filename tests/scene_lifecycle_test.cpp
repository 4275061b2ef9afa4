/*
 * Drives game objects through the global World and checks which callbacks they get, and in what
 * order. Recorder components append lines such as "r.Awake" to a shared log, Frame() steps the
 * world once, and a test then compares the log with the sequence it expects. Other tests cover Ref
 * handles to destroyed objects, delayed destruction and the choice of a Singleton's instance.
 * World, clock and log outlive a single test, so the fixture empties the log before a test and the
 * world after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/scene/singleton.h"
#include "platform/time/time.h"
#include "platform/scene/world.h"

namespace {

using bg::GameObject;
using bg::World;

// Shared by all Recorders, so the entries of several components form one sequence and their
// relative order can be checked.
std::vector<std::string> g_calls;

struct Recorder : bg::Component {
  std::string id;
  explicit Recorder(std::string i = "r") : id(std::move(i)) {}
  void Awake() override { g_calls.push_back(id + ".Awake"); }
  void OnEnable() override { g_calls.push_back(id + ".OnEnable"); }
  void Start() override { g_calls.push_back(id + ".Start"); }
  void Update() override { g_calls.push_back(id + ".Update"); }
  void OnDisable() override { g_calls.push_back(id + ".OnDisable"); }
  void OnDestroy() override { g_calls.push_back(id + ".OnDestroy"); }
};

class SceneLifecycle : public ::testing::Test {
 protected:
  void SetUp() override { g_calls.clear(); }
  // The running flag is reset along with the world: left on by SingletonRule, it would let
  // Manager::Instance() create an object where a later test expects null.
  void TearDown() override {
    World::Get().Clear();
    World::Get().SetRunning(false);
  }
  // Destruction is flushed last. An object already marked by Destroy gets no further Update here,
  // while one whose delay runs out in this frame is still updated before it goes.
  void Frame() {
    World::Get().RunUpdate();
    World::Get().RunLateUpdate();
    World::Get().FlushDestroyed();
  }
};

TEST_F(SceneLifecycle, OrderOfCallsOverAnObjectsLife) {
  GameObject* go = GameObject::Create("a");
  go->AddComponent<Recorder>();
  Frame();
  Frame();
  go->SetActive(false);
  go->SetActive(true);
  bg::Destroy(go);
  EXPECT_EQ(g_calls.back(), "r.OnEnable") << "destroy waits for the end of the frame";
  Frame();
  // Start appears once, before the first Update. Switching off and on adds an OnDisable and
  // OnEnable pair but no second Awake or Start, and the final Frame adds no Update because the
  // object was already marked for destruction.
  const std::vector<std::string> want = {"r.Awake",     "r.OnEnable", "r.Start",     "r.Update", "r.Update",
                                         "r.OnDisable", "r.OnEnable", "r.OnDisable", "r.OnDestroy"};
  EXPECT_EQ(g_calls, want);
}

TEST_F(SceneLifecycle, InactiveObjectWakesOnFirstActivationOnly) {
  GameObject* parent = GameObject::Create("p");
  parent->SetActive(false);
  GameObject* child = GameObject::Create("c", parent->transform());
  child->AddComponent<Recorder>();
  Frame();
  EXPECT_TRUE(g_calls.empty());
  // The three switches give Awake with OnEnable, then OnDisable, then OnEnable alone. Start is
  // absent because no Frame follows the activation.
  parent->SetActive(true);
  parent->SetActive(false);
  parent->SetActive(true);
  const std::vector<std::string> want = {"r.Awake", "r.OnEnable", "r.OnDisable", "r.OnEnable"};
  EXPECT_EQ(g_calls, want);
}

TEST_F(SceneLifecycle, DestroyedObjectsReadNullThroughRefs) {
  GameObject* go = GameObject::Create("a");
  auto* r = go->AddComponent<Recorder>();
  bg::Ref<Recorder> ref(r);
  bg::Ref<GameObject> goRef(go);
  GameObject* child = GameObject::Create("child", go->transform());
  bg::Ref<GameObject> childRef(child);
  bg::Destroy(go);
  EXPECT_TRUE(ref) << "still alive until the frame ends";
  Frame();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(goRef);
  EXPECT_FALSE(childRef) << "children go with their parent";
}

TEST_F(SceneLifecycle, RefsCompareWithPointersWhileAliveAndWithNullAfter) {
  GameObject* go = GameObject::Create("a");
  Recorder* r = go->AddComponent<Recorder>();
  const Recorder* seen = r;
  const bg::Ref<Recorder> ref(r);
  const bg::Ref<bg::Component> asComponent(r);
  // The empty Ref sits in front so that both searches mean something: looking for r has to pass
  // over it and stop at index 1, and once r is dead both entries equal null, so the search for
  // null stops at index 0.
  const std::vector<bg::Ref<Recorder>> list = {bg::Ref<Recorder>(), ref};
  EXPECT_TRUE(ref == r && r == ref && ref == seen && asComponent == r);
  EXPECT_FALSE(ref == nullptr);
  EXPECT_EQ(std::find(list.begin(), list.end(), r), list.begin() + 1) << "found by its pointer";
  bg::Destroy(go);
  Frame();
  EXPECT_TRUE(ref == nullptr && nullptr == ref);
  // By now seen holds the address of a destroyed component. It may be compared but must not be
  // dereferenced.
  EXPECT_TRUE(ref != seen) << "a dead object's address no longer matches";
  EXPECT_EQ(std::find(list.begin(), list.end(), nullptr), list.begin()) << "the empty Ref comes first";
}

struct Manager : bg::Singleton<Manager> {};

TEST_F(SceneLifecycle, SingletonRule) {
  EXPECT_EQ(Manager::Instance(), nullptr) << "nothing is created while the game is not running";
  GameObject* holder = GameObject::Create("holder");
  // Awake does not run under an inactive holder, so Instance() has to find this component without
  // relying on its Awake.
  holder->SetActive(false);
  Manager* m = holder->AddComponent<Manager>();
  EXPECT_EQ(Manager::Instance(), m) << "the first live component, active or not";
  bg::Destroy(holder);
  Frame();
  // Running is switched on after the first Manager is gone, so the next Instance() has nothing to
  // find and must create an object, which is named after the type.
  World::Get().SetRunning(true);
  Manager* made = Manager::Instance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->gameObject()->name, "Manager");
  EXPECT_EQ(Manager::Instance(), made);
}

TEST_F(SceneLifecycle, DestroyWaitsForTheEndOfTheFrameOrItsDelay) {
  bg::Time::Reset();
  GameObject* crate = GameObject::Create("crate");
  auto* a = crate->AddComponent<Recorder>("a");
  crate->AddComponent<Recorder>("b");
  GameObject* later = GameObject::Create("later");
  later->AddComponent<Recorder>("later");
  Frame();
  bg::Destroy(a);
  EXPECT_EQ(crate->GetComponent<Recorder>()->id, "b") << "a destroyed component is skipped at once";
  // The delay counts from clock time 0, so the object is due at 1.0: it survives the frames at 0
  // and 0.5 and goes in the one at 1.0. The test sets the clock by hand.
  bg::Destroy(later, 1.0f);
  Frame();
  EXPECT_EQ(crate->components().size(), 2u) << "Transform and b stay";
  bg::Time::time = 0.5;
  Frame();
  EXPECT_NE(World::Get().Find("later"), nullptr) << "half a second is not yet a second";
  bg::Time::time = 1.0;
  // Clearing here limits the comparison to the last frame. Component a has no entry in it because
  // the earlier flush removed it.
  g_calls.clear();
  Frame();
  EXPECT_EQ(World::Get().Find("later"), nullptr);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"b.Update", "later.Update", "later.OnDisable", "later.OnDestroy"}));
  bg::Time::Reset();
}

TEST_F(SceneLifecycle, SingletonKeepsTheFirstAwakeAndFallsBackWhenItDies) {
  World::Get().BeginBatch();
  Manager* first = GameObject::Create("first")->AddComponent<Manager>();
  Manager* second = GameObject::Create("second")->AddComponent<Manager>();
  World::Get().EndBatch();
  EXPECT_EQ(Manager::StoredInstance(), first);
  // Until Frame() flushes it, first still exists in memory. Instance() is therefore asked twice,
  // once while first is dying and once after it is gone, and must answer second both times.
  bg::Destroy(first->gameObject());
  EXPECT_EQ(Manager::Instance(), second) << "a dying instance is not handed out";
  Frame();
  EXPECT_EQ(Manager::Instance(), second);
}

}  // namespace
