// The compact number format of every money label: a number divided down by 1000 until it fits,
// rounded half up in single precision, printed with at most 7 significant digits and followed
// by its unit suffix ("1.23K", "45M", "1000K").
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct NumberFormat {
    // Digits after the point that Compact takes: past 6, the 32-bit rounding clamps mantissas.
    static constexpr int kMaxDigits = 6;
    // Powers of ten that a float holds.
    static constexpr int kMaxRoundDigits = 38;

    // `units[i]` stands for 1000^i. A number whose unit lies past the table logs
    // "超出单位表中的最大单位" and comes back in plain decimal. Digits outside 0 to kMaxDigits
    // are an error: logged, and the nearest end is used.
    static std::string Compact(std::int64_t number, int digits, std::span<const std::string_view> units,
                               std::string_view decimalSeparator);
    // floor(value x 10^digits + 0.5), clamped to 32 bits, divided by 10^digits; halves go up.
    // Digits beyond +-kMaxRoundDigits are an error: logged, and the nearest end is used.
    static float Round(float value, int digits);
};
