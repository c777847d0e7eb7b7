// Counts heap allocations made through the global operator new, in the executables that link it
// (the game, for its frame-time overlay, and the benchmarks).
#pragma once
#include <cstdint>

namespace alloc_counter {
std::uint64_t Count();  // allocations so far in this process
// Prints a backtrace to stderr for each of the next `allocations` allocations (finding leaks).
void Trace(int allocations);
}  // namespace alloc_counter
