#pragma once
#include <cstdint>
#include <optional>
#include <random>

namespace vaults {

// Source of pseudo-random generators. By default every generator is freshly seeded from the
// clock; a test or the simulator can install a seed so every draw becomes reproducible.
class Random {
public:
    using Generator = std::mt19937;

    Generator NewGenerator();
    // A uniform integer in [0, n) from the given generator; the same draw on every platform.
    static int Below(Generator& gen, int n);
    // One draw from a fresh generator: a uniform integer in [lo, hi).
    int Range(int lo, int hi);

    void Seed(std::uint64_t seed);
    void Unseed() { master_.reset(); }
    bool seeded() const { return master_.has_value(); }

private:
    std::optional<std::mt19937_64> master_;
};

}  // namespace vaults
