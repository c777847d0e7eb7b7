// The OpenGL context the renderer draws with: the window's (made by engine/window) or an
// offscreen one (SDL's offscreen video driver over EGL) for screenshots, readbacks and tests.
// Engine-private.
#pragma once
#include <string>

struct SDL_Window;

namespace engine::render {

// Core profile 3.3 attributes (the shaders stay within the OpenGL ES 3.0 subset); call before
// creating any GL window.
void SetContextAttributes();

// Makes a context current: the window's when one was attached, else the offscreen one (created
// on first use; the SDL video subsystem starts with the offscreen driver if it is not running).
// False with the reason when there is neither.
bool EnsureContext(std::string& why);
bool HasContext();

// The window module hands its window and context over (null on teardown).
void AttachWindow(SDL_Window* window, void* glContext);
SDL_Window* AttachedWindow();

// Whether the named SDL video driver is compiled in ("offscreen", "x11", ...).
bool VideoDriverAvailable(const char* name);

// Drops the offscreen context (and the renderer's GPU objects with it).
void ReleaseOffscreen();

}  // namespace engine::render
