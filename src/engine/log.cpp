// Log lines: kept in memory for tests and the console, copied to stderr and the log file with a
// frame and game-time stamp. Memory keeps the newest lines within a line and byte budget; the
// file is rotated to "<file>.1" when it grows past its cap; a line repeated back to back is
// written once and then counted.
#include "platform/log.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {
constexpr std::size_t kMaxLines = 20000;           // kept in memory ...
constexpr std::size_t kMaxMemoryBytes = 4u << 20;  // ... and at most this much text
constexpr std::size_t kMaxLineBytes = 4096;        // longer lines are cut
constexpr long kMaxFileBytes = 8l << 20;           // then the file moves to "<file>.1"
constexpr long long kRepeatReport = 10000;         // a long run of repeats is reported as it goes

struct LogState {
    std::vector<std::string> lines;
    std::size_t bytes = 0;  // text held in `lines`
    bool quiet = false;
    std::FILE* file = nullptr;
    std::string path;
    long fileBytes = 0;
    std::function<void(long long&, double&)> stamp;
    // The last line written out, and how often it came again since.
    std::string last;
    LogLevel lastLevel = LogLevel::Info;
    long long repeats = 0;
};
LogState& S() {
    static LogState s;
    return s;
}

const char* Tag(LogLevel level) {
    return level == LogLevel::Info ? "info" : (level == LogLevel::Warning ? "warning" : "error");
}

void Remember(std::string_view text) {
    LogState& s = S();
    if (s.lines.size() >= kMaxLines || s.bytes > kMaxMemoryBytes) {
        // Drop the oldest quarter at once, so dropping costs little per line.
        std::size_t drop = s.lines.size() / 4 + 1;
        for (std::size_t i = 0; i < drop; ++i) s.bytes -= s.lines[i].size();
        s.lines.erase(s.lines.begin(), s.lines.begin() + static_cast<long>(drop));
    }
    s.lines.emplace_back(text);
    s.bytes += text.size();
}

void Rotate() {
    LogState& s = S();
    std::fclose(s.file);
    std::error_code ec;
    std::filesystem::rename(s.path, s.path + ".1", ec);
    s.file = std::fopen(s.path.c_str(), ec ? "a" : "w");
    s.fileBytes = 0;
}

void Emit(LogLevel level, std::string_view text) {
    LogState& s = S();
    long long frame = 0;
    double time = 0;
    if (s.stamp) s.stamp(frame, time);
    char head[96];
    std::snprintf(head, sizeof head, "[%lld %.3f] %s: ", frame, time, Tag(level));
    if (!s.quiet) std::fprintf(stderr, "%s%.*s\n", head, static_cast<int>(text.size()), text.data());
    if (s.file) {
        int n = std::fprintf(s.file, "%s%.*s\n", head, static_cast<int>(text.size()), text.data());
        std::fflush(s.file);
        if (n > 0) s.fileBytes += n;
        if (s.fileBytes > kMaxFileBytes) Rotate();
    }
}

void ReportRepeats() {
    LogState& s = S();
    if (s.repeats == 0) return;
    const std::string note = "(the line before repeated " + std::to_string(s.repeats) + " more times)";
    s.repeats = 0;
    Emit(s.lastLevel, note);
}
}  // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = S();
    std::string cut;
    if (text.size() > kMaxLineBytes) {
        std::size_t end = kMaxLineBytes;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;  // whole characters
        cut = std::string(text.substr(0, end)) + "... (" + std::to_string(text.size()) + " bytes)";
        text = cut;
    }
    Remember(text);
    if (s.quiet && !s.file) return;
    if (level == s.lastLevel && text == s.last) {
        if (++s.repeats >= kRepeatReport) ReportRepeats();
        return;
    }
    ReportRepeats();
    s.last.assign(text);
    s.lastLevel = level;
    Emit(level, text);
}

const std::vector<std::string>& Log::Lines() { return S().lines; }

std::size_t Log::Count(std::string_view needle) {
    std::size_t n = 0;
    for (const auto& l : S().lines)
        if (l.find(needle) != std::string::npos) ++n;
    return n;
}

void Log::ClearMemory() {
    S().lines.clear();
    S().bytes = 0;
}
void Log::SetQuiet(bool quiet) { S().quiet = quiet; }

void Log::SetFile(const std::string& path) {
    LogState& s = S();
    ReportRepeats();
    s.last.clear();
    if (s.file) std::fclose(s.file);
    s.path = path;
    s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
    s.fileBytes = s.file && std::fseek(s.file, 0, SEEK_END) == 0 ? std::ftell(s.file) : 0;
    if (s.fileBytes > kMaxFileBytes) Rotate();
}

void Log::SetStamp(std::function<void(long long&, double&)> stamp) { S().stamp = std::move(stamp); }
