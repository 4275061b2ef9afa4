/*
 * Exercises how events call their listeners and how random ranges treat their ends. The event
 * tests log or count calls; where a log is kept, it fixes both who was called and in what order.
 * The random tests seed the shared generator before drawing, so a run repeats the same numbers and
 * the sampled limits do not pass or fail by luck.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

#include "platform/time/event.h"
#include "platform/time/random.h"

namespace {

using bg::Event;
using bg::Random;

TEST(Events, RaiseReachesListenersWithTheValueAndNoListenerIsFine) {
  Event<int, const std::string&> changed;
  changed.Invoke(1, "nobody");  // nothing listens: nothing happens
  std::vector<std::string> got;
  auto a = changed.Subscribe([&](int v, const std::string& s) { got.push_back("a" + std::to_string(v) + s); });
  // The token is dropped here and the listener still hears both raises, so a token's end does not
  // unsubscribe.
  changed.Subscribe([&](int v, const std::string& s) { got.push_back("b" + std::to_string(v) + s); });
  changed.Invoke(7, "!");
  changed.Unsubscribe(a);
  changed.Unsubscribe(a);  // twice: harmless
  changed.Invoke(8, "?");
  EXPECT_EQ(got, (std::vector<std::string>{"a7!", "b7!", "b8?"}));
  EXPECT_EQ(changed.listenerCount(), 1u);
}

TEST(Events, UnsubscribingOrSubscribingDuringARaiseIsSafe) {
  Event<> raised;
  std::vector<std::string> got;
  // Declared ahead of the listeners because the first one captures them by reference. Both are
  // assigned before Invoke, so it sees the real tokens.
  bg::EventToken self, later;
  self = raised.Subscribe([&] {
    got.push_back("self");
    // The listener goes on using its captures after removing itself, so the raise has to keep it
    // alive until it returns.
    raised.Unsubscribe(self);
    raised.Unsubscribe(later);  // a listener further down is dropped before its turn
    // A listener added during a raise waits for the next one: "new" is missing from the first log
    // and comes last in the second.
    raised.Subscribe([&] { got.push_back("new"); });
  });
  raised.Subscribe([&] { got.push_back("stays"); });
  later = raised.Subscribe([&] { got.push_back("later"); });
  raised.Invoke();
  EXPECT_EQ(got, (std::vector<std::string>{"self", "stays"}));
  got.clear();
  raised.Invoke();
  EXPECT_EQ(got, (std::vector<std::string>{"stays", "new"}));
  EXPECT_EQ(raised.listenerCount(), 2u);
}

TEST(Events, AListenerMayDestroyTheEventsOwnerWhileItIsRaised) {
  auto owner = std::make_unique<Event<>>();
  int calls = 0;
  owner->Subscribe([&] {
    ++calls;
    owner.reset();
  });
  owner->Subscribe([&] { ++calls; });
  owner->Invoke();  // under ASan this would flag a use after free if the raise lost its state
  // Whether the second listener still runs is left open; one call or two both pass.
  EXPECT_GE(calls, 1);
}

TEST(RandomRanges, IntegerRangesExcludeTheMaximumAndReachEveryOtherValue) {
  Random::Seed(42);
  struct Row {
    int min, max;
  } rows[] = {{0, 3}, {-3, 0}, {5, 6}, {-1, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.min) + ".." + std::to_string(r.max));
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      const int v = Random::Range(r.min, r.max);
      ASSERT_GE(v, r.min);
      ASSERT_LT(v, r.max);
      seen.insert(v);
    }
    // With at most three possible values, 2000 draws leave practically no chance of missing one.
    // For -3..0 the set must hold -3, -2 and -1.
    EXPECT_EQ(static_cast<int>(seen.size()), r.max - r.min);
  }
  // An empty or reversed range gives its first argument.
  EXPECT_EQ(Random::Range(4, 4), 4);
  EXPECT_EQ(Random::Range(9, 2), 9);
  for (int i = 0; i < 100; ++i) {  // the widest range must not overflow
    // The width here is 4294967295, too large for an int.
    const int v = Random::Range(INT_MIN, INT_MAX);
    EXPECT_LT(v, INT_MAX);
  }
}

TEST(RandomRanges, FloatRangesStayInsideBothEndsAndASeedRepeats) {
  Random::Seed(7);
  float lo = 1, hi = 0;
  for (int i = 0; i < 20000; ++i) {
    const float v = Random::Range(2.0f, 3.0f);
    ASSERT_GE(v, 2.0f);
    // Unlike the integer form, the float form may return its maximum.
    ASSERT_LE(v, 3.0f);
    const float u = Random::Value();
    lo = std::min(lo, u);
    hi = std::max(hi, u);
  }
  // About 20 of the 20000 draws should fall below 0.001, and as many above 0.999.
  EXPECT_LT(lo, 0.001f);
  EXPECT_GT(hi, 0.999f);
  EXPECT_EQ(Random::Range(1.5f, 1.5f), 1.5f);

  Random::Seed(123);
  std::vector<uint64_t> first;
  for (int i = 0; i < 5; ++i) first.push_back(Random::Next());
  // Seeding again restarts the sequence, whatever was drawn before.
  Random::Seed(123);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Random::Next(), first[i]);
}

}  // namespace
