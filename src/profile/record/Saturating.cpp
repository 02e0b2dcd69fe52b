#include "profile/record/Saturating.h"

#include <limits>
#include <string>

#include "platform/core/Console.h"
#include "platform/storage/PlayerPrefs.h"

namespace vaults {

int Saturating::Add(int value, std::int64_t amount, std::string_view what) {
    constexpr std::int64_t kMax = std::numeric_limits<int>::max();
    constexpr std::int64_t kMin = std::numeric_limits<int>::min();
    // Amounts come from the int range or a product of two ints, so the sum cannot leave int64.
    const std::int64_t sum = std::int64_t{value} + amount;
    if (sum >= kMin && sum <= kMax) return static_cast<int>(sum);
    const std::int64_t limit = sum > kMax ? kMax : kMin;
    if (Console* console = PlayerPrefs::Installed().console())
        console->Warning(std::string(what) + " stops at " + std::to_string(limit) + ": " + std::to_string(value) +
                         (amount < 0 ? " - " : " + ") + std::to_string(amount < 0 ? -amount : amount) + " is past the record's limit");
    return static_cast<int>(limit);
}

}  // namespace vaults
