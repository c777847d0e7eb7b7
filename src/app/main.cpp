// The executable: counts its heap allocations for the frame-time overlay (F3) and runs the game.
#include <atomic>
#include <cstdlib>
#include <new>

#include "app/app.h"
#include "engine/render/frame_overlay.h"

namespace {
std::atomic<std::uint64_t> gAllocations{0};
std::uint64_t Allocations() { return gAllocations.load(std::memory_order_relaxed); }
}  // namespace

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept { return operator new(size, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

int main(int argc, char** argv) {
    engine::frame_overlay::SetAllocationCounter(&Allocations);
    return app::Main(argc, argv);
}
