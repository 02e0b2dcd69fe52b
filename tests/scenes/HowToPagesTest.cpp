// Every page of "How to play" against the rules that play the match: the position shown is one
// the table can hold, the move it describes is allowed there and does what the page says.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>

#include "platform/storage/TextFile.h"
#include "profile/record/PlayerPrefsManager.h"
#include "profile/BetWindowHandler.h"
#include "rules/core/Scoring.h"
#include "scenes/HowToPages.h"
#include "table/Manager.h"
#include "table/Undo.h"
#include "scores/ScoreData.h"
#include "support/MatchFixture.h"

namespace vaults {
namespace {

using P = PlayerPrefsManager;
using testing::Indices;

// a comes by value, so the caller's pile stays as it was. The order is kept, a first and then b,
// because the tests compare piles as ordered lists.
std::vector<int> Concat(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The cards that stay keep their order: {5, 9, 12} without {9} is {5, 12}. A card in gone that the
// pile does not hold is ignored.
std::vector<int> Without(std::vector<int> pile, const std::vector<int>& gone) {
    std::erase_if(pile, [&](int i) { return std::find(gone.begin(), gone.end(), i) != gone.end(); });
    return pile;
}

struct HowToPagesTest : testing::MatchFixture {
    void SetUp() override {
        StartTable();
        ASSERT_TRUE(TextFile::ReplaceNow(dataDir.string() + "/score.dat", ScoreData::FirstRun().Serialize(), run.console()));
    }
    // An index is suit times 13 plus rank, so 0 to 51 cover the pack: 27 gives suit 2 and rank 1.
    Card* Index(int i) { return Make(static_cast<Suit>(i / 13), static_cast<Rank>(i % 13)); }
    Pile Lay(const std::vector<int>& indices) {
        Pile p;
        for (int i : indices) p.push_back(Index(i));
        return p;
    }
    // The page's piles on the real table, and the deck made of cards the page does not show.
    void Lay(const TablePosition& p) {
        hands->g_playerCards = Lay(p.playerHand);
        hands->g_dealerCards = Lay(p.dealerHand);
        hands->g_onBoardCards = Lay(p.board);
        hands->g_playerVault = Lay(p.playerVault);
        hands->g_dealerVault = Lay(p.dealerVault);
        // The deck is filled in rising index order with cards that are not shown, so no card is on
        // the table twice. With 0 to 4 shown and deckLeft at 3, it becomes 5, 6 and 7.
        std::set<int> shown;
        for (const auto* pile : {&p.playerHand, &p.dealerHand, &p.board, &p.playerVault, &p.dealerVault})
            shown.insert(pile->begin(), pile->end());
        hands->g_Deck.clear();
        for (int i = 0; i < 52 && static_cast<int>(hands->g_Deck.size()) < p.deckLeft; ++i)
            if (!shown.count(i)) hands->g_Deck.push_back(Index(i));
        game->ResetMatchFlow();
        // Set after the reset, so that the page's mover is what stands, whatever the reset does to
        // the state.
        game->g_state = p.mover;
    }
    // Gives the first page of the kind. A reference has to be returned even when there is none, so
    // a failure is recorded and the first page stands in.
    const HowToPage& PageOf(PageClaim::Kind kind) {
        for (const HowToPage& page : HowToPages::All())
            if (page.claim.kind == kind) return page;
        // FAIL would not compile here, because it returns without a value; ADD_FAILURE records the
        // failure and goes on.
        ADD_FAILURE() << "no such page";
        return HowToPages::All().front();
    }
};

// Reads the page data alone and needs no table, so a broken page is reported here even if the game
// cannot be started.
TEST(HowToPagesShape, FourTablePagesAndTheCostsEachPositionOneTheTableCanHold) {
    const auto& pages = HowToPages::All();
    ASSERT_GE(pages.size(), 4u);
    ASSERT_LE(pages.size(), 5u);
    for (const HowToPage& page : pages) {
        SCOPED_TRACE(page.title);
        EXPECT_FALSE(page.text.empty());
        const TablePosition& p = page.position;
        std::vector<int> all;
        for (const auto* pile : {&p.playerHand, &p.dealerHand, &p.board, &p.playerVault, &p.dealerVault}) all = Concat(all, *pile);
        // A set drops repeats, so the sizes agree only when no card appears in two places or twice
        // in one pile.
        EXPECT_EQ(std::set<int>(all.begin(), all.end()).size(), all.size()) << "a card shown twice";
        for (int i : all) EXPECT_TRUE(i >= 0 && i < 52) << i;
        // Shown cards and deck may add up to less than 52 but not to more. This also means that
        // Lay can find enough unshown cards for deckLeft.
        EXPECT_LE(static_cast<int>(all.size()) + p.deckLeft, 52);
        // Sixteen is the most the rule below allows: four dealt cards of one rank, then one of
        // each of the other twelve ranks. That rule starts at slot 4, so the dealt cards are not
        // compared with each other, but each later card is compared with all before it.
        EXPECT_LE(p.board.size(), 16u);
        // Past the four dealt, a board never holds two cards of one rank.
        for (std::size_t a = 4; a < p.board.size(); ++a)
            for (std::size_t b = 0; b < a; ++b) EXPECT_NE(p.board[a] % 13, p.board[b] % 13) << "board slots " << b << " and " << a;
        if (page.claim.kind == PageClaim::Kind::Move) {
            // While the deck lasts the mover holds five cards and the other side four.
            const bool playerMoves = p.mover == GameStates::PlayerTurn;
            EXPECT_GT(p.deckLeft, 0);
            EXPECT_EQ(p.playerHand.size(), playerMoves ? 5u : 4u);
            EXPECT_EQ(p.dealerHand.size(), playerMoves ? 4u : 5u);
        }
        if (page.claim.kind == PageClaim::Kind::Count) {
            EXPECT_TRUE(p.playerHand.empty() && p.dealerHand.empty());
            EXPECT_EQ(p.deckLeft, 0);
        }
    }
}

// Plays each shown move through the game's own calls. PlayerTurn makes the move and leaves its
// result in c_state; RegulateTurns then passes the turn on. The piles are checked between the two,
// before the change of turn can touch them.
TEST_F(HowToPagesTest, EachMoveShownIsAllowedAndDoesWhatItsPageSays) {
    int moves = 0;
    for (const HowToPage& page : HowToPages::All()) {
        if (page.claim.kind != PageClaim::Kind::Move) continue;
        SCOPED_TRACE(page.title);
        ++moves;
        const TablePosition& p = page.position;
        const PageClaim& c = page.claim;
        Lay(p);
        // Looked up after Lay, since the lookup depends on the hand now on the table. A null ends
        // the test before it can reach PlayerTurn.
        Card* card = game->IndexToCard(c.played);
        ASSERT_NE(card, nullptr) << "the card shown played is not the mover's to play";
        // The move below is made as the player's, so a page with the dealer to move could not be
        // checked this way.
        ASSERT_EQ(p.mover, GameStates::PlayerTurn);
        game->PlayerTurn(card);

        EXPECT_EQ(game->c_state, c.result);
        EXPECT_EQ(Indices(hands->g_playerCards), Without(p.playerHand, {c.played}));
        if (c.result == CardStates::Pick) {
            EXPECT_FALSE(c.takenFromBoard.empty() && c.takenFromOpponent.empty()) << "a page's pick takes something";
            // The vault is compared in order: what it held, the cards from the opponent, those
            // from the board, and the played card last. A vault of {3} that gains 9 from the
            // opponent and 22 from the board by playing 35 would read {3, 9, 22, 35}.
            EXPECT_EQ(Indices(hands->g_playerVault),
                      Concat(Concat(Concat(p.playerVault, c.takenFromOpponent), c.takenFromBoard), {c.played}));
            EXPECT_EQ(Indices(hands->g_onBoardCards), Without(p.board, c.takenFromBoard));
            EXPECT_EQ(Indices(hands->g_dealerVault), Without(p.dealerVault, c.takenFromOpponent));
        } else {
            // A discard goes to the end of the board, so its slot is the number of cards that lay
            // there before: on a board of four it is slot 4.
            EXPECT_EQ(c.boardSlot, static_cast<int>(p.board.size()));
            EXPECT_EQ(Indices(hands->g_onBoardCards), Concat(p.board, {c.played}));
            EXPECT_EQ(Indices(hands->g_playerVault), p.playerVault);
            EXPECT_EQ(Indices(hands->g_dealerVault), p.dealerVault);
        }
        game->RegulateTurns();
        EXPECT_EQ(game->g_state, c.next);
    }
    // Without this count, a list with no move pages would pass the loop without checking anything.
    EXPECT_EQ(moves, 3) << "a capture from the board, a raid and a discard";
}

TEST_F(HowToPagesTest, TheCountPageEndsTheMatchWithItsScoresResultAndPayout) {
    const HowToPage& page = PageOf(PageClaim::Kind::Count);
    const MatchCosts costs = HowToPages::Costs();
    // The bet is recorded but not taken from the 1000, so the money gained by the end is the full
    // payout, not the payout less the stake.
    P::SetMoney(1000);
    P::SetCurrentBet(2000);
    Lay(page.position);
    game->GameLoop();  // both hands empty: the match ends here
    EXPECT_EQ(game->g_state, GameStates::EOG);
    EXPECT_EQ(hands->g_playerScore, page.claim.playerScore);
    EXPECT_EQ(hands->g_dealerScore, page.claim.dealerScore);
    // A game.dat that cannot be read becomes an empty list, which the assertion stops before
    // log[0] is used.
    const auto log = TextFile::ReadAllLines(dataDir.string() + "/game.dat").value_or(std::vector<std::string>{});
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], rules::Message(page.claim.outcome));
    // The sum below holds for a win, so a page that claimed another outcome would stop here first.
    ASSERT_EQ(page.claim.outcome, rules::Outcome::Win);
    EXPECT_EQ(P::GetMoney(), 1000 + costs.winPays * 2000);
}

TEST_F(HowToPagesTest, ATieHandsTheStakeBack) {
    P::SetMoney(1000);
    P::SetCurrentBet(2000);
    // The piles left out are empty, so both hands are empty and the match goes straight to the
    // count, with one ace on each side. The stake of 2000 on top of 1000 gives the 3000 expected
    // below.
    Lay(TablePosition{.playerVault = {Card::IndexOf(Suit::Spades, Rank::Ace)}, .dealerVault = {Card::IndexOf(Suit::Hearts, Rank::Ace)}});
    game->GameLoop();
    EXPECT_EQ(P::GetMoney(), 3000);
}

TEST_F(HowToPagesTest, UndoCostsTheFirstPriceThenGrowsByItsFactor) {
    const MatchCosts costs = HowToPages::Costs();
    EXPECT_EQ(manager->goldNeeded, costs.firstUndoPrice);
    // Cards 0 to 3 and 13 to 16 are the same four ranks in two suits, and the deck takes 30 to 37,
    // so no card is in two places.
    hands->g_playerCards = Lay({0, 1, 2, 3});
    hands->g_dealerCards = Lay({13, 14, 15, 16});
    for (int i = 30; i < 38; ++i) hands->g_Deck.push_back(Index(i));
    game->g_state = GameStates::PlayerTurn;
    const int gold = 100;
    P::SetGold(gold);
    game->Pop();
    run.RunFor(0.55);  // the drawn card has landed: the window is open
    ASSERT_TRUE(run.Tap("UndoButton"));
    EXPECT_EQ(P::GetGold(), gold - costs.firstUndoPrice);
    run.RunFor(0.55);
    ASSERT_TRUE(run.Tap("UndoButton"));
    // Both prices come off the same 100 gold. With a first price of 2 and a factor of 2, the undos
    // would cost 2 and 4 and leave 94.
    EXPECT_EQ(P::GetGold(), gold - costs.firstUndoPrice - costs.firstUndoPrice * costs.undoPriceGrowth);
}

// The numbers a page prints, in order: digits (grouped by commas, with a K, M or B after them)
// and the multipliers said in words.
std::vector<long long> NumbersIn(const std::string& text) {
    std::vector<long long> out;
    const std::regex number(R"((\d[\d,]*(?:\.\d+)?)([KMB]?)|\btwice\b|\bthree times\b)");
    // Group 1 holds the digits and group 2 the letter after them. Commas belong to the digit part,
    // so 1,250,000 is read as one number and not as three.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        // The words are dealt with first because they leave group 1 empty, and std::stod throws on
        // an empty string.
        if (m.str() == "twice") {
            out.push_back(2);
            continue;
        }
        if (m.str() == "three times") {
            out.push_back(3);
            continue;
        }
        std::string digits = m[1].str();
        // The pattern also takes a comma that ends a clause, as in "1,250,000, 1M", so all commas
        // go before the conversion.
        std::erase(digits, ',');
        const double scale = m[2] == "K" ? 1e3 : m[2] == "M" ? 1e6 : m[2] == "B" ? 1e9 : 1;
        // 12.5 with a K gives 12500. Rounding keeps a product that lands just under a whole number
        // from being cut down to the one below.
        out.push_back(std::llround(std::stod(digits) * scale));
    }
    return out;
}

TEST(HowToPagesNumbers, EveryNumberAPagePrintsIsTheGamesOwn) {
    using R = Rank;
    for (const HowToPage& page : HowToPages::All()) {
        SCOPED_TRACE(page.title);
        std::vector<long long> expected;
        switch (page.claim.kind) {
            // expected stays empty, so a move page may print no number at all; even a "twice" in
            // its text would fail.
            case PageClaim::Kind::Move: break;  // the moves are told in words and checked by playing them
            case PageClaim::Kind::Count:
                // The values stand in the order in which the page's text must mention them, since
                // the lists are compared in order.
                expected = {rules::CardPoints(R::Two), rules::CardPoints(R::Jack), rules::CardPoints(R::Ace), page.claim.playerScore,
                            page.claim.dealerScore};
                break;
            case PageClaim::Kind::Costs:
                expected = {BetWindowHandler::kLowestBet, BetWindowHandler::kHighestBet, rules::kWinPays, Manager::kFirstUndoPrice,
                            Undo::kPriceGrowth};
                break;
        }
        EXPECT_EQ(NumbersIn(page.text), expected) << page.text;
    }
    // Tests the reader itself with suffixes, commas, a word and a decimal, because the loop above
    // is worth no more than what NumbersIn finds.
    EXPECT_EQ(NumbersIn("2K to 1,250,000, 1M, twice 12.5K"), (std::vector<long long>{2000, 1250000, 1000000, 2, 12500}));
}

struct HowToCostsMatchTest : testing::MatchFixture {
    void SetUp() override {
        StartMatch();
        run.RunFor(5.0);  // dealt and playing
        // Money and bet are set after the deal, so whatever starting the match did to them no
        // longer matters. Losses are remembered instead, and the tests look at the growth.
        P::SetMoney(10000);
        P::SetCurrentBet(2000);
        lost = P::GetGamesLost();
    }
    int lost = 0;
};

TEST_F(HowToCostsMatchTest, RestartCountsALossAndTakesTheStakeAgainAtTheFirstUndoPrice) {
    // Stands for a price that undos have already raised. Any value other than the first price
    // would do, since the test must see it fall back.
    manager->goldNeeded = 8;
    manager->Restart();
    EXPECT_EQ(P::GetGamesLost(), lost + 1);
    // One stake of 2000 has left the 10000 from the set-up.
    EXPECT_EQ(P::GetMoney(), 8000);
    EXPECT_EQ(manager->goldNeeded, HowToPages::Costs().firstUndoPrice);
}

TEST_F(HowToCostsMatchTest, ExitCountsALossAndReturnsNothing) {
    manager->OnExit();
    run.RunFor(2.0);
    EXPECT_EQ(P::GetGamesLost(), lost + 1);
    // The set-up took no stake out of the 10000, so an unchanged amount means that leaving neither
    // gave anything back nor charged again.
    EXPECT_EQ(P::GetMoney(), 10000);
}

TEST(HowToPagesText, WrapBreaksAtSpacesWithinTheWidth) {
    // "a bb" has 4 characters, and adding " ccc" would make 8, more than 6; "ccc dddd" is 8 as
    // well, so each goes on a line of its own. A word longer than the width, as below, stays
    // whole.
    EXPECT_EQ(HowToPages::Wrap("a bb ccc dddd", 6), "a bb\nccc\ndddd");
    EXPECT_EQ(HowToPages::Wrap("unbreakable", 4), "unbreakable");
    EXPECT_EQ(HowToPages::Wrap("", 10), "");
}

}  // namespace
}  // namespace vaults
