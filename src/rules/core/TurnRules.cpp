/*
 * Decides who moves, who may draw and which cards a move takes, from its arguments alone.
 */
#include "rules/core/TurnRules.h"

#include "rules/core/Piles.h"

namespace vaults::rules {

GameStates Other(GameStates side) { return side == GameStates::PlayerTurn ? GameStates::DealerTurn : GameStates::PlayerTurn; }

GameStates FirstMover(int draw) { return draw < 51 ? GameStates::PlayerTurn : GameStates::DealerTurn; }

bool MayDraw(const Pile& hand) { return hand.size() <= 4; }

Pile LootCards(const Pile& source, Card* card, LootFrom from) {
    switch (from) {
        // A run has one rank, so this yields the whole run or nothing.
        case LootFrom::OpponentTopRun: return GetSameCards(GetTopCards(source), card);
        case LootFrom::Board: return GetSameCards(source, card);
        case LootFrom::PlayedCard: return Pile{card};
    }
    return {};
}

GameStates NextMover(GameStates mover, CardStates result, bool deckEmpty) {
    // EOG stays as it is; Other would turn it into the player's turn.
    if (mover != GameStates::PlayerTurn && mover != GameStates::DealerTurn) return mover;
    // A pick with cards left in the deck keeps the turn, and so does NoState.
    const bool pass = result == CardStates::Discard || (result == CardStates::Pick && deckEmpty);
    return pass ? Other(mover) : mover;
}

}  // namespace vaults::rules
