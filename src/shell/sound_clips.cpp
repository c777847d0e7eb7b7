// The game's own effect clips, synthesised on first load and registered as "Sounds/print" (the
// press stamping a sheet), "Sounds/knife" (a stack cut), "Sounds/coin" (notes landing in the
// cash box) and "Sounds/merge" (two seals becoming one). The click and the music loop come with
// the engine ("Sounds/click", "Sounds/music").
#include <cmath>
#include <cstdint>
#include <memory>

#include "platform/audio.h"
#include "platform/resources.h"

namespace {
constexpr double kTau = 6.283185307179586;

double Decay(double t, double start, double rate) { return t < start ? 0.0 : std::exp(-rate * (t - start)); }
double Rise(double t, double start, double attack) {
    double x = t - start;
    return x <= 0 ? 0.0 : (x < attack ? x / attack : 1.0);
}

// Deterministic noise in [-1, 1].
struct Noise {
    std::uint32_t state;
    explicit Noise(std::uint32_t seed) : state(seed) {}
    double operator()() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483647.5 - 1.0;
    }
};

// A low thump whose pitch drops, under a short papery slap.
std::shared_ptr<AudioClip> Print() {
    auto noise = std::make_shared<Noise>(0x1234567u);
    auto low = std::make_shared<double>(0.0);
    return AudioClip::Synthesize("print", 0.28f, [noise, low](double t) {
        double phase = kTau * (48.0 * t + 40.0 * (1.0 - std::exp(-t * 30.0)) / 30.0);
        double body = std::sin(phase) * Rise(t, 0, 0.002) * Decay(t, 0, 16.0);
        // One-pole low-pass on the noise: a dull slap rather than a hiss.
        *low += 0.25 * ((*noise)() - *low);
        double slap = *low * Rise(t, 0, 0.001) * Decay(t, 0, 70.0);
        return static_cast<float>(0.55 * body + 0.5 * slap);
    });
}

// A bright swish with a thin ring of the blade.
std::shared_ptr<AudioClip> Knife() {
    auto noise = std::make_shared<Noise>(0xBADC0DEu);
    auto prev = std::make_shared<double>(0.0);
    return AudioClip::Synthesize("knife", 0.16f, [noise, prev](double t) {
        double n = (*noise)();
        double high = n - *prev;  // first difference: the high end of the noise
        *prev = n;
        double swish = high * Rise(t, 0, 0.01) * Decay(t, 0.01, 40.0);
        double ring = std::sin(kTau * 2350.0 * t) * Rise(t, 0.02, 0.002) * Decay(t, 0.02, 30.0);
        return static_cast<float>(0.22 * swish + 0.12 * ring);
    });
}

// Two small coins touching: inharmonic partials, the second strike a little later and softer.
std::shared_ptr<AudioClip> Coin() {
    return AudioClip::Synthesize("coin", 0.4f, [](double t) {
        auto strike = [t](double start, double base, double gain) {
            if (t < start) return 0.0;
            double x = t - start;
            double s = std::sin(kTau * base * x) * std::exp(-x * 14.0) +
                       0.6 * std::sin(kTau * base * 1.53 * x) * std::exp(-x * 20.0) +
                       0.35 * std::sin(kTau * base * 2.24 * x) * std::exp(-x * 28.0);
            return gain * s * std::min(1.0, x / 0.0015);
        };
        return static_cast<float>(0.22 * (strike(0.0, 3150.0, 1.0) + strike(0.055, 3420.0, 0.7)));
    });
}

// A rising two-note bell: the seals come together.
std::shared_ptr<AudioClip> Merge() {
    return AudioClip::Synthesize("merge", 0.8f, [](double t) {
        auto bell = [t](double start, double hz) {
            if (t < start) return 0.0;
            double x = t - start;
            double env = std::min(1.0, x / 0.004) * std::exp(-x * 5.0);
            return env * (std::sin(kTau * hz * x) + 0.4 * std::sin(kTau * hz * 2.0 * x) +
                          0.15 * std::sin(kTau * hz * 3.01 * x));
        };
        return static_cast<float>(0.2 * (bell(0.0, 659.25) + bell(0.11, 987.77)));
    });
}

void Add(const char* path, std::shared_ptr<AudioClip> (*make)()) {
    if (!Resources::Has(path)) Resources::Register<AudioClip>(path, [make] { return make(); });
}

const bool kRegistered [[maybe_unused]] = (Add("Sounds/print", Print), Add("Sounds/knife", Knife),
                                           Add("Sounds/coin", Coin), Add("Sounds/merge", Merge), true);

}  // namespace
