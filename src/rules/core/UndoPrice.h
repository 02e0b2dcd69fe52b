#pragma once
#include <cstdint>
#include <limits>

namespace vaults::rules {

// The gold an undo costs: kFirst in every match, times kGrowth for each undo bought, held at
// the int range's top, as a price wrapped negative would pay the player for an undo.
struct UndoPrice {
    static constexpr int kFirst = 2;
    static constexpr int kGrowth = 2;

    // What the next undo costs more than this one; past the int range for a price near its top.
    static constexpr std::int64_t Rise(int price) { return std::int64_t{price} * (kGrowth - 1); }

    // The price after one more undo, held to the int range as the record's sums are.
    static constexpr int Next(int price) {
        constexpr std::int64_t kTop = std::numeric_limits<int>::max();
        constexpr std::int64_t kBottom = std::numeric_limits<int>::min();
        const std::int64_t next = std::int64_t{price} + Rise(price);
        return static_cast<int>(next > kTop ? kTop : next < kBottom ? kBottom : next);
    }

    // The dearest price growing reaches before it is held at the top.
    static constexpr int LastGrown() {
        int price = kFirst;
        while (Next(price) / kGrowth == price) price = Next(price);
        return price;
    }

    // Whether growing from kFirst reaches price exactly (the held top is not among them).
    static constexpr bool Grown(int price) {
        const int last = LastGrown();
        for (int p = kFirst; p <= price; p = Next(p)) {
            if (p == price) return true;
            if (p == last) break;
        }
        return false;
    }
};

}  // namespace vaults::rules
