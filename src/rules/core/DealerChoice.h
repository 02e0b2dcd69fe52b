#pragma once
#include <vector>

#include "rules/core/Card.h"

// The dealer's rule: a fixed priority over the open piles, the same for either side.
namespace vaults::rules {

// Stands for no card; outside the card indices 0 to 51.
inline constexpr int kNoCard = 69;

// The piles one side chooses from: its hand, both vaults seen from it, the board.
struct SideView {
    const Pile& hand;
    const Pile& ownVault;
    const Pile& opponentVault;
    const Pile& board;
};

// The card to play: the highest that picks, else the lowest (with the high-card rule).
int ChooseCard(const SideView& side);
// The highest-ranked card of the hand that can pick, first in hand order; else kNoCard.
int GetDealerPlayable(const SideView& side);
// In order: the board, the opponent's top run, the own top run; each only when not empty.
std::vector<Pile> GetPlayableLists(const SideView& side);
// The card once when some card of the list has its rank, else nothing.
Pile GetDealerSames(const Pile& cards, Card* card);
int GetPlayable(const Pile& playables);
// The list is never empty here.
int GetLargest(const Pile& cards);
int GetSmallest(const Pile& cards);
int GetSmallestRank(const Pile& cards);
// The fallback over a hand: every card has a rank in the hand, so its lowest card.
int GetSimilar(const Pile& cards, const Pile& hand);
// The list's lowest card, unless that is above a Jack while the hand holds at most two such.
int LeastSmallest(const Pile& list, const Pile& hand);
// More than two cards above a Jack.
bool GreaterThan3(const Pile& hand);

}  // namespace vaults::rules
