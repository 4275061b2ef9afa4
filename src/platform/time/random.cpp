/*
 * Draws uniform pseudo-random numbers from one shared 256-bit state. Integer ranges, float ranges
 * and raw draws all advance that same state, so the order of calls decides what each caller gets.
 * Seeding restarts the sequence, and a draw made before it seeds from the steady clock.
 */
#include "platform/time/random.h"

#include <chrono>

namespace bg {
namespace {

// xoshiro256** seeded through splitmix64: small, fast and the same everywhere.
struct Generator {
  uint64_t s[4] = {0, 0, 0, 0};
  bool seeded = false;

  static uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

  void Seed(uint64_t seed) {
    // SplitMix moves `seed` on at each call, so the words differ even for seed 0. An all-zero
    // state would stay zero forever.
    for (auto& word : s) word = SplitMix(seed);
    seeded = true;
  }
  uint64_t Next() {
    if (!seeded) Seed(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    const uint64_t result = Rotl(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
  }
};

Generator& G() {
  static Generator g;
  return g;
}

}  // namespace

void Random::Seed(uint64_t seed) { G().Seed(seed); }

void Random::SeedFromClock() {
  const auto now = std::chrono::system_clock::now().time_since_epoch().count();
  G().Seed(static_cast<uint64_t>(now) ^ 0xB5A710Eull);
}

uint64_t Random::Next() { return G().Next(); }

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened first, since the difference can overflow int: INT_MIN to INT_MAX spans 4294967295.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // Rejection keeps every value equally likely (a plain modulo favours the low ones).
  const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  // The limit is a multiple of span. With span 10 only the top six 64-bit values are redrawn.
  uint64_t r;
  do r = G().Next();
  while (r >= limit);
  return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(r % span));
}

float Random::Value() {
  // 24 bits over 2^24 - 1 steps: exactly 0 and exactly 1 are both possible, as float ranges promise.
  const uint32_t bits = static_cast<uint32_t>(G().Next() >> 40);
  return static_cast<float>(static_cast<double>(bits) / 16777215.0);
}

float Random::Range(float min, float max) {
  const float t = Value();
  // The formula below can round to a neighbour of max.
  if (t >= 1.0f) return max;
  return min + (max - min) * t;
}

}  // namespace bg
