// Console commands that inject input and pretend to be another device. Coordinates are screen
// pixels with the origin at the bottom-left corner; every command runs the frames it needs.
//   tap X Y [ID]                 pointer ID (0, the mouse) down, one frame, up, one frame
//   drag X1 Y1 X2 Y2 SECONDS     pointer 0 down at X1 Y1 (one frame), moved in a straight line
//                                over SECONDS of frames, up at X2 Y2 (one frame)
//   key NAME [SECONDS]           key down, one frame (or held over SECONDS of frames), key up,
//                                one frame (F1, Escape, A, 1 ...)
//   platform [android|ios|desktop]   the pretend platform (no argument: the current one)
//   screen [W H]                 the pretend screen size in pixels (no argument: "WxH")
#include <algorithm>
#include <cmath>

#include "engine/console/commands.h"
#include "engine/runtime.h"
#include "platform/application.h"
#include "platform/input.h"
#include "platform/reflect.h"

namespace {

using console::Args;
using console::Result;

bool ParseFloat(const std::string& s, float& out) {
    double d;
    if (!reflect::ParseDouble(s, d) || !std::isfinite(d)) return false;
    out = static_cast<float>(d);
    return true;
}

constexpr const char* kTapUsage =
    "tap X Y [ID] (screen pixels, origin bottom-left; down, one frame, up, one frame)";
constexpr const char* kDragUsage =
    "drag X1 Y1 X2 Y2 SECONDS (screen pixels, origin bottom-left; pointer 0 down, moved over SECONDS of "
    "frames, up)";
constexpr const char* kKeyUsage =
    "key NAME [SECONDS] (down, one frame or held over SECONDS of frames, up, one frame; F1, Escape, Space, "
    "A, "
    "1 ...)";
constexpr const char* kPlatformUsage = "platform [android|ios|desktop]";
constexpr const char* kScreenUsage = "screen [W H] (pretend screen size in pixels)";

Result TapCommand(const Args& a) {
    Vector2 p;
    long long id = 0;
    if ((a.size() != 2 && a.size() != 3) || !ParseFloat(a[0], p.x) || !ParseFloat(a[1], p.y) ||
        (a.size() == 3 && (!reflect::ParseInt(a[2], id) || id < 0)))
        return Result::Error(std::string("usage: ") + kTapUsage);
    Input::PointerDown(static_cast<int>(id), p);
    engine::RunFrames(1);
    Input::PointerUp(static_cast<int>(id), p);
    engine::RunFrames(1);
    return Result::Ok();
}

Result DragCommand(const Args& a) {
    Vector2 from, to;
    float seconds;
    if (a.size() != 5 || !ParseFloat(a[0], from.x) || !ParseFloat(a[1], from.y) || !ParseFloat(a[2], to.x) ||
        !ParseFloat(a[3], to.y) || !ParseFloat(a[4], seconds) || seconds < 0)
        return Result::Error(std::string("usage: ") + kDragUsage);
    long long steps = std::max(1LL, std::llround(seconds / engine::HeadlessStep()));
    Input::PointerDown(0, from);
    engine::RunFrames(1);
    for (long long i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        Input::PointerMove(0, from + (to - from) * t);
        engine::RunFrames(1);
    }
    Input::PointerUp(0, to);
    engine::RunFrames(1);
    return Result::Ok();
}

Result KeyCommand(const Args& a) {
    float seconds = 0;
    if ((a.size() != 1 && a.size() != 2) ||
        (a.size() == 2 && (!ParseFloat(a[1], seconds) || seconds < 0 || seconds > 86400)))
        return Result::Error(std::string("usage: ") + kKeyUsage);
    KeyCode k = Input::KeyFromName(a[0]);
    if (k == KeyCode::None) return Result::Error("unknown key '" + a[0] + "'");
    Input::Key(k, true);
    engine::RunFrames(a.size() == 2 ? std::max(1LL, std::llround(seconds / engine::HeadlessStep())) : 1);
    Input::Key(k, false);
    engine::RunFrames(1);
    return Result::Ok();
}

Result PlatformCommand(const Args& a) {
    if (a.empty()) {
        switch (Application::platform()) {
            case RuntimePlatform::Android:
                return Result::Value("android");
            case RuntimePlatform::IPhone:
                return Result::Value("ios");
            case RuntimePlatform::Desktop:
                return Result::Value("desktop");
        }
    }
    if (a.size() == 1) {
        if (a[0] == "android") {
            Application::SetPlatform(RuntimePlatform::Android);
            return Result::Ok();
        }
        if (a[0] == "ios") {
            Application::SetPlatform(RuntimePlatform::IPhone);
            return Result::Ok();
        }
        if (a[0] == "desktop") {
            Application::SetPlatform(RuntimePlatform::Desktop);
            return Result::Ok();
        }
    }
    return Result::Error(std::string("usage: ") + kPlatformUsage);
}

Result ScreenCommand(const Args& a) {
    if (a.empty())
        return Result::Value(std::to_string(Screen::width()) + "x" + std::to_string(Screen::height()));
    long long w, h;
    if (a.size() != 2 || !reflect::ParseInt(a[0], w) || !reflect::ParseInt(a[1], h) || w < 1 || h < 1 ||
        w > 16384 || h > 16384)
        return Result::Error(std::string("usage: ") + kScreenUsage);
    Screen::SetSize(static_cast<int>(w), static_cast<int>(h));
    return Result::Ok();
}

const bool kRegistered [[maybe_unused]] = (console::AddCommandSet([](console::Interpreter& in) {
                                               in.AddCommand("tap", TapCommand, kTapUsage);
                                               in.AddCommand("drag", DragCommand, kDragUsage);
                                               in.AddCommand("key", KeyCommand, kKeyUsage);
                                               in.AddCommand("platform", PlatformCommand, kPlatformUsage);
                                               in.AddCommand("screen", ScreenCommand, kScreenUsage);
                                           }),
                                           true);

}  // namespace
