#pragma once

#include <cstdint>

// The measuring system's quantisation noise: uniform integers 0 to 32767 from a small generator
// of the model's own (splitmix64), so a seeded run repeats exactly on every machine and library.
class QuantisationNoise {
public:
    static constexpr int kMaximum = 32767;

    void Seed(std::uint64_t seed) { state_ = seed; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool Enabled() const { return enabled_; }

    std::int32_t Next() {
        state_ += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<std::int32_t>(z >> 49);
    }

private:
    std::uint64_t state_ = 0;
    bool enabled_ = true;
};
