#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "rules/MatchListener.h"

namespace vaults {

class HeadlessRunner;

// Plays whole matches through the real match scene, the clock fast-forwarded, with the player's
// side driven by taps.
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
    };

    MatchSimulator(HeadlessRunner& runner, Options options);
    ~MatchSimulator();

    // `watcher` (optional) sees every event of every match as well.
    Summary Run(MatchListener* watcher = nullptr);
    static std::string Describe(const Summary& s);

private:
    class Recorder;
    bool PlayOne(int match, Recorder& recorder);

    HeadlessRunner& runner_;
    Options options_;
};

}  // namespace vaults
