// The city as the game loads it has every reference its components need: a required reference
// left empty is a place the game would reach for and find nothing.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/world.h"
#include "platform/text/json_value.h"
#include "play_driver.h"

namespace {

// Collects the fields a component declares required whose value is empty: a null reference or
// asset, or a list holding one.
class EmptyRequired final : public bg::FieldVisitor {
 public:
  std::vector<std::string> found;

 protected:
  void Visit(const char* name, void* value, const bg::FieldCodec& codec, bg::FieldOption option) override {
    if (option != bg::FieldOption::Required) return;
    bg::FieldWriteContext ctx;
    ctx.idOf = [](const bg::GameObject* go) { return go->name; };
    const bg::JsonValue written = codec.write(value, ctx);
    const bg::JsonView v = written.view();
    if (v.is_null()) {
      found.emplace_back(name);
      return;
    }
    if (v.is_array())
      for (size_t i = 0; i < v.size(); ++i)
        if (v[i].is_null()) found.push_back(std::string(name) + "[" + std::to_string(i) + "]");
  }
};

std::string PathOf(const bg::GameObject* go) {
  std::string path = go->name;
  for (const bg::Transform* t = go->transform()->parent(); t; t = t->parent()) path = t->gameObject()->name + "/" + path;
  return path;
}

TEST(CityReferences, EveryRequiredReferenceOfEveryComponentIsSet) {
  play::PlayDriver play;
  ASSERT_TRUE(play.Start()) << play.error();
  int components = 0;
  for (const auto& go : bg::World::Get().objects()) {
    for (const auto& c : go->components()) {
      ++components;
      EmptyRequired visitor;
      c->VisitFields(visitor);
      for (const std::string& field : visitor.found)
        ADD_FAILURE() << "object \"" << PathOf(go.get()) << "\", " << c->TypeName() << "." << field << " is not set";
    }
  }
  EXPECT_GT(components, 100) << "the city did not load whole";
}

// The save keys of a component: its "m_SaveKey" field, if it has one.
class SaveKeyOf final : public bg::FieldVisitor {
 public:
  const std::string* key = nullptr;

 protected:
  void Visit(const char* name, void* value, const bg::FieldCodec& codec, bg::FieldOption) override {
    if (std::string(name) == "m_SaveKey" && *codec.type == typeid(std::string)) key = static_cast<std::string*>(value);
  }
};

// Each record in the save store is under its owner's key: an empty key or one shared by two
// owners makes one record overwrite another.
TEST(CityReferences, EverythingTheGameSavesHasAKeyOfItsOwn) {
  play::PlayDriver play;
  ASSERT_TRUE(play.Start()) << play.error();
  std::map<std::string, std::string> owners;
  for (const auto& go : bg::World::Get().objects())
    for (const auto& c : go->components()) {
      SaveKeyOf visitor;
      c->VisitFields(visitor);
      if (!visitor.key) continue;
      const std::string owner = PathOf(go.get()) + " " + c->TypeName();
      EXPECT_FALSE(visitor.key->empty()) << owner << " saves under no key";
      if (visitor.key->empty()) continue;
      auto [at, fresh] = owners.emplace(*visitor.key, owner);
      EXPECT_TRUE(fresh) << "\"" << *visitor.key << "\" is the key of both " << at->second << " and " << owner;
    }
  for (const char* key : {"GameManager", "DayManager", "BaseManager", "CharacterWeapon", "UpgradeItem_M102"})
    EXPECT_TRUE(owners.count(key)) << "nothing in the city saves under \"" << key << "\"";
}

}  // namespace
