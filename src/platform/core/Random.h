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

    // Where a seeded stream stands: its seed and how many generators it has handed out.
    struct Stream {
        std::uint64_t seed = 0;
        std::uint64_t drawn = 0;
        bool operator==(const Stream&) const = default;
    };
    // nullopt while unseeded (every generator comes from the clock).
    std::optional<Stream> stream() const;
    // Seeds and fast-forwards, so the next generator is the one the stream would hand out next.
    void Resume(const Stream& stream);

private:
    std::optional<std::mt19937_64> master_;
    Stream stream_;
};

}  // namespace vaults
