#include <gtest/gtest.h>

#include "rules/ShuffleExtention.h"
#include "support/MatchFixture.h"

namespace vaults {
namespace {

using testing::Indices;
using S = Suit;
using R = Rank;

struct RulesTest : testing::MatchFixture {
    void SetUp() override { StartTable(); }
};

TEST_F(RulesTest, CardIndexAndItsFaceAndTheBuildLogLine) {
    Card* ten = Make(S::Clubs, R::Ten);
    EXPECT_EQ(ten->_index, 34);
    EXPECT_EQ(ten->_sprite->name, "card_34");
    EXPECT_TRUE(run.console().Contains("Ten of Clubs with card_34"));
    EXPECT_EQ(Card::IndexOf(S::Spades, R::Two), 0);
    EXPECT_EQ(Card::IndexOf(S::Hearts, R::Queen), 23);
    EXPECT_EQ(Card::IndexOf(S::Diamonds, R::Ace), 51);
}

TEST(ShuffleTest, SmallListsAndReproducibleSeededShuffles) {
    Random random;
    random.Seed(3);
    std::vector<int> none, one{5}, two{1, 2};
    ShuffleExtention::Shuffle(none, random);
    ShuffleExtention::Shuffle(one, random);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(one, std::vector<int>{5});
    ShuffleExtention::Shuffle(two, random);
    EXPECT_TRUE((two == std::vector<int>{1, 2}) || (two == std::vector<int>{2, 1}));

    std::vector<int> a(52), b(52);
    for (int i = 0; i < 52; ++i) a[i] = b[i] = i;
    Random r1, r2;
    r1.Seed(11);
    r2.Seed(11);
    ShuffleExtention::Shuffle(a, r1);
    ShuffleExtention::Shuffle(b, r2);
    EXPECT_EQ(a, b);
    std::vector<int> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 52; ++i) EXPECT_EQ(sorted[i], i);
}

TEST_F(RulesTest, VaultRunQueries) {
    struct Case {
        const char* name;
        std::vector<R> vault;
        std::size_t top;
        int secondTop;  // card index below the top run, -1 for none
        int secondCount;
    };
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
        hands->g_playerVault.clear();
        for (std::size_t i = 0; i < c.vault.size(); ++i)
            hands->g_playerVault.push_back(Make(static_cast<S>(i % 4), c.vault[i]));
        EXPECT_EQ(game->GetTopCards(hands->g_playerVault).size(), c.top);
        EXPECT_EQ(game->GetTopCardCount(1), static_cast<int>(c.top));
        const Card* second = game->Get2ndTop(hands->g_playerVault);
        EXPECT_EQ(second ? second->_index : -1, c.secondTop);
        EXPECT_EQ(game->GetSecTopCount(1), c.secondCount);
    }
    EXPECT_EQ(game->GetTopCardCount(2), 0);
    EXPECT_EQ(game->GetSecTopCount(-1), 0);
}

TEST_F(RulesTest, DealerChoices) {
    struct Case {
        const char* name;
        std::vector<std::pair<S, R>> board, playerVault, dealerVault, hand;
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
        {"nothing matches and only high cards", {{S::Hearts, R::Two}}, {}, {}, {{S::Spades, R::Queen}, {S::Hearts, R::Ace}},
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
        auto fill = [&](Pile& pile, const std::vector<std::pair<S, R>>& list) {
            pile.clear();
            for (auto [s, r] : list) pile.push_back(Make(s, r));
        };
        fill(hands->g_onBoardCards, c.board);
        fill(hands->g_playerVault, c.playerVault);
        fill(hands->g_dealerVault, c.dealerVault);
        fill(hands->g_dealerCards, c.hand);
        EXPECT_EQ(game->ChooseCard(GameStates::DealerTurn), Card::IndexOf(c.expected.first, c.expected.second));
    }
    hands->g_dealerCards.clear();
    EXPECT_EQ(game->ChooseCard(GameStates::DealerTurn), Game::kNoCard);
    EXPECT_EQ(game->GetSmallest({}), Game::kNoCard);
}

TEST_F(RulesTest, DealerPlaysItsChoiceThroughTheSameMove) {
    hands->g_onBoardCards = Cards({{S::Clubs, R::Seven}, {S::Spades, R::King}});
    hands->g_playerVault = Cards({{S::Hearts, R::King}});
    hands->g_dealerCards = Cards({{S::Diamonds, R::King}, {S::Diamonds, R::Seven}, {S::Spades, R::Two}});
    game->g_state = GameStates::DealerTurn;
    game->PlayAsDealer();
    EXPECT_EQ(Indices(hands->g_dealerVault),
              (std::vector<int>{Card::IndexOf(S::Hearts, R::King), Card::IndexOf(S::Spades, R::King),
                                Card::IndexOf(S::Diamonds, R::King)}));
    EXPECT_TRUE(hands->g_playerVault.empty());
    EXPECT_EQ(game->c_state, CardStates::Pick);
}

TEST_F(RulesTest, CardPoints) {
    EXPECT_EQ(Game::GetScore(Cards({{S::Spades, R::Ace}, {S::Hearts, R::Ace}, {S::Clubs, R::Ace}, {S::Clubs, R::Seven}})), 65);
    EXPECT_EQ(Game::GetScore({}), 0);
    Pile all;
    for (int s = 0; s < 4; ++s)
        for (int r = 0; r < 13; ++r) all.push_back(Make(static_cast<S>(s), static_cast<R>(r)));
    EXPECT_EQ(Game::GetScore(all), 380);
}

TEST_F(RulesTest, TapsResolveToACardOfTheMoversHandOnly) {
    Card* nine = Make(S::Spades, R::Nine);
    ShowFace(nine);
    hands->g_playerCards = {nine};
    hands->g_dealerCards = Cards({{S::Hearts, R::Two}});
    EXPECT_EQ(game->IndexToCard(7), nullptr);  // dealer's turn at start
    game->g_state = GameStates::PlayerTurn;
    EXPECT_EQ(game->IndexToCard(7), nine);
    EXPECT_EQ(game->IndexToCard(13), nullptr);  // in the dealer's hand
    game->g_state = GameStates::EOG;
    EXPECT_EQ(game->IndexToCard(7), nullptr);

    struct Case {
        const char* image;
        bool logged;
    };
    game->g_state = GameStates::PlayerTurn;
    for (const Case& c : {Case{"card_back", true}, Case{"card", true}, Case{"card_70000", true}, Case{"x_7_extra", false}}) {
        SCOPED_TRACE(c.image);
        Sprite sprite{c.image, "", 150, 210};
        nine->_button->image()->sprite = &sprite;
        run.console().Clear();
        game->ResetMatchFlow();
        game->GameLoop();  // the player's turn: taps are taken
        run.engine().SetSelectedObject(&nine->_button->gameObject());
        game->OnButton();
        EXPECT_EQ(run.console().HasErrors(), c.logged);
        EXPECT_EQ(game->c_state != CardStates::NoState, !c.logged);
        game->c_state = CardStates::NoState;
        hands->g_playerCards = {nine};
        nine->_button->image()->sprite = nine->_sprite;
    }
}

}  // namespace
}  // namespace vaults
