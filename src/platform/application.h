// The screen and the application: size in pixels, platform, focus, target frame rate and render
// scale. The window (or the headless runner) keeps these current; tests may pretend to be a phone.
#pragma once
#include <string>

#include "platform/math.h"

enum class RuntimePlatform { Desktop, Android, IPhone };

class Screen {
public:
    static int width() { return width_; }
    static int height() { return height_; }
    static float dpi() { return dpi_; }
    // Set by the window or a test; the headless default is a 720x1280 portrait screen.
    static void SetSize(int w, int h) {
        width_ = w;
        height_ = h;
    }
    static void SetDpi(float d) { dpi_ = d; }
    // The part of a screen of w x h pixels that controls must stay inside (origin bottom-left):
    // tall phones (taller than 2:1) keep clear of the camera cut-out at the top and the home bar
    // at the bottom.
    static Rect SafeArea(int w, int h) {
        const float fw = static_cast<float>(w), fh = static_cast<float>(h);
        if (w <= 0 || fh / fw <= 2.0f) return {0, 0, fw, fh};
        const float top = fh * 0.055f, bottom = fh * 0.04f;
        return {0, bottom, fw, fh - top - bottom};
    }

private:
    static inline int width_ = 720, height_ = 1280;
    static inline float dpi_ = 160.0f;
};

class Application {
public:
    static RuntimePlatform platform() { return platform_; }
    static void SetPlatform(RuntimePlatform p) { platform_ = p; }  // "pretend" for tests and the console
    static bool isMobilePlatform() { return platform_ != RuntimePlatform::Desktop; }
    static bool isFocused() { return focused_; }
    static void SetFocused(bool f) { focused_ = f; }
    static bool isHeadless() { return headless_; }
    static void SetHeadless(bool h) { headless_ = h; }
    // Fraction of the screen resolution the 3D view renders at (1 = full).
    static float renderScale() { return renderScale_; }
    static void SetRenderScale(float s) { renderScale_ = s > 0.05f ? s : 0.05f; }
    // Folder for files the game keeps beside the preference store (asset list, downloads).
    static const std::string& persistentDataPath() { return persistentDataPath_; }
    static void SetPersistentDataPath(std::string p) { persistentDataPath_ = std::move(p); }
    // Asks the main loop to end after this frame.
    static void Quit() { quitRequested_ = true; }
    static bool quitRequested() { return quitRequested_; }
    static void ClearQuit() { quitRequested_ = false; }

private:
    static inline RuntimePlatform platform_ = RuntimePlatform::Desktop;
    static inline bool focused_ = true, headless_ = true, quitRequested_ = false;
    static inline float renderScale_ = 1.0f;
    static inline std::string persistentDataPath_;
};
