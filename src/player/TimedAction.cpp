/*
 * Measures a time span against the scaled or unscaled clock by storing its end moment, from which
 * the other queries are derived.
 */
#include "player/TimedAction.h"

#include <algorithm>

#include "platform/time/time.h"

namespace KT {

void TimedAction::Start() {
  end = GetTime() + lifetime;
  m_EndReported = false;
}

void TimedAction::StartLifetime(float t) {
  lifetime = t;
  Start();
}

void TimedAction::Stop() {
  // An end of 0 has already passed, so Done is true at once, without the extra false.
  end = 0;
  m_EndReported = true;
}

double TimedAction::GetTime() const { return unscaledTime ? bg::Time::unscaledTime : bg::Time::time; }

float TimedAction::Ratio() const {
  if (lifetime <= 0) return 1.0f;
  return std::clamp(static_cast<float>(1.0 - Remaining() / lifetime), 0.0f, 1.0f);
}

bool TimedAction::Done() {
  if (!TrueDone()) return false;
  if (!m_EndReported) {
    m_EndReported = true;
    return false;
  }
  return true;
}

}  // namespace KT
