#pragma once
// Named points of the work that must never lose a save (the day's end, writing the save), where a
// test can stop the process dead to prove it. Does nothing unless the environment asks:
//   BG_KILL_AT=N     the N-th point reached (from 1) kills the process with SIGKILL
//   BG_KILL_LOG=file every point reached is appended to the file, one name a line
// Both are read at each point, so a test may set them in the middle of a run.
namespace bg {

void KillPoint(const char* name);

}  // namespace bg
