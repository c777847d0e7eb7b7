// libFuzzer target: the compact number format and its rounding over any number and digit count.
// Nothing may crash or overflow, and a formatted number is never "nan" or "inf".
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/log.h"
#include "wallet/NumberFormat.h"

namespace {
constexpr std::string_view kUnits[] = {"", "K", "M", "B", "T", "aa", "ab", "ac", "ad"};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (Log::SetQuiet(true), true);
    (void)quiet;
    std::int64_t number = 0;
    std::int32_t digits = 0;
    float value = 0;
    if (size < sizeof number + sizeof digits) return 0;
    std::memcpy(&number, data, sizeof number);
    std::memcpy(&digits, data + sizeof number, sizeof digits);
    if (size >= sizeof number + sizeof digits + sizeof value)
        std::memcpy(&value, data + sizeof number + sizeof digits, sizeof value);
    const std::string text = NumberFormat::Compact(number, digits, kUnits, ".");
    if (text.empty() || text.find("nan") != std::string::npos || text.find("inf") != std::string::npos)
        std::abort();
    (void)NumberFormat::Round(value, digits);
    Log::ClearMemory();
    return 0;
}
