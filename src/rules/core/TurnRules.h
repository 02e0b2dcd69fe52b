#pragma once
#include "rules/core/Card.h"
#include "rules/core/GameStates.h"

namespace vaults::rules {

// Where a move takes cards from; the numbers are the ones the move has always used.
enum class LootFrom : std::int32_t { OpponentTopRun = 1, Board = 2, PlayedCard = 3 };

GameStates Other(GameStates side);
// From a uniform draw of 0 to 99: the player starts 51 times in 100.
GameStates FirstMover(int draw);
// The mover draws only while holding four cards or fewer, so a hand never exceeds five.
bool MayDraw(const Pile& hand);
// The cards a move carries from the source: the top run's cards of the played rank from the
// opponent's vault, every board card of that rank, or the played card alone.
Pile LootCards(const Pile& source, Card* card, LootFrom from);
// Who moves after a closed move: a discard passes, and so does a pick once the deck is empty.
GameStates NextMover(GameStates mover, CardStates result, bool deckEmpty);

}  // namespace vaults::rules
