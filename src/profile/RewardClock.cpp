/*
 * Writes ten in the morning of a day as text and turns such text back into the time left until it.
 * A stored text is parsed to a local date and time, then to epoch seconds, which UntilMoment
 * compares with the present. Text that cannot be read gives -1 seconds and "0:0:0". Reader
 * remembers the last text, and Countdown adds a warning on top of it.
 */
#include "profile/RewardClock.h"

#include "platform/core/Console.h"

namespace vaults {

std::string RewardClock::MomentOn(const Culture::LocalDateTime& day) {
    std::string out = Culture::FormatShortDate(day);
    out += " 10:00:00 AM";
    return out;
}

std::string RewardClock::Today(TimePoint now) { return MomentOn(Culture::ToLocal(now)); }

std::string RewardClock::Tomorrow(TimePoint now) { return MomentOn(Culture::NextDay(Culture::ToLocal(now))); }

std::optional<std::int64_t> RewardClock::Moment(std::string_view stored) {
    const auto local = Culture::ParseGeneral(stored);
    return local ? Culture::SecondsFromLocal(*local) : std::nullopt;
}

RewardClock::Left RewardClock::Until(std::string_view stored, TimePoint now) { return UntilMoment(Moment(stored), now); }

RewardClock::Left RewardClock::Reader::Until(std::string_view stored, TimePoint now) {
    // A failed parse is remembered too, as an empty moment_, so an unreadable text is not parsed
    // again every frame.
    if (!read_ || stored != stored_) {
        stored_.assign(stored);
        moment_ = Moment(stored);
        read_ = true;
    }
    return UntilMoment(moment_, now);
}

RewardClock::Left RewardClock::UntilMoment(std::optional<std::int64_t> moment, TimePoint now) {
    using namespace std::chrono;
    Left left;
    if (!moment) {
        left.text = "0:0:0";
        return left;
    }
    // In microseconds: any year 1 to 9999 fits, where the clock's nanoseconds would overflow.
    const auto nowSeconds = floor<seconds>(now);
    // With the moment at 100 s and now at 98.25 s, whole is 2 and the fraction 0.25, so 1.75 s are
    // left and the text is "0:0:1".
    const std::int64_t whole = *moment - nowSeconds.time_since_epoch().count();
    const auto fraction = now - nowSeconds;
    const auto span = seconds(whole) - duration_cast<microseconds>(fraction);
    left.readable = true;
    left.seconds = static_cast<double>(whole) - duration<double>(fraction).count();
    left.text = SpanText(span);
    return left;
}

std::string RewardClock::SpanText(std::chrono::microseconds span) {
    using namespace std::chrono;
    // Integer division truncates toward zero, so a past moment gives negative parts.
    const auto h = duration_cast<hours>(span).count() % 24;
    // Ninety seconds past the moment gives "0:-1:-30".
    const auto m = duration_cast<minutes>(span).count() % 60;
    const auto s = duration_cast<seconds>(span).count() % 60;
    std::string out = std::to_string(h);
    out += ':';
    out += std::to_string(m);
    out += ':';
    out += std::to_string(s);
    return out;
}

double RewardClock::Countdown::SecondsLeft(const std::string& stored, TimePoint now, Console& console, std::string& text) {
    const auto left = reader.Until(stored, now);
    text = left.text;
    // An unset toldUnreadable differs from every text, so the first bad one is always reported. A
    // readable text in between does not clear it.
    if (!left.readable && toldUnreadable != stored) {
        toldUnreadable = stored;
        console.Warning(owner + ": next_reward \"" + stored + "\" is not a date; " + outcome);
    }
    return left.seconds;
}

}  // namespace vaults
