// The SDL window, its GL context, event translation and the windowed main loop.
#include "engine/window/window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <map>

#include "engine/audio/output.h"
#include "engine/render/console_overlay.h"
#include "engine/render/context.h"
#include "engine/render/frame_overlay.h"
#include "engine/render/renderer.h"
#include "engine/runtime.h"
#include "platform/application.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace engine::window {

namespace {

// Opens the SDL window, translates its events into engine input and runs the game loop until
// something asks to quit. Run fills a Session step by step, and its destructor undoes whatever was
// reached; Loop then repeats events, game frame, drawing and pacing. Translate feeds Input
// directly but returns window-level requests as an Action, which Loop::Perform carries out. Finger
// state lives in one shared Fingers object, changed by the event handlers and read by Tick for the
// two-finger hold that toggles the overlay.
struct Fingers {
    std::map<SDL_FingerID, int> ids;  // SDL finger -> pointer id (1, 2, ...)
    std::uint32_t twoDownSince = 0;   // when the second finger went down; 0: not two
    bool gestureFired = false;
};
Fingers& F() {
    static Fingers f;
    return f;
}

// Returns the pointer id of a finger. With `assign`, an unknown finger gets the smallest free id
// from 1 up, as 0 is the mouse; if fingers 1 and 2 are down and 1 lifts, the next finger becomes 1
// again. Without `assign`, an unknown finger gives -1.
int FingerId(SDL_FingerID f, bool assign) {
    Fingers& s = F();
    auto it = s.ids.find(f);
    if (it != s.ids.end()) return it->second;
    if (!assign) return -1;
    int id = 1;
    for (bool taken = true; taken; ++id) {
        taken = false;
        for (const auto& [k, v] : s.ids)
            if (v == id) taken = true;
        if (!taken) break;
    }
    s.ids[f] = id;
    return id;
}

// Converts window coordinates (y down) to drawable pixels (y up), which differ in scale on
// high-DPI displays. The half aims at the pixel's centre: with an 800x600 window and a 1600x1200
// drawable, (10, 20) becomes (21, 1159).
Vector2 MousePixel(int x, int y, const Geometry& g) {
    float sx = g.windowW > 0 ? static_cast<float>(g.drawableW) / static_cast<float>(g.windowW) : 1.0f;
    float sy = g.windowH > 0 ? static_cast<float>(g.drawableH) / static_cast<float>(g.windowH) : 1.0f;
    return {(static_cast<float>(x) + 0.5f) * sx,
            static_cast<float>(g.drawableH) - (static_cast<float>(y) + 0.5f) * sy};
}

// SDL reports touches as fractions of the window from 0 to 1, so only the drawable size is needed:
// (0.25, 0.25) on 1600x1200 is (400, 900).
Vector2 FingerPixel(float x, float y, const Geometry& g) {
    return {x * static_cast<float>(g.drawableW), (1.0f - y) * static_cast<float>(g.drawableH)};
}

// Call after the set of fingers changed. The hold is timed only while exactly two are down, so a
// third finger restarts it. The fired flag is cleared only when the last finger lifts, which
// limits one touch to one toggle.
void UpdateGesture(std::uint32_t now) {
    Fingers& s = F();
    if (s.ids.size() == 2) {
        // A timestamp of 0 is stored as 1, because 0 means that two fingers are not down.
        if (s.twoDownSince == 0) s.twoDownSince = std::max<std::uint32_t>(now, 1);
    } else {
        s.twoDownSince = 0;
        if (s.ids.empty()) s.gestureFired = false;
    }
}

}  // namespace

// Forgets the known fingers. Later motion or release of one that is still down finds no id and is
// ignored.
void ResetTranslation() { F() = Fingers{}; }

// Has to be polled, since fingers that rest still send no events. The unsigned subtraction stays
// right when the millisecond counter wraps: from 0xFFFFFF00 to 0x300 is 1024 ms.
void Tick(std::uint32_t nowMs) {
    Fingers& s = F();
    if (s.twoDownSince != 0 && !s.gestureFired && nowMs - s.twoDownSince >= 1000) {
        s.gestureFired = true;
        overlay::Toggle();
    }
}

// Maps SDL key codes, which follow the keyboard layout, to the engine's keys, and unlisted ones to
// None. The range branches need the engine's letters, digits and function keys to be consecutive:
// F3 is F1 plus 2.
KeyCode KeyFromSdl(int k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_UP:
            return KeyCode::Up;
        case SDLK_DOWN:
            return KeyCode::Down;
        case SDLK_LEFT:
            return KeyCode::Left;
        case SDLK_RIGHT:
            return KeyCode::Right;
        case SDLK_PAGEUP:
            return KeyCode::PageUp;
        case SDLK_PAGEDOWN:
            return KeyCode::PageDown;
        case SDLK_HOME:
            return KeyCode::Home;
        case SDLK_END:
            return KeyCode::End;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        case SDLK_BACKQUOTE:
            return KeyCode::BackQuote;
        default:
            return KeyCode::None;
    }
}

namespace {

void TranslateWindowEvent(const SDL_WindowEvent& w) {
    if (w.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Releases that happen while another window has the focus do not arrive here, so held keys
        // and pointers are dropped now instead of staying stuck.
        Input::Clear();
        ResetTranslation();
        Application::SetFocused(false);
        engine::SendFocus(false);
        engine::SendPause(true);
    } else if (w.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        Application::SetFocused(true);
        engine::SendFocus(true);
        engine::SendPause(false);
    }
}

void TranslateMouseButton(const SDL_MouseButtonEvent& b, bool down, const Geometry& g) {
    // Mouse events that SDL makes up from touches are skipped, as TranslateFinger already reports
    // the same touch.
    if (b.which == SDL_TOUCH_MOUSEID) return;
    Vector2 p = MousePixel(b.x, b.y, g);
    int button = b.button == SDL_BUTTON_LEFT     ? 0
                 : b.button == SDL_BUTTON_RIGHT  ? 1
                 : b.button == SDL_BUTTON_MIDDLE ? 2
                                                 : -1;
    // The left button acts as pointer 0, in the same stream as touches. Right and middle go in as
    // plain mouse buttons, and other buttons give -1 and are dropped.
    if (button == 0) {
        if (down)
            Input::PointerDown(0, p);
        else
            Input::PointerUp(0, p);
    } else if (button > 0) {
        Input::MouseButton(button, down, p);
    }
}

void TranslateFinger(const SDL_TouchFingerEvent& f, Uint32 type, const Geometry& g) {
    const Vector2 p = FingerPixel(f.x, f.y, g);
    // Only a press may create an id, so motion or release of a finger forgotten by
    // ResetTranslation yields -1 and does nothing.
    const int id = FingerId(f.fingerId, type == SDL_FINGERDOWN);
    if (type == SDL_FINGERDOWN) {
        Input::PointerDown(id, p);
    } else if (id > 0 && type == SDL_FINGERMOTION) {
        Input::PointerMove(id, p);
    } else if (id > 0) {
        Input::PointerUp(id, p);
        // The id is freed only after the release was reported with it. UpdateGesture below then
        // sees the new count; motion cannot change the count and skips it.
        F().ids.erase(f.fingerId);
    }
    if (type != SDL_FINGERMOTION) UpdateGesture(f.timestamp);
}

// F1, F3, F11 and F12 belong to the window; while the overlay is open it takes every other key.
Action TranslateKey(const SDL_KeyboardEvent& key, bool down) {
    KeyCode k = KeyFromSdl(key.keysym.sym);
    // Key repeat is excluded here, otherwise holding F1 or F11 would toggle over and over.
    if (down && !key.repeat) {
        if (k == KeyCode::F1) {
            overlay::Toggle();
            return Action::None;
        }
        if (k == KeyCode::F3) {
            frame_overlay::Toggle();
            return Action::None;
        }
        if (k == KeyCode::F11) return Action::ToggleFullscreen;
        if (k == KeyCode::F12) return Action::Screenshot;
    }
    // F1 is left out below because its repeats get this far, and holding it after opening the
    // overlay would send them to the overlay as input.
    if (overlay::Visible()) {
        // Repeats edit the line too (held Backspace); the game does not see the keys.
        if (down && k != KeyCode::F1) overlay::OnKey(k);
        return Action::None;
    }
    // Escape quits only while the overlay is hidden. Ignoring repeats means an Escape still held
    // when the overlay goes away does not end the game too.
    if (k == KeyCode::Escape && down && !key.repeat) return Action::Quit;
    if (k != KeyCode::None && !key.repeat) Input::Key(k, down);
    return Action::None;
}

}  // namespace

// Handles one event. Input, focus and overlay changes take effect at once; quitting, fullscreen
// and screenshots are returned because they need the loop or the window. `g` must match the
// current window size for pointer positions to be right.
Action Translate(const SDL_Event& e, const Geometry& g) {
    switch (e.type) {
        case SDL_QUIT:
            return Action::Quit;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) return Action::Quit;
            TranslateWindowEvent(e.window);
            return Action::None;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                Input::PointerMove(0, MousePixel(e.motion.x, e.motion.y, g));
            return Action::None;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            TranslateMouseButton(e.button, e.type == SDL_MOUSEBUTTONDOWN, g);
            return Action::None;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            TranslateFinger(e.tfinger, e.type, g);
            return Action::None;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return TranslateKey(e.key, e.type == SDL_KEYDOWN);
        // Typed characters arrive separately from key presses, so they need their own choice
        // between overlay and game.
        case SDL_TEXTINPUT:
            if (overlay::Visible())
                overlay::OnText(e.text.text);
            else
                Input::Text(e.text.text);
            return Action::None;
        default:
            return Action::None;
    }
}

// Shrinks the wanted size to the usable one with the same aspect ratio and never enlarges it:
// 1920x1080 in 1350x720 scales by 2/3 to 1280x720. If a size is zero or negative, the wanted one
// is returned as is.
void FitSize(int wantedW, int wantedH, int usableW, int usableH, int& outW, int& outH) {
    outW = wantedW;
    outH = wantedH;
    if (usableW <= 0 || usableH <= 0 || wantedW <= 0 || wantedH <= 0) return;
    double s =
        std::min({1.0, static_cast<double>(usableW) / wantedW, static_cast<double>(usableH) / wantedH});
    // The tiny addition stops floor from losing a pixel when the product lands just below a whole
    // number, and max keeps very flat shapes at least one pixel.
    outW = std::max(1, static_cast<int>(std::floor(wantedW * s + 1e-9)));
    outH = std::max(1, static_cast<int>(std::floor(wantedH * s + 1e-9)));
}

namespace {

std::string ScreenshotName(const std::string& dir) {
    std::time_t t = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&t));
    std::string base = (dir.empty() ? std::string(".") : dir) + "/screenshot-" + stamp;
    // The time stamp only resolves seconds, so the tick count modulo 1000 tells shots within one
    // second apart. It is not the millisecond of the clock time.
    return base + "-" + std::to_string(SDL_GetTicks() % 1000) + ".png";
}

// Leaves an already loaded scene alone. Otherwise it prefers scene 0, then "Demo", and with
// neither it loads nothing.
void LoadFirstScene() {
    if (SceneManager::GetActiveScene().loaded) return;
    if (SceneManager::Exists(0))
        SceneManager::LoadScene(0);
    else if (SceneManager::Exists("Demo"))
        SceneManager::LoadScene("Demo");
}

}  // namespace

namespace {

// The window's subsystems, each released in reverse order of acquisition however Run ends.
struct Session {
    // Set as each stage succeeds, so the destructor releases just what was acquired, even when
    // start-up stops halfway.
    bool video = false, started = false;
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    GLsync inFlight = nullptr;

    Session() = default;
    // A copy would release the same window and context a second time.
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() {
        // GL objects have to go while the context is still current, so this block must stay ahead
        // of the one that deletes it.
        if (started) {
            if (inFlight) glDeleteSync(inFlight);
            SDL_StopTextInput();
            audio::StopOutput();
            render::ResetGpuObjects();
            render::AttachWindow(nullptr, nullptr);
            Application::SetHeadless(true);
        }
        if (gl) {
            SDL_GL_MakeCurrent(nullptr, nullptr);
            SDL_GL_DeleteContext(gl);
        }
        if (window) SDL_DestroyWindow(window);
        if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

// Starts SDL video. False (logged) without a display: SDL's offscreen or dummy driver shows no
// window anyone could see, unless that driver was asked for by name.
bool StartVideo(Session& s) {
    // Turns off SDL's translation between touch and mouse, in both directions, so one touch is not
    // reported twice. The hints are set before video starts, and SDL would otherwise keep the
    // screensaver from running.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(std::string("window: cannot start SDL video: ") + SDL_GetError());
        return false;
    }
    // Recorded before the driver check, so that a rejected driver is still shut down by the
    // destructor.
    s.video = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")) &&
        !(wanted && *wanted)) {
        Log::Error(std::string("window: no display (SDL video driver '") + driver + "')");
        return false;
    }
    return true;
}

// The window, fitted to the display, and its GL 3.3 core context.
bool OpenWindow(Session& s, const Options& o, int& w, int& h) {
    w = o.width;
    h = o.height;
    SDL_Rect usable;
    // If the query fails, the requested size stands. With 1920x1040 usable the limit is 1904x992,
    // so a 1920x1080 request opens at 1763x992.
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        // Leave room for the title bar and borders.
        FitSize(o.width, o.height, usable.w - 16, usable.h - 48, w, h);
    }
    // SDL chooses the pixel format when the window is created, so the attributes must be set
    // before that.
    render::SetContextAttributes();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // The desktop variant covers the screen at its current resolution instead of switching the
    // display mode.
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    s.window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!s.window) {
        Log::Error(std::string("window: cannot open a window: ") + SDL_GetError());
        return false;
    }
    s.gl = SDL_GL_CreateContext(s.window);
    if (!s.gl) {
        Log::Error(std::string("window: cannot create an OpenGL 3.3 core context: ") + SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(s.window, s.gl);
    return true;
}

// Vsync, the renderer, sound, text input and the first scene. Returns the display's refresh rate,
// which paces frames when there is no target: a driver may take the swap interval and still not
// wait, as the offscreen one does.
int StartGame(Session& s, int w, int h) {
    if (SDL_GL_SetSwapInterval(1) != 0) Log::Warning(std::string("window: no vsync: ") + SDL_GetError());
    // Used when the display mode cannot be read or reports a rate of 0.
    int refresh = 60;
    if (SDL_DisplayMode mode;
        SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(s.window), &mode) == 0 && mode.refresh_rate > 0)
        refresh = mode.refresh_rate;
    render::AttachWindow(s.window, s.gl);
    Log::Info(std::string("window: ") + std::to_string(w) + "x" + std::to_string(h) + ", " +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", GL " +
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    float dpi = 0;
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(s.window), &dpi, nullptr, nullptr) == 0 && dpi > 0)
        Screen::SetDpi(dpi);
    // From here the destructor also stops sound and text input and frees GPU objects, so it is set
    // before those are started.
    s.started = true;
    Application::SetHeadless(false);
    Application::SetFocused(true);
    // The loop checks for a quit request after its first frame, so one left from before would end
    // the game at once.
    Application::ClearQuit();
    audio::StartOutput();
    SDL_StartTextInput();
    // Comes last, so the scene loads with the renderer attached and sound output started.
    LoadFirstScene();
    return refresh;
}

// State of the main loop. It holds references, so the Session and Options must outlive it.
struct Loop {
    Session& s;
    const Options& o;
    int refresh;
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    // Taken when the Loop is built, so the first frame's period does not include loading the first
    // scene.
    Uint64 last = SDL_GetPerformanceCounter();
    bool hidden = false, fullscreen, quit = false;
    Geometry geo;

    Loop(Session& session, const Options& options, int refreshRate)
        : s(session), o(options), refresh(refreshRate), fullscreen(options.fullscreen) {}

    void RefreshGeometry() {
        SDL_GetWindowSize(s.window, &geo.windowW, &geo.windowH);
        SDL_GL_GetDrawableSize(s.window, &geo.drawableW, &geo.drawableH);
        // A drawable without area is not passed on, so Screen keeps its last real size.
        if (geo.drawableW > 0 && geo.drawableH > 0) Screen::SetSize(geo.drawableW, geo.drawableH);
    }

    // Keeps `hidden` up to date, which makes Events wait, Draw return early and Pace skip its
    // sleep.
    void TrackVisibility(const SDL_Event& e) {
        if (e.type != SDL_WINDOWEVENT) return;
        switch (e.window.event) {
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                hidden = true;
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_EXPOSED:
                hidden = false;
                break;
            default:
                break;
        }
    }

    void Perform(Action a) {
        switch (a) {
            case Action::Quit:
                // Only sets a flag: events still queued are handled first, and Run leaves after
                // Events returns.
                quit = true;
                break;
            case Action::ToggleFullscreen:
                fullscreen = !fullscreen;
                SDL_SetWindowFullscreen(s.window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                break;
            case Action::Screenshot: {
                std::string path = ScreenshotName(o.screenshotDir), why;
                if (render::Screenshot(path, geo.drawableW, geo.drawableH, why))
                    Log::Info("screenshot: " + path);
                else
                    Log::Error("screenshot: " + why);
                break;
            }
            case Action::None:
                break;
        }
    }

    // Every pending event; a hidden window waits for one instead of spinning.
    void Events() {
        SDL_Event e;
        // The wait ends after 100 ms without an event, so a hidden game still gets its frames,
        // about ten a second.
        bool have = hidden ? SDL_WaitEventTimeout(&e, 100) != 0 : SDL_PollEvent(&e) != 0;
        while (have) {
            TrackVisibility(e);
            // Queried before translating, so that a pointer event following a resize is converted
            // with the new size.
            RefreshGeometry();
            Perform(Translate(e, geo));
            have = SDL_PollEvent(&e) != 0;
        }
        Tick(SDL_GetTicks());
    }

    void Draw() {
        if (hidden || geo.drawableW <= 0 || geo.drawableH <= 0) return;
        // At most one frame in flight: drivers that do not block in the swap (offscreen,
        // software) would otherwise queue frames and their streamed buffers without bound.
        if (s.inFlight) {
            // Waits at most one second (the value is in nanoseconds) and then carries on, so a
            // stalled driver cannot hang the loop here. The flush bit makes sure the fence has
            // been submitted; otherwise the wait could run to its full length.
            glClientWaitSync(s.inFlight, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull);
            glDeleteSync(s.inFlight);
            s.inFlight = nullptr;
        }
        render::RenderFrame(geo.drawableW, geo.drawableH, 0, true);
        SDL_GL_SwapWindow(s.window);
        // Placed after the swap, so the next Draw waits for the work of this whole frame.
        s.inFlight = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    }

    // Vsync paces the swap; a target below the display rate (or a swap that does not wait)
    // sleeps the rest of the frame.
    void Pace(Uint64 frameStart) const {
        int target = Time::targetFrameRate() > 0 ? Time::targetFrameRate() : refresh;
        // A hidden window already waits in Events, so it needs no sleep here.
        if (target <= 0 || hidden) return;
        double budget = 1.0 / target;
        double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / freq;
        // SDL_Delay takes whole milliseconds, so a remainder of 1 ms or less is not slept. At a
        // target of 30 with 10 ms spent, 23.3 ms remain and it sleeps 23. If vsync already used up
        // the budget, nothing is added.
        if (spent + 0.001 < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
    }

    void Run() {
        RefreshGeometry();
        while (true) {
            Uint64 frameStart = SDL_GetPerformanceCounter();
            Events();
            if (quit) break;
            // Perform may just have switched to or from fullscreen, so the size is read again
            // before the game and the renderer use it.
            RefreshGeometry();
            Uint64 now = SDL_GetPerformanceCounter();
            // Measured from one frame's start to the next, so it includes the swap and the sleep
            // in Pace; the game's time thus follows the real clock.
            const double period = static_cast<double>(now - last) / freq;
            engine::Frame(period);
            last = now;
            // A quit requested by the game during this frame leaves before drawing it.
            if (Application::quitRequested()) break;
            Draw();
            // Called before Pace so that the second value is the time spent working, without the
            // sleep, while `period` is the full frame time.
            frame_overlay::Tick(period, static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / freq);
            Pace(frameStart);
        }
    }
};

}  // namespace

// Returns 1 when video or the window cannot be started, and 0 after a normal end. The session is
// declared before the loop, so it is destroyed after it.
int Run(const Options& o) {
    Session session;
    int w = 0, h = 0;
    if (!StartVideo(session) || !OpenWindow(session, o, w, h)) return 1;
    // StartGame runs as an argument, which means the first scene is loaded before the Loop and its
    // clock exist.
    Loop loop(session, o, StartGame(session, w, h));
    loop.Run();
    return 0;
}

}  // namespace engine::window
