#pragma once
// Passes the Scheduler runs from the timer and tween modules.
namespace bg::detail {
void RunTimers();
void ClearTimers();
int TimerCount();
void RunTweens();
void ClearTweens();
}  // namespace bg::detail
