/*
 * Converts between en-US text, calendar fields and time points. Text is parsed and formatted field
 * by field, so the device's language settings do not shape it. The time zone comes in through the
 * C library, in ToLocal and SecondsFromLocal; FromLocal builds on the latter and adds a range
 * check.
 */
#include "platform/core/Culture.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>

namespace vaults {

namespace {

// Takes at most maxDigits digits from i on and leaves i at the first character not taken; false if
// there was no digit. The limit keeps out from overflowing, and a longer number fails at the
// separator: "123/" read with two digits stops at the 3, where Expect wants '/'.
bool ReadInt(std::string_view s, std::size_t& i, int& out, int maxDigits) {
    const std::size_t start = i;
    out = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && i - start < static_cast<std::size_t>(maxDigits))
        out = out * 10 + (s[i++] - '0');
    return i > start;
}

bool Expect(std::string_view s, std::size_t& i, char c) {
    if (i < s.size() && s[i] == c) {
        ++i;
        return true;
    }
    return false;
}

// The month must be 1 to 12, as it indexes the table. 2000 and 2024 are leap years, 1900 is not.
int DaysIn(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

std::optional<Culture::LocalDateTime> Culture::ParseGeneral(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    LocalDateTime t;
    std::size_t i = 0;
    if (!ReadInt(s, i, t.month, 2) || !Expect(s, i, '/') || !ReadInt(s, i, t.day, 2) || !Expect(s, i, '/') || !ReadInt(s, i, t.year, 4))
        return std::nullopt;
    // The month is tested before DaysIn is called, so a month of 0 or 13 never reaches its table.
    if (t.month < 1 || t.month > 12 || t.year < 1 || t.day < 1 || t.day > DaysIn(t.year, t.month)) return std::nullopt;
    // A date alone means midnight: the time fields keep their zeros.
    if (i == s.size()) return t;
    if (!Expect(s, i, ' ')) return std::nullopt;
    int hour12 = 0;
    if (!ReadInt(s, i, hour12, 2) || !Expect(s, i, ':') || !ReadInt(s, i, t.minute, 2) || !Expect(s, i, ':') ||
        !ReadInt(s, i, t.second, 2) || !Expect(s, i, ' '))
        return std::nullopt;
    const std::string_view ampm = s.substr(i);
    if (hour12 < 1 || hour12 > 12 || t.minute > 59 || t.second > 59) return std::nullopt;
    // 12 AM is hour 0 and 12 PM is hour 12; any other PM hour gains 12, so 1 PM becomes 13.
    if (ampm == "AM")
        t.hour = hour12 == 12 ? 0 : hour12;
    else if (ampm == "PM")
        t.hour = hour12 == 12 ? 12 : hour12 + 12;
    else
        return std::nullopt;
    return t;
}

std::string Culture::FormatShortDate(const LocalDateTime& t) {
    return std::to_string(t.month) + "/" + std::to_string(t.day) + "/" + std::to_string(t.year);
}

std::string Culture::FormatGeneral(const LocalDateTime& t) {
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
    char tail[32];
    std::snprintf(tail, sizeof tail, " %d:%02d:%02d %s", hour12, t.minute, t.second, t.hour < 12 ? "AM" : "PM");
    return FormatShortDate(t) + tail;
}

Culture::LocalDateTime Culture::ToLocal(TimePoint tp) {
    const std::time_t tt = std::chrono::system_clock::to_time_t(tp);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::optional<std::int64_t> Culture::SecondsFromLocal(const LocalDateTime& t) {
    if (t.year < 1 || t.year > 9999) return std::nullopt;
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    tm.tm_isdst = -1;  // the zone's own rule for that date
    // A stale errno would make a genuine -1 look like a failure below.
    errno = 0;
    const std::time_t tt = std::mktime(&tm);
    // -1 is also 23:59:59 on 31 December 1969 in a zone at UTC.
    if (tt == static_cast<std::time_t>(-1) && errno != 0) return std::nullopt;
    return static_cast<std::int64_t>(tt);
}

std::optional<Culture::TimePoint> Culture::FromLocal(const LocalDateTime& t) {
    const auto s = SecondsFromLocal(t);
    // A TimePoint counts nanoseconds in 64 bits: converting a time outside its span would overflow.
    using Seconds = std::chrono::duration<std::int64_t>;
    // One second is given up at each end, so that the conversion back to the finer unit stays
    // inside the limits.
    constexpr auto lo = std::chrono::duration_cast<Seconds>(TimePoint::duration::min()).count() + 1;
    constexpr auto hi = std::chrono::duration_cast<Seconds>(TimePoint::duration::max()).count() - 1;
    if (!s || *s < lo || *s > hi) return std::nullopt;
    return TimePoint(std::chrono::duration_cast<TimePoint::duration>(Seconds(*s)));
}

// Works on the calendar fields and keeps the time of day, so a day of 23 or 25 hours makes no
// difference: 12/31/2026 gives 1/1/2027.
Culture::LocalDateTime Culture::NextDay(const LocalDateTime& t) {
    LocalDateTime n = t;
    if (++n.day > DaysIn(n.year, n.month)) {
        n.day = 1;
        if (++n.month > 12) {
            n.month = 1;
            ++n.year;
        }
    }
    return n;
}

}  // namespace vaults
