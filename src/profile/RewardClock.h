#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Culture.h"

namespace vaults {

class Console;

// The stored moment of the next daily reward ("7/15/2020 10:00:00 AM", local time) and the
// countdown to it, shared by the reward window and the menu header.
class RewardClock {
public:
    using TimePoint = Culture::TimePoint;

    struct Left {
        bool readable = false;  // false: the stored text is not a moment; it counts as passed
        double seconds = -1;    // until the moment, with fractions; negative once it has passed
        std::string text;       // hours (0 to 23), minutes, seconds: "9:30:0"
    };

    // 10:00 in the morning of the given day.
    static std::string MomentOn(const Culture::LocalDateTime& day);
    static std::string Today(TimePoint now);
    static std::string Tomorrow(TimePoint now);

    static Left Until(std::string_view stored, TimePoint now);

    // Until, for a caller that asks every frame: the stored text is read into a moment again only
    // when it changes (reading it takes the zone's rules, which the C library looks up on disk).
    class Reader {
    public:
        Left Until(std::string_view stored, TimePoint now);

    private:
        bool read_ = false;
        std::string stored_;
        std::optional<std::int64_t> moment_;
    };

    // The countdown a window shows every frame: its text goes to `text`, and an unreadable stored
    // value is warned about once, as `owner` says what follows.
    struct Countdown {
        std::string owner;    // "Header"
        std::string outcome;  // "the reward shows as ready"
        std::optional<std::string> toldUnreadable;
        Reader reader;

        double SecondsLeft(const std::string& stored, TimePoint now, Console& console, std::string& text);
    };
    // Whole days are left out: 33 h 30 min gives "9:30:0".
    static std::string SpanText(std::chrono::microseconds span);

private:
    static std::optional<std::int64_t> Moment(std::string_view stored);
    static Left UntilMoment(std::optional<std::int64_t> moment, TimePoint now);
};

}  // namespace vaults
