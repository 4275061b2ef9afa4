// The city as the game loads it has every reference its components need: a required reference
// left empty is a place the game would reach for and find nothing.
#include <gtest/gtest.h>

#include <string>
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

}  // namespace
