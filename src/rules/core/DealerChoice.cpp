/*
 * Chooses a card for one side by rank alone, without changing a pile. ChooseCard looks for hand
 * cards whose rank lies on the board or on top of either vault and takes the highest; with no
 * match it falls back to the hand's lowest. Results travel as card indices, with kNoCard for an
 * empty choice.
 */
#include "rules/core/DealerChoice.h"

#include <algorithm>

#include "rules/core/Piles.h"

namespace vaults::rules {

int ChooseCard(const SideView& side) {
    const int index = GetDealerPlayable(side);
    if (index != kNoCard) return index;
    if (GetSmallest(side.hand) == kNoCard) return kNoCard;
    return GetSimilar(side.hand, side.hand);
}

int GetDealerPlayable(const SideView& side) {
    Pile playables;
    for (const Pile& list : GetPlayableLists(side))
        for (Card* c : side.hand)
            for (Card* same : GetDealerSames(list, c)) playables.push_back(same);
    return GetPlayable(playables);
}

std::vector<Pile> GetPlayableLists(const SideView& side) {
    std::vector<Pile> lists;
    if (!side.board.empty()) lists.push_back(side.board);
    if (!side.opponentVault.empty()) lists.push_back(GetTopCards(side.opponentVault));
    if (!side.ownVault.empty()) lists.push_back(GetTopCards(side.ownVault));
    return lists;
}

Pile GetDealerSames(const Pile& cards, Card* card) { return SearchCard(cards, card) ? Pile{card} : Pile{}; }

int GetPlayable(const Pile& playables) { return playables.empty() ? kNoCard : GetLargest(playables); }

int GetLargest(const Pile& cards) {
    const Card* best = cards.front();
    // The strict comparison keeps the earliest of equal ranks. GetPlayable tests for an empty list
    // first, as front() needs a card.
    for (const Card* c : cards)
        if (c->_rank > best->_rank) best = c;
    return best->_index;
}

int GetSmallest(const Pile& cards) {
    if (cards.empty()) return kNoCard;
    const Card* low = cards.front();
    for (const Card* c : cards)
        if (c->_rank < low->_rank) low = c;
    return low->_index;
}

int GetSmallestRank(const Pile& cards) {
    if (cards.empty()) return kNoCard;
    Rank low = cards.front()->_rank;
    for (const Card* c : cards) low = std::min(low, c->_rank);
    return static_cast<int>(low);
}

int GetSimilar(const Pile& cards, const Pile& hand) {
    Pile similar;
    for (Card* c : cards)
        if (SearchCard(cards, c)) similar.push_back(c);
    return similar.empty() ? GetSmallest(cards) : LeastSmallest(similar, hand);
}

int LeastSmallest(const Pile& list, const Pile& hand) {
    const int r = GetSmallestRank(list);
    // Ranks count from 0, so 9 is a Jack and 10 a Queen. The value 69 for an empty list also
    // exceeds 9 and is ruled out separately. A Queen and a King give r = 10 with two high cards,
    // so the hand's lowest, the Queen, is returned.
    if (r > 9 && r != kNoCard && !GreaterThan3(hand)) return GetSmallest(hand);
    return GetSmallest(list);
}

bool GreaterThan3(const Pile& hand) {
    const auto high = std::count_if(hand.begin(), hand.end(), [](const Card* c) { return c->_rank > Rank::Jack; });
    return high > 2;
}

}  // namespace vaults::rules
