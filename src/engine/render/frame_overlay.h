// The frame-time overlay (F3): a small panel at the bottom-left with frames per second, the
// milliseconds a frame's work takes (game and drawing, before any pacing sleep; means of the
// last second), the renderer's draw calls, triangles and mesh
// instances of the last frame, and heap allocations per frame when the executable counts them
// (the global operator new; the graphics driver's own allocations are not seen). Engine-private.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct UIVertex;

namespace engine::frame_overlay {

bool Visible();
void SetVisible(bool visible);
void Toggle();

// The executable's allocation counter (allocations so far in the process); null: not counted.
void SetAllocationCounter(std::uint64_t (*count)());

// Records one frame: `seconds` from the last frame's start to this one's, `workSeconds` of it
// spent on the game and drawing (the window calls it every frame, shown or not).
void Tick(double seconds, double workSeconds);

// The panel's lines as they read now.
std::vector<std::string> Lines();

// Triangles of the panel in screen pixels (origin bottom-left), untextured.
void BuildVertices(int width, int height, std::vector<UIVertex>& out);

}  // namespace engine::frame_overlay
