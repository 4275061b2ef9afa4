#include <gtest/gtest.h>

#include <algorithm>

#include "game_main.h"
#include "platform/scene/layers.h"
#include "scene_test_support.h"

namespace scene_test {
namespace {

using bg::GameObject;
using bg::SceneManager;
using bg::World;

class SceneLoading : public SceneTest {};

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
  EXPECT_NEAR(head->transform()->localEulerAngles().y, 90.0f, 1e-3);
  EXPECT_EQ(Find("Manager")->GetComponent<SceneProbe>()->m_Target.get(), head);

  GameObject* tent = Find("Tent 1");
  ASSERT_NE(tent, nullptr) << "the instance takes the name the scene gives it";
  EXPECT_EQ(tent->layer, bg::Layers::NameToLayer("Building"));
  GameObject* door = Find("Tent 1/Door");
  GameObject* bed = Find("Tent 1/Bed");
  ASSERT_TRUE(door && bed);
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
