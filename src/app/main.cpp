// The executable: counts its heap allocations for the frame-time overlay (F3) and runs the game.
#include "app/alloc_counter.h"
#include "app/app.h"
#include "engine/render/frame_overlay.h"

int main(int argc, char** argv) {
    engine::frame_overlay::SetAllocationCounter(&alloc_counter::Count);
    return app::Main(argc, argv);
}
