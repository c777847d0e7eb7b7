// The console interpreter: tokenizing, dispatch to registered commands, `expect` and the run
// status. Commands themselves belong to the modules that register them; this file only knows the
// built-ins (expect, help, echo). Each executed line yields exactly one printed line.
#include "engine/console/console.h"

#include <sstream>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <exception>
#include <istream>
#include <ostream>
#include <stdexcept>

namespace console {
namespace {

// IsOperator accepts exactly these spellings. Compare treats a listed operator it does not test by
// name as ">=", so a new entry here also needs its own branch there.
constexpr std::string_view kOperators[] = {"==", "!=", "<", "<=", ">", ">=", "contains"};

// A carriage return is not a blank and would become part of a word, which is why RunScript strips
// it from line ends.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsOperator(std::string_view op) {
    return std::find(std::begin(kOperators), std::end(kOperators), op) != std::end(kOperators);
}

std::string UnknownOperator(const std::string& op) {
    return "unknown operator '" + op + "' (use == != < <= > >= contains)";
}

// A printed line never spans lines: newlines inside a value or message show as \n (and \r).
std::string OneLine(std::string_view text) {
    // Existing backslashes are not doubled, so a real newline and a typed backslash followed by n
    // print alike. The result is for display, not for parsing back.
    std::string line;
    line.reserve(text.size());
    for (char c : text) {
        if (c == '\n')
            line += "\\n";
        else if (c == '\r')
            line += "\\r";
        else
            line += c;
    }
    return line;
}

// Writes a word back the way a script would spell it, quoting only when it has to.
std::string Spell(const std::string& word) {
    // An empty word needs quotes or it would vanish, and a leading $ needs them or Split would
    // mark the word as a variable.
    bool plain = !word.empty() && word[0] != '$' && word.find_first_of(" \t#\"\\\n") == std::string::npos;
    if (plain) return word;
    std::string quoted = "\"";
    for (char c : word) {
        switch (c) {
            case '"':
                quoted += "\\\"";
                break;
            case '\\':
                quoted += "\\\\";
                break;
            case '\n':
                quoted += "\\n";
                break;
            case '\t':
                quoted += "\\t";
                break;
            default:
                quoted += c;
        }
    }
    return quoted + '"';
}

// The grammar of a number: [+-] digits [. digits] | [+-] . digits, then an optional exponent.
// Sets `integer` when there is neither a fraction part nor an exponent.
bool IsNumber(std::string_view s, bool& integer) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    // Counts digits on both sides of the point together, so "5." and ".5" are numbers while "."
    // and "+" are not.
    std::size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    integer = true;
    if (i < s.size() && s[i] == '.') {
        integer = false;
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        integer = false;
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < s.size() && IsDigit(s[i])) ++i, ++expDigits;
        // "1e" and "1e+" are not numbers, so Order compares them as text.
        if (expDigits == 0) return false;
    }
    return i == s.size();
}

// Integers compare exactly at any length (counters grow past what a double holds).
int CompareIntegers(std::string_view a, std::string_view b) {
    // Reduces a number to its sign and its digits without leading zeros, keeping at least one
    // digit. "-000" becomes "0" with no sign, so it equals "+0".
    auto split = [](std::string_view s, bool& negative) {
        negative = !s.empty() && s[0] == '-';
        if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
        while (s.size() > 1 && s[0] == '0') s.remove_prefix(1);
        if (s == "0") negative = false;
        return s;
    };
    bool negA = false, negB = false;
    std::string_view magA = split(a, negA), magB = split(b, negB);
    if (negA != negB) return negA ? -1 : 1;
    // Without leading zeros the longer number is the larger, and at equal length digit order is
    // numeric order. For "-12" and "-9" the magnitude gives 1, which the negative sign turns into
    // -1.
    int magnitude = magA.size() != magB.size() ? (magA.size() < magB.size() ? -1 : 1) : magA.compare(magB);
    magnitude = magnitude < 0 ? -1 : (magnitude > 0 ? 1 : 0);
    return negA ? -magnitude : magnitude;
}

// std::from_chars rejects a leading plus, so it is removed first. The whole text must be consumed,
// and a value outside the range of double fails.
bool ToDouble(std::string_view s, double& value) {
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size();
}

// -1, 0 or 1; numbers as numbers when both sides are numbers, otherwise bytewise text order
// (which is code point order for UTF-8).
int Order(const std::string& found, const std::string& expected) {
    // "10" against "9" gives 1 as numbers, but "10" against "9a" gives -1 as text. "1" against
    // "1.0" goes through doubles and gives 0.
    bool intFound = false, intExpected = false;
    if (IsNumber(found, intFound) && IsNumber(expected, intExpected)) {
        if (intFound && intExpected) return CompareIntegers(found, expected);
        double a = 0, b = 0;
        // Out of double range ("1e999") falls through to text order.
        if (ToDouble(found, a) && ToDouble(expected, b)) return a < b ? -1 : (a > b ? 1 : 0);
    }
    int c = found.compare(expected);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool IsBlankOrComment(std::string_view line) {
    // A line that fails to split does not count as blank, and neither does a lone pair of quotes,
    // which yields one empty word.
    std::vector<std::string> words;
    std::string why;
    return Tokenize(line, words, why) && words.empty();
}

const char* kExpectUsage = "expect COMMAND [ARGS...] OP VALUE   (OP: == != < <= > >= contains)";
const char* kLetUsage = "let NAME COMMAND [ARGS...]   runs the command and keeps its value as $NAME";

}  // namespace

namespace {
// Splits a line; `variables` (when given) tells for each word whether it is an unquoted $NAME.
bool Split(std::string_view line, std::vector<std::string>& words, std::vector<bool>* variables,
           std::string& why) {
    words.clear();
    why.clear();
    if (variables) variables->clear();
    std::size_t i = 0;
    while (i < line.size()) {
        if (IsBlank(line[i])) {
            ++i;
            continue;
        }
        if (line[i] == '#') break;
        // One word: plain runs and quoted strings, glued together until a blank or a comment.
        std::string word;
        // The flag depends on the first raw character, before quotes are removed, so "$x" in
        // quotes starts with a quote and is not a variable.
        if (variables) variables->push_back(line[i] == '$');
        // A '#' ends a word even without a blank before it: a#b gives the word a and then a
        // comment.
        while (i < line.size() && !IsBlank(line[i]) && line[i] != '#') {
            if (line[i] != '"') {
                word += line[i++];
                continue;
            }
            ++i;
            bool closed = false;
            // Inside quotes blanks and '#' are ordinary characters. Quoted and plain parts build
            // the same word, so a"b c"d becomes the single word "ab cd".
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c != '\\') {
                    word += c;
                    continue;
                }
                // A backslash as the last character has nothing to escape. Leaving here keeps
                // `closed` false, so the line is reported as an unterminated string.
                if (i == line.size()) break;
                char e = line[i++];
                switch (e) {
                    case '"':
                        word += '"';
                        break;
                    case '\\':
                        word += '\\';
                        break;
                    case 'n':
                        word += '\n';
                        break;
                    case 't':
                        word += '\t';
                        break;
                    default:
                        why = std::string("bad escape \\") + e + " in string";
                        words.clear();
                        return false;
                }
            }
            if (!closed) {
                why = "unterminated string";
                words.clear();
                return false;
            }
        }
        // Also reached with an empty word, which is how a pair of quotes passes an empty argument.
        words.push_back(std::move(word));
    }
    // Substitute looks up flags by word position, so both vectors must have the same length.
    if (variables && variables->size() != words.size()) variables->resize(words.size(), false);
    return true;
}
}  // namespace

bool Tokenize(std::string_view line, std::vector<std::string>& words, std::string& why) {
    return Split(line, words, nullptr, why);
}

bool Compare(const std::string& found, const std::string& op, const std::string& expected, bool& holds,
             std::string& why) {
    holds = false;
    // This tests text even when both sides are numbers, so "10" contains "1". An empty expected
    // text is contained in everything.
    if (op == "contains") {
        holds = found.find(expected) != std::string::npos;
        return true;
    }
    if (!IsOperator(op)) {
        why = UnknownOperator(op);
        return false;
    }
    // Equality uses this order too, so "007" == "7" and "1.0" == "1" both hold.
    int c = Order(found, expected);
    if (op == "==")
        holds = c == 0;
    else if (op == "!=")
        holds = c != 0;
    else if (op == "<")
        holds = c < 0;
    else if (op == "<=")
        holds = c <= 0;
    else if (op == ">")
        holds = c > 0;
    else
        holds = c >= 0;
    return true;
}

namespace {

// Fails for integers beyond 64 bits, which sends Calc to doubles instead.
bool ToInteger(std::string_view s, long long& value) {
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size();
}

// Exact 64-bit integer arithmetic; false when the result has no exact integer (overflow, or a
// division with a remainder, which then goes to doubles).
bool IntegerCalc(long long x, char op, long long y, long long& r, bool& overflow) {
    // A false return has two meanings for Calc: with `overflow` set it must report an error,
    // without it the calculation continues in doubles.
    overflow = false;
    switch (op) {
        case '+':
            overflow = __builtin_add_overflow(x, y, &r);
            return !overflow;
        case '-':
            overflow = __builtin_sub_overflow(x, y, &r);
            return !overflow;
        case '*':
            overflow = __builtin_mul_overflow(x, y, &r);
            return !overflow;
        case '/':
            // Leaves `overflow` unset, so Calc goes on to its own check and reports the division
            // by zero.
            if (y == 0) return false;
            // The quotient would be one above the largest long long. This must come before the
            // remainder below, which is undefined for the same operands.
            if (x == std::numeric_limits<long long>::min() && y == -1) {
                overflow = true;
                return false;
            }
            // 7 / 2 leaves a remainder and is done in doubles as 3.5, while 6 / 2 stays an exact
            // 3.
            if (x % y != 0) return false;
            r = x / y;
            return true;
    }
    return false;
}

Result Calc(const Args& a) {
    if (a.size() != 3) return Result::Error("usage: calc A +|-|*|/ B");
    bool ia = false, ib = false;
    if (!IsNumber(a[0], ia) || !IsNumber(a[2], ib)) return Result::Error("calc needs two numbers");
    const std::string& op = a[1];
    if (op.size() != 1 || std::string_view("+-*/").find(op[0]) == std::string_view::npos)
        return Result::Error("unknown operator '" + op + "'");
    long long x = 0, y = 0, r = 0;
    // Both operands must be integers that fit 64 bits. With 1.5 + 2, or with an operand too long
    // for long long, the calculation uses doubles.
    if (ia && ib && ToInteger(a[0], x) && ToInteger(a[2], y)) {
        bool overflow = false;
        if (IntegerCalc(x, op[0], y, r, overflow)) return Result::Value(std::to_string(r));
        if (overflow)
            return Result::Error("calc: " + a[0] + " " + op + " " + a[2] + " is out of the 64-bit range");
    }
    double dx = 0, dy = 0;
    if (!ToDouble(a[0], dx) || !ToDouble(a[2], dy)) return Result::Error("calc: a number is out of range");
    if (op[0] == '/' && dy == 0) return Result::Error("division by zero");
    const double d = op[0] == '+' ? dx + dy : op[0] == '-' ? dx - dy : op[0] == '*' ? dx * dy : dx / dy;
    // Finite operands can still overflow, as 1e308 * 10 does.
    if (!std::isfinite(d)) return Result::Error("calc: the result is out of range");
    std::ostringstream out;
    // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 prints 0.3. The stream's
    // default of six would lose digits.
    out.precision(15);
    out << d;
    return Result::Value(out.str());
}

}  // namespace

Interpreter::Interpreter() {
    // `expect` and `let` need the line, so Execute runs them itself; their entries are here so
    // that help and Usage list them.
    commands_.emplace("expect", Command{nullptr, kExpectUsage});
    // AddCommand refuses an empty handler, so these two entries go straight into the map. Dispatch
    // recognises them by that empty handler.
    commands_.emplace("let", Command{nullptr, kLetUsage});
    AddCommand("calc", Calc, "calc A OP B   arithmetic on two numbers (+ - * /), e.g. calc $after - $before");
    // The handler holds a pointer to this interpreter, so it is tied to this object and must not
    // be used after it is gone.
    AddCommand(
        "help", [this](const Args& args) { return Help(args); },
        "help [COMMAND]   names of all commands, or the usage of one");
    AddCommand(
        "echo",
        [](const Args& args) {
            std::string text;
            for (const auto& a : args) {
                // Compares addresses, not texts, so repeated arguments such as "a a" still get
                // their blank.
                if (&a != &args.front()) text += ' ';
                text += a;
            }
            return Result::Value(text);
        },
        "echo [ARGS...]   prints its arguments joined by blanks");
}

Result Interpreter::Help(const Args& args) const {
    if (args.size() > 1) return Result::Error("help takes at most one command name");
    if (args.size() == 1) {
        auto it = commands_.find(args[0]);
        if (it == commands_.end()) return Result::Error("unknown command '" + args[0] + "'");
        return Result::Value(it->second.usage);
    }
    std::string names;
    // The map iterates in name order, so the list is sorted whatever the order of registration.
    for (const auto& [name, command] : commands_) {
        if (!names.empty()) names += ' ';
        names += name;
    }
    return Result::Value(names);
}

void Interpreter::AddCommand(const std::string& name, Handler handler, std::string usage) {
    // Rejects characters that would split the name, start a comment or need quoting when a script
    // types it.
    if (name.empty() || name.find_first_of(" \t#\"\\\r\n") != std::string::npos)
        throw std::invalid_argument("console: bad command name '" + name + "'");
    if (!handler) throw std::invalid_argument("console: command '" + name + "' has no handler");
    // Without this check emplace would silently keep the first command and drop the new one.
    if (commands_.count(name)) throw std::logic_error("console: command '" + name + "' registered twice");
    if (usage.empty()) usage = name;
    commands_.emplace(name, Command{std::move(handler), std::move(usage)});
}

// Also true for expect and let, which have entries but no handler.
bool Interpreter::HasCommand(const std::string& name) const { return commands_.count(name) != 0; }

std::vector<std::string> Interpreter::Usage() const {
    std::vector<std::string> lines;
    lines.reserve(commands_.size());
    for (const auto& [name, command] : commands_) lines.push_back(command.usage);
    return lines;
}

std::string Interpreter::Execute(std::string_view line, int lineNumber) {
    const std::string where = std::to_string(lineNumber) + ": ";
    auto error = [&](const std::string& why) {
        exitCode_ = 2;
        return "ERROR " + where + OneLine(why);
    };
    // Checked before splitting, so an oversized line costs no tokenizing and none of it runs.
    if (line.size() > kMaxLineBytes)
        return error("line of " + std::to_string(line.size()) + " bytes (at most " +
                     std::to_string(kMaxLineBytes) + ")");

    std::vector<std::string> words;
    std::vector<bool> variable;
    std::string why;
    if (!Split(line, words, &variable, why)) return error(why);
    if (words.empty()) return {};
    // Substitution follows splitting, so a stored value with blanks or '#' stays one word. It also
    // precedes the command, so let n calc $n + 1 reads the old n before replacing it.
    if (!Substitute(words, variable, why)) return error(why);

    // let NAME [let NAME2 ...] COMMAND [ARGS...]: runs the command and keeps what it printed.
    std::vector<std::string> names;
    std::size_t first = 0;
    while (first < words.size() && words[first] == "let") {
        // Each let needs itself, a name and at least one word of command after it.
        if (words.size() - first < 3) return error("usage: let NAME COMMAND [ARGS...]");
        if (names.size() == kMaxLetNesting)
            return error("let nested more than " + std::to_string(kMaxLetNesting) + " deep");
        names.push_back(words[first + 1]);
        first += 2;
    }
    // `first` now points past all lets. With let a let b calc 1 + 2 it is 4, and both names
    // receive 3.
    std::string printed = words[first] == "expect" ? Expect(words, first, where) : Run(words, first, where);
    // After an error or a failed expect nothing is stored, so the names keep their earlier values
    // or stay unknown.
    if (printed.rfind("ERROR ", 0) == 0 || printed.rfind("FAIL ", 0) == 0) return printed;
    // The printed form is kept: newlines are already escaped, and a command without a value stores
    // "ok".
    for (const std::string& name : names) variables_[name] = printed;
    return printed;
}

// Unquoted $NAME words take the value a `let` stored; "$NAME" in quotes stays as it is.
bool Interpreter::Substitute(std::vector<std::string>& words, const std::vector<bool>& variable,
                             std::string& why) const {
    for (std::size_t i = 0; i < words.size(); ++i) {
        // A lone $ has no name and stays literal. Each word is replaced at most once, so a stored
        // value that begins with $ is not looked up again.
        if (!variable[i] || words[i].size() < 2) continue;
        // Everything after the $ is the name, so $a-$b looks for one variable called "a-$b".
        auto v = variables_.find(words[i].substr(1));
        if (v == variables_.end()) {
            why = "unknown variable " + words[i];
            return false;
        }
        words[i] = v->second;
    }
    return true;
}

// Runs words[first, last) as one command; a thrown exception becomes an Error.
Result Interpreter::Dispatch(const std::vector<std::string>& words, std::size_t first, std::size_t last) {
    const std::string& name = words[first];
    auto it = commands_.find(name);
    if (it == commands_.end()) return Result::Error("unknown command '" + name + "'");
    // Reached when expect or let stands where a plain command is needed, as in expect let a echo b
    // == b.
    if (!it->second.handler) return Result::Error(name + " cannot be checked or kept here");
    // Skips the command word and stops before `last`, which is how Expect keeps its operator and
    // value away from the handler.
    Args args(words.begin() + static_cast<long>(first) + 1, words.begin() + static_cast<long>(last));
    // An exception costs only this one command: the caller prints it as an error and a script goes
    // on with its next line.
    try {
        return it->second.handler(args);
    } catch (const std::exception& e) {
        return Result::Error(name + " failed: " + e.what());
    } catch (...) {
        return Result::Error(name + " failed with an unknown exception");
    }
}

std::string Interpreter::Run(const std::vector<std::string>& words, std::size_t first,
                             const std::string& where) {
    Result r = Dispatch(words, first, words.size());
    switch (r.kind) {
        case Result::Kind::Ok:
            return "ok";
        case Result::Kind::Value:
            return OneLine(r.text);
        case Result::Kind::Error:
            break;
    }
    // Two is the highest status, so it can overwrite whatever is there.
    exitCode_ = 2;
    return "ERROR " + where + OneLine(r.text);
}

// expect COMMAND [ARGS...] OP VALUE: the op is checked before the command runs.
std::string Interpreter::Expect(const std::vector<std::string>& words, std::size_t first,
                                const std::string& where) {
    auto error = [&](const std::string& why) {
        exitCode_ = 2;
        return "ERROR " + where + OneLine(why);
    };
    // The minimum is expect, a command, an operator and a value, counted from `first` because lets
    // may stand before them.
    if (words.size() - first < 4) return error(std::string("usage: ") + kExpectUsage);
    // The operator is located from the end, so the command's own arguments may look like
    // operators. In expect calc 1 + 2 == 3 it is word 5 and the command is words 1 to 4. A value
    // with blanks must be quoted.
    const std::size_t opAt = words.size() - 2;
    const std::string& op = words[opAt];
    const std::string& expected = words.back();
    // A mistyped operator is caught before the command can change anything, and Compare below can
    // then no longer fail.
    if (!IsOperator(op)) return error(UnknownOperator(op));
    Result r = Dispatch(words, first + 1, opAt);
    // A command that fails gives status 2 rather than a failed expectation, even when the operator
    // is !=.
    if (r.kind == Result::Kind::Error) return error(r.text);
    const std::string found = r.kind == Result::Kind::Ok ? "ok" : r.text;
    bool holds = false;
    std::string why;
    Compare(found, op, expected, holds, why);
    if (holds) return "ok";

    // Raises a clean status to 1 but leaves an earlier error's 2 in place.
    exitCode_ = std::max(exitCode_, 1);
    std::string what = "expected";
    for (std::size_t i = first + 1; i < opAt; ++i) what += ' ' + Spell(words[i]);
    what += ' ' + op + ' ' + Spell(expected) + ", found " + found;
    return "FAIL " + where + OneLine(what);
}

int Interpreter::RunScript(std::istream& in, std::ostream& out) {
    // This run's status is returned; the interpreter keeps the worst status seen overall.
    const int before = exitCode_;
    // Starts from zero so that earlier failures do not show in this run's result. Variables are
    // not reset and carry over between runs.
    exitCode_ = 0;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // std::getline removes only the newline, so files with Windows line ends still carry a
        // carriage return here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Drops a UTF-8 byte order mark, which would otherwise become part of the first word and
        // make its command unknown.
        if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
        std::string printed = Execute(line, number);
        // A command may print an empty value; only blank and comment lines print nothing.
        if (printed.empty() && IsBlankOrComment(line)) continue;
        out << printed << '\n';
        // Each result becomes visible before the next command runs, even if that one takes long or
        // ends the process.
        out.flush();
    }
    const int run = exitCode_;
    // If the status was 2 before and this run only failed an expect, the caller gets 1 while
    // ExitCode still reports 2.
    exitCode_ = std::max(before, run);
    return run;
}

}  // namespace console
