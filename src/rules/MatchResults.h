#pragma once
#include <string>

#include "platform/storage/PreferencesStore.h"
#include "rules/core/Scoring.h"

namespace vaults {

// What a match's end changes outside the rules: the score history, the player's record and
// payout, the table's win counters and the result log. Game calls these in its own order.
class MatchResults {
public:
    // The match end's one durable change: what is written while it is held lands with it.
    using Event = PreferencesStore::Transaction;

    virtual ~MatchResults() = default;
    // Opens the match end's event; the caller holds it and hands it to Close.
    [[nodiscard]] virtual Event Open() = 0;
    // The history and a new best, as part of the match end's event.
    virtual void Synchronize(Event& matchEnd, int playerScore, int dealerScore) = 0;
    // Counts the result and pays it out, as one change.
    virtual void Settle(rules::Outcome outcome) = 0;
    virtual void RecordWin() = 0;
    virtual void RecordLoss() = 0;
    virtual void UpdateSuccessRate() = 0;
    virtual void SetLastScore(int playerScore, int dealerScore) = 0;
    // Writes the three-line result log, then lands the match end's event.
    virtual void Close(Event matchEnd, const std::string& message, int playerScore, int dealerScore) = 0;
};

}  // namespace vaults
