#pragma once
#include <cstdint>

#include "platform/core/Vec3.h"
#include "rules/core/GameStates.h"

namespace vaults {

class Card;

// Whose hand a drawn card flies to; the numbers are the ones the draw has always used.
enum class DrawnTo : std::int32_t { PlayerHand = 0, DealerHand = 1 };

// What the turn engine asks of the card animations above it. They call the match controller
// when a card lands, and the controller calls the turn engine back.
class MatchAnimations {
public:
    virtual ~MatchAnimations() = default;
    // Flies the drawn card to its hand; the landing ends in the controller's GameLoop.
    virtual void Pop(DrawnTo hand, Card* card) = 0;
    // Flies a moved card to dest; the mover's own cards turn face up. The landing closes the move.
    virtual void Transfer(Card* card, Vec3 dest, GameStates mover) = 0;
    virtual Vec3 GetNextBoardPos(int index) const = 0;
};

}  // namespace vaults
