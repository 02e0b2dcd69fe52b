/*
 * Checks how frame times recorded in seconds come out as percentiles in milliseconds, per scene
 * and for the whole run. One test calls the percentile function on bare lists; the other records
 * four frames and reads them back as summaries and as tab-separated text.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "platform/core/FrameStats.h"

namespace vaults {
namespace {

TEST(FrameStatsTest, PercentilesByNearestRank) {
    std::vector<float> hundred;
    for (int i = 1; i <= 100; ++i) hundred.push_back(static_cast<float>(i));
    EXPECT_EQ(FrameStats::Percentile(hundred, 0.5), 50);
    // Nearest rank picks a sample that exists: 0.99 of 100 values is the 99th. A single value
    // answers for itself, and an empty list gives 0.
    EXPECT_EQ(FrameStats::Percentile(hundred, 0.99), 99);
    EXPECT_EQ(FrameStats::Percentile({7}, 0.99), 7);
    EXPECT_EQ(FrameStats::Percentile({}, 0.5), 0);
}

TEST(FrameStatsTest, ScenesInTheOrderTheyRanWithATotal) {
    FrameStats stats;
    stats.Record("02 Match", 0.004, true);
    stats.Record("02 Match", 0.002, false);
    stats.Record("02 Match", 0.020, true);
    stats.Record("01 Start", 0.001, false);
    const auto s = stats.Summaries();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].first, "02 Match");
    EXPECT_EQ(s[0].second.frames, 3u);
    EXPECT_EQ(s[0].second.presented, 2u);
    EXPECT_EQ(s[0].second.skipped, 1u);
    // Sorted, the times are 2, 4 and 20 ms; half of 3 rounds up to rank 2, which is 4.
    EXPECT_NEAR(s[0].second.p50, 4, 1e-4);
    EXPECT_NEAR(s[0].second.max, 20, 1e-4);
    EXPECT_EQ(s[1].first, "01 Start");

    std::istringstream lines(stats.Describe());
    std::string header, first, second, all;
    std::getline(lines, header);
    std::getline(lines, first);
    std::getline(lines, second);
    std::getline(lines, all);
    EXPECT_EQ(header, "scene\tframes\tpresented\tskipped\tp50_ms\tp99_ms\tmax_ms");
    EXPECT_EQ(first, "02 Match\t3\t2\t1\t4.00\t20.00\t20.00");
    EXPECT_EQ(all, "all\t4\t2\t2\t2.00\t20.00\t20.00");
}

}  // namespace
}  // namespace vaults
