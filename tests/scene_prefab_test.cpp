/*
 * Copies live objects and prefab templates with bg::Instantiate and checks that the copies are
 * complete and independent. References are the central matter: those pointing into the copied tree
 * must lead to the matching object in the copy, and those pointing outside must stay as they were.
 * Original builds a small tree with both kinds, while the prefab tests use the Tent file and the
 * callback log to see when copies wake. Failures must return null and leave no objects behind.
 */
#include <gtest/gtest.h>

#include "scene_test_support.h"

namespace scene_test {
namespace {

using bg::GameObject;
using bg::World;

class ScenePrefab : public SceneTest {};

// Root with a bag whose record list points at its own child; the child points back at the root
// (inside the copy) and at an object outside it.
struct Original {
  // These pointers do not own the objects. The objects live in the World and stay there until
  // destroyed, whatever happens to this struct.
  GameObject* outside;
  GameObject* root;
  GameObject* child;
  Original() {
    outside = GameObject::Create("Outside");
    outside->AddComponent<FieldBag>()->m_Label = "outside";
    root = GameObject::Create("Crate");
    child = GameObject::Create("Lid", root->transform());
    child->transform()->SetLocalPosition({0, 1, 0});
    auto* rootBag = root->AddComponent<FieldBag>();
    rootBag->m_Label = "crate";
    rootBag->m_Numbers = {1, 2, 3};
    // A reference nested in a record inside a list, so copying has to look for references below
    // the top level of fields.
    rootBag->m_Spots = {Spot{{1, 0, 0}, {1, 0, 0, 0}, child}};
    rootBag->m_Any = child->transform();
    auto* childBag = child->AddComponent<FieldBag>();
    childBag->m_Target = root;
    childBag->m_Peer = outside->GetComponent<FieldBag>();
    // One list with a target inside the tree and one outside it, so entries of the same field need
    // different treatment when the root is copied.
    childBag->m_Links = {root, outside};
    // Components start out enabled, so only a disabled one can show that the flag is copied.
    childBag->SetEnabled(false);
  }
};

TEST_F(ScenePrefab, CopiesAreIndependentAndPointIntoThemselves) {
  Original o;
  GameObject* copy = bg::Instantiate(o.root);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->transform()->childCount(), 1);
  GameObject* copyChild = copy->transform()->GetChild(0)->gameObject();
  auto* bag = copy->GetComponent<FieldBag>();
  auto* childBag = copyChild->GetComponent<FieldBag>();
  ASSERT_TRUE(bag && childBag);
  EXPECT_NE(bag, o.root->GetComponent<FieldBag>());
  EXPECT_EQ(bag->m_Label, "crate");
  EXPECT_EQ(copyChild->transform()->localPosition(), glm::vec3(0, 1, 0));
  EXPECT_FALSE(childBag->enabled()) << "the enabled flag is copied";

  EXPECT_EQ(childBag->m_Target.get(), copy) << "inside the copy: remapped";
  EXPECT_EQ(bag->m_Spots[0].marker.get(), copyChild) << "references in records too";
  EXPECT_EQ(bag->m_Any.get(), copyChild->transform()) << "any-component references too";
  EXPECT_EQ(childBag->m_Links[0].get(), copy);
  EXPECT_EQ(childBag->m_Links[1].get(), o.outside) << "outside the copy: kept";
  EXPECT_EQ(childBag->m_Peer.get(), o.outside->GetComponent<FieldBag>());

  // From here the copy is changed in several ways: a value, a list, a record, a new child and a
  // destroyed child. Frame() makes the destruction real before the original is checked, and
  // copyChild must not be used after it.
  bag->m_Label = "changed";
  bag->m_Numbers.push_back(4);
  bag->m_Spots[0].position = {9, 9, 9};
  GameObject::Create("Extra", copy->transform());
  bg::Destroy(copyChild);
  Frame();
  auto* originalBag = o.root->GetComponent<FieldBag>();
  EXPECT_EQ(originalBag->m_Label, "crate");
  EXPECT_EQ(originalBag->m_Numbers, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(originalBag->m_Spots[0].position, glm::vec3(1, 0, 0));
  EXPECT_EQ(originalBag->m_Spots[0].marker.get(), o.child);
  ASSERT_EQ(o.root->transform()->childCount(), 1);
  EXPECT_EQ(o.root->transform()->GetChild(0)->gameObject(), o.child);
  EXPECT_EQ(o.child->GetComponent<FieldBag>()->m_Target.get(), o.root);
}

TEST_F(ScenePrefab, InstantiatePlacesTheCopyAndReturnsTheMatchingComponent) {
  Original o;
  GameObject* parent = GameObject::Create("Shelf");
  parent->transform()->SetPosition({5, 0, 0});
  // Given a component, Instantiate copies the object it sits on and returns the counterpart in the
  // copy. The position is in world space: with the parent at (5, 0, 0), a result of (1, 2, 3)
  // means a local position of (-4, 2, 3).
  FieldBag* lid = bg::Instantiate(o.child->GetComponent<FieldBag>(), parent->transform(), glm::vec3(1, 2, 3),
                                  bg::EulerDegrees({0, 90, 0}));
  ASSERT_NE(lid, nullptr);
  EXPECT_EQ(lid->gameObject()->name, "Lid");
  EXPECT_EQ(lid->transform()->parent(), parent->transform());
  EXPECT_LT(glm::distance(lid->transform()->position(), glm::vec3(1, 2, 3)), 1e-5f);
  EXPECT_NEAR(lid->transform()->eulerAngles().y, 90.0f, 1e-3);

  // The lid's local position (0, 1, 0) under a shelf at (5, 0, 0) gives (5, 1, 0) in the world.
  GameObject* kept = bg::Instantiate(o.child, parent->transform());
  EXPECT_LT(glm::distance(kept->transform()->position(), glm::vec3(5, 1, 0)), 1e-5f)
      << "without a position the local pose is kept under the new parent";
}

TEST_F(ScenePrefab, PrefabsAreCachedHiddenTemplates) {
  bg::PrefabRef tent = bg::Prefabs::Get("Tent");
  ASSERT_NE(tent, nullptr) << Logged();
  EXPECT_EQ(bg::Prefabs::Get("Tent"), tent);
  // The three are the tent itself, its door and its bed.
  EXPECT_EQ(tent->objectCount(), 3);
  EXPECT_TRUE(Calls().empty()) << "the template never wakes";
  EXPECT_EQ(bg::FindObjectOfType<FieldBag>(true), nullptr) << "and is not in the world";

  GameObject* a = bg::Instantiate(tent, nullptr, glm::vec3(0, 0, 10));
  GameObject* b = bg::Instantiate(tent);
  ASSERT_TRUE(a && b);
  // Awake and OnEnable of the first copy come before those of the second, so a copy is fully awake
  // by the time Instantiate returns.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"tent.Awake(target Door)", "tent.OnEnable", "tent.Awake(target Door)",
                                               "tent.OnEnable"}));
  EXPECT_EQ(a->GetComponent<SceneProbe>()->m_Target.get(), a->transform()->Find("Door")->gameObject());
  EXPECT_EQ(b->GetComponent<SceneProbe>()->m_Target.get(), b->transform()->Find("Door")->gameObject());
  EXPECT_EQ(a->transform()->Find("Door")->position(), glm::vec3(0, 0, 11.5f));
  // Emptying the list in one copy must leave the two numbers in the other, which shows that copies
  // share no field data.
  a->transform()->Find("Door")->gameObject()->GetComponent<FieldBag>()->m_Numbers.clear();
  EXPECT_EQ(b->transform()->Find("Door")->gameObject()->GetComponent<FieldBag>()->m_Numbers.size(), 2u);
}

TEST_F(ScenePrefab, ACopyUnderAnInactiveParentWakesWhenItIsActivated) {
  GameObject* shelf = GameObject::Create("Shelf");
  shelf->SetActive(false);
  GameObject* tent = bg::Instantiate(bg::Prefabs::Get("Tent"), shelf->transform());
  ASSERT_NE(tent, nullptr);
  EXPECT_TRUE(Calls().empty());
  // References were set when the copy was made, so the delayed Awake already sees its door.
  shelf->SetActive(true);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"tent.Awake(target Door)", "tent.OnEnable"}));
}

TEST_F(ScenePrefab, BrokenPrefabsGiveNullAndTheReason) {
  std::string why;
  EXPECT_EQ(bg::Prefabs::Get("Loop", &why), nullptr);
  EXPECT_NE(why.find("contains an instance of itself"), std::string::npos) << why;
  EXPECT_EQ(bg::Prefabs::Get("Nowhere", &why), nullptr);
  EXPECT_NE(why.find("prefabs/Nowhere.json: file not found"), std::string::npos) << why;
  // Refused although a file of that name exists in the neighbouring folder, since the fixture's
  // Checkpoint scene is there.
  EXPECT_EQ(bg::Prefabs::Get("../scenes/Checkpoint", &why), nullptr) << "names stay inside the prefab folder";
  EXPECT_EQ(bg::Instantiate(bg::PrefabRef()), nullptr);
  // Loop fails partway through building, so a count of zero also shows that its unfinished pieces
  // are gone.
  EXPECT_EQ(ObjectCount(), 0u);
}

// A component that is not registered cannot be made again, so copying it fails whole.
struct Unregistered : bg::Component {};

TEST_F(ScenePrefab, CopyOfAnUnregisteredComponentFailsWhole) {
  GameObject* root = GameObject::Create("Root");
  // The unregistered component sits on the child, not the root, so a copy that fails there must
  // also give up whatever was made for the root. The count is taken after both originals exist and
  // has to be the same afterwards.
  GameObject::Create("Child", root->transform())->AddComponent<Unregistered>();
  const size_t before = ObjectCount();
  EXPECT_EQ(bg::Instantiate(root), nullptr);
  EXPECT_EQ(ObjectCount(), before);
  EXPECT_NE(Logged().find("component Unregistered is not registered"), std::string::npos);
}

}  // namespace
}  // namespace scene_test
