/*
 * Searches and slices piles whose top is the back of the vector. The lists returned hold pointers
 * to the same cards, and Remove alone changes a pile.
 */
#include "rules/core/Piles.h"

#include <algorithm>

namespace vaults::rules {

bool Contains(const Pile& pile, const Card* card) { return std::find(pile.begin(), pile.end(), card) != pile.end(); }

bool Remove(Pile& pile, const Card* card) {
    auto it = std::find(pile.begin(), pile.end(), card);
    if (it == pile.end()) return false;
    // Erasing closes the gap and keeps the order of the rest; the card itself lives on.
    pile.erase(it);
    return true;
}

bool SearchCard(const Pile& cards, const Card* card) {
    return std::any_of(cards.begin(), cards.end(), [&](const Card* c) { return c->_rank == card->_rank; });
}

Pile GetSameCards(const Pile& cards, const Card* card) {
    Pile same;
    for (Card* c : cards)
        if (c->_rank == card->_rank) same.push_back(c);
    return same;
}

Pile GetTopCards(const Pile& cards) {
    Pile top;
    if (cards.empty()) return top;
    const Rank rank = cards.back()->_rank;
    // The result starts at the top, the reverse of pile order.
    for (auto it = cards.rbegin(); it != cards.rend() && (*it)->_rank == rank; ++it) top.push_back(*it);
    return top;
}

std::size_t TopRunLength(const Pile& cards, std::size_t end) {
    if (end == 0) return 0;
    const Rank rank = cards[end - 1]->_rank;
    // The last card counts itself. The loop tests run < end first, because the unsigned index
    // would wrap below zero.
    std::size_t run = 1;
    while (run < end && cards[end - run - 1]->_rank == rank) ++run;
    return run;
}

Card* GetLastCard(const Pile& cards) { return cards.empty() ? nullptr : cards.back(); }

Card* Get2ndLast(const Pile& cards) { return cards.size() < 2 ? nullptr : cards[cards.size() - 2]; }

Card* Get2ndTop(const Pile& cards) {
    if (cards.size() < 4) return Get2ndLast(cards);
    const std::size_t run = TopRunLength(cards, cards.size());
    // A pile that is one single run has nothing below it.
    return run >= cards.size() ? nullptr : cards[cards.size() - run - 1];
}

int Get2ndCount(const Pile& cards) {
    if (cards.size() < 4) return 0;
    const std::size_t run = TopRunLength(cards, cards.size());
    // For Five, Five, Nine, Nine the top run is 2, and counting again from end 2 gives 2. If one
    // run fills the pile, end is 0 and so is the result.
    return static_cast<int>(TopRunLength(cards, cards.size() - run));
}

}  // namespace vaults::rules
