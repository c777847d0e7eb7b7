// The renderer: draws the world of the current frame with OpenGL (3.3 core, shaders kept to the
// OpenGL ES 3.0 subset). Cameras in depth order (render-texture cameras first), each into its
// target; the screen cameras' 3D pass at Application::renderScale() and blitted up; then sprites
// and particles in the transparent pass, the interface over everything, and the console overlay.
// Engine-private; game code sees platform/graphics.h only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"

struct UIVertex;

namespace engine::render {

// The key light of "Lit" materials and the ambient from the sky above and the ground below, all
// in linear light; the key light casts shadows onto the screen cameras' view. The screen pass is
// drawn with `msaa` samples (0: none; costly on a software rasteriser) and, with `smoothEdges`,
// anti-aliased along its edges while it is scaled up to the output, before the interface.
struct LightSettings {
    Vector3 direction{0.32f, -0.9f, 0.3f};  // the way the light travels (world space)
    Color color{1.05f, 0.98f, 0.9f, 1.0f};
    Color ambient{0.36f, 0.4f, 0.5f, 1.0f};  // sky
    Color ground{0.2f, 0.17f, 0.14f, 1.0f};
    bool shadows = true;
    bool skyGradient = true;  // screen cameras' clear colour drawn as a vertical gradient
    int shadowMapSize = 512;
    int msaa = 0;
    bool smoothEdges = true;
};
LightSettings& Light();

// Counters of the last RenderFrame (draw calls of every pass, instances and triangles of meshes).
struct FrameStats {
    int cameras = 0;
    int drawCalls = 0;
    int meshInstances = 0;
    int culled = 0;           // mesh instances outside a view's frustum
    int shadowCasters = 0;    // instances drawn into the shadow map
    int shadowMapsDrawn = 0;  // 0 when the last frame's map was kept
    long long triangles = 0;
    int uiBatches = 0;
    int gpuMeshes = 0, gpuTextures = 0;  // live GPU copies after the frame
};
const FrameStats& LastFrameStats();

// CPU time of the rendering thread in each pass of the last RenderFrame (or, with `wallClock`,
// the time each pass took), in milliseconds, measured only while SetPassTiming(true) (each
// pass then waits for the GPU, which costs a little).
enum class Pass : int { Gather, Shadows, Opaque, Sky, Transparent, Upscale, Interface, Count };
struct PassTimes {
    double ms[static_cast<int>(Pass::Count)] = {};
    double& operator[](Pass p) { return ms[static_cast<int>(p)]; }
    double operator[](Pass p) const { return ms[static_cast<int>(p)]; }
};
void SetPassTiming(bool on, bool wallClock = false);
const PassTimes& LastPassTimes();

// Renders the whole frame into framebuffer `fbo` (0: the window) of width x height pixels.
// A GL context must be current (see context.h). The console overlay is left out when asked.
void RenderFrame(int width, int height, std::uint32_t fbo, bool withOverlay);

// Renders the current world offscreen at width x height (the screen size is that for the call,
// so the interface lays out for it) and returns RGBA8 rows from the bottom up. False with the
// reason when no GL context can be had.
bool Readback(int width, int height, std::vector<std::uint8_t>& rgba, std::string& why);

// Writes bottom-up RGBA rows as an opaque PNG.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& why);

// Readback + WritePng; width or height 0 take the screen size.
bool Screenshot(const std::string& path, int width, int height, std::string& why);

// Compiles and links every program with the desktop header or the OpenGL ES 3.0 one (the
// latter needs a context that takes ES shaders, as Mesa's desktop contexts do); false with the
// compiler's messages.
bool CheckShaders(bool es, std::string& errors);

// Forgets every GPU object (the context is going away or changed).
void ResetGpuObjects();

// The console overlay supplies its triangles (screen pixels, origin bottom-left, untextured)
// through this; the renderer draws them last when the frame asks for the overlay.
void SetOverlaySource(std::function<void(int width, int height, std::vector<UIVertex>& out)> source);
// Further overlays drawn after it (the frame-time overlay); returns nothing, kept for the process.
void AddOverlaySource(std::function<void(int width, int height, std::vector<UIVertex>& out)> source);

}  // namespace engine::render
