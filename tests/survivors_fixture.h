#pragma once
// A small world for the survivors: the day, the name lists, the survivor manager with the real
// body templates and bag objects built from content/survivors/, and the panels they talk to.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/BaseManager.h"
#include "core/DayManager.h"
#include "core/GameManager.h"
#include "platform/log/log.h"
#include "platform/nav/navigation.h"
#include "platform/physics/collider.h"
#include "platform/physics/layers.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/world.h"
#include "platform/time/random.h"
#include "platform/time/scheduler.h"
#include "platform/time/time.h"
#include "survivors/DocumentManager.h"
#include "survivors/KT_Survivor.h"
#include "survivors/SurvivorFactory.h"
#include "survivors/SurvivorManager.h"
#include "ui/KT_ControllerPanel.h"
#include "ui/KT_MessagePanel.h"
#include "ui/KT_TabletPanel.h"

namespace survivors_test {

// Sets one scene field of a component through its field declaration, as a scene file would.
template <class T>
bool SetField(bg::Component* component, const char* name, T value) {
  struct Setter : bg::FieldVisitor {
    const char* want = nullptr;
    const T* value = nullptr;
    bool done = false;
    void Visit(const char* n, void* field, const bg::FieldCodec& codec, bg::FieldOption) override {
      if (done || std::string_view(n) != want || *codec.type != typeid(T)) return;
      codec.assign(field, value);
      done = true;
    }
  } v;
  v.want = name;
  v.value = &value;
  component->VisitFields(v);
  return v.done;
}

class SurvivorWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    bg::log::SetQuiet(true);
    bg::Time::Reset();
    bg::Scheduler::Clear();
    bg::World::Get().SetRunning(true);
    bg::Random::Seed(12345);
    days = Add<KT::DayManager>("DayManager");
    days->SetDay(1);
    documents = Add<KT::DocumentManager>("DocumentManager");
    manager = Add<KT::SurvivorManager>("SurvivorManager");
    ASSERT_TRUE(KT::SurvivorFactory::SetUp(*manager));
    messages = Add<KT::KT_MessagePanel>("MessagePanel");
    controller = Add<KT::KT_ControllerPanel>("ControllerPanel");
    tablet = Add<KT::KT_TabletPanel>("TabletPanel");
  }
  void TearDown() override {
    bg::Scheduler::Clear();
    bg::World::Get().Clear();
    bg::Navigation::Clear();
    bg::World::Get().SetRunning(false);
    bg::log::SetQuiet(false);
  }

  template <class T>
  T* Add(const char* name) {
    return bg::GameObject::Create(name)->AddComponent<T>();
  }

  // Makes `count` survivors as on `day`, one after another, without frames in between.
  std::vector<KT::KT_Survivor*> Generate(int day, int count) {
    days->SetDay(day);
    std::vector<KT::KT_Survivor*> out;
    manager->PlanDay(day);
    while (static_cast<int>(out.size()) < count) {
      if (manager->TodayData().empty()) {
        if (day == 3) break;
        manager->PlanDay(day);
      }
      KT::KT_Survivor* s = manager->CreateSurvivorNow();
      if (!s) break;
      out.push_back(s);
    }
    return out;
  }

  static void Frames(int n, float dt = 1.0f / 30.0f) {
    for (int i = 0; i < n; ++i) {
      bg::World::Get().RunStarts();
      bg::Scheduler::Advance(dt);
      bg::Navigation::Update(dt);
    }
  }

  // Flat walkable ground around the origin, its top at y = 0, with the navmesh built on it.
  static void Floor(float size = 60.0f) {
    bg::Navigation::SetCacheFolder("");
    bg::GameObject* go = bg::GameObject::Create("Floor");
    go->layer = bg::LayerMask::NameToLayer("Ground");
    go->transform()->SetPosition({0, -0.5f, 0});
    go->AddComponent<bg::BoxCollider>()->size = {size, 1, size};
    ASSERT_TRUE(bg::Navigation::Build());
  }

  KT::DayManager* days = nullptr;
  KT::DocumentManager* documents = nullptr;
  KT::SurvivorManager* manager = nullptr;
  KT::KT_MessagePanel* messages = nullptr;
  KT::KT_ControllerPanel* controller = nullptr;
  KT::KT_TabletPanel* tablet = nullptr;
};

template <class E>
bool Has(const std::vector<E>& list, E value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace survivors_test
