// The game's one seeded random generator (--seed N; the clock by default).
#pragma once
#include <cstdint>

class Random {
public:
    static void InitState(std::uint64_t seed);
    static std::uint64_t seed();
    static int Range(int minInclusive, int maxExclusive);  // max > min, else min
    static float Range(float minInclusive, float maxInclusive);
    static float value();  // [0, 1]
    static std::uint32_t Next();
};
