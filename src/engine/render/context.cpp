// Owns the choice of GL context: the attached window's, else a hidden offscreen one.
#include "engine/render/context.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/render/renderer.h"
#include "platform/log.h"

namespace engine::render {

namespace {
struct State {
    SDL_Window* window = nullptr;  // attached by the window module
    void* windowContext = nullptr;
    SDL_Window* offscreen = nullptr;
    SDL_GLContext offscreenContext = nullptr;
    bool startedVideo = false;  // we started the video subsystem for the offscreen context
};
State& S() {
    static State s;
    return s;
}
}  // namespace

// A software rasteriser allocates and frees buffers of megabytes while it draws. Past glibc's
// mmap threshold, which adapts to what was freed before, each is mapped fresh and faulted in page
// by page: the same frame then costs half as much again, or not, depending on what ran earlier.
// Fixed thresholds keep them in the heap for every run.
namespace {
void KeepLargeBuffersInHeap() {
#if defined(__GLIBC__)
    static const bool done = [] {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        return true;
    }();
    (void)done;
#endif
}
}  // namespace

void SetContextAttributes() {
    KeepLargeBuffersInHeap();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
}

bool VideoDriverAvailable(const char* name) {
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i)
        if (const char* d = SDL_GetVideoDriver(i); d && std::strcmp(d, name) == 0) return true;
    return false;
}

void AttachWindow(SDL_Window* window, void* glContext) {
    State& s = S();
    if (s.window && s.window != window) ResetGpuObjects();
    s.window = window;
    s.windowContext = glContext;
}

SDL_Window* AttachedWindow() { return S().window; }

bool HasContext() { return S().window || S().offscreenContext; }

bool EnsureContext(std::string& why) {
    State& s = S();
    if (s.window) {
        if (SDL_GL_MakeCurrent(s.window, static_cast<SDL_GLContext>(s.windowContext)) != 0) {
            why = std::string("cannot make the window's GL context current: ") + SDL_GetError();
            return false;
        }
        return true;
    }
    if (s.offscreenContext) {
        if (SDL_GL_MakeCurrent(s.offscreen, s.offscreenContext) != 0) {
            why = std::string("cannot make the offscreen GL context current: ") + SDL_GetError();
            return false;
        }
        return true;
    }
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (!VideoDriverAvailable("offscreen")) {
            why = "SDL has no offscreen video driver on this machine (needs SDL 2.0.22 or later with EGL)";
            return false;
        }
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            why = std::string("cannot start SDL's offscreen video driver: ") + SDL_GetError();
            return false;
        }
        s.startedVideo = true;
    }
    SetContextAttributes();
    s.offscreen = SDL_CreateWindow("mintline offscreen", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!s.offscreen) {
        why = std::string("cannot create an offscreen GL surface: ") + SDL_GetError();
        return false;
    }
    s.offscreenContext = SDL_GL_CreateContext(s.offscreen);
    if (!s.offscreenContext) {
        why = std::string("cannot create an OpenGL 3.3 core context offscreen: ") + SDL_GetError();
        SDL_DestroyWindow(s.offscreen);
        s.offscreen = nullptr;
        return false;
    }
    SDL_GL_MakeCurrent(s.offscreen, s.offscreenContext);
    Log::Info(std::string("renderer: offscreen context, ") +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", GL " +
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return true;
}

void ReleaseOffscreen() {
    State& s = S();
    if (!s.offscreenContext) return;
    SDL_GL_MakeCurrent(s.offscreen, s.offscreenContext);
    ResetGpuObjects();
    SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(s.offscreenContext);
    SDL_DestroyWindow(s.offscreen);
    s.offscreenContext = nullptr;
    s.offscreen = nullptr;
    if (s.startedVideo) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        s.startedVideo = false;
    }
}

}  // namespace engine::render
