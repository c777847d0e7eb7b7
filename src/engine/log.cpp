// Log lines: kept in memory for tests and the console, copied to stderr and the log file with a
// frame and game-time stamp.
#include "platform/log.h"

#include <cstdio>
#include <string>

namespace {
struct LogState {
    std::vector<std::string> lines;
    bool quiet = false;
    std::FILE* file = nullptr;
    std::function<void(long long&, double&)> stamp;
};
LogState& S() {
    static LogState s;
    return s;
}
constexpr std::size_t kMaxLines = 200000;
}  // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = S();
    if (s.lines.size() >= kMaxLines) s.lines.erase(s.lines.begin(), s.lines.begin() + kMaxLines / 2);
    s.lines.emplace_back(text);
    if (s.quiet && !s.file) return;
    long long frame = 0;
    double time = 0;
    if (s.stamp) s.stamp(frame, time);
    const char* tag = level == LogLevel::Info ? "info" : (level == LogLevel::Warning ? "warning" : "error");
    char head[96];
    std::snprintf(head, sizeof head, "[%lld %.3f] %s: ", frame, time, tag);
    if (!s.quiet) std::fprintf(stderr, "%s%.*s\n", head, static_cast<int>(text.size()), text.data());
    if (s.file) {
        std::fprintf(s.file, "%s%.*s\n", head, static_cast<int>(text.size()), text.data());
        std::fflush(s.file);
    }
}

const std::vector<std::string>& Log::Lines() { return S().lines; }

std::size_t Log::Count(std::string_view needle) {
    std::size_t n = 0;
    for (const auto& l : S().lines)
        if (l.find(needle) != std::string::npos) ++n;
    return n;
}

void Log::ClearMemory() { S().lines.clear(); }
void Log::SetQuiet(bool quiet) { S().quiet = quiet; }

void Log::SetFile(const std::string& path) {
    LogState& s = S();
    if (s.file) std::fclose(s.file);
    s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
}

void Log::SetStamp(std::function<void(long long&, double&)> stamp) { S().stamp = std::move(stamp); }
