// Replaced global allocation functions that count every allocation (the game and the benchmarks,
// not the library or the tests).
#include "app/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <execinfo.h>
#include <new>
#include <unistd.h>

namespace {
// Constant-initialized, so allocations made by static constructors in other source files are
// counted too.
std::atomic<std::uint64_t> g_allocations{0};
int g_trace = 0;  // backtraces left to print
// Keeps an allocation made while printing from starting another trace on the same thread; it is
// still counted.
thread_local bool g_inTrace = false;

void MaybeTrace() {
    if (g_trace <= 0 || g_inTrace) return;
    g_inTrace = true;
    --g_trace;
    void* frames[24];
    int n = backtrace(frames, 24);
    // Output goes straight to descriptor 2, since stream objects or backtrace_symbols could
    // allocate.
    static const char sep[] = "---- allocation\n";
    (void)!write(2, sep, sizeof sep - 1);
    backtrace_symbols_fd(frames, n, 2);
    g_inTrace = false;
}
}  // namespace

void alloc_counter::Trace(int allocations) { g_trace = allocations; }

// Relaxed order is enough, because the number guards no other data.
std::uint64_t alloc_counter::Count() { return g_allocations.load(std::memory_order_relaxed); }

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    MaybeTrace();
    // malloc(0) may return null, which would look like exhaustion, so a zero size asks for one
    // byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    MaybeTrace();
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept { return operator new(size, t); }
// The forms of new above take memory from malloc, so each delete must end in free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
