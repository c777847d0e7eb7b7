// Tests of the console interpreter: the tokenizer, expect's comparisons, and what small scripts
// print and exit with, using commands registered here (value, ok, error, throwing).
#include "engine/console/console.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <sstream>
#include <stdexcept>
#include <streambuf>

namespace {

using console::Args;
using console::Interpreter;
using console::Result;

// A row gives one input line with the result expected from Tokenize. Failing rows leave words
// empty, so they also require that a failed call hands back no words, not even those read before
// the bad one.
struct TokenCase {
    const char* line;
    bool ok;
    std::vector<std::string> words;
    const char* why;  // part of the message when !ok
};

TEST(ConsoleTokenize, Table) {
    // Quotes join rather than split: set pre"fix mid"post gives two words, set and prefix midpost.
    // A # outside quotes ends the line even in the middle of a word, so a#b gives a. A backslash
    // is an escape only inside quotes, which is why C:\dir comes through unchanged while "bad \q
    // escape" is refused.
    const TokenCase cases[] = {
        {"echo a b", true, {"echo", "a", "b"}, ""},
        {" \techo\t\ta  ", true, {"echo", "a"}, ""},
        {"", true, {}, ""},
        {"   # only a comment", true, {}, ""},
        {"echo a # trailing comment", true, {"echo", "a"}, ""},
        {"echo a#b", true, {"echo", "a"}, ""},
        {"echo \"a b\"\tc", true, {"echo", "a b", "c"}, ""},
        {"echo \"\" x", true, {"echo", "", "x"}, ""},
        {R"(echo "q\"b\\s\nn\tt")", true, {"echo", "q\"b\\s\nn\tt"}, ""},
        {"echo \"a # not a comment\" # comment", true, {"echo", "a # not a comment"}, ""},
        {"set pre\"fix mid\"post", true, {"set", "prefix midpost"}, ""},
        {R"(path C:\dir)", true, {"path", "C:\\dir"}, ""},
        {"echo 金币 \"你好 世界\"", true, {"echo", "金币", "你好 世界"}, ""},
        {"echo 金币#注释", true, {"echo", "金币"}, ""},
        {"echo \"#金币\"", true, {"echo", "#金币"}, ""},
        {"echo \"未结束", false, {}, "unterminated string"},
        {"echo \"ends in backslash\\", false, {}, "unterminated string"},
        {R"(echo "bad \q escape")", false, {}, "bad escape \\q"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Both outputs start with old content, so a Tokenize that appended to words, or left why
        // alone on success, would fail here. The empty line shows it best: words must go from one
        // entry to none.
        std::vector<std::string> words{"stale"};
        std::string why = "stale";
        EXPECT_EQ(console::Tokenize(c.line, words, why), c.ok);
        EXPECT_EQ(words, c.words);
        if (c.ok)
            EXPECT_EQ(why, "");
        else
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

// One comparison, read as found op expected, with the answer it must give in holds.
struct CompareCase {
    const char* found;
    const char* op;
    const char* expected;
    bool holds;
};

TEST(ConsoleCompare, Table) {
    // The rows fix which rule applies before they test its result. 10 > 9 holds because both sides
    // are numbers, but 10 < 9a holds because 9a is not one, and as text the character 1 sorts
    // before 9. The two long integers differ only in their last digit, so converting them to
    // double would make them equal and fail the rows.
    const CompareCase cases[] = {
        // Numbers compare as numbers.
        {"1.50", "==", "1.5", true},
        {"1e3", "==", "1000", true},
        {"+2", "==", "2", true},
        {".5", "==", "0.5", true},
        {"007", "==", "7", true},
        {"-0", "==", "0", true},
        {"10", ">", "9", true},
        {"10", "<", "9", false},
        {"-1", "<", "1", true},
        {"-10", "<", "-9", true},
        {"2.5E-1", "<", "0.3", true},
        {"0.1", "!=", "0.10", false},
        {"9007199254740993", "!=", "9007199254740992", true},  // beyond a double's integers
        {"123456789012345678901234567890", ">", "123456789012345678901234567889", true},
        // The six comparisons, each true and false.
        {"5", "==", "5", true},
        {"5", "==", "6", false},
        {"5", "!=", "6", true},
        {"5", "!=", "5", false},
        {"5", "<", "6", true},
        {"6", "<", "5", false},
        {"5", "<=", "5", true},
        {"6", "<=", "5", false},
        {"6", ">", "5", true},
        {"5", ">", "5", false},
        {"5", ">=", "5", true},
        {"5", ">=", "6", false},
        // Texts compare as texts.
        {"abc", "<", "abd", true},
        {"b", ">", "a", true},
        {"abc", "==", "ABC", false},
        {"true", "==", "true", true},
        {"true", "==", "1", false},
        {"false", "<", "true", true},
        {"金币", "<", "钻石", true},  // code point order
        // Anything not fully a number on either side is text.
        {"10", "<", "9a", true},
        {"1e", "==", "1", false},
        {"1,5", "==", "1.5", false},
        {" 5", "==", "5", false},
        {"inf", ">", "5", true},
        {"abc", "<", "1", false},
        // contains is always a text search.
        {"hello world", "contains", "lo w", true},
        {"hello world", "contains", "low", false},
        {"1.50", "contains", "1.5", true},
        {"1.5", "contains", "1.50", false},
        {"今日金币 120", "contains", "金币", true},
        {"x", "contains", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.found) + " " + c.op + " " + c.expected);
        // Starting from the wrong answer means that a Compare which returns true without writing
        // holds cannot pass.
        bool holds = !c.holds;
        std::string why;
        // The return value only says whether the operator was understood; the outcome of the
        // comparison is in holds. ASSERT leaves the whole test on failure, as holds would mean
        // nothing then.
        ASSERT_TRUE(console::Compare(c.found, c.op, c.expected, holds, why)) << why;
        EXPECT_EQ(holds, c.holds);
    }

    // holds starts true here because an unknown operator must set it to false as well as return
    // false, and the message must name the operator. Equal operands make sure that the refusal
    // comes from the operator alone.
    bool holds = true;
    std::string why;
    EXPECT_FALSE(console::Compare("1", "=~", "1", holds, why));
    EXPECT_FALSE(holds);
    EXPECT_NE(why.find("=~"), std::string::npos) << why;
}

// An interpreter with a few commands of every outcome.
class ConsoleScript : public ::testing::Test {
protected:
    // Registration happens in the constructor body, when the members below already exist. The
    // handlers capture this and look at values and touched only when a command runs, so a test may
    // change those members between lines.
    ConsoleScript() {
        console.AddCommand(
            "get",
            [this](const Args& a) {
                // Shows both ways a handler can refuse: a wrong number of arguments and an unknown
                // key. The arguments exclude the command's own name, so get X.y arrives with size
                // 1.
                if (a.size() != 1) return Result::Error("get takes one key");
                auto it = values.find(a[0]);
                return it == values.end() ? Result::Error("no key " + a[0]) : Result::Value(it->second);
            },
            "get KEY");
        console.AddCommand(
            "touch",
            [this](const Args&) {
                ++touched;
                return Result::Ok();
            },
            "touch");
        // The empty usage text is deliberate input for the Registration test, which expects the
        // command's name in its place.
        console.AddCommand(
            "fails", [](const Args&) { return Result::Error("broken on purpose"); }, "");
        console.AddCommand(
            "boom", [](const Args&) -> Result { throw std::runtime_error("exploded"); }, "");
        console.AddCommand(
            "lines", [](const Args&) { return Result::Value("a\nb"); }, "");
    }

    // Feeds a whole script through RunScript and returns everything printed, with the run's exit
    // status in status. The interpreter is the fixture's, so variables and the worst status carry
    // over between calls within one test.
    std::string Run(const std::string& script, int& status) {
        std::istringstream in(script);
        std::ostringstream out;
        status = console.RunScript(in, out);
        return out.str();
    }

    Interpreter console;
    std::map<std::string, std::string> values{{"X.y", "4"}};
    // Counts the runs of touch, which lets a test prove that a refused line never reached its
    // command.
    int touched = 0;
};

// The output must match in full, newlines included, and status is what RunScript returns: 0 when
// all is well, 1 after a FAIL and 2 after an ERROR.
struct ScriptCase {
    const char* name;
    std::string script;
    std::string output;
    int status;
};

TEST_F(ConsoleScript, OutputAndStatus) {
    const ScriptCase cases[] = {
        {"clean run",
         "# setup\necho hello  world\n\ntouch\nget X.y\nexpect get X.y == 4\nexpect get X.y == 4.0\n"
         "expect touch == ok\n",
         "hello world\nok\n4\nok\nok\nok\n", 0},
        {"fail, then the run goes on", "expect get X.y == 5\necho after\n",
         "FAIL 1: expected get X.y == 5, found 4\nafter\n", 1},
        {"error after fail wins", "expect get X.y > 10\nfrob 1 2\necho still running\n",
         "FAIL 1: expected get X.y > 10, found 4\nERROR 2: unknown command 'frob'\nstill running\n", 2},
        {"error before fail wins", "fails\nexpect get X.y != 4\n",
         "ERROR 1: broken on purpose\nFAIL 2: expected get X.y != 4, found 4\n", 2},
        {"throwing handler is an error, not a crash", "boom\necho next\n",
         "ERROR 1: boom failed: exploded\nnext\n", 2},
        {"expect of a failing command prints its error",
         "expect get Nope == 1\nexpect boom == 1\nexpect frob == 1\n",
         "ERROR 1: no key Nope\nERROR 2: boom failed: exploded\nERROR 3: unknown command 'frob'\n", 2},
        {"bad string is an error", "echo \"open\necho \"\\x\"\n",
         "ERROR 1: unterminated string\nERROR 2: bad escape \\x in string\n", 2},
        {"quoted words in expect and in its FAIL line",
         "expect echo \"a b\" == \"a b\"\nexpect echo \"a b\" contains \"c d\"\n"
         "expect echo 金币 \"#1\" == 金币\n",
         "ok\nFAIL 2: expected echo \"a b\" contains \"c d\", found a b\n"
         "FAIL 3: expected echo 金币 \"#1\" == 金币, found 金币 #1\n",
         1},
        {"a value with newlines prints on one line",
         "lines\nexpect lines contains \"a\\nb\"\nexpect lines == x\n",
         "a\\nb\nok\nFAIL 3: expected lines == x, found a\\nb\n", 1},
        {"BOM, CRLF, blank and comment lines count, no final newline",
         "\xEF\xBB\xBF"
         "echo bom\r\n\r\n# note\r\nexpect get X.y == 5",
         "bom\nFAIL 4: expected get X.y == 5, found 4\n", 1},
        {"BOM only on the first line",
         "echo a\n\xEF\xBB\xBF"
         "echo b\n",
         "a\nERROR 2: unknown command '\xEF\xBB\xBF"
         "echo'\n",
         2},
        {"an empty value still prints its line", "echo\necho \"\"\n", "\n\n", 0},
        {"help names every command", "help\n", "boom calc echo expect fails get help let lines touch\n", 0},
        {"let keeps a value for $NAME; calc does the arithmetic",
         "let before get X.y\nlet after calc $before * 3\nexpect calc $after - $before == 8\n"
         "expect calc 7 / 2 == 3.5\nexpect calc 9 / 3 == 3\n",
         "4\n12\nok\nok\nok\n", 0},
        {"a quoted $ is plain text", "let v echo 3\necho \"$v\" $v \"$\"\nlet w echo \"$v\"\n",
         "3\n$v 3 $\n$v\n", 0},
        {"unknown variables and bad arithmetic are errors",
         "echo $nope\ncalc 1 / 0.0\ncalc 1 ^ 2\nlet x\nlet y frob\necho $y\n",
         "ERROR 1: unknown variable $nope\nERROR 2: division by zero\nERROR 3: unknown operator '^'\n"
         "ERROR 4: usage: let NAME COMMAND [ARGS...]\nERROR 5: unknown command 'frob'\n"
         "ERROR 6: unknown variable $y\n",
         2},
    };
    // All rows share one interpreter, so variables set in one row are still there in the next.
    // Status does not leak, since RunScript reports each run by itself.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int status = -1;
        EXPECT_EQ(Run(c.script, status), c.output);
        EXPECT_EQ(status, c.status);
    }
}

// The shape of an expect line has to be checked before its inner command is run, or a mistyped
// test could still change the state it was meant to look at.
TEST_F(ConsoleScript, MalformedExpectIsAnErrorAndRunsNothing) {
    // The last row wraps an expect in another expect. Its outer parts are well formed, so it is
    // the nesting itself that must be refused.
    const char* lines[] = {
        "expect",
        "expect touch",
        "expect touch ==",
        "expect touch =~ ok",
        "expect touch ok contains",  // the op is the second last word
        "expect expect touch == ok == ok",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        // Without the reset the first line's 2 would stay, and the remaining lines would pass the
        // ExitCode check whatever they did.
        console.ResetStatus();
        // rfind with position 0 tests for a prefix. The 7 is the line number handed to Execute,
        // which must come back in the message.
        EXPECT_EQ(console.Execute(line, 7).rfind("ERROR 7: ", 0), 0u);
        EXPECT_EQ(console.ExitCode(), 2);
    }
    // Most rows name touch, so one early run of the inner command would show up here.
    EXPECT_EQ(touched, 0);
}

TEST_F(ConsoleScript, StatusAcrossLinesAndRuns) {
    // A line with only a comment returns an empty string and leaves the status at 0.
    EXPECT_EQ(console.Execute("  # nothing", 1), "");
    EXPECT_EQ(console.ExitCode(), 0);
    EXPECT_EQ(console.Execute("expect get X.y < 0", 2), "FAIL 2: expected get X.y < 0, found 4");
    EXPECT_EQ(console.ExitCode(), 1);
    // The error raises the status from 1 to 2, and the failed expect after it must not bring it
    // back down to 1.
    console.Execute("fails", 3);
    console.Execute("expect get X.y < 0", 4);
    EXPECT_EQ(console.ExitCode(), 2);

    // A run reports its own status; the interpreter keeps the worst one until reset.
    int status = -1;
    Run("echo fine\n", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(console.ExitCode(), 2);
    console.ResetStatus();
    EXPECT_EQ(console.ExitCode(), 0);
}

// Holds output back until flushed, like a pipe to a watching process.
class HeldSink : public std::streambuf {
public:
    // An empty put area of 4096 bytes is set up front, so that short writes stay in the buffer
    // until sync.
    HeldSink() { setp(buffer_, buffer_ + sizeof buffer_); }
    std::string delivered;

protected:
    // Called when the stream is flushed. It moves the waiting bytes to delivered and then resets
    // the put area; without the reset the next flush would deliver the same bytes again.
    int sync() override {
        delivered.append(pbase(), pptr());
        setp(buffer_, buffer_ + sizeof buffer_);
        return 0;
    }
    // Called when the buffer is full. Emptying it first guarantees room for c, and not_eof turns
    // the result into a value that does not signal failure, even when c itself is eof.
    int overflow(int c) override {
        sync();
        if (c != traits_type::eof()) sputc(static_cast<char>(c));
        return traits_type::not_eof(c);
    }

private:
    char buffer_[4096];
};

TEST_F(ConsoleScript, EachLineIsFlushedBeforeTheNextRuns) {
    HeldSink sink;
    std::ostream out(&sink);
    // The handler reads the sink while the script's second line is running, so it sees just what
    // was flushed by then. It refers to the local sink, so the command must not be run after this
    // test's body ends.
    console.AddCommand(
        "delivered", [&](const Args&) { return Result::Value(sink.delivered); }, "");
    // After C++ unescaping the script holds \n inside quotes, which the tokenizer turns into a
    // real newline. The comparison therefore demands the first line complete with its line end.
    std::istringstream in("echo first\nexpect delivered == \"first\\n\"\n");
    EXPECT_EQ(console.RunScript(in, out), 0);
    EXPECT_EQ(sink.delivered, "first\nok\n");
}

// A name can be taken only once, must be a single word and needs a handler that can be called.
// Each breach throws at registration instead of waiting for the first use.
TEST_F(ConsoleScript, Registration) {
    EXPECT_TRUE(console.HasCommand("expect"));
    EXPECT_TRUE(console.HasCommand("get"));
    EXPECT_FALSE(console.HasCommand("frob"));
    EXPECT_THROW(console.AddCommand(
                     "get", [](const Args&) { return Result::Ok(); }, ""),
                 std::logic_error);
    EXPECT_THROW(console.AddCommand(
                     "two words", [](const Args&) { return Result::Ok(); }, ""),
                 std::invalid_argument);
    EXPECT_THROW(console.AddCommand("empty", nullptr, ""), std::invalid_argument);

    const std::vector<std::string> usage = console.Usage();
    // The size is asserted because the lines below index into the list. Entries come in name
    // order, boom, calc, echo, expect, fails, get, which puts get at index 5.
    ASSERT_EQ(usage.size(), 10u);  // the test's five, and expect, let, calc, help, echo
    EXPECT_EQ(usage[0], "boom");   // no usage given: the name stands in
    EXPECT_EQ(usage[5], "get KEY");
    EXPECT_EQ(console.Execute("help get", 1), "get KEY");
    EXPECT_EQ(console.Execute("help frob", 2), "ERROR 2: unknown command 'frob'");
}

}  // namespace

namespace {

// Lines that once took the process down (stack overflow, SIGFPE) or wrapped silently.
struct BadLineCase {
    const char* name;
    std::string line;
    // The text ERROR at the start selects how the row is checked; other text is the exact output
    // of a line that must succeed.
    std::string printed;  // the whole line printed, or a part of an ERROR line
};

// Repeats the let prefix depth times before one echo. Depth 8 is the deepest that must still run,
// while 10000 must be turned down by the limit rather than by running out of stack.
std::string NestedLets(int depth) {
    std::string line;
    for (int i = 0; i < depth; ++i) line += "let a ";
    return line + "echo hi";
}

// GoogleTest finds this by argument type and uses it to print a parameter, which keeps the
// megabyte line out of the test's messages.
void PrintTo(const BadLineCase& c, std::ostream* os) { *os << c.name; }

class ConsoleBadLineTest : public ::testing::TestWithParam<BadLineCase> {};

TEST_P(ConsoleBadLineTest, IsAnErrorOrAnExactValue) {
    const BadLineCase& c = GetParam();
    // A new interpreter for each row, without the fixture's commands: the lines need only let,
    // echo and calc.
    Interpreter console;
    const std::string out = console.Execute(c.line, 1);
    if (c.printed.rfind("ERROR", 0) == 0) {
        // The table leaves out the line number, so the check has two parts. ERROR division by zero
        // loses its first six characters, and division by zero is then searched for in a line that
        // must begin with ERROR 1: as printed.
        EXPECT_EQ(out.rfind("ERROR 1: ", 0), 0u) << out;
        EXPECT_NE(out.find(c.printed.substr(6)), std::string::npos) << out;
        EXPECT_EQ(console.ExitCode(), 2);
    } else {
        EXPECT_EQ(out, c.printed);
        EXPECT_EQ(console.ExitCode(), 0);
    }
}

// The long line is 5 bytes of echo and a space plus 1 << 20, or 1048576, which gives the 1048581
// in its message. The smallest integer divided by -1 would be 9223372036854775808, one more than
// 64 signed bits hold. Staying in integers is what makes the largest integer minus one exact, as a
// double could not hold that result.
INSTANTIATE_TEST_SUITE_P(
    Lines, ConsoleBadLineTest,
    ::testing::Values(
        BadLineCase{"ten thousand nested lets", NestedLets(10000), "ERROR let nested more than 8 deep"},
        BadLineCase{"eight nested lets still run", NestedLets(8), "hi"},
        BadLineCase{"a line of a megabyte", "echo " + std::string(1 << 20, 'x'),
                    "ERROR line of 1048581 bytes"},
        BadLineCase{"smallest integer divided by minus one", "calc -9223372036854775808 / -1",
                    "ERROR out of the 64-bit range"},
        BadLineCase{"largest integer plus one", "calc 9223372036854775807 + 1",
                    "ERROR out of the 64-bit range"},
        BadLineCase{"largest integer times two", "calc 9223372036854775807 * 2",
                    "ERROR out of the 64-bit range"},
        BadLineCase{"smallest integer minus one", "calc -9223372036854775808 - 1",
                    "ERROR out of the 64-bit range"},
        BadLineCase{"largest integer minus one is exact", "calc 9223372036854775807 - 1",
                    "9223372036854775806"},
        BadLineCase{"uneven division goes to doubles", "calc 9 / 2", "4.5"},
        BadLineCase{"integer text past 64 bits is a double", "calc 99999999999999999999 + 1", "1e+20"},
        BadLineCase{"a double that overflows", "calc 1e308 * 10", "ERROR the result is out of range"},
        BadLineCase{"a number past the double range", "calc 1e999 + 1", "ERROR a number is out of range"},
        BadLineCase{"division by zero", "calc 1 / 0", "ERROR division by zero"}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so division by zero becomes
        // division_by_zero. Names must still differ after this replacement. The cast is needed
        // because isalnum is undefined for negative char values.
        std::string name;
        for (char ch : std::string(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST(ConsoleLet, NestedLetsKeepTheValueUnderEveryName) {
    Interpreter console;
    // The inner let returns its value like other commands, so the outer one stores the same 12 and
    // 12 + 12 gives 24 below.
    EXPECT_EQ(console.Execute("let a let b echo 12", 1), "12");
    EXPECT_EQ(console.Execute("expect calc $a + $b == 24", 2), "ok");
    // An expect that holds has the value ok, and let can keep it like any other.
    EXPECT_EQ(console.Execute("let c expect echo 1 == 1", 3), "ok");
    EXPECT_EQ(console.Execute("echo $c", 4), "ok");
    EXPECT_EQ(console.ExitCode(), 0);
}

}  // namespace
