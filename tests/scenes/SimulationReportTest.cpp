#include "app/SimulationReport.h"

#include <gtest/gtest.h>

namespace vaults {
namespace {

// Known intervals: the Wilson interval stays inside [0, 1] at the edges, where the plain normal
// interval would not.
TEST(SimulationReportTest, WilsonIntervalsOfKnownCounts) {
    struct Case {
        int k, n;
        double low, high;
    };
    const Case cases[] = {{0, 10, 0.0, 0.2775}, {5, 10, 0.2366, 0.7634}, {10, 10, 0.7225, 1.0}, {460, 1000, 0.4292, 0.4911}};
    for (const Case& c : cases) {
        const auto ci = SimulationReport::Wilson(c.k, c.n);
        EXPECT_NEAR(ci.low, c.low, 5e-4) << c.k << " of " << c.n;
        EXPECT_NEAR(ci.high, c.high, 5e-4) << c.k << " of " << c.n;
    }
}

// The cash line of each stake follows the payouts (a win pays the stake twice, a tie hands it
// back) and marks the first match it could not stake.
TEST(SimulationReportTest, CashAtEachStakeFollowsThePayouts) {
    SimulationReport report({2000, 10000}, 3, 5000);
    const int scores[3][2] = {{200, 180}, {150, 230}, {190, 190}};  // win, loss, tie
    for (int m = 1; m <= 3; ++m) {
        MatchSimulator::MatchResult r;
        r.match = m;
        r.finished = true;
        r.playerScore = scores[m - 1][0];
        r.dealerScore = scores[m - 1][1];
        report.Add(MatchSimulator::PlayerStrategy::Dealer, r);
    }
    const std::string page = report.Html("t");
    EXPECT_NE(page.find("stake 2,000: ends at 5,000"), std::string::npos);
    EXPECT_NE(page.find("stake 10,000: ends at 5,000; short for match 1"), std::string::npos);
    EXPECT_NE(page.find("<td>Win</td><td>1</td>"), std::string::npos);
    EXPECT_NE(page.find("Player policy: dealer"), std::string::npos);
}

}  // namespace
}  // namespace vaults
