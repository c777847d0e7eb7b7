// Input state behind platform/input.h (Event Queue pattern): injected events wait in a queue and
// are applied once per frame, by the Input hook or by the first read of the frame, whichever
// comes first. Each pointer, button and key changes state at most once per frame; the rest of
// its events wait for the next frame, so no press is lost between two frames.
#include "platform/input.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

#include "engine/runtime.h"
#include "platform/application.h"
#include "platform/time.h"

namespace {

// One injected event. What code means depends on kind, and Text leaves it at 0, the same number as
// pointer 0, so kind has to be tested before code is read.
struct Queued {
    enum class Kind : std::uint8_t { PointerDown, PointerMove, PointerUp, Button, Key, Text };
    Kind kind;
    int code = 0;       // pointer id, mouse button or key
    bool down = false;  // Button, Key
    Vector2 position{};
    std::string text;  // Text
};

// An entry whose pointer ended stays in State::pointers until the next Apply, which is how reads
// made this frame can still see the release.
struct PointerState {
    int id = 0;
    Vector2 position{}, previous{};
    bool began = false, ended = false, canceled = false;
};

// held lasts across frames, while down and up are edges that Apply resets at the start of each new
// frame.
struct ButtonState {
    bool held = false, down = false, up = false;
};

constexpr int kButtons = 3;
constexpr int kKeys = static_cast<int>(KeyCode::Count);

struct State {
    // spare collects the events that must wait during Apply and is then swapped with queue, so
    // both vectors keep their capacity.
    std::vector<Queued> queue, spare;
    // Pointers held now, or ended / canceled this frame, in the order they went down.
    std::vector<PointerState> pointers;
    std::vector<PointerState> canceledByClear;  // reported in the next frame
    std::array<ButtonState, kButtons> buttons{};
    std::array<ButtonState, kKeys> keys{};
    Vector2 mouse{};
    int touchMouse = -1;  // finger that drives mouse button 0, or -1
    std::string text;
    std::vector<PointerEvent> events;
    // Sources (pointer ids, buttons, keys) that changed state this frame or have a waiting event.
    std::vector<std::int64_t> busy;
    // Compared with Time::frameCount() to decide whether the queue was already applied. It starts
    // at 0, so a read while the frame count is 0 applies nothing.
    std::int64_t appliedFrame = 0;
    State() {
        queue.reserve(64);
        spare.reserve(64);
        pointers.reserve(16);
        events.reserve(64);
        busy.reserve(16);
    }
};

State& S() {
    static State s;
    return s;
}

// One number per thing that changes state: pointers by id, then buttons, then keys.
std::int64_t PointerSource(int id) { return static_cast<std::int64_t>(id); }
// The offsets keep the ranges apart: pointer ids are ints and stay below 2^40, so button 1 (2^40 +
// 1) can't be mistaken for pointer 1 or for key 1 (2^41 + 1).
std::int64_t ButtonSource(int b) { return (std::int64_t{1} << 40) + b; }
std::int64_t KeySource(int k) { return (std::int64_t{2} << 40) + k; }

bool Busy(const State& s, std::int64_t src) {
    return std::find(s.busy.begin(), s.busy.end(), src) != s.busy.end();
}
void MarkBusy(State& s, std::int64_t src) {
    if (!Busy(s, src)) s.busy.push_back(src);
}

// Skips ended entries, so an id released this frame counts as not down. The result points into the
// vector and is invalid after a push_back or erase.
PointerState* FindPointer(State& s, int id) {
    for (PointerState& p : s.pointers)
        if (p.id == id && !p.ended) return &p;
    return nullptr;
}

bool AnyHeld(const State& s) {
    for (const PointerState& p : s.pointers)
        if (!p.ended) return true;
    return false;
}

std::int64_t SourceOf(const Queued& q) {
    switch (q.kind) {
        case Queued::Kind::Key:
            return KeySource(q.code);
        case Queued::Kind::Button:
            return ButtonSource(q.code);
        // Text has no state to protect: -1 exempts it from the waiting test in Apply, so it is
        // applied at once even when a key event queued before it waits.
        case Queued::Kind::Text:
            return -1;
        default:
            return PointerSource(q.code);
    }
}

void Emit(State& s, int id, PointerEvent::Kind kind, Vector2 pos, bool canceled = false) {
    s.events.push_back(PointerEvent{id, kind, pos, canceled});
}

// The steps of ApplyOne, one per kind of event; each returns false when the event must wait for
// the next frame.

// A key or a mouse button other than the pointer's: a repeat or a stray release changes nothing.
bool ApplyButton(State& s, ButtonState& b, std::int64_t src, bool down) {
    // If a key goes down and up between two frames, the press is applied and marks the source
    // busy. The release then returns false here and is applied next frame, so GetKeyDown and
    // GetKeyUp each see their own frame.
    if (Busy(s, src)) return false;
    // The event is consumed without marking the source busy, so a real change that follows a
    // repeat can still apply this frame.
    if (b.held == down) return true;
    b.held = down;
    (down ? b.down : b.up) = true;
    MarkBusy(s, src);
    return true;
}

bool ApplyPointerDown(State& s, const Queued& q) {
    std::int64_t src = PointerSource(q.code);
    if (Busy(s, src)) return false;
    if (FindPointer(s, q.code)) return true;  // already down
    // Pointer 0 drives button 0 whenever it goes down; a finger does so only if no other pointer
    // is held. With finger 1 down, finger 2 leaves the button alone, and it does not inherit it
    // when finger 1 lifts.
    bool mouseDriver = q.code == 0 || (s.touchMouse < 0 && !AnyHeld(s));
    // Button 0 can be busy through another pointer: finger 1 lifts and finger 2 lands in the same
    // frame. The press waits so the button's up and down edges fall in different frames. The test
    // comes before any change, because a deferred event is applied again from the start.
    if (mouseDriver && Busy(s, ButtonSource(0))) return false;
    PointerState p;
    p.id = q.code;
    p.position = p.previous = q.position;
    p.began = true;
    s.pointers.push_back(p);
    if (mouseDriver) {
        ButtonState& b = s.buttons[0];
        // The mouse takes button 0 over from a finger that drove it.
        if (!(q.code == 0 && s.touchMouse > 0)) b.down = true;
        b.held = true;
        // Once pointer 0 takes over, the finger no longer matches touchMouse, so lifting it later
        // does not release button 0.
        s.touchMouse = q.code == 0 ? -1 : q.code;
        s.mouse = q.position;
        MarkBusy(s, ButtonSource(0));
    }
    Emit(s, q.code, PointerEvent::Down, q.position);
    MarkBusy(s, src);
    return true;
}

// Moves test busy but don't mark it, so several can apply in one frame. From 10, moves to 20 and
// 30 emit two Move events and leave a delta of 20. A move queued after a press waits, which keeps
// the Began frame at the press position.
bool ApplyPointerMove(State& s, const Queued& q) {
    std::int64_t src = PointerSource(q.code);
    if (Busy(s, src)) return false;
    PointerState* p = FindPointer(s, q.code);
    if (!p && q.code != 0) return true;  // a finger that is not down
    if (p) p->position = q.position;
    // Pointer 0 moves the mouse position even when it is not held; a finger does so only while it
    // drives button 0.
    if (q.code == 0 || q.code == s.touchMouse) s.mouse = q.position;
    Emit(s, q.code, PointerEvent::Move, q.position);
    return true;
}

bool ApplyPointerUp(State& s, const Queued& q) {
    std::int64_t src = PointerSource(q.code);
    if (Busy(s, src)) return false;
    PointerState* p = FindPointer(s, q.code);
    if (!p) return true;
    bool mouseDriver = q.code == 0 || q.code == s.touchMouse;
    if (mouseDriver && Busy(s, ButtonSource(0))) return false;
    p->position = q.position;
    // Only flagged here, not erased, so GetTouch can report Ended this frame; the next Apply
    // removes the entry.
    p->ended = true;
    if (mouseDriver) {
        ButtonState& b = s.buttons[0];
        if (b.held) b.up = true;
        b.held = false;
        s.mouse = q.position;
        if (q.code == s.touchMouse) s.touchMouse = -1;
        MarkBusy(s, ButtonSource(0));
    }
    Emit(s, q.code, PointerEvent::Up, q.position);
    MarkBusy(s, src);
    return true;
}

// Applies one queued event; false when it must wait for the next frame.
bool ApplyOne(State& s, const Queued& q) {
    switch (q.kind) {
        case Queued::Kind::Text:
            s.text += q.text;
            return true;
        case Queued::Kind::Key:
            return ApplyButton(s, s.keys[static_cast<std::size_t>(q.code)], KeySource(q.code), q.down);
        case Queued::Kind::Button:
            // Tested before the position is written, otherwise a waiting event would move the
            // mouse a frame early. ApplyButton repeats the test for keys.
            if (Busy(s, ButtonSource(q.code))) return false;
            s.mouse = q.position;
            return ApplyButton(s, s.buttons[static_cast<std::size_t>(q.code)], ButtonSource(q.code), q.down);
        case Queued::Kind::PointerDown:
            return ApplyPointerDown(s, q);
        case Queued::Kind::PointerMove:
            return ApplyPointerMove(s, q);
        case Queued::Kind::PointerUp:
            return ApplyPointerUp(s, q);
    }
    return true;
}

void Apply() {
    State& s = S();
    s.appliedFrame = Time::frameCount();

    // Last frame's ends leave; this frame starts from where every pointer is now.
    s.pointers.erase(
        std::remove_if(s.pointers.begin(), s.pointers.end(), [](const PointerState& p) { return p.ended; }),
        s.pointers.end());
    // Runs before any queued event, so position minus previous covers the whole frame's movement.
    for (PointerState& p : s.pointers) {
        p.previous = p.position;
        p.began = false;
    }
    for (ButtonState& b : s.buttons) b.down = b.up = false;
    for (ButtonState& k : s.keys) k.down = k.up = false;
    s.text.clear();
    s.events.clear();
    s.busy.clear();

    // Must come after the cleanup above, which would drop these entries and their events, and
    // before the queue loop, so that the busy marks hold back new presses.
    for (PointerState& p : s.canceledByClear) {
        p.previous = p.position;
        p.began = false;
        p.ended = p.canceled = true;
        s.pointers.push_back(p);
        Emit(s, p.id, PointerEvent::Up, p.position, true);
        MarkBusy(s, PointerSource(p.id));  // a new press of this id starts next frame
    }
    s.canceledByClear.clear();

    // Events that must wait keep their order; once one of a source waits, its later ones wait.
    s.spare.clear();
    for (Queued& q : s.queue) {
        std::int64_t src = SourceOf(q);
        // The busy test alone is not enough. If finger 2's press waits because button 0 is busy,
        // finger 2 itself is not busy, and its later move or release would be applied to a pointer
        // that isn't down and be lost. Queued down, up, down for one pointer takes three frames.
        bool waitsBehind = src >= 0 && std::any_of(s.spare.begin(), s.spare.end(),
                                                   [&](const Queued& w) { return SourceOf(w) == src; });
        if (waitsBehind || !ApplyOne(s, q)) s.spare.push_back(std::move(q));
    }
    std::swap(s.queue, s.spare);
    s.spare.clear();
}

// Applies the queue once per frame: from the Input hook, or earlier from a read in another
// Input-phase hook. Between frames, reads see the last frame.
State& Current() {
    State& s = S();
    if (s.appliedFrame != Time::frameCount()) Apply();
    return s;
}

// Unlike Input::Clear, this reports no cancellations. Stamping the current frame means events
// queued later in it wait for the next frame.
void Wipe() {
    State& s = S();
    s.queue.clear();
    s.spare.clear();
    s.pointers.clear();
    s.canceledByClear.clear();
    s.buttons = {};
    s.keys = {};
    s.mouse = {};
    s.touchMouse = -1;
    s.text.clear();
    s.events.clear();
    s.busy.clear();
    s.appliedFrame = Time::frameCount();
}

void Push(Queued q) { S().queue.push_back(std::move(q)); }

// The variable exists so that the two hooks are registered during static initialisation. The Input
// hook calls Current rather than Apply, so an earlier read doesn't cause a second application in
// the same frame.
const bool kHooked [[maybe_unused]] = (engine::AddHook(engine::Phase::Input, [] { Current(); }),
                                       engine::AddHook(engine::Phase::Reset, [] { Wipe(); }), true);

bool ValidButton(int b) { return b >= 0 && b < kButtons; }
// KeyCode::Count is the size of the key array, so using it as an index would land one past the
// end.
bool ValidKey(KeyCode k) { return k != KeyCode::None && k != KeyCode::Count; }

struct KeyNameEntry {
    KeyCode key;
    const char* name;
};
constexpr KeyNameEntry kKeyNames[] = {
    {KeyCode::Escape, "Escape"},
    {KeyCode::Return, "Return"},
    {KeyCode::Space, "Space"},
    {KeyCode::Backspace, "Backspace"},
    {KeyCode::Tab, "Tab"},
    {KeyCode::Up, "Up"},
    {KeyCode::Down, "Down"},
    {KeyCode::Left, "Left"},
    {KeyCode::Right, "Right"},
    {KeyCode::PageUp, "PageUp"},
    {KeyCode::PageDown, "PageDown"},
    {KeyCode::Home, "Home"},
    {KeyCode::End, "End"},
    {KeyCode::LeftShift, "LeftShift"},
    {KeyCode::RightShift, "RightShift"},
    {KeyCode::LeftControl, "LeftControl"},
    {KeyCode::RightControl, "RightControl"},
    {KeyCode::BackQuote, "BackQuote"},
};
// Other spellings people type.
constexpr KeyNameEntry kKeyAliases[] = {
    {KeyCode::Escape, "Esc"},          {KeyCode::Return, "Enter"},    {KeyCode::BackQuote, "`"},
    {KeyCode::Up, "UpArrow"},          {KeyCode::Down, "DownArrow"},  {KeyCode::Left, "LeftArrow"},
    {KeyCode::Right, "RightArrow"},    {KeyCode::LeftShift, "Shift"}, {KeyCode::LeftControl, "Ctrl"},
    {KeyCode::LeftControl, "Control"},
};

// The casts matter because tolower is undefined for negative char values. Both strings must end
// together: "Esc" against "Escape" matches three characters and then fails.
bool SameNoCase(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}

}  // namespace

// Includes pointer 0 when it is down, and pointers that ended or were canceled this frame.
int Input::touchCount() { return static_cast<int>(Current().pointers.size()); }

// index is a place in press order, not a finger id, and it can shift between frames as ended
// pointers leave. Out of range gives a default Touch.
Touch Input::GetTouch(int index) {
    State& s = Current();
    Touch t;
    if (index < 0 || index >= static_cast<int>(s.pointers.size())) return t;
    const PointerState& p = s.pointers[static_cast<std::size_t>(index)];
    t.fingerId = p.id;
    t.position = p.position;
    t.deltaPosition = p.began ? Vector2{} : p.position - p.previous;
    // The order of the tests matters: a canceled pointer also has ended set, and one that moved on
    // its release frame must report Ended.
    t.phase = p.canceled                 ? TouchPhase::Canceled
              : p.ended                  ? TouchPhase::Ended
              : p.began                  ? TouchPhase::Began
              : p.position == p.previous ? TouchPhase::Stationary
                                         : TouchPhase::Moved;
    return t;
}

bool Input::touchSupported() { return Application::isMobilePlatform(); }

bool Input::GetMouseButtonDown(int button) {
    return ValidButton(button) && Current().buttons[static_cast<std::size_t>(button)].down;
}
bool Input::GetMouseButton(int button) {
    return ValidButton(button) && Current().buttons[static_cast<std::size_t>(button)].held;
}
bool Input::GetMouseButtonUp(int button) {
    return ValidButton(button) && Current().buttons[static_cast<std::size_t>(button)].up;
}
Vector2 Input::mousePosition() { return Current().mouse; }

bool Input::GetKeyDown(KeyCode key) {
    return ValidKey(key) && Current().keys[static_cast<std::size_t>(key)].down;
}
bool Input::GetKey(KeyCode key) {
    return ValidKey(key) && Current().keys[static_cast<std::size_t>(key)].held;
}
bool Input::GetKeyUp(KeyCode key) {
    return ValidKey(key) && Current().keys[static_cast<std::size_t>(key)].up;
}

// Mouse buttons count too, and so does a finger that pressed button 0.
bool Input::anyKeyDown() {
    const State& s = Current();
    for (const ButtonState& k : s.keys)
        if (k.down) return true;
    for (const ButtonState& b : s.buttons)
        if (b.down) return true;
    return false;
}

// The reference is to shared state that the next Apply overwrites, so copy the text to keep it
// longer. The same holds for pointerEventsThisFrame.
const std::string& Input::inputString() { return Current().text; }

const std::vector<PointerEvent>& Input::pointerEventsThisFrame() { return Current().events; }

// Returns false from the frame in which the pointer ends. For pointer 0 position is still filled
// with the mouse position; for other ids it is left untouched.
bool Input::GetPointer(int id, Vector2& position) {
    State& s = Current();
    if (const PointerState* p = FindPointer(s, id)) {
        position = p->position;
        return true;
    }
    if (id == 0) position = s.mouse;
    return false;
}

void Input::PointerDown(int id, Vector2 position) {
    Push({Queued::Kind::PointerDown, id, true, position, {}});
}
void Input::PointerMove(int id, Vector2 position) {
    Push({Queued::Kind::PointerMove, id, false, position, {}});
}
void Input::PointerUp(int id, Vector2 position) { Push({Queued::Kind::PointerUp, id, false, position, {}}); }

void Input::MouseButton(int button, bool down, Vector2 position) {
    // Button 0 travels as pointer 0, so it also shows up as a touch and in the pointer events. The
    // other buttons change only button state and the mouse position.
    if (button == 0) {
        Push({down ? Queued::Kind::PointerDown : Queued::Kind::PointerUp, 0, down, position, {}});
    } else if (ValidButton(button)) {
        Push({Queued::Kind::Button, button, down, position, {}});
    }
}

void Input::Key(KeyCode key, bool down) {
    if (ValidKey(key)) Push({Queued::Kind::Key, static_cast<int>(key), down, {}, {}});
}

void Input::Text(const std::string& utf8) {
    if (!utf8.empty()) Push({Queued::Kind::Text, 0, false, {}, utf8});
}

// Drops everything held without setting up edges; held pointers are reported as canceled by the
// next Apply. Those already ended are skipped because their Up event has been emitted. Text and
// events of the current frame stay readable.
void Input::Clear() {
    State& s = S();
    s.queue.clear();
    for (const PointerState& p : s.pointers)
        if (!p.ended) s.canceledByClear.push_back(p);
    s.pointers.clear();
    s.buttons = {};
    s.keys = {};
    s.touchMouse = -1;
}

KeyCode Input::KeyFromName(const std::string& name) {
    if (name.empty()) return KeyCode::None;
    // Relies on letters and digits being consecutive in KeyCode: "7" becomes Alpha0 + 7. Other
    // single characters, such as the back quote, fall through to the tables.
    if (name.size() == 1) {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        if (c >= 'A' && c <= 'Z') return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (c - 'A'));
        if (c >= '0' && c <= '9') return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (c - '0'));
    }
    for (int k = static_cast<int>(KeyCode::None) + 1; k < kKeys; ++k)
        if (SameNoCase(name, KeyName(static_cast<KeyCode>(k)))) return static_cast<KeyCode>(k);
    for (const KeyNameEntry& e : kKeyAliases)
        if (SameNoCase(name, e.name)) return e.key;
    return KeyCode::None;
}

const char* Input::KeyName(KeyCode key) {
    // Built once, on the first call, and never changed, so the returned pointers stay valid while
    // the program runs.
    static const std::array<std::string, kKeys> names = [] {
        std::array<std::string, kKeys> n;
        n[0] = "None";
        for (const KeyNameEntry& e : kKeyNames) n[static_cast<std::size_t>(e.key)] = e.name;
        for (int i = 0; i < 12; ++i)
            n[static_cast<std::size_t>(KeyCode::F1) + i] = "F" + std::to_string(i + 1);
        for (int i = 0; i < 26; ++i)
            n[static_cast<std::size_t>(KeyCode::A) + i] = std::string(1, static_cast<char>('A' + i));
        for (int i = 0; i < 10; ++i)
            n[static_cast<std::size_t>(KeyCode::Alpha0) + i] = "Alpha" + std::to_string(i);
        return n;
    }();
    int k = static_cast<int>(key);
    return k >= 0 && k < kKeys ? names[static_cast<std::size_t>(k)].c_str() : "None";
}
