// Console commands of the renderer: screenshot FILE [W H], renderscale [S], frametime [on|off].
#include "engine/console/commands.h"
#include "engine/render/frame_overlay.h"
#include "engine/render/renderer.h"
#include "platform/application.h"
#include "platform/reflect.h"

namespace {

// Adds three renderer commands to the console's command sets while static objects are initialised;
// the comma expression only gives that call a place to run, whatever it returns. Each handler
// checks its argument count and ranges first and answers with a usage or range error, so nothing
// changes on bad input. After that it hands over to the renderer, the application's render scale
// or the frame-time overlay, and returns the outcome as text.
const bool kRenderCommands =
    (console::AddCommandSet([](console::Interpreter& in) {
         in.AddCommand(
             "screenshot",
             [](const console::Args& a) -> console::Result {
                 // Two arguments are refused too: a width needs its height, so only FILE or FILE W
                 // H pass.
                 if (a.empty() || (a.size() != 1 && a.size() != 3))
                     return console::Result::Error("usage: screenshot FILE [W H]");
                 long long w = 0, h = 0;
                 // The checks run left to right, so w and h are compared only after both have
                 // parsed. The upper bound is the one Readback has, and values up to it fit the
                 // int casts below. Without a size both stay 0.
                 if (a.size() == 3 && (!reflect::ParseInt(a[1], w) || !reflect::ParseInt(a[2], h) || w < 1 ||
                                       h < 1 || w > 16384 || h > 16384))
                     return console::Result::Error("screenshot: W and H must be integers from 1 to 16384");
                 std::string why;
                 if (!engine::render::Screenshot(a[0], static_cast<int>(w), static_cast<int>(h), why))
                     return console::Result::Error("screenshot: " + why);
                 return console::Result::Value(a[0]);
             },
             "screenshot FILE [W H]   render the world now and write a PNG (default: the screen size)");
         in.AddCommand(
             "renderscale",
             [](const console::Args& a) -> console::Result {
                 if (a.empty())
                     return console::Result::Value(reflect::FloatText(Application::renderScale(), true));
                 double s = 0;
                 // RenderFrame clamps the scale it reads to 0.05 or more, so a smaller value
                 // accepted here draws no coarser than that.
                 if (a.size() != 1 || !reflect::ParseDouble(a[0], s) || s <= 0 || s > 1)
                     return console::Result::Error("usage: renderscale [S], S in (0, 1]");
                 Application::SetRenderScale(static_cast<float>(s));
                 return console::Result::Ok();
             },
             "renderscale [S]         show or set the 3D render scale");
         in.AddCommand(
             "frametime",
             [](const console::Args& a) -> console::Result {
                 namespace fo = engine::frame_overlay;
                 if (a.size() > 1 || (a.size() == 1 && a[0] != "on" && a[0] != "off"))
                     return console::Result::Error("usage: frametime [on|off]");
                 // Without an argument the state is left alone and only reported, as in "off | 60
                 // fps  4.00 ms | ...".
                 if (a.size() == 1) fo::SetVisible(a[0] == "on");
                 std::string text = fo::Visible() ? "on" : "off";
                 for (const std::string& line : fo::Lines()) text += " | " + line;
                 return console::Result::Value(text);
             },
             "frametime [on|off]      the frame-time overlay (F3): fps, frame ms, draws, allocations");
     }),
     true);

}  // namespace
