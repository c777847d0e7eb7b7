// Core console commands: the preference store, scenes, time, reflection (call / get / set),
// object activity and the log.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <limits>
#include <sstream>

#include "engine/console/commands.h"
#include "engine/runtime.h"
#include "engine/world_internal.h"
#include "platform/engine.h"

namespace console {

namespace {
// Turns console words into engine calls: a handler checks its arguments, acts, and returns a
// value, a plain ok or an error text. The call, get and set commands first pass their target
// through ResolveTarget, which finds the type and a component, and then use the type's reflected
// methods and fields. MakeInterpreter adds the core commands and then the sets collected here. The
// list is a function-local static because modules register from static initialisers, which may run
// before this file's own globals are set up.
std::vector<std::function<void(Interpreter&)>>& Sets() {
    static std::vector<std::function<void(Interpreter&)>> s;
    return s;
}

// Numbers are parsed before anything is written, so a bad value leaves the stored preference as it
// was.
Result PrefsCommand(const Args& a) {
    if (a.empty()) return Result::Error("usage: prefs set|get|del|dump ...");
    const std::string& sub = a[0];
    if (sub == "set") {
        if (a.size() != 4) return Result::Error("usage: prefs set KEY int|float|string VALUE");
        const std::string& key = a[1];
        const std::string& kind = a[2];
        const std::string& value = a[3];
        std::string err;
        if (kind == "int") {
            int v;
            if (!reflect::FromText(value, v, err)) return Result::Error(err);
            Prefs::SetInt(key, v);
        } else if (kind == "float") {
            float v;
            if (!reflect::FromText(value, v, err)) return Result::Error(err);
            Prefs::SetFloat(key, v);
        } else if (kind == "string") {
            Prefs::SetString(key, value);
        } else {
            return Result::Error("unknown kind '" + kind + "' (int, float or string)");
        }
        return Result::Ok();
    }
    if (sub == "get") {
        if (a.size() != 2) return Result::Error("usage: prefs get KEY");
        // The scan yields the value as text whatever its kind, so the caller need not know whether
        // the key holds an int, float or string. A missing key is reported as a value, not as an
        // error.
        std::string found = "<missing>";
        Prefs::ForEach([&](const std::string& k, Prefs::Kind, const std::string& text) {
            if (k == a[1]) found = text;
        });
        return Result::Value(found);
    }
    if (sub == "del") {
        if (a.size() != 2) return Result::Error("usage: prefs del KEY");
        Prefs::DeleteKey(a[1]);
        return Result::Ok();
    }
    if (sub == "dump") {
        if (a.size() > 2) return Result::Error("usage: prefs dump [PREFIX]");
        std::string prefix = a.size() == 2 ? a[1] : "";
        std::string out;
        Prefs::ForEach([&](const std::string& k, Prefs::Kind, const std::string& text) {
            // An empty prefix matches every key, and a key shorter than the prefix does not match.
            // With the prefix "lev" the output might be "level=3 lever=1".
            if (k.compare(0, prefix.size(), prefix) != 0) return;
            if (!out.empty()) out += ' ';
            out += k + "=" + text;
        });
        return Result::Value(out);
    }
    if (sub == "save") {
        Prefs::Save();
        return Result::Ok();
    }
    return Result::Error("unknown prefs command '" + sub + "'");
}

Result SceneCommand(const Args& a) {
    if (a.size() == 1 && a[0] == "name") return Result::Value(SceneManager::GetActiveScene().name);
    if (a.size() == 1 && a[0] == "index")
        return Result::Value(std::to_string(SceneManager::GetActiveScene().buildIndex));
    if (a.size() == 2 && a[0] == "load") {
        long long index;
        // Text that parses as an integer is taken as a build index, so a scene whose name is just
        // a number cannot be loaded by name here. The range is checked before the cast to int,
        // which could otherwise turn a huge number into some other index.
        const bool byIndex = reflect::ParseInt(a[1], index);
        if (byIndex && (index < 0 || index > std::numeric_limits<int>::max()))
            return Result::Error("scene index " + a[1] + " is out of range");
        bool ok = byIndex ? SceneManager::LoadScene(static_cast<int>(index)) : SceneManager::LoadScene(a[1]);
        if (!ok) return Result::Error("no scene '" + a[1] + "'");
        engine::RunFrames(1);  // the load takes effect at the end of this frame
        return Result::Ok();
    }
    return Result::Error("usage: scene load INDEX|NAME | scene name | scene index");
}

Result RunCommand(const Args& a) {
    double seconds;
    if (a.size() != 1 || !reflect::ParseDouble(a[0], seconds) || seconds < 0)
        return Result::Error("usage: run SECONDS");
    engine::RunSeconds(seconds);
    return Result::Ok();
}

// The application going to the background and back, or killed (no quit, nothing more saved:
// what the last frame committed is what the next start finds).
Result AppCommand(const Args& a) {
    if (a.size() == 1 && a[0] == "pause") {
        // Focus is sent before pause in both directions, so a pause handler already sees the new
        // focus state.
        engine::SendFocus(false);
        engine::SendPause(true);
        return Result::Ok();
    }
    if (a.size() == 1 && a[0] == "resume") {
        engine::SendFocus(true);
        engine::SendPause(false);
        return Result::Ok();
    }
    if (a.size() == 1 && a[0] == "kill") {
        // SIGKILL cannot be caught and runs no exit handlers, so output still sitting in stdio
        // buffers would be lost without this flush.
        std::fflush(nullptr);
        std::raise(SIGKILL);
    }
    return Result::Error("usage: app pause | app resume | app kill");
}

Result FramesCommand(const Args& a) {
    long long n;
    if (a.size() != 1 || !reflect::ParseInt(a[0], n) || n < 0) return Result::Error("usage: frames N");
    engine::RunFrames(n);
    return Result::Ok();
}

// Without an argument this reads the scale, with one it sets it. Zero is accepted and negative
// values are refused.
Result TimescaleCommand(const Args& a) {
    if (a.empty()) return Result::Value(reflect::FloatText(Time::timeScale(), true));
    double v;
    if (a.size() != 1 || !reflect::ParseDouble(a[0], v) || v < 0)
        return Result::Error("usage: timescale [VALUE>=0]");
    Time::SetTimeScale(static_cast<float>(v));
    return Result::Ok();
}

// The target is resolved without demanding an instance, because a static method needs none.
// Whether one is required is known only after the method is found, so that check follows the
// lookup.
Result CallCommand(const Args& a) {
    if (a.empty()) return Result::Error("usage: call Component.method [ARGS...]");
    Target t;
    std::string why;
    if (!ResolveTarget(a[0], false, t, why)) return Result::Error(why);
    const TypeInfo::Method* m = t.type->FindMethod(t.member);
    if (!m) return Result::Error(t.type->name() + " has no method '" + t.member + "'");
    if (!m->isStatic && !t.component) return Result::Error(t.type->name() + " has no live instance");
    std::vector<std::string> args(a.begin() + 1, a.end());
    std::string result, err;
    if (!m->call(t.component, args, result, err)) return Result::Error(a[0] + ": " + err);
    // A method that reports the text "ok" is answered as a plain success without a value.
    return result == "ok" ? Result::Ok() : Result::Value(result);
}

Result GetCommand(const Args& a) {
    if (a.size() != 1) return Result::Error("usage: get Component.field[INDEX]");
    Target t;
    std::string why;
    if (!ResolveTarget(a[0], true, t, why)) return Result::Error(why);
    const TypeInfo::Field* f = t.type->FindField(t.member);
    if (!f) return Result::Error(t.type->name() + " has no field '" + t.member + "'");
    std::string out, err;
    // The index is -1 when the target had no brackets, and the getter receives it as it is.
    if (!f->get(t.component, t.index, out, err)) return Result::Error(a[0] + ": " + err);
    return Result::Value(out);
}

Result SetCommand(const Args& a) {
    if (a.size() != 2) return Result::Error("usage: set Component.field[INDEX] VALUE");
    Target t;
    std::string why;
    if (!ResolveTarget(a[0], true, t, why)) return Result::Error(why);
    const TypeInfo::Field* f = t.type->FindField(t.member);
    if (!f) return Result::Error(t.type->name() + " has no field '" + t.member + "'");
    // A field can be readable without having a setter, so this is checked before the call goes
    // through it.
    if (!f->set) return Result::Error(a[0] + " cannot be set");
    std::string err;
    if (!f->set(t.component, t.index, a[1], err)) return Result::Error(a[0] + ": " + err);
    return Result::Ok();
}

Result ActiveCommand(const Args& a) {
    if (a.size() != 1) return Result::Error("usage: active PATH");
    GameObject* go = engine::FindByPath(a[0]);
    // A path without an object is an error and not "false", so a script can tell an absent object
    // from an inactive one.
    if (!go) return Result::Error("no object at '" + a[0] + "'");
    return Result::Value(go->activeInHierarchy() ? "true" : "false");
}

// Paths of the objects in the loaded scenes (what click, text and active take), sorted.
Result ObjectsCommand(const Args& a) {
    if (a.size() > 1) return Result::Error("usage: objects [PREFIX]");
    const std::string prefix = a.empty() ? "" : a[0];
    std::vector<GameObject*> all;
    AllGameObjects(all);
    std::vector<std::string> paths;
    for (GameObject* go : all) {
        std::string path = go->path();
        // The match is on plain text, not on whole path parts: "Men" finds both "Menu" and
        // "Mentor".
        if (path.starts_with(prefix)) paths.push_back(std::move(path));
    }
    // Sorting makes the output independent of the order in which the objects were collected.
    std::sort(paths.begin(), paths.end());
    std::string out;
    for (const std::string& p : paths) {
        if (!out.empty()) out += " | ";
        out += p;
    }
    return Result::Value(out);
}

Result LogCommand(const Args& a) {
    if (a.size() == 2 && a[0] == "grep") return Result::Value(std::to_string(Log::Count(a[1])));
    if ((a.size() == 1 || a.size() == 2) && a[0] == "last") {
        long long n = 1;
        if (a.size() == 2 && (!reflect::ParseInt(a[1], n) || n < 1))
            return Result::Error("usage: log last [N>=1]");
        const auto& lines = Log::Lines();
        // Limiting the count keeps the start index below from wrapping under zero. With 10 lines,
        // "log last 2" starts at index 8; with 3 lines, "log last 10" starts at 0 and returns all
        // three.
        std::size_t count = std::min<std::size_t>(lines.size(), static_cast<std::size_t>(n));
        std::string out;
        for (std::size_t i = lines.size() - count; i < lines.size(); ++i) {
            if (!out.empty()) out += " | ";
            out += lines[i];
        }
        return Result::Value(out);
    }
    if (a.size() == 2 && a[0] == "info") {
        Log::Info(a[1]);
        return Result::Ok();
    }
    return Result::Error("usage: log grep TEXT | log last [N] | log info TEXT");
}
}  // namespace

// Splits the text, finds the type and then looks for a component. On failure it returns false with
// the reason in why, and out may already be partly filled, so use it only after a true result. The
// member name is not checked here; that is left to the caller.
bool ResolveTarget(const std::string& spec, bool needInstance, Target& out, std::string& why) {
    std::size_t dot = spec.find('.');
    // The first dot separates class and member, and both sides must be non-empty, so ".volume" and
    // "AudioSource." are refused.
    if (dot == std::string::npos || dot == 0 || dot + 1 == spec.size()) {
        why = "expected Component.member, got '" + spec + "'";
        return false;
    }
    std::string cls = spec.substr(0, dot);
    std::string member = spec.substr(dot + 1);
    out.index = -1;
    if (!member.empty() && member.back() == ']') {
        std::size_t open = member.find('[');
        long long idx;
        // The missing bracket is tested first because the substring arithmetic depends on its
        // position. For "slots[3]" the length is 8 and the bracket is at 5, so one character is
        // taken from position 6, giving index 3 and the member "slots".
        if (open == std::string::npos ||
            !reflect::ParseInt(member.substr(open + 1, member.size() - open - 2), idx) || idx < 0) {
            why = "bad index in '" + spec + "'";
            return false;
        }
        out.index = static_cast<int>(idx);
        member = member.substr(0, open);
    }
    out.type = TypeInfo::Find(cls);
    if (!out.type) {
        why = "unknown component '" + cls + "'";
        return false;
    }
    out.member = member;
    out.component = out.type->Instance();
    // The search is only for types without a static instance. A type that has one, but where it is
    // currently null, gets no other component in its place.
    if (!out.component && !out.type->HasInstance()) {
        // No static instance: the first live component of that class.
        std::vector<GameObject*> all;
        AllGameObjects(all);
        for (GameObject* go : all) {
            for (const auto& c : go->components())
                if (&c->GetType() == out.type) {
                    out.component = c.get();
                    break;
                }
            // The break above leaves only the component loop; this one ends the search over
            // objects at the first match.
            if (out.component) break;
        }
    }
    // When no instance is demanded, success can come with a null component, and the caller must
    // test for it as CallCommand does.
    if (needInstance && !out.component) {
        why = cls + " has no live instance";
        return false;
    }
    return true;
}

void AddCoreCommands(Interpreter& in) {
    in.AddCommand("prefs", PrefsCommand,
                  "prefs set KEY int|float|string VALUE | get KEY | del KEY | dump [PREFIX] | save");
    in.AddCommand("scene", SceneCommand, "scene load INDEX|NAME | scene name | scene index");
    in.AddCommand("run", RunCommand, "run SECONDS (real seconds of frames)");
    in.AddCommand("frames", FramesCommand, "frames N");
    in.AddCommand("app", AppCommand, "app pause | app resume | app kill (no quit, as a crash)");
    in.AddCommand("timescale", TimescaleCommand, "timescale [VALUE]");
    in.AddCommand("call", CallCommand, "call Component.method [ARGS...]");
    in.AddCommand("get", GetCommand, "get Component.field[INDEX]");
    in.AddCommand("set", SetCommand, "set Component.field[INDEX] VALUE");
    in.AddCommand("active", ActiveCommand, "active PATH");
    in.AddCommand("objects", ObjectsCommand,
                  "objects [PREFIX]   paths of the objects in the loaded scenes, joined by ' | '");
    in.AddCommand("log", LogCommand, "log grep TEXT | log last [N] | log info TEXT");
}

// Only interpreters made afterwards get the set, so a module has to register before
// MakeInterpreter is called.
void AddCommandSet(std::function<void(Interpreter&)> adder) { Sets().push_back(std::move(adder)); }

// Every call builds a fresh interpreter and runs all adders again, so an adder must be able to run
// more than once. Core commands go in first, then the sets in the order they were registered.
Interpreter MakeInterpreter() {
    Interpreter in;
    AddCoreCommands(in);
    for (auto& add : Sets()) add(in);
    return in;
}

}  // namespace console
