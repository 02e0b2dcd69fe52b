/*
 * Runs the rules through the live game at a built table, where the core rules are tested on plain
 * piles. Tests put cards straight into the shared hands, set whose turn it is, and then call the
 * game as its loop or a tap would. A tap reaches a card through the name of the image on its
 * button, so the card number, the image name and the mover's hand have to agree.
 */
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
    // Third suit, ninth rank: 2 * 13 + 8 = 34. The image name carries the same number, and taps
    // are read back from it.
    EXPECT_EQ(ten->_index, 34);
    EXPECT_EQ(ten->_sprite->name, "card_34");
    EXPECT_TRUE(run.console().Contains("Ten of Clubs with card_34"));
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
    // Either order is a fair result for two cards, so the test doesn't depend on what the seed
    // yields.
    EXPECT_TRUE((two == std::vector<int>{1, 2}) || (two == std::vector<int>{2, 1}));

    std::vector<int> a(52), b(52);
    for (int i = 0; i < 52; ++i) a[i] = b[i] = i;
    Random r1, r2;
    r1.Seed(11);
    r2.Seed(11);
    ShuffleExtention::Shuffle(a, r1);
    ShuffleExtention::Shuffle(b, r2);
    EXPECT_EQ(a, b);
    // Sorting the result and finding 0 to 51 shows that the shuffle only reorders, with no card
    // lost or doubled.
    std::vector<int> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 52; ++i) EXPECT_EQ(sorted[i], i);
}

TEST_F(RulesTest, VaultCountersReadTheVaultTheFlagNames) {
    hands->g_playerVault = Cards({{S::Clubs, R::Four}, {S::Spades, R::Jack}, {S::Hearts, R::Jack}, {S::Clubs, R::Jack}});
    hands->g_dealerVault = Cards({{S::Spades, R::Two}, {S::Hearts, R::Six}, {S::Clubs, R::Six}, {S::Spades, R::Nine}});
    // Flag 1 names the player's vault and 0 the dealer's; other values count as no vault and give
    // 0. The player has three Jacks on one Four, the dealer one Nine on two Sixes.
    EXPECT_EQ(game->GetTopCardCount(1), 3);
    EXPECT_EQ(game->GetSecTopCount(1), 1);
    EXPECT_EQ(game->GetTopCardCount(0), 1);
    EXPECT_EQ(game->GetSecTopCount(0), 2);
    EXPECT_EQ(game->GetTopCardCount(2), 0);
    EXPECT_EQ(game->GetSecTopCount(-1), 0);
}

TEST_F(RulesTest, DealerPlaysItsChoiceThroughTheSameMove) {
    hands->g_onBoardCards = Cards({{S::Clubs, R::Seven}, {S::Spades, R::King}});
    hands->g_playerVault = Cards({{S::Hearts, R::King}});
    hands->g_dealerCards = Cards({{S::Diamonds, R::King}, {S::Diamonds, R::Seven}, {S::Spades, R::Two}});
    game->g_state = GameStates::DealerTurn;
    game->PlayAsDealer();
    // The King is the highest card that matches. The King from the player's vault lands first,
    // then the one from the board, and the played card goes on top, so the order of the loot is
    // part of the check.
    EXPECT_EQ(Indices(hands->g_dealerVault), (std::vector<int>{Card::IndexOf(S::Hearts, R::King), Card::IndexOf(S::Spades, R::King),
                                                               Card::IndexOf(S::Diamonds, R::King)}));
    EXPECT_TRUE(hands->g_playerVault.empty());
    EXPECT_EQ(game->c_state, CardStates::Pick);
}

TEST_F(RulesTest, TapsResolveToACardOfTheMoversHandOnly) {
    Card* nine = Make(S::Spades, R::Nine);
    ShowFace(nine);
    hands->g_playerCards = {nine};
    hands->g_dealerCards = Cards({{S::Hearts, R::Two}});
    // Number 7 is the Nine of Spades and 13 the Two of Hearts. The same number finds a card or
    // nothing depending on whose turn it is.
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
    // Names without a usable number must log an error and leave the move unmade. "x_7_extra" still
    // yields 7, the number of the Nine in hand, so that tap is played.
    for (const Case& c : {Case{"card_back", true}, Case{"card", true}, Case{"card_70000", true}, Case{"x_7_extra", false}}) {
        SCOPED_TRACE(c.image);
        Sprite sprite{c.image, "", 150, 210};
        nine->_button->image()->sprite = &sprite;
        // Errors from the round before would otherwise count in this one.
        run.console().Clear();
        game->ResetMatchFlow();
        game->GameLoop();  // the player's turn: taps are taken
        run.engine().SetSelectedObject(&nine->_button->gameObject());
        game->OnButton();
        EXPECT_EQ(run.console().HasErrors(), c.logged);
        EXPECT_EQ(game->c_state != CardStates::NoState, !c.logged);
        game->c_state = CardStates::NoState;
        // The round that plays the Nine takes it out of the hand, so it is put back for the next
        // one.
        hands->g_playerCards = {nine};
        // The button's image points at a sprite that lives only for this round, so the card's own
        // face must be restored before the round ends.
        nine->_button->image()->sprite = nine->_sprite;
    }
}

}  // namespace
}  // namespace vaults
