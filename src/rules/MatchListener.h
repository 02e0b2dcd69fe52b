#pragma once
#include <string>
#include <vector>

#include "rules/core/GameStates.h"

namespace vaults {

class Card;

// What one closed move did, as the rules engine carried it out.
struct MoveRecord {
    GameStates mover = GameStates::DealerTurn;
    int card = -1;
    std::vector<int> fromOpponentVault;  // in the order moved
    std::vector<int> fromBoard;
    CardStates result = CardStates::NoState;
    int boardSlot = -1;  // for a discard: the slot it went to
    GameStates next = GameStates::DealerTurn;
    int deckLeft = 0;
};

// Watches a match as the real components play it (the simulator's transcript, tests).
class MatchListener {
public:
    virtual ~MatchListener() = default;
    virtual void OnShuffled(const std::vector<int>& /*deckOrder*/) {}
    virtual void OnFirstTurn(GameStates /*first*/) {}
    // A saved match plays on after its closed moves (a resumed fresh deal reports OnShuffled instead).
    virtual void OnResumed(int /*closedMoves*/, GameStates /*next*/) {}
    virtual void OnDraw(GameStates /*side*/, const Card& /*card*/) {}
    virtual void OnMoveClosed(const MoveRecord& /*move*/) {}
    virtual void OnMatchEnd(int /*playerScore*/, int /*dealerScore*/, const std::string& /*message*/) {}
};

}  // namespace vaults
