#pragma once
#include <array>
#include <string>
#include <vector>

#include "app/MatchSimulator.h"

namespace vaults {

class Console;

// What a designer reads of a simulation: for each player policy, the win, loss and tie rates with
// their 95 % Wilson intervals, the margins, the cash after every match at each stake of the bet
// ladder, and the gold spent on undos; written as one page with its charts drawn in SVG. It keeps
// sums and a fixed number of points, so its size does not grow with the matches.
class SimulationReport {
public:
    struct Interval {
        double low = 0, high = 0;
    };
    // The 95 % Wilson score interval of k successes in n trials.
    static Interval Wilson(int k, int n);

    // matches: how many each policy plays (for the spacing of the cash points); cash: where it starts.
    SimulationReport(std::vector<int> ladder, int matches, int cash);

    void Add(MatchSimulator::PlayerStrategy policy, const MatchSimulator::MatchResult& result);
    std::string Html(const std::string& title) const;
    [[nodiscard]] bool Write(const std::string& path, const std::string& title, Console& console) const;

    static constexpr int kMarginBin = 20;   // points per bar of the margin histogram
    static constexpr int kMaxPoints = 400;  // points kept per cash line

private:
    struct CashLine {
        long long cash = 0;
        int brokeAt = 0;  // the first match it could not stake; 0 while it can
        long long brokeCash = 0;
        std::vector<std::pair<int, long long>> points;
    };
    struct Policy {
        MatchSimulator::PlayerStrategy which;
        int played = 0, wins = 0, losses = 0, ties = 0, stuck = 0;
        long long marginSum = 0;
        std::array<int, 2 * 380 / kMarginBin + 1> margins{};
        std::vector<CashLine> cash;
        long long undoGold = 0;
        int undoMatches = 0;  // matches in which any undo was bought
        int undoMax = 0;
        std::array<int, 8> undoBins{};  // 0, 1-2, 3-6, 7-14, 15-30, 31-62, 63-126, more
    };
    Policy& Of(MatchSimulator::PlayerStrategy policy);
    std::string PolicySection(const Policy& p) const;

    std::vector<int> ladder_;
    int matches_;
    int startCash_;
    int every_;  // a cash point every this many matches
    std::vector<Policy> policies_;
};

}  // namespace vaults
