#pragma once
#include "platform/core/Vec3.h"
#include "rules/core/GameStates.h"

namespace vaults {

// What the turn engine and the deck ask of the match controller above them.
class MatchController {
public:
    virtual ~MatchController() = default;
    // Goes on with the match when there was nothing to draw.
    virtual void GameLoop() = 0;
    // Shows the built deck's cards and deals.
    virtual void Deal() = 0;
    // Where a side's captured pile lies, read at the time of the move.
    virtual Vec3 VaultPos(GameStates side) const = 0;
    virtual Vec3 DeckPos() const = 0;
    // Hides every card of the table (the match is over).
    virtual void HideAllCards() = 0;
};

}  // namespace vaults
