// The unbiased clock: the current date and time, which moving the device clock cannot change.
//
// What the local stand-in guarantees:
// - Within one boot of the machine, time advances exactly as the boot-time clock (monotonic,
//   counting suspend) does, whatever happens to the wall clock: moving it backwards or forwards
//   changes nothing, and elapsed time is never negative.
// - Across restarts of the game within one boot, the same holds: the anchor (wall time at a
//   boot-clock reading, with the boot id) is kept in clock.json in the data directory.
// - Across a reboot the boot clock starts over, so the new anchor is taken from the wall clock,
//   but never earlier than the last time this clock handed out and saved: the clock never runs
//   backwards. What it cannot see is a wall clock moved forwards while the machine was off (or
//   before the first start): that time counts as elapsed.
// Without a data directory the anchor lives for the process only.
#pragma once
#include <cstdint>
#include <memory>

class ClockBackend {
public:
    virtual ~ClockBackend() = default;
    // Seconds since 1970-01-01 UTC.
    virtual double Now() = 0;
};

class UnbiasedClock {
public:
    // Seconds since 1970-01-01 UTC (fractional).
    static double Now();
    // 100-nanosecond ticks since 0001-01-01 00:00 UTC (proleptic Gregorian), UTC.
    static std::int64_t UtcNowTicks();
    // The same in local time: UTC ticks plus the local time zone's offset at this moment.
    static std::int64_t LocalNowTicks();
    // The local zone's offset from universal time now, in ticks (whole seconds, one reading).
    static std::int64_t LocalOffsetTicks();
    // Unix seconds <-> ticks since year 1.
    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    static constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01 in ticks
    static std::int64_t ToTicks(double unixSeconds);
    static double FromTicks(std::int64_t ticks);

    // Replaces the backend (a test fake); null puts the local stand-in back (also on reset).
    static void Install(std::unique_ptr<ClockBackend> backend);
};
