// Logging: info, warning and error lines to stderr and to the log file, each stamped with the
// frame number and game time. Every line is also kept in memory so tests and the console can
// count and read them.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Lines written so far (text only, without the stamp), oldest first.
    static const std::vector<std::string>& Lines();
    // Number of lines so far whose text contains `needle`.
    static std::size_t Count(std::string_view needle);
    static void ClearMemory();

    // Where lines go besides memory. Quiet drops the stderr copy.
    static void SetQuiet(bool quiet);
    static void SetFile(const std::string& path);  // empty closes the file
    // The stamp provider: frame number and game time (the engine installs it).
    static void SetStamp(std::function<void(long long& frame, double& time)> stamp);
};
