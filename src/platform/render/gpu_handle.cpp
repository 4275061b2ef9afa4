/*
 * Counts GL context generations and holds release callbacks, which run at the next flush only if
 * their generation is still live; a new generation drops them uncalled.
 */
#include "platform/render/gpu_handle.h"

#include <utility>
#include <vector>

namespace bg::gpu {
namespace {
uint32_t g_generation = 1;
struct Pending {
  uint32_t generation;
  std::function<void()> release;
};
std::vector<Pending>& Queue() {
  static std::vector<Pending> q;
  return q;
}
}  // namespace

uint32_t Generation() { return g_generation; }
void NewGeneration() {
  ++g_generation;
  Queue().clear();
}

void QueueDelete(uint32_t generation, std::function<void()> release) {
  if (generation != g_generation) return;
  Queue().push_back({generation, std::move(release)});
}

void FlushDeletes() {
  // Moved out first, so a callback that queues another delete does not change the list being
  // walked.
  auto pending = std::move(Queue());
  Queue().clear();
  for (auto& p : pending)
    if (p.generation == g_generation) p.release();
}

}  // namespace bg::gpu
