#pragma once
#include <string>

#include "platform/core/Component.h"
#include "rules/MatchResults.h"

namespace vaults {

// Settles a finished match: the score history, the payout, the player's record, the last score
// and the result log, all inside the one event the turn engine holds open and hands back with
// the log. A match given up is counted lost here too (the record only, no payout).
class MatchSettlement : public ComponentBase<MatchSettlement>, public MatchResults {
public:
    Event Open() override;
    void Synchronize(Event& matchEnd, int playerScore, int dealerScore) override;
    void Settle(rules::Outcome outcome) override;
    void RecordWin() override;
    void RecordLoss() override;
    void UpdateSuccessRate() override;
    void SetLastScore(int playerScore, int dealerScore) override;
    void Close(Event matchEnd, const std::string& message, int playerScore, int dealerScore) override;
};

}  // namespace vaults
