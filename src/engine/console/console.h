// The automation console: one command language for --script files, the in-game overlay and the
// integration tests. One command per line, '#' starts a comment, arguments are separated by blanks,
// strings are in double quotes with backslash escapes. Every command prints exactly one line.
//
// Commands are registered by the modules that own what they touch (the engine core, the
// interface toolkit, the game); the interpreter owns parsing, `expect` and the exit status.
#pragma once
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace console {

// What a command hands back. Ok prints "ok"; Value prints the text as it is; Error prints
// "ERROR <line>: <text>". `expect` compares against Value texts (and "ok").
struct Result {
    enum class Kind { Ok, Value, Error };
    Kind kind = Kind::Ok;
    std::string text;

    static Result Ok() { return {Kind::Ok, {}}; }
    static Result Value(std::string text) { return {Kind::Value, std::move(text)}; }
    static Result Error(std::string why) { return {Kind::Error, std::move(why)}; }
};

using Args = std::vector<std::string>;  // arguments after the command word, unquoted and unescaped
using Handler = std::function<Result(const Args&)>;

// Splits a line into words: blanks separate, "..." groups with \" \\ \n \t escapes, '#' outside
// quotes starts a comment. Returns false (with `why`) on an unterminated string or bad escape.
bool Tokenize(std::string_view line, std::vector<std::string>& words, std::string& why);

class Interpreter {
public:
    // Bounds of one line: its length, and how many `let`s may stand before its command.
    static constexpr std::size_t kMaxLineBytes = 64 * 1024;
    static constexpr std::size_t kMaxLetNesting = 8;

    Interpreter();  // registers the built-ins that need nothing else: expect, help, echo

    void AddCommand(const std::string& name, Handler handler, std::string usage);
    bool HasCommand(const std::string& name) const;

    // Runs one line; returns the line printed for it, or an empty string for a blank or comment
    // line. Updates the run status (see ExitCode). A line over kMaxLineBytes, or with more than
    // kMaxLetNesting `let`s, is an error.
    std::string Execute(std::string_view line, int lineNumber);

    // Runs every line of `in`, writing one result line per command to `out`.
    // Returns the exit status: 0 all succeeded, 1 an expect failed, 2 an error happened.
    int RunScript(std::istream& in, std::ostream& out);

    // 0 so far clean, 1 after a failed expect, 2 after an error (errors win).
    int ExitCode() const { return exitCode_; }
    void ResetStatus() { exitCode_ = 0; }

    // Usage lines of every command, sorted by name.
    std::vector<std::string> Usage() const;

private:
    struct Command {
        Handler handler;
        std::string usage;
    };
    Result Help(const Args& args) const;
    bool Substitute(std::vector<std::string>& words, const std::vector<bool>& variable,
                    std::string& why) const;
    Result Dispatch(const std::vector<std::string>& words, std::size_t first, std::size_t last);
    std::string Run(const std::vector<std::string>& words, std::size_t first, const std::string& where);
    std::string Expect(const std::vector<std::string>& words, std::size_t first, const std::string& where);
    std::map<std::string, Command> commands_;
    std::map<std::string, std::string> variables_;  // set by `let`
    int exitCode_ = 0;
};

// Compares `found` with `expected` under op (== != < <= > >= contains). Numbers compare as
// numbers when both sides parse completely as numbers, else texts compare as texts.
// Returns false with `why` set for an unknown operator.
bool Compare(const std::string& found, const std::string& op, const std::string& expected, bool& holds,
             std::string& why);

}  // namespace console
