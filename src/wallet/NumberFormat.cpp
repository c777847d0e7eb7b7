// Compact number format and its rounding, in single precision.
#include "wallet/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/log.h"

// The scaled value passes through a 32-bit integer, so with 2 digits anything past about 21474836
// is clamped. Negative digits round left of the point: 1234 with -2 gives 12.34, then 12, then
// 1200.
float NumberFormat::Round(float value, int digits) {
    if (digits < -kMaxRoundDigits || digits > kMaxRoundDigits) {
        Log::Error("Round: " + std::to_string(digits) + " digits is out of range");
        digits = std::clamp(digits, -kMaxRoundDigits, kMaxRoundDigits);
    }
    float p = std::pow(10.0f, static_cast<float>(digits));
    // Halves move toward positive infinity, so 2.5 becomes 3 but -2.5 becomes -2.
    float r = std::floor(value * p + 0.5f);
    std::int32_t n;
    // NaN and out-of-range values are sorted out before the cast, because converting them to an
    // integer is undefined.
    if (std::isnan(r))
        n = 0;
    else if (r >= 2147483648.0f)
        n = std::numeric_limits<std::int32_t>::max();
    else if (r < -2147483648.0f)
        n = std::numeric_limits<std::int32_t>::min();
    else
        n = static_cast<std::int32_t>(r);
    return static_cast<float>(n) / p;
}

std::string NumberFormat::Compact(std::int64_t number, int digits, std::span<const std::string_view> units,
                                  std::string_view decimalSeparator) {
    if (digits < 0 || digits > kMaxDigits) {
        Log::Error("NumDispose: " + std::to_string(digits) + " digits is out of range (0 to " +
                   std::to_string(kMaxDigits) + ")");
        digits = std::clamp(digits, 0, kMaxDigits);
    }
    float x = static_cast<float>(number);
    std::size_t i = 0;
    if (number < -999 || number > 999) {
        do {
            x /= 1000.0f;
            ++i;
        } while (x >= 1000.0f || x <= -1000.0f);
    }
    // An empty table also ends here, even for 0, so units[i] below is in range.
    if (i >= units.size()) {
        Log::Error("超出单位表中的最大单位");
        return std::to_string(number);
    }
    char buf[64];
    // The unit was chosen before rounding and is not chosen again: 999999 becomes 999.999, rounds
    // to 1000 and prints as "1000K". General format drops trailing zeros.
    auto res = std::to_chars(buf, buf + sizeof buf, Round(x, digits), std::chars_format::general, 7);
    std::string out;
    out.reserve(static_cast<std::size_t>(res.ptr - buf) + units[i].size() + decimalSeparator.size());
    for (const char* c = buf; c != res.ptr; ++c) {
        if (*c == '.')
            out += decimalSeparator;
        else
            out += *c;
    }
    out += units[i];
    return out;
}
