/*
 * Sets up chosen positions on a bare table and checks the card the hint points at, how it is shown
 * and when it is refused. PlayerToMove fills the piles, lays the hand in its slots and runs the
 * game loop until a tap would count as a move. The tests then ask for the hint by key, by button
 * or by a direct call and compare the result with the dealer's rule. Positions are compared with
 * the slots that the animations object computes, so the hand must be laid out before a hint is
 * asked for.
 */
#include <gtest/gtest.h>

#include "platform/ui/Image.h"
#include "profile/record/PlayerPrefsManager.h"
#include "support/MatchFixture.h"
#include "table/Hint.h"

namespace vaults {
namespace {

using P = PlayerPrefsManager;
using S = Suit;
using R = Rank;
using Cards_ = std::initializer_list<std::pair<Suit, Rank>>;

struct HintTest : testing::MatchFixture {
    void SetUp() override {
        StartTable();
        hint = run.scene()->FindObjectOfType<Hint>();
        ASSERT_TRUE(hint);
        // The rank values run from 8 to 11, which gives the table a deck of four cards to work
        // with.
        for (int r = 0; r < 4; ++r) hands->g_Deck.push_back(Make(S::Diamonds, static_cast<R>(r + 8)));
    }
    // The player to move, the hand laid in its slots and waiting for a tap.
    void PlayerToMove(Cards_ hand, Cards_ board, Cards_ ownVault, Cards_ dealerVault) {
        // The piles are replaced outright, so a later position inherits no card from the one
        // before it.
        hands->g_playerCards = Cards(hand);
        hands->g_onBoardCards = Cards(board);
        hands->g_playerVault = Cards(ownVault);
        hands->g_dealerVault = Cards(dealerVault);
        hands->g_dealerCards = Cards({{S::Clubs, R::Two}});
        for (Card* card : hands->g_playerCards) ShowFace(card);
        for (std::size_t i = 0; i < hands->g_playerCards.size(); ++i)
            hands->g_playerCards[i]->_button->gameObject().transform().SetPosition(animations->GetNextPlayerPos(static_cast<int>(i)));
        // The turn must be the player's before the loop runs; the assertion then stops the test if
        // the table is not ready to take a tap.
        game->g_state = GameStates::PlayerTurn;
        game->GameLoop();
        ASSERT_TRUE(game->TapWouldMove());
        run.Step();
    }
    Vec3 At(const Card* c) const { return c->_button->gameObject().transform().position(); }
    bool Glowing() const { return hint->glow->gameObject().activeSelf(); }

    Hint* hint = nullptr;
};

// The positions of the dealer's rule, seen from the player's seat: the hint names the card the
// dealer would play in his place.
TEST_F(HintTest, TheHintedCardIsTheDealersRuleFromThePlayersSeat) {
    struct Case {
        const char* name;
        Cards_ hand, board, ownVault, dealerVault;
        // In the first case the seven and both kings pick. The kings rank higher, and the diamond
        // king lies at index 0 against index 3 for the club king, so it is expected.
        std::pair<S, R> expected;
    } cases[] = {
        {"the highest card that picks, the first of its rank",
         {{S::Diamonds, R::King}, {S::Diamonds, R::Seven}, {S::Spades, R::Two}, {S::Clubs, R::King}, {S::Hearts, R::Nine}},
         {{S::Clubs, R::Seven}, {S::Spades, R::King}},
         {},
         {{S::Hearts, R::Three}, {S::Hearts, R::King}},
         {S::Diamonds, R::King}},
        {"stacking on the own vault counts as picking",
         {{S::Hearts, R::Ace}, {S::Diamonds, R::Four}, {S::Spades, R::Six}},
         {{S::Clubs, R::Nine}},
         {{S::Clubs, R::Four}},
         {},
         {S::Diamonds, R::Four}},
        {"nothing picks: the lowest card, the first of its rank",
         {{S::Spades, R::Nine}, {S::Hearts, R::Three}, {S::Clubs, R::Three}, {S::Diamonds, R::Ace}, {S::Spades, R::Five}},
         {{S::Hearts, R::Jack}},
         {},
         {},
         {S::Hearts, R::Three}},
        {"only the dealer's top run counts",
         {{S::Hearts, R::Eight}, {S::Clubs, R::Three}},
         {{S::Hearts, R::Two}},
         {},
         {{S::Spades, R::Eight}, {S::Spades, R::Six}},
         {S::Clubs, R::Three}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerToMove(c.hand, c.board, c.ownVault, c.dealerVault);
        // Kept for two reasons: it proves later that no card left the hand, and it still reaches
        // the card once hinted() has become null.
        const Pile handBefore = hands->g_playerCards;
        const int gold = P::GetGold(), cash = P::GetMoney();
        run.Press(Key::H);
        ASSERT_TRUE(hint->hinted());
        EXPECT_EQ(hint->hinted()->_index, Card::IndexOf(c.expected.first, c.expected.second));
        // The rule takes the mover's hand, his own vault, the other side's vault and the board, so
        // the player's piles stand first here.
        EXPECT_EQ(hint->hinted()->_index,
                  rules::ChooseCard({hands->g_playerCards, hands->g_playerVault, hands->g_dealerVault, hands->g_onBoardCards}));
        // Raised by a fifth of its height, glowing; nothing played, nothing paid.
        const std::size_t slot =
            static_cast<std::size_t>(std::find(handBefore.begin(), handBefore.end(), hint->hinted()) - handBefore.begin());
        // PlayerToMove put card i at position i, so the index in the hand gives the card's resting
        // place.
        const Vec3 rest = animations->GetNextPlayerPos(static_cast<int>(slot));
        const Transform& t = hint->hinted()->_button->gameObject().transform();
        // A smaller y is higher on the screen: a card 200 high at scale 1 would move up by 40.
        EXPECT_FLOAT_EQ(At(hint->hinted()).y, rest.y - t.size().y * t.world().scale.y / 5);
        EXPECT_TRUE(Glowing());
        // Thirty frames give a move started by mistake the time to show in the hand, the card
        // state or the purse.
        run.Frames(30);
        EXPECT_EQ(hands->g_playerCards, handBefore);
        EXPECT_EQ(game->c_state, CardStates::NoState);
        EXPECT_TRUE(game->TapWouldMove());
        EXPECT_EQ(P::GetGold(), gold);
        EXPECT_EQ(P::GetMoney(), cash);
        // A tap anywhere settles it back.
        run.engine().QueueInput(InputEvent{InputEvent::Kind::Tap, 540, 5, {}, {}});
        // The queued tap takes effect in this step; it lands far from the raised card.
        run.Step();
        EXPECT_FALSE(hint->hinted());
        EXPECT_EQ(At(handBefore[slot]), rest);
        EXPECT_FALSE(Glowing());
    }
}

// No card in this hand matches the jack, so the hint falls on the lowest, the three of hearts.
TEST_F(HintTest, AMoveSettlesTheHintAndThePlayedCardGoesItsWay) {
    PlayerToMove({{S::Spades, R::Nine}, {S::Hearts, R::Three}, {S::Clubs, R::Five}}, {{S::Hearts, R::Jack}}, {}, {});
    run.Press(Key::H);
    // The pointer is kept because hinted() is null after the tap, and the const is cast away so
    // that the card can be passed to TapCard.
    Card* hinted = const_cast<Card*>(hint->hinted());
    ASSERT_TRUE(hinted);
    ASSERT_TRUE(TapCard(hinted));  // the player takes the hint
    run.Step();
    EXPECT_FALSE(hint->hinted());
    EXPECT_FALSE(Glowing());
    run.RunFor(1.5);
    EXPECT_TRUE(testing::Find(hands->g_onBoardCards, hinted->_index));
    // The jack holds board position 0, so the played card must land at 1, with nothing left of the
    // hint's raise.
    EXPECT_EQ(At(hinted), animations->GetNextBoardPos(1));
}

TEST_F(HintTest, NoHintWhenATapOnAHandCardWouldNotBeAMove) {
    PlayerToMove({{S::Spades, R::Nine}, {S::Hearts, R::Three}}, {{S::Hearts, R::Jack}}, {}, {});
    // Each case spoils one condition and then restores it, so the cases can share a single table.
    struct Case {
        const char* name;
        std::function<void()> make, undo;
    } cases[] = {
        {"the dealer's turn", [&] { game->g_state = GameStates::DealerTurn; }, [&] { game->g_state = GameStates::PlayerTurn; }},
        {"paused", [&] { manager->pause = true; }, [&] { manager->pause = false; }},
        {"a move under way", [&] { game->c_state = CardStates::Discard; }, [&] { game->c_state = CardStates::NoState; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        // The control's colour is brought up to date by a frame, so it is read only after a step.
        run.Step();
        EXPECT_LT(hint->face->color.r, 1);  // the control looks refused
        // Calling the method directly shows that the refusal does not rest on the button alone.
        EXPECT_FALSE(hint->ShowHint());
        EXPECT_FALSE(hint->hinted());
        EXPECT_FALSE(Glowing());
        c.undo();
        run.Step();
        EXPECT_EQ(hint->face->color, Color::White());
    }
    // With every condition restored the same table does give a hint, so the refusals came from the
    // spoiled conditions.
    EXPECT_TRUE(run.Tap("HintButton"));
    EXPECT_TRUE(hint->hinted());
}

}  // namespace
}  // namespace vaults
