#pragma once
// GPU objects belong to one GL context. Assets (meshes, textures) may outlive the context (they sit in
// the Assets tables until exit), so they remember the generation they were uploaded in: a handle from
// an older context is simply stale and is neither used nor deleted.
#include <cstdint>
#include <functional>

namespace bg::gpu {

// Bumped when a context is created and when it is destroyed.
uint32_t Generation();
void NewGeneration();

// Queues GL names for deletion on the render thread's next frame (assets die anywhere).
void QueueDelete(uint32_t generation, std::function<void()> release);
// Runs what was queued for the live generation; drops the rest.
void FlushDeletes();

}  // namespace bg::gpu
