#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "rules/MatchListener.h"

namespace vaults {

class HeadlessRunner;

// Plays whole matches through the real match scene, the clock fast-forwarded, with the player's
// side driven by taps. Match m draws from a stream seeded by (seed, m) alone, so a match plays
// the same wherever and in whichever order it is played.
class MatchSimulator {
public:
    enum class PlayerStrategy { Dealer, Random };

    struct Options {
        int matches = 1;
        std::optional<std::uint64_t> seed;
        PlayerStrategy player = PlayerStrategy::Dealer;
        std::string transcriptPath;  // JSON Lines, one object per event; empty for none
        float frameTime = 0.1f;      // seconds of game time per frame
        double matchTimeout = 600;   // seconds of game time before a match is given up as stuck
        // Each match starts at the splash, as a launch does: a saved match is played on from its save.
        bool fromSplash = false;
        // Paid from the record's cash before each match, as the bet window pays it; 0 stakes nothing.
        int stake = 0;
        // Plays matches first, first + every, first + 2 every, ... up to `matches` (a job's share).
        int first = 1;
        int every = 1;
        // Keeps each match's transcript lines in its result instead of writing them to the file.
        bool transcriptInResults = false;
        // Every match draws on from one stream seeded once, as a game launched with that seed plays
        // them: a transcript to replay in the game (one job only).
        bool oneStream = false;
        // Runs every frame instead of passing those in which nothing is due (for comparison).
        bool everyFrame = false;
    };

    // One match as it ended; what merges it into a record and a report needs.
    struct MatchResult {
        int match = 0;
        bool finished = false;
        int playerScore = 0;
        int dealerScore = 0;
        int moves = 0;
        int undoGold = 0;  // gold the player spent on undos in this match
        double gameSeconds = 0;
        std::string transcript;  // its JSON Lines, when kept in results
    };

    struct Summary {
        int matches = 0;
        int playerWins = 0;
        int dealerWins = 0;
        int ties = 0;
        int stuck = 0;  // matches that did not end within the timeout
        double meanPlayerScore = 0;
        double meanDealerScore = 0;
        double movesPerMatch = 0;
        double gameSecondsPerMatch = 0;
        double wallSeconds = 0;
        std::string stopped;  // why the run ended before its last match; empty when it did not

        void Add(const MatchResult& r);
        void Finish();  // turns the sums into means

    private:
        double totalP_ = 0, totalD_ = 0, totalMoves_ = 0, totalSeconds_ = 0;
    };

    using ResultSink = std::function<void(const MatchResult&)>;

    MatchSimulator(HeadlessRunner& runner, Options options);
    ~MatchSimulator();

    // `watcher` (optional) sees every event of every match as well; `sink` every result in order.
    Summary Run(MatchListener* watcher = nullptr, const ResultSink& sink = {});
    static std::string Describe(const Summary& s);
    // The seed of match m's stream.
    static std::uint64_t MatchSeed(std::uint64_t seed, int match);
    // The line that stops a run whose cash cannot pay the next stake; empty when it can.
    static std::string CashShortBefore(int match, int stake);
    static const char* PolicyName(PlayerStrategy p) { return p == PlayerStrategy::Dealer ? "dealer" : "random"; }

private:
    class Recorder;
    bool PlayOne(int match, Recorder& recorder);

    HeadlessRunner& runner_;
    Options options_;
};

}  // namespace vaults
