// Pointer, touch and keyboard input. The window, the console (tap, drag, key) and tests inject
// events; the engine applies them at the start of the next frame, so "down this frame" and
// "up this frame" hold for exactly one frame. Positions are in screen pixels with the origin at
// the bottom-left corner. The mouse is pointer 0 and is also reported as a touch with fingerId 0,
// so game code can read one API on desktop and phone alike.
//
// Never losing a tap: each pointer, mouse button and key changes state (down or up) at most once
// per frame. An event that would change the same one again in that frame waits, with the later
// events of that pointer, button or key, for the next frame. A press and release injected
// between the same two frames therefore give one frame with the touch Began and the next with
// it Ended.
//
// Touch mouse: on phones the window reports fingers with ids above 0. A finger that goes down
// while no other pointer is held drives mouse button 0 and mousePosition until it lifts, so
// code that reads the mouse also sees a phone's taps.
#pragma once
#include <string>
#include <vector>

#include "platform/math.h"

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One pointer change of this frame, in the order it happened (see Input::pointerEventsThisFrame).
struct PointerEvent {
    enum Kind { Down, Move, Up };
    int id = 0;  // 0: the mouse; above 0: touches
    Kind kind = Move;
    Vector2 position{};     // screen pixels, origin bottom-left
    bool canceled = false;  // Up only: the pointer was dropped (focus loss), not released
};

struct Touch {
    int fingerId = 0;
    Vector2 position{};
    Vector2 deltaPosition{};
    TouchPhase phase = TouchPhase::Began;
};

enum class KeyCode {
    None,
    Escape,
    Return,
    Space,
    Backspace,
    Tab,
    Up,
    Down,
    Left,
    Right,
    PageUp,
    PageDown,
    Home,
    End,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    BackQuote,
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

    // Every pointer change applied at the start of this frame, in order: downs, moves (the mouse
    // hovering without a button included) and ups. The interface toolkit reads it for presses,
    // releases and hovering. Valid for the whole frame, also from other Input-phase hooks
    // whatever their order (the first read of a frame applies the queued events).
    static const std::vector<PointerEvent>& pointerEventsThisFrame();
    // Whether pointer `id` is held now, and where it is (the mouse: also while hovering).
    static bool GetPointer(int id, Vector2& position);

    // Injection (window, console, tests). Pointer id 0 is the mouse; others are touches.
    static void PointerDown(int id, Vector2 position);
    static void PointerMove(int id, Vector2 position);
    static void PointerUp(int id, Vector2 position);
    static void MouseButton(int button, bool down, Vector2 position);
    static void Key(KeyCode key, bool down);
    static void Text(const std::string& utf8);
    // Drops every held pointer and key and forgets queued events (focus loss). Pointers that
    // were held show once more, in the next frame, as Canceled touches and canceled Up events.
    static void Clear();
    // "F1", "Escape", "A", "1", "Alpha1", "Enter", "`" ...; any letter case; None if unknown.
    static KeyCode KeyFromName(const std::string& name);
    static const char* KeyName(KeyCode key);  // the canonical name ("Alpha1", "Escape", ...)
};
