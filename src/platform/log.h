// Logging: info, warning and error lines to stderr and to the log file, each stamped with the
// frame number and game time. The newest lines (up to 20,000, 4 MiB) are also kept in memory so
// tests and the console can count and read them. A line longer than 4 KiB is cut; a line
// repeated back to back is written out once, followed by a count of its repeats; the log file is
// moved to "<file>.1" (replacing the one before) when it passes 8 MiB.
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

    // The lines kept (text only, without the stamp), oldest first.
    static const std::vector<std::string>& Lines();
    // Number of kept lines whose text contains `needle`.
    static std::size_t Count(std::string_view needle);
    static void ClearMemory();

    // Where lines go besides memory. Quiet drops the stderr copy.
    static void SetQuiet(bool quiet);
    static void SetFile(const std::string& path);  // empty closes the file
    // The stamp provider: frame number and game time (the engine installs it).
    static void SetStamp(std::function<void(long long& frame, double& time)> stamp);
};
