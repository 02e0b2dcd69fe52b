/*
 * Hands out generators seeded from the clock or, once a seed is installed, from a master generator
 * whose position can be saved and restored.
 */
#include "platform/core/Random.h"

#include <chrono>

namespace vaults {

Random::Generator Random::NewGenerator() {
    if (master_) {
        ++stream_.drawn;
        return Generator(static_cast<Generator::result_type>((*master_)()));
    }
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    std::seed_seq seq{static_cast<std::uint32_t>(ticks), static_cast<std::uint32_t>(ticks >> 32)};
    return Generator(seq);
}

int Random::Below(Generator& gen, int n) {
    if (n <= 1) return 0;
    // Rejection sampling keeps the draw uniform and independent of the standard library.
    const std::uint32_t bound = static_cast<std::uint32_t>(n);
    // A multiple of bound: for n = 10 it is 4294967290, and the six values from there up are
    // redrawn, so each remainder stays equally likely.
    const std::uint32_t limit = static_cast<std::uint32_t>(0xFFFFFFFFu - (0xFFFFFFFFu % bound));
    std::uint32_t x;
    do {
        x = static_cast<std::uint32_t>(gen());
    } while (x >= limit);
    return static_cast<int>(x % bound);
}

int Random::Range(int lo, int hi) {
    Generator gen = NewGenerator();
    return lo + Below(gen, hi - lo);
}

void Random::Seed(std::uint64_t seed) {
    master_.emplace(seed);
    stream_ = Stream{seed, 0};
}

std::optional<Random::Stream> Random::stream() const {
    if (!master_) return std::nullopt;
    return stream_;
}

void Random::Resume(const Stream& stream) {
    Seed(stream.seed);
    // Each generator costs one master draw, so skipping that many lands on the next. Seed has
    // zeroed the count, so it is restored afterwards.
    master_->discard(stream.drawn);
    stream_.drawn = stream.drawn;
}

}  // namespace vaults
