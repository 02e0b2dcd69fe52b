// The stored moment of the next daily reward ("next_reward"), read by the reward window, the
// menu header and the notification, and the calendar behind it.
#include <chrono>
#include <string>

#include "FuzzSupport.h"
#include "platform/core/Culture.h"
#include "profile/RewardClock.h"

using namespace vaults;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::Bytes(data, size);
    static const Culture::TimePoint now = *Culture::FromLocal({2026, 12, 23, 11, 0, 0});

    const RewardClock::Left left = RewardClock::Until(text, now);
    if (const auto local = Culture::ParseGeneral(text)) {
        VAULTS_FUZZ_CHECK(left.readable);
        // What is read writes back as the same moment.
        const auto again = Culture::ParseGeneral(Culture::FormatGeneral(*local));
        VAULTS_FUZZ_CHECK(again && again->year == local->year && again->month == local->month && again->day == local->day &&
                          again->hour == local->hour && again->minute == local->minute && again->second == local->second);
        const auto next = Culture::NextDay(*local);
        (void)RewardClock::MomentOn(next);
        // A moment on a later day than today is never open.
        if (local->year > 2026) VAULTS_FUZZ_CHECK(left.seconds > 0);
    } else {
        VAULTS_FUZZ_CHECK(!left.readable && left.seconds < 0);
    }
    return 0;
}
