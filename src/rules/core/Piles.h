#pragma once
#include "rules/core/Card.h"

// Queries over the piles of a match. Membership is by identity, every rule by rank.
namespace vaults::rules {

bool Contains(const Pile& pile, const Card* card);
// Takes the card out of the pile; false when it was not there.
bool Remove(Pile& pile, const Card* card);
// True when some card of the pile has the card's rank.
bool SearchCard(const Pile& cards, const Card* card);
// The cards of the pile with the card's rank, in pile order.
Pile GetSameCards(const Pile& cards, const Card* card);
// The longest run at the end that shares the last card's rank, from the last card backwards.
Pile GetTopCards(const Pile& cards);
// How many cards the top run of cards[0, end) holds, counted without a list.
std::size_t TopRunLength(const Pile& cards, std::size_t end);
Card* GetLastCard(const Pile& cards);
Card* Get2ndLast(const Pile& cards);
// With fewer than 4 cards the second-to-last; otherwise the card just below the top run.
Card* Get2ndTop(const Pile& cards);
// With 4 cards or more, the length of the run below the top run; else 0.
int Get2ndCount(const Pile& cards);

}  // namespace vaults::rules
