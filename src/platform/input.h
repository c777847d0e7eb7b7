// Pointer, touch and keyboard input. The window, the console (tap, drag, key) and tests inject
// events; the engine applies them at the start of the next frame, so "down this frame" and
// "up this frame" hold for exactly one frame. Positions are in screen pixels with the origin at
// the bottom-left corner. The mouse is pointer 0 and is also reported as a touch with fingerId 0,
// so game code can read one API on desktop and phone alike.
#pragma once
#include <string>
#include <vector>

#include "platform/math.h"

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position{};
    Vector2 deltaPosition{};
    TouchPhase phase = TouchPhase::Began;
};

enum class KeyCode {
    None, Escape, Return, Space, Backspace, Tab, Up, Down, Left, Right, PageUp, PageDown, Home, End,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    LeftShift, RightShift, LeftControl, RightControl, BackQuote,
    Count
};

class Input {
public:
    // Touches active this frame (began, moved, stationary, or ended/canceled this frame).
    static int touchCount();
    static Touch GetTouch(int index);
    static bool touchSupported();

    // Mouse buttons 0 (left), 1 (right), 2 (middle); pointer 0 also drives button 0.
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mousePosition();

    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKeyDown();
    // Text typed this frame (UTF-8), for the console overlay.
    static const std::string& inputString();

    // Injection (window, console, tests). Pointer id 0 is the mouse; others are touches.
    static void PointerDown(int id, Vector2 position);
    static void PointerMove(int id, Vector2 position);
    static void PointerUp(int id, Vector2 position);
    static void MouseButton(int button, bool down, Vector2 position);
    static void Key(KeyCode key, bool down);
    static void Text(const std::string& utf8);
    // Drops every held pointer and key (focus loss, scene reset).
    static void Clear();
    static KeyCode KeyFromName(const std::string& name);  // "F1", "Escape", "A", "1", ...; None if unknown
};
