#pragma once
#include <cstdint>

#include "platform/core/Component.h"
#include "rules/core/Card.h"

namespace vaults {

// The piles of the current match. Once dealt, a card lies in exactly one pile.
class Hands : public ComponentBase<Hands> {
public:
    Pile g_playerCards;           // the player's hand, in order of arrival
    Pile g_dealerCards;           // the dealer's hand
    Pile g_onBoardCards;          // the open board; position = board slot
    Pile g_playerVault;           // the player's captured pile; last = top
    Pile g_dealerVault;           // the dealer's captured pile
    Pile g_Deck;                  // undealt cards; element 0 is drawn next
    Card* g_Throwable = nullptr;  // the card of the move in progress
    std::int32_t g_playerScore = 0;
    std::int32_t g_dealerScore = 0;
};

}  // namespace vaults
