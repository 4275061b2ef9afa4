#pragma once
// The game's one uniform random generator. Integer ranges exclude their maximum, float ranges
// include both ends. The generator is our own (not std::uniform_*_distribution), so one seed gives
// the same sequence on every platform and standard library.
#include <cstdint>

namespace bg {

class Random {
 public:
  static void Seed(uint64_t seed);
  // Seeds from the clock (what a run without --seed gets).
  static void SeedFromClock();
  // An integer in [minInclusive, maxExclusive); minInclusive when maxExclusive <= minInclusive.
  static int Range(int minInclusive, int maxExclusive);
  // A float in [min, max], both ends reachable.
  static float Range(float min, float max);
  // A float in [0, 1], both ends reachable.
  static float Value();
  // 64 raw bits (for callers that build their own draws).
  static uint64_t Next();
};

}  // namespace bg
