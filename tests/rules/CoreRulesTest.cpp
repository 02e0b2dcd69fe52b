// The rules over plain piles: no engine, no scene.
#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "rules/core/Card.h"
#include "rules/core/DealerChoice.h"
#include "rules/core/Piles.h"
#include "rules/core/Scoring.h"
#include "rules/core/TurnRules.h"
#include "rules/core/UndoPrice.h"

namespace vaults {
namespace {

using S = Suit;
using R = Rank;
using CardList = std::vector<std::pair<S, R>>;

// Piles are compared by card number, so a failure prints readable numbers instead of pointers, and
// two separate cards with the same face count as equal.
std::vector<int> Indices(const Pile& pile) {
    std::vector<int> out;
    for (const Card* c : pile) out.push_back(c->_index);
    return out;
}

// Cards without buttons, kept alive for the test.
struct Table : testing::Test {
    Card* Make(S s, R r) { return &cards.emplace_back(s, r, nullptr, nullptr); }
    // Each entry becomes a new card, so naming the same suit and rank in two piles gives two
    // objects. Pile comparisons further down work on pointers and so tell them apart.
    Pile Cards(const CardList& list) {
        Pile p;
        for (auto [s, r] : list) p.push_back(Make(s, r));
        return p;
    }
    // A deque, because adding at its end leaves the existing cards where they are. Piles hold
    // plain pointers into it, and a growing vector would leave them dangling.
    std::deque<Card> cards;
};

// The number is suit times 13 plus rank, with spades, hearts, clubs, diamonds as 0 to 3 and Two as
// 0: the Ten of Clubs is 2 * 13 + 8 = 34.
TEST(CardTest, IndexAndTheIndexAnImageNameCarries) {
    EXPECT_EQ(Card(S::Clubs, R::Ten, nullptr, nullptr)._index, 34);
    EXPECT_EQ(Card::IndexOf(S::Spades, R::Two), 0);
    EXPECT_EQ(Card::IndexOf(S::Hearts, R::Queen), 23);
    EXPECT_EQ(Card::IndexOf(S::Diamonds, R::Ace), 51);

    struct Case {
        const char* name;
        std::optional<int> index;
    };
    // The number is what stands between the first underscore and the next one or the end, with an
    // optional sign. "x_7_extra" gives 7, while "card__7" has nothing between its underscores and
    // gives none. Values outside the signed 16-bit range are refused, not wrapped, but 32767
    // passes although no card has that number: parsing doesn't check for a real card.
    for (const Case& c : {Case{"card_34", 34}, Case{"x_7_extra", 7}, Case{"card_-5", -5}, Case{"card_+12", 12}, Case{"card_32767", 32767},
                          Case{"card_-32768", -32768}, Case{"card_32768", std::nullopt}, Case{"card_70000", std::nullopt},
                          Case{"card_back", std::nullopt}, Case{"card", std::nullopt}, Case{"card_", std::nullopt},
                          Case{"card_-", std::nullopt}, Case{"card__7", std::nullopt}, Case{"", std::nullopt}}) {
        EXPECT_EQ(ParseCardIndex(c.name), c.index) << '"' << c.name << '"';
    }
}

// The top run is the unbroken group of equal ranks at the end of a vault; the second run is the
// group right below it.
TEST_F(Table, VaultRunQueries) {
    struct Case {
        const char* name;
        std::vector<R> vault;
        std::size_t top;
        int secondTop;  // card index below the top run, -1 for none
        int secondCount;
    };
    // A vault of exactly three cards is a case of its own: for Two, Five, Five the second top is
    // the middle Five, although it belongs to the top run, and its count is 0. With five cards,
    // Three, Six, Six, Eight, Eight, the second top is the upper Six and the count is 2.
    const std::vector<Case> cases = {
        {"three jacks on a four", {R::Four, R::Jack, R::Jack, R::Jack}, 3, Card::IndexOf(S::Spades, R::Four), 1},
        {"four queens", {R::Queen, R::Queen, R::Queen, R::Queen}, 4, -1, 0},
        {"three cards: the second-to-last", {R::Two, R::Five, R::Five}, 2, Card::IndexOf(S::Hearts, R::Five), 0},
        {"one card", {R::Nine}, 1, -1, 0},
        {"empty", {}, 0, -1, 0},
        {"runs of two on two", {R::Three, R::Six, R::Six, R::Eight, R::Eight}, 2, Card::IndexOf(S::Clubs, R::Six), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pile vault;
        // Suits go round by position, which fixes the expected cards: position 2 is a club, so the
        // upper Six in the last case is the Six of Clubs.
        for (std::size_t i = 0; i < c.vault.size(); ++i) vault.push_back(Make(static_cast<S>(i % 4), c.vault[i]));
        const Pile top = rules::GetTopCards(vault);
        EXPECT_EQ(top.size(), c.top);
        if (!vault.empty()) {
            EXPECT_EQ(top.front(), vault.back());  // from the last card backwards
        }
        const Card* second = rules::Get2ndTop(vault);
        EXPECT_EQ(second ? second->_index : -1, c.secondTop);
        EXPECT_EQ(rules::Get2ndCount(vault), c.secondCount);
    }
}

// The same played Seven is tried against each source. From a vault only the top run can be taken,
// so a Seven under a Five is out of reach; from the board every match is taken, wherever it lies,
// in board order.
TEST_F(Table, WhatAMoveTakesFromEachSource) {
    Card* seven = Make(S::Spades, R::Seven);
    const Pile vault = Cards({{S::Hearts, R::Five}, {S::Clubs, R::Seven}, {S::Diamonds, R::Seven}});
    const Pile buried = Cards({{S::Hearts, R::Seven}, {S::Clubs, R::Five}});
    const Pile board = Cards({{S::Hearts, R::Seven}, {S::Spades, R::King}, {S::Diamonds, R::Seven}});
    using F = rules::LootFrom;
    EXPECT_EQ(Indices(rules::LootCards(vault, seven, F::OpponentTopRun)),
              (std::vector<int>{vault[2]->_index, vault[1]->_index}));  // the former top card first
    EXPECT_TRUE(rules::LootCards(buried, seven, F::OpponentTopRun).empty());
    EXPECT_EQ(Indices(rules::LootCards(board, seven, F::Board)), (std::vector<int>{board[0]->_index, board[2]->_index}));
    // For the played card the pile passed in plays no part: the board holds two other Sevens, yet
    // only the card itself comes back.
    EXPECT_EQ(rules::LootCards(board, seven, F::PlayedCard), Pile{seven});
    EXPECT_EQ(static_cast<int>(F::OpponentTopRun), 1);
    EXPECT_EQ(static_cast<int>(F::Board), 2);
    EXPECT_EQ(static_cast<int>(F::PlayedCard), 3);
}

// The roll is split between 50 and 51, so both edges are tried along with the ends 0 and 99.
TEST(TurnRulesTest, FirstMoverDrawAndNextMover) {
    EXPECT_EQ(rules::FirstMover(0), GameStates::PlayerTurn);
    EXPECT_EQ(rules::FirstMover(50), GameStates::PlayerTurn);
    EXPECT_EQ(rules::FirstMover(51), GameStates::DealerTurn);
    EXPECT_EQ(rules::FirstMover(99), GameStates::DealerTurn);
    // Only the size matters here; these piles hold null pointers. A hand of four may still draw
    // and a hand of five may not.
    EXPECT_TRUE(rules::MayDraw(Pile(4)));
    EXPECT_FALSE(rules::MayDraw(Pile(5)));

    using G = GameStates;
    using C = CardStates;
    struct Case {
        G mover;
        C result;
        bool deckEmpty;
        G next;
    };
    // A discard passes the turn. A pick keeps it while the deck has cards, but passes it once the
    // deck is empty, as in the dealer's case. Without a result the mover stays, and a finished
    // match stays finished even after a discard.
    for (const Case& c : {Case{G::PlayerTurn, C::Discard, false, G::DealerTurn}, Case{G::DealerTurn, C::Discard, true, G::PlayerTurn},
                          Case{G::PlayerTurn, C::Pick, false, G::PlayerTurn}, Case{G::DealerTurn, C::Pick, true, G::PlayerTurn},
                          Case{G::PlayerTurn, C::NoState, true, G::PlayerTurn}, Case{G::EOG, C::Discard, true, G::EOG}}) {
        EXPECT_EQ(rules::NextMover(c.mover, c.result, c.deckEmpty), c.next)
            << static_cast<int>(c.mover) << " " << static_cast<int>(c.result) << " " << c.deckEmpty;
    }
}

// The dealer looks for the highest card that matches something on the board or in the top run of
// either vault, and falls back to its lowest card. Equal ranks go to the one that comes first in
// the hand. In the last case the Eight matches only a buried Eight, so the Three is played.
TEST_F(Table, DealerChoices) {
    struct Case {
        const char* name;
        CardList board, playerVault, dealerVault, hand;
        std::pair<S, R> expected;
    };
    const std::vector<Case> cases = {
        {"highest card that can pick, first in hand order",
         {{S::Clubs, R::Seven}, {S::Spades, R::King}},
         {{S::Hearts, R::Two}, {S::Hearts, R::King}},
         {},
         {{S::Diamonds, R::King}, {S::Diamonds, R::Seven}, {S::Spades, R::Two}, {S::Clubs, R::King}, {S::Hearts, R::Nine}},
         {S::Diamonds, R::King}},
        {"a card that only stacks beats a higher one that matches nothing",
         {{S::Spades, R::Nine}},
         {{S::Spades, R::Three}},
         {{S::Clubs, R::Four}},
         {{S::Diamonds, R::Four}, {S::Hearts, R::Ace}, {S::Spades, R::Six}},
         {S::Diamonds, R::Four}},
        {"nothing matches: the lowest, first among equals",
         {{S::Hearts, R::Jack}},
         {},
         {},
         {{S::Spades, R::Nine}, {S::Hearts, R::Three}, {S::Clubs, R::Three}, {S::Diamonds, R::Ace}, {S::Spades, R::Five}},
         {S::Hearts, R::Three}},
        {"nothing matches and only high cards",
         {{S::Hearts, R::Two}},
         {},
         {},
         {{S::Spades, R::Queen}, {S::Hearts, R::Ace}},
         {S::Spades, R::Queen}},
        {"only the top run counts",
         {},
         {{S::Spades, R::Eight}, {S::Spades, R::Six}},
         {},
         {{S::Hearts, R::Eight}, {S::Clubs, R::Three}},
         {S::Clubs, R::Three}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Pile board = Cards(c.board), playerVault = Cards(c.playerVault), dealerVault = Cards(c.dealerVault), hand = Cards(c.hand);
        const int expected = Card::IndexOf(c.expected.first, c.expected.second);
        // The order here is hand, dealer's vault, player's vault, board, unlike the order in the
        // case table. All four are piles, so swapped arguments would still compile.
        EXPECT_EQ(rules::ChooseCard({hand, dealerVault, playerVault, board}), expected);
    }
    const Pile none;
    // With an empty hand there is nothing to play, whatever lies on the board.
    EXPECT_EQ(rules::ChooseCard({none, none, none, Cards({{S::Hearts, R::Two}})}), rules::kNoCard);
    EXPECT_EQ(rules::GetSmallest({}), rules::kNoCard);
    EXPECT_EQ(rules::GetSmallestRank({}), rules::kNoCard);
}

// The lists come as board, player's top run, dealer's top run. The player's Six lies under two
// Eights and is left out, and the Eights are listed from the last card backwards.
TEST_F(Table, PlayableListsInOrderAndOnlyWhenNotEmpty) {
    const Pile board = Cards({{S::Clubs, R::Seven}});
    const Pile player = Cards({{S::Spades, R::Six}, {S::Hearts, R::Eight}, {S::Clubs, R::Eight}});
    const Pile dealer = Cards({{S::Diamonds, R::Ace}});
    const Pile hand = Cards({{S::Spades, R::Two}}), none;
    const auto lists = rules::GetPlayableLists({hand, dealer, player, board});
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[0], board);
    EXPECT_EQ(lists[1], (Pile{player[2], player[1]}));
    EXPECT_EQ(lists[2], dealer);
    // Empty sources are dropped, not returned as empty lists, so a position in the result doesn't
    // tell which source it came from.
    EXPECT_EQ(rules::GetPlayableLists({hand, none, player, none}).size(), 1u);
}

TEST_F(Table, CardPointsAndTheResult) {
    // Three Aces at 20 and a Seven at 5 make 65.
    EXPECT_EQ(rules::GetScore(Cards({{S::Spades, R::Ace}, {S::Hearts, R::Ace}, {S::Clubs, R::Ace}, {S::Clubs, R::Seven}})), 65);
    EXPECT_EQ(rules::GetScore({}), 0);
    Pile all;
    for (int s = 0; s < 4; ++s)
        for (int r = 0; r < 13; ++r) all.push_back(Make(static_cast<S>(s), static_cast<R>(r)));
    // The full deck is worth 380, or 95 for each suit, so the two final scores of a match can't
    // add up to more than that.
    EXPECT_EQ(rules::GetScore(all), 380);

    EXPECT_EQ(rules::Message(rules::Decide(220, 160)), "You Win!");
    EXPECT_EQ(rules::Message(rules::Decide(95, 240)), "You Lose!");
    EXPECT_EQ(rules::Message(rules::Decide(190, 190)), "Tie");
    struct Case {
        int won, played, rate;
    };
    // Exact halves go to the even neighbour: 1 of 8 is 12.5 and gives 12, 3 of 8 is 37.5 and gives
    // 38. Rounding halves up would fail the first of these.
    for (const Case& c : {Case{1, 3, 33}, Case{2, 3, 67}, Case{1, 8, 12}, Case{3, 8, 38}, Case{0, 4, 0}, Case{5, 5, 100}})
        EXPECT_EQ(rules::SuccessRate(c.won, c.played), c.rate) << c.won << " of " << c.played;
}

TEST(UndoPriceTest, DoublesFromTwoAndHoldsAtTheTopOfTheRange) {
    using rules::UndoPrice;
    constexpr int kTop = std::numeric_limits<int>::max();
    std::vector<int> chain;
    // The loop ends on the number of steps, not on the price, because the price stops growing:
    // entry 29 is 2^30, and entries 30 and 31 are both the held maximum.
    for (int p = UndoPrice::kFirst; chain.size() < 32; p = UndoPrice::Next(p)) chain.push_back(p);
    for (std::size_t i = 0; i < 30; ++i) EXPECT_EQ(chain[i], 2 << i) << i;
    EXPECT_EQ(chain[30], kTop);  // 2^30 doubled passes the range: held, never wrapped
    EXPECT_EQ(chain[31], kTop);
    EXPECT_EQ(UndoPrice::LastGrown(), 1 << 30);

    // A save holds only a price the doubling reaches.
    for (const int price : {2, 4, 1024, 1 << 30}) EXPECT_TRUE(UndoPrice::Grown(price)) << price;
    // The held maximum is refused as well, though Next returns it, since it is no power of two.
    // The entry just above 2^30 shows that an even number past the last doubling is refused too.
    for (const int price : {-2, 0, 1, 3, 6, (1 << 30) + 2, kTop}) EXPECT_FALSE(UndoPrice::Grown(price)) << price;
}

}  // namespace
}  // namespace vaults
