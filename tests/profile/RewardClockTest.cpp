/*
 * Checks how the reward moment is written, read back and counted down. Tomorrow and Today produce
 * the stored text, Until compares such a text with a given time and returns seconds, a display
 * text and whether it could be read, and SpanText formats the remaining span. Each time is passed
 * in, so no result depends on the day the tests run. Calendar limits, unreadable texts and years
 * beyond the clock's range are covered too.
 */
#include "profile/RewardClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vaults {
namespace {

using namespace std::chrono;

// If the local time cannot be represented, the test is marked as failed and goes on with the
// epoch, so the empty optional is never read.
Culture::TimePoint Local(int y, int mo, int d, int h, int mi, int s = 0) {
    auto t = Culture::FromLocal({y, mo, d, h, mi, s});
    EXPECT_TRUE(t.has_value());
    return t.value_or(Culture::TimePoint{});
}

TEST(RewardClockTest, CountdownLeavesOutWholeDays) {
    // 33 h 30 min loses one whole day and leaves "9:30:0", and exactly 24 h leaves "0:0:0".
    // Fractions of a second are cut off. A negative span is split toward zero, so -90 s becomes -1
    // min and -30 s, each part with its own sign.
    struct Case {
        microseconds span;
        const char* text;
    };
    const std::vector<Case> cases = {
        {hours(33) + minutes(30), "9:30:0"},
        {hours(11), "11:0:0"},
        {hours(9) + minutes(5) + seconds(7), "9:5:7"},
        {hours(23) + minutes(59) + seconds(59), "23:59:59"},
        {hours(24), "0:0:0"},
        {milliseconds(500), "0:0:0"},
        {seconds(0), "0:0:0"},
        {-seconds(90), "0:-1:-30"},
    };
    for (const auto& c : cases) EXPECT_EQ(RewardClock::SpanText(c.span), c.text) << c.text;
}

TEST(RewardClockTest, NextMomentIsTenInTheMorningOfTheNextDay) {
    // The cases cross midnight, month ends, a year end and February with and without a 29th; the
    // hour of now must not affect the result.
    struct Case {
        Culture::LocalDateTime now;
        const char* stored;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {{2020, 7, 14, 23, 0, 0}, "7/15/2020 10:00:00 AM"},
        {{2020, 7, 15, 0, 30, 0}, "7/16/2020 10:00:00 AM"},
        {{2020, 12, 31, 15, 0, 0}, "1/1/2021 10:00:00 AM"},
        {{2021, 1, 31, 9, 0, 0}, "2/1/2021 10:00:00 AM"},
        {{2021, 2, 28, 12, 0, 0}, "3/1/2021 10:00:00 AM"},
        {{2020, 2, 28, 12, 0, 0}, "2/29/2020 10:00:00 AM"},
        {{2020, 2, 29, 12, 0, 0}, "3/1/2020 10:00:00 AM"},
        {{2021, 4, 30, 10, 0, 0}, "5/1/2021 10:00:00 AM"},
    };
    // clang-format on
    for (const auto& c : cases) {
        const auto now = Local(c.now.year, c.now.month, c.now.day, c.now.hour, c.now.minute);
        EXPECT_EQ(RewardClock::Tomorrow(now), c.stored) << c.stored;
    }
    // Today keeps the date and sets the time to ten o'clock.
    EXPECT_EQ(RewardClock::Today(Local(2021, 3, 7, 9, 30)), "3/7/2021 10:00:00 AM");
}

TEST(RewardClockTest, SecondsLeftAndUnreadableMoments) {
    const auto now = Local(2020, 7, 15, 0, 30);
    const auto left = RewardClock::Until("7/16/2020 10:00:00 AM", now);
    EXPECT_TRUE(left.readable);
    // From 00:30 on the 15th to 10:00 on the 16th is 33.5 hours. The seconds hold the full span,
    // while the text drops the whole day.
    EXPECT_DOUBLE_EQ(left.seconds, 33.5 * 3600);
    EXPECT_EQ(left.text, "9:30:0");
    EXPECT_LT(RewardClock::Until("7/14/2020 10:00:00 AM", now).seconds, 0);

    // Anything that is not a moment counts as passed.
    for (const char* bad :
         {"", "garbage", "13/1/2020 10:00:00 AM", "2/30/2021 10:00:00 AM", "7/16/2020 10:00:00", "16/7/2020 10:00:00 AM"}) {
        // The bad texts include a month 13, a 30 February, a missing AM/PM mark and a date with
        // the day first. Each must give negative seconds, the same side as a moment gone by.
        const auto l = RewardClock::Until(bad, now);
        EXPECT_FALSE(l.readable) << bad;
        EXPECT_LT(l.seconds, 0) << bad;
    }
}

// The reader asked every frame answers as Until does, and follows the stored text when it changes.
TEST(RewardClockTest, ReaderFollowsTheStoredText) {
    const auto now = Local(2020, 7, 15, 0, 30);
    const std::vector<std::pair<const char*, Culture::TimePoint>> asked = {
        {"7/16/2020 10:00:00 AM", now},
        {"7/16/2020 10:00:00 AM", now + minutes(90)},  // same text, later: only the clock moved
        {"7/15/2020 10:00:00 AM", now},
        {"garbage", now},
        {"7/16/2020 10:00:00 AM", now + seconds(1)},
        {"7/14/2020 10:00:00 AM", now},
    };
    // One reader serves all the rows, so anything it keeps from the previous text is put to the
    // test, including the return to a good text after an unreadable one.
    RewardClock::Reader reader;
    for (const auto& [stored, at] : asked) {
        SCOPED_TRACE(stored);
        // Until starts from nothing each time and serves as the reference for the reader.
        const auto fresh = RewardClock::Until(stored, at);
        const auto read = reader.Until(stored, at);
        EXPECT_EQ(read.readable, fresh.readable);
        EXPECT_DOUBLE_EQ(read.seconds, fresh.seconds);
        EXPECT_EQ(read.text, fresh.text);
    }
}

// Years the clock's nanoseconds cannot hold still count the right way: a far future keeps
// the chest locked, a far past leaves it open.
TEST(RewardClockTest, FarOffMomentsKeepTheirSide) {
    const auto now = Local(2020, 7, 15, 0, 30);
    struct Case {
        const char* stored;
        double years;  // from now, roughly
    };
    const std::vector<Case> cases = {
        {"1/1/9999 10:00:00 AM", 7978.5},
        {"12/31/9999 11:59:59 PM", 7979.5},
        {"1/1/2263 10:00:00 AM", 242.5},
        {"1/1/1723 10:0:0 AM", -297.5},
        {"1/1/362", -1658.5},
        {"1/1/1 10:00:00 AM", -2019.5},
    };
    // The average Gregorian year in seconds; the tolerance of 0.6 years below absorbs the rough
    // expected values.
    constexpr double kYear = 365.2425 * 86400;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const auto left = RewardClock::Until(c.stored, now);
        EXPECT_TRUE(left.readable);
        // From July 2020, about 2020.5, to the start of 9999 is about 7978.5 years.
        EXPECT_NEAR(left.seconds / kYear, c.years, 0.6);
        // A minus sign must appear in the text exactly when the moment lies in the past.
        EXPECT_EQ(left.text.find('-') == std::string::npos, c.years > 0) << left.text;
    }
    // Confirms that these years really are out of range for a time point, so the cases above do
    // test spans that FromLocal cannot supply.
    EXPECT_FALSE(Culture::FromLocal({9999, 1, 1, 10, 0, 0}).has_value());
    EXPECT_FALSE(Culture::FromLocal({362, 1, 1, 0, 0, 0}).has_value());
}

}  // namespace
}  // namespace vaults
