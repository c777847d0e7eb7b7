// The game's built-in sounds, registered as resources "Sounds/click", "Sounds/cash",
// "Sounds/success", "Sounds/fail" and the music loop "Sounds/music". Each is synthesised on
// first load; a file assets/sounds/<name>.wav, when present, is loaded instead.
#include <cmath>
#include <cstdint>
#include <filesystem>

#include "platform/audio.h"
#include "platform/resources.h"

namespace {
constexpr double kTau = 6.283185307179586;

double Sine(double hz, double t) { return std::sin(kTau * hz * t); }

// Attack-decay envelope starting at `start`: a short linear rise, then exponential decay.
double Envelope(double t, double start, double attack, double decayRate) {
    double x = t - start;
    if (x < 0) return 0;
    double rise = x < attack ? x / attack : 1.0;
    return rise * std::exp(-decayRate * x);
}

// Deterministic white noise in [-1, 1] (the game's random state stays untouched).
struct Noise {
    std::uint32_t state = 0x9E3779B9u;
    double operator()() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483647.5 - 1.0;
    }
};

std::shared_ptr<AudioClip> Click() {
    auto noise = std::make_shared<Noise>();
    return AudioClip::Synthesize("click", 0.06f, [noise](double t) {
        double tick = (*noise)() * std::exp(-t * 900.0) * 0.35;
        double tone = Sine(1500.0, t) * Envelope(t, 0.0, 0.001, 90.0) * 0.5;
        return static_cast<float>(tick + tone);
    });
}

std::shared_ptr<AudioClip> Cash() {
    auto noise = std::make_shared<Noise>();
    return AudioClip::Synthesize("cash", 0.7f, [noise](double t) {
        double drawer = (*noise)() * Envelope(t, 0.0, 0.002, 60.0) * 0.3;
        auto bell = [t](double start, double hz) {
            double e = Envelope(t, start, 0.003, 6.0);
            return e * (Sine(hz, t) + 0.6 * Sine(hz * 1.5, t) + 0.3 * Sine(hz * 2.76, t));
        };
        return static_cast<float>(drawer + 0.18 * (bell(0.04, 2637.0) + bell(0.12, 3136.0)));
    });
}

std::shared_ptr<AudioClip> Success() {
    return AudioClip::Synthesize("success", 0.8f, [](double t) {
        const double notes[] = {523.25, 659.25, 783.99, 1046.5};
        double s = 0;
        for (int i = 0; i < 4; ++i) {
            double e = Envelope(t, 0.09 * i, 0.005, i == 3 ? 4.0 : 9.0);
            s += e * (Sine(notes[i], t) + 0.3 * Sine(notes[i] * 2, t) + 0.1 * Sine(notes[i] * 3, t));
        }
        return static_cast<float>(0.22 * s);
    });
}

std::shared_ptr<AudioClip> Fail() {
    return AudioClip::Synthesize("fail", 0.6f, [](double t) {
        auto note = [t](double start, double length, double hz) {
            double x = t - start;
            if (x < 0 || x > length) return 0.0;
            double env = std::min(1.0, x / 0.01) * std::min(1.0, (length - x) / 0.05);
            double f = hz * (1.0 + 0.015 * std::sin(kTau * 6.0 * x));
            double phase = std::fmod(f * x, 1.0);
            double triangle = 4.0 * std::fabs(phase - 0.5) - 1.0;
            return env * (0.7 * triangle + 0.3 * Sine(f, x));
        };
        return static_cast<float>(0.3 * (note(0.0, 0.2, 392.0) + note(0.22, 0.36, 311.13)));
    });
}

// Eight seconds of plucked chords (C, Am, F, G) over a soft pad; ends where it starts.
std::shared_ptr<AudioClip> Music() {
    return AudioClip::Synthesize("music", 8.0f, [](double t) {
        static const double chords[4][3] = {{261.63, 329.63, 392.00},
                                            {220.00, 261.63, 329.63},
                                            {174.61, 220.00, 261.63},
                                            {196.00, 246.94, 293.66}};
        int bar = std::min(3, static_cast<int>(t / 2.0));
        const double* c = chords[bar];
        double barStart = bar * 2.0;
        double pad = 0;
        double barEnv = std::min(1.0, (t - barStart) / 0.3) * std::min(1.0, (barStart + 2.0 - t) / 0.3);
        for (int i = 0; i < 3; ++i) pad += Sine(c[i] * 0.5, t);
        // The current eighth note and the tail of the one before it (no click at the change).
        const int pattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
        int step = static_cast<int>((t - barStart) / 0.25);
        double pluck = 0;
        for (int k = step - 1; k <= step; ++k) {
            if (k < 0) continue;  // each bar starts fresh: the pad fades there too
            double hz = c[pattern[k & 7]] * 2.0;
            double e = Envelope(t, barStart + k * 0.25, 0.004, 14.0);
            pluck += e * (Sine(hz, t) + 0.25 * Sine(hz * 2, t));
        }
        return static_cast<float>(0.05 * pad * barEnv + 0.18 * pluck);
    });
}

void Add(const char* name, std::shared_ptr<AudioClip> (*make)()) {
    std::string stem = name;
    Resources::Register<AudioClip>("Sounds/" + stem, [stem, make]() -> std::shared_ptr<AudioClip> {
        std::string file = Resources::AssetDir() + "/sounds/" + stem + ".wav";
        std::error_code ec;
        if (std::filesystem::exists(file, ec))
            if (auto loaded = AudioClip::LoadWAV(file)) return loaded;
        return make();
    });
}

const bool kRegistered = (Add("click", Click), Add("cash", Cash), Add("success", Success), Add("fail", Fail),
                          Add("music", Music), true);
}  // namespace
