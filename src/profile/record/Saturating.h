#pragma once
#include <cstdint>
#include <string_view>

namespace vaults {

// Sums on the record's 32-bit balances and counters. A sum past the integer's range stops at
// the limit it passed, with one log line, instead of wrapping round to the other sign.
class Saturating {
public:
    // value + amount, held to the int range; what names the value in the log line.
    static int Add(int value, std::int64_t amount, std::string_view what);
};

}  // namespace vaults
