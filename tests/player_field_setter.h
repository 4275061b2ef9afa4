#pragma once
// Sets one scene-authored field of a component through its field list, the way a scene file does.
#include <string_view>
#include <typeinfo>

#include "platform/scene/component.h"
#include "platform/scene/fields.h"

namespace player_test {

template <class T>
bool SetField(bg::Component* component, const char* name, const T& value) {
  struct Setter : bg::FieldVisitor {
    std::string_view want;
    const T* value = nullptr;
    bool done = false;
    void Visit(const char* n, void* field, const bg::FieldCodec& codec, bg::FieldOption) override {
      if (done || want != n || *codec.type != typeid(T)) return;
      codec.assign(field, value);
      done = true;
    }
  } v;
  v.want = name;
  v.value = &value;
  component->VisitFields(v);
  return v.done;
}

}  // namespace player_test
