#pragma once
// Frame stepping for scheduler tests: clean clocks and lists before and after each test.
#include <gtest/gtest.h>

#include "platform/scene/world.h"
#include "platform/time/scheduler.h"
#include "platform/time/time.h"

class SchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bg::Time::Reset();
    bg::Scheduler::Clear();
  }
  void TearDown() override {
    bg::World::Get().Clear();
    bg::Scheduler::Clear();
    bg::Time::Reset();
  }
  static void Frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) bg::Scheduler::Advance(dt);
  }
};
