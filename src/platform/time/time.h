#pragma once
// Clocks of the main loop. The app advances them; everything else only reads.
#include <cstdint>

namespace bg {

struct Time {
  static inline double time = 0;           // game time in seconds, scaled
  static inline double unscaledTime = 0;   // real (or fixed-dt) time since start
  static inline float deltaTime = 0;       // game time of this frame (fixedDeltaTime inside FixedUpdate)
  static inline float unscaledDeltaTime = 0;
  static inline float timeScale = 1;
  static inline float fixedDeltaTime = 0.02f;
  static inline double fixedTime = 0;
  static inline int64_t frameCount = 0;
  static inline bool inFixedStep = false;

  // Puts every clock back to zero (a new run or a test).
  static void Reset() {
    time = unscaledTime = fixedTime = 0;
    deltaTime = unscaledDeltaTime = 0;
    timeScale = 1;
    fixedDeltaTime = 0.02f;
    frameCount = 0;
    inFixedStep = false;
  }
};

}  // namespace bg
