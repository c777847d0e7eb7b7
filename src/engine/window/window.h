// The game window: SDL2 window with an OpenGL 3.3 core context, the event translation into
// Input, the console overlay and the application events, and the main loop of windowed runs.
// Engine-private; the executable calls Run.
#pragma once
#include <cstdint>
#include <string>

#include "platform/input.h"

union SDL_Event;

namespace engine::window {

struct Options {
    int width = 720, height = 1280;  // wished size; shrunk to the display's usable area, aspect kept
    bool fullscreen = false;
    std::string title = "mintline";
    std::string screenshotDir;  // where F12 saves (the data directory)
};

// Opens the window and runs frames until the game quits, the window closes or Esc is pressed.
// Returns 0, or 1 with the reason logged when no window or GL 3.3 context can be had.
int Run(const Options& options);

// The window size that fits `wanted` into `usable` (both width x height) keeping the aspect.
void FitSize(int wantedW, int wantedH, int usableW, int usableH, int& outW, int& outH);

// What an event asks of the window besides the input it feeds.
enum class Action { None, Quit, ToggleFullscreen, Screenshot };

// Pixel geometry for the translation: window size in SDL units and the drawable in pixels.
struct Geometry {
    int windowW = 720, windowH = 1280;
    int drawableW = 720, drawableH = 1280;
};

// Feeds one SDL event to Input, the console overlay and the application events. Mouse is
// pointer 0 (left button) plus mouse buttons; fingers are pointers 1, 2, ... in press order;
// positions in drawable pixels from the bottom-left.
Action Translate(const SDL_Event& event, const Geometry& geometry);
// Time-driven part of the translation: a two-finger press held for a second toggles the
// overlay. `nowMs` is SDL's tick clock (event timestamps use it).
void Tick(std::uint32_t nowMs);
// Forgets fingers and the gesture (tests, focus loss).
void ResetTranslation();

KeyCode KeyFromSdl(int sdlKeycode);

}  // namespace engine::window
