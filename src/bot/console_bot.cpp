// The console's "bot" command: starts, stops and reports the autoplay bot from a script or the
// overlay.
//   bot play STRATEGY [yes|no]   starts it (yes: it watches videos; default no)
//   bot stop                     stops it
//   bot status                   "greedy ads=no looks=.. purchases=.. videos=.. taps=.. landed=.."
#include "bot/Autoplay.h"
#include "engine/console/commands.h"

namespace {

using console::Args;
using console::Result;

Result BotCommand(const Args& a) {
    const std::string usage = "usage: bot play " + bot::StrategyNames() + " [yes|no] | bot stop | bot status";
    if (a.size() >= 2 && a.size() <= 3 && a[0] == "play") {
        const bot::Strategy* s = bot::FindStrategy(a[1]);
        if (!s) return Result::Error("no strategy '" + a[1] + "' (" + bot::StrategyNames() + ")");
        if (a.size() == 3 && a[2] != "yes" && a[2] != "no") return Result::Error(usage);
        bot::Options o;
        o.strategy = s;
        o.ads = a.size() == 3 && a[2] == "yes";
        bot::Autoplay::Begin(o);
        return Result::Ok();
    }
    if (a.size() == 1 && a[0] == "stop") {
        bot::Autoplay::End();
        return Result::Ok();
    }
    if (a.size() == 1 && a[0] == "status") {
        const bot::Autoplay* b = bot::Autoplay::instance;
        if (!b) return Result::Value("off");
        return Result::Value(b->options.strategy->name + " ads=" + (b->options.ads ? "yes" : "no") +
                             " looks=" + std::to_string(b->looks) + " purchases=" +
                             std::to_string(b->purchases) + " videos=" + std::to_string(b->videos) +
                             " taps=" + std::to_string(b->taps) + " landed=" + std::to_string(b->tapsLanded));
    }
    return Result::Error(usage);
}

const bool kRegistered [[maybe_unused]] =
    (console::AddCommandSet([](console::Interpreter& in) {
         in.AddCommand("bot", BotCommand, "bot play STRATEGY [yes|no] | bot stop | bot status");
     }),
     true);

}  // namespace
