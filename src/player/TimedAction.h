#pragma once
// A span of time that started at some moment: how far along it is, and whether it is over. A new
// one counts as finished, so nothing waits on an action that never started.
namespace KT {

class TimedAction {
 public:
  TimedAction() = default;
  explicit TimedAction(float lifetimeSeconds, bool useUnscaledTime = false)
      : lifetime(lifetimeSeconds), unscaledTime(useUnscaledTime) {}

  float lifetime = 0;
  double end = 0;
  bool unscaledTime = false;

  void Start();
  void StartLifetime(float t);
  void Stop();
  double GetTime() const;
  double Remaining() const { return end - GetTime(); }
  double Elapsed() const { return lifetime - Remaining(); }
  // 0 at the start, 1 at the end and after.
  float Ratio() const;
  bool TrueDone() const { return end <= GetTime(); }
  // False while running; the first call after the end still says false (and notes the end), so a
  // caller that polls each step sees the last step of the action once more.
  bool Done();

 private:
  bool m_EndReported = true;
};

}  // namespace KT
