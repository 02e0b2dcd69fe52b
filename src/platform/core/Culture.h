#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vaults {

// Dates and times read and written the en-US way on every device, in the device's time zone:
// "12/23/2026 1:05:09 AM" (month/day/year, 12-hour clock, no leading zeros but in minutes and seconds).
class Culture {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    struct LocalDateTime {
        int year = 0, month = 0, day = 0;      // month 1..12, day 1..31
        int hour = 0, minute = 0, second = 0;  // 24-hour clock
    };

    // "M/D/YYYY h:mm:ss AM" (the general date with long time); also accepts the date alone.
    static std::optional<LocalDateTime> ParseGeneral(std::string_view text);
    static std::string FormatGeneral(const LocalDateTime& t);
    static std::string FormatShortDate(const LocalDateTime& t);  // "M/D/YYYY"

    // Between wall-clock instants and local calendar times (the device's time zone).
    static LocalDateTime ToLocal(TimePoint t);
    // Nothing when the time does not exist or lies beyond what a TimePoint holds (about 1678 to 2261).
    static std::optional<TimePoint> FromLocal(const LocalDateTime& t);
    // Seconds since 1970 of a local time, for every year 1 to 9999.
    static std::optional<std::int64_t> SecondsFromLocal(const LocalDateTime& t);
    // The calendar day after the given one (month and year ends included).
    static LocalDateTime NextDay(const LocalDateTime& t);
};

}  // namespace vaults
