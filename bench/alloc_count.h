#pragma once
// Heap allocations made by the benchmark binary so far: a benchmark reads it before and after its
// loop to show what a frame allocates once warm.
long AllocationCount();
