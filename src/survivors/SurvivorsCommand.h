#pragma once
// `bastion-gate --headless --survivors DAY COUNT [--seed N]`: makes COUNT survivors as on day DAY
// (no walks, no waits) and prints each saved survivor as one JSON line on stdout.
#include <cstdint>
#include <iosfwd>

namespace KT {

// Returns the process exit code.
int RunSurvivorsCommand(int day, int count, uint64_t seed, std::ostream& out);

}  // namespace KT
