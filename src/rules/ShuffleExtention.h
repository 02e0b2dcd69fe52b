#pragma once
#include <utility>
#include <vector>

#include "platform/core/Random.h"

namespace vaults {

// Fisher–Yates from the back, with a fresh generator for every shuffle.
struct ShuffleExtention {
    template <class T>
    static void Shuffle(std::vector<T>& list, Random& random) {
        Random::Generator gen = random.NewGenerator();
        std::size_t n = list.size();
        while (n > 1) {
            const auto k = static_cast<std::size_t>(Random::Below(gen, static_cast<int>(n)));
            --n;
            std::swap(list[k], list[n]);
        }
    }
};

}  // namespace vaults
