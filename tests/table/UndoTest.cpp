/*
 * Checks the paid undo of the player's last draw. A draw by the player opens a timed window once
 * the card has landed; a press within it costs gold, puts the card under the deck and draws
 * another, which opens the next window on landing. The price, the window and the drawn card still
 * being in the hand decide together whether a press is accepted and how the button looks. The
 * tests therefore let a draw land before pressing.
 */
#include <gtest/gtest.h>

#include "profile/record/PlayerPrefsManager.h"
#include "support/MatchFixture.h"

namespace vaults {
namespace {

using P = PlayerPrefsManager;
using S = Suit;
using R = Rank;

// Starts each test with four cards for each side and seven in the deck, then draws one for the
// player, leaving five in the hand and six in the deck.
struct UndoTest : testing::MatchFixture {
    void SetUp() override {
        StartTable();
        hands->g_playerCards = Cards({{S::Spades, R::Two}, {S::Spades, R::Three}, {S::Spades, R::Four}, {S::Spades, R::Five}});
        hands->g_dealerCards = Cards({{S::Hearts, R::Two}, {S::Hearts, R::Three}, {S::Hearts, R::Four}, {S::Hearts, R::Five}});
        for (int r = 6; r < 13; ++r) hands->g_Deck.push_back(Make(S::Clubs, static_cast<R>(r)));
        // Must be set before Pop: the same draw on the dealer's turn opens no window.
        game->g_state = GameStates::PlayerTurn;
        game->Pop();
        run.RunFor(0.55);  // the drawn card has landed: the window is open
        ASSERT_TRUE(undo->undoAvailable);
    }
    int deckLeft() const { return static_cast<int>(hands->g_Deck.size()); }
};

TEST_F(UndoTest, TheDrawGoesBackUnderTheDeckFaceDownAndTheNextCardComesIn) {
    P::SetGold(14);
    // The drawn card is appended to the hand, so after four dealt cards it sits at index 4.
    Card* drawn = hands->g_playerCards[4];
    const int before = deckLeft();
    ASSERT_TRUE(run.Tap("UndoButton"));
    // One card goes back and one comes out, so the deck keeps its size: 6 + 1 - 1 = 6.
    EXPECT_EQ(deckLeft(), before);
    EXPECT_EQ(hands->g_Deck.back(), drawn);
    EXPECT_EQ(drawn->_button->image()->sprite, undo->cardBack);
    EXPECT_EQ(drawn->_button->gameObject().transform().position(), Manager::DECK_POS);
    EXPECT_EQ(hands->g_playerCards.size(), 5u);
    EXPECT_EQ(P::GetGold(), 12);
    EXPECT_EQ(manager->goldNeeded, 4);
    // The replacement has to land before the next press, since its landing opens the new window.
    run.RunFor(0.55);
    ASSERT_TRUE(run.Tap("UndoButton"));
    EXPECT_EQ(P::GetGold(), 8);
    run.RunFor(0.55);
    ASSERT_TRUE(run.Tap("UndoButton"));
    EXPECT_EQ(P::GetGold(), 0);  // exactly the price: 2 + 4 + 8
    EXPECT_EQ(manager->goldNeeded, 16);
    run.RunFor(0.55);
    EXPECT_EQ(drawn->_button->image()->sprite, undo->cardBack);  // still under the deck
}

TEST_F(UndoTest, RefusedWithoutEnoughGoldAndOnceTheWindowHasClosed) {
    // One less than the first price of 2, so the press is refused for lack of gold. Tap still
    // returns true, as the button itself was hit.
    P::SetGold(1);
    run.backend().ClearPlays();
    ASSERT_TRUE(run.Tap("UndoButton"));
    EXPECT_TRUE(run.console().Contains("NOT ENOGH GOLD"));
    EXPECT_EQ(P::GetGold(), 1);
    EXPECT_EQ(hands->g_playerCards.size(), 5u);
    EXPECT_FLOAT_EQ(undo->loadingCircleImg->fillAmount, 0.0f);

    game->Pop();  // a fresh window is not opened by this: only a landed player's draw opens one
    run.console().Clear();
    undo->undoAvailable = false;
    ASSERT_TRUE(run.Tap("UndoButton"));
    // Gold is still short here as well, yet the message about the closed window must appear.
    EXPECT_TRUE(run.console().Contains("CANT PRESS UNDO"));
    EXPECT_EQ(P::GetGold(), 1);
}

// The button is dimmed exactly when a press would be refused, and lit while the window runs.
TEST_F(UndoTest, TheButtonShowsWhetherAPressWouldBuyAnUndo) {
    const Image& face = *run.ImageOf("UndoButton");
    const Image& icon = *run.ImageOf("UndoIcon");
    SceneObject& glow = undo->glow->gameObject();
    struct Case {
        const char* name;
        int gold;
        // fifthCard says whether the drawn card is still in the hand; without it there is nothing
        // to give back.
        bool windowOpen, fifthCard;
        bool dimmed, lit;
    } cases[] = {
        {"open window, gold enough", 2, true, true, false, true},
        {"open window, gold short", 1, true, true, true, false},
        {"window closed", 100, false, true, true, false},
        {"drawn card already played", 100, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P::SetGold(c.gold);
        if (!c.windowOpen) undo->Cancel();
        // The cases share one table, so the card is remembered here and put back after the checks,
        // and a cancelled window is started again for the next case.
        Card* fifth = hands->g_playerCards.size() == 5 ? hands->g_playerCards[4] : nullptr;
        if (!c.fifthCard && fifth) hands->g_playerCards.pop_back();
        // The button's look is brought up to date by the frame, not by the changes made above.
        run.Step();
        EXPECT_EQ(face.color.r < 1, c.dimmed);
        EXPECT_EQ(icon.color.a < 1, c.dimmed);
        EXPECT_EQ(glow.activeSelf(), c.lit);
        if (!c.fifthCard && fifth) hands->g_playerCards.push_back(fifth);
        if (!c.windowOpen) run.engine().routines().Start(animations, undo->StartTimer());
        run.Step();
    }
    // A press the player can pay for, once the window has stopped, looks ready but not lit.
    P::SetGold(100);
    ASSERT_TRUE(run.Tap("UndoButton"));
    run.Step();
    EXPECT_EQ(face.color, Color::White());
    EXPECT_FALSE(glow.activeSelf());
}

TEST_F(UndoTest, TheWindowFillsInHundredAndOneStepsThenCloses) {
    // Stops the timer started by the fixture's draw, which would otherwise go on alongside the
    // steps called by hand.
    undo->StopAllRoutines();
    std::vector<float> fills;
    float i = 0;
    do {
        undo->Timer_Elapsed(i);
        fills.push_back(undo->loadingCircleImg->fillAmount);
        i += 0.01f;
    } while (i < 1.01f);
    // Adding 0.01f a hundred times gives about 0.9999993, just under 1, so step 101 still fills
    // the ring. The next value, about 1.0099993, is below 1.01, so the loop makes one more call,
    // the 102nd, and that one closes the window.
    ASSERT_EQ(fills.size(), 102u);
    EXPECT_NEAR(fills[100], 0.9999993f, 1e-6f);
    EXPECT_FLOAT_EQ(fills[101], 0.0f);
    EXPECT_FALSE(undo->undoAvailable);

    run.engine().routines().Start(animations, undo->StartTimer());
    run.Frames(100, 0.02f);  // one step a frame: the first ran at once, the 101st now
    EXPECT_TRUE(undo->undoAvailable);
    run.Step(0.02f);
    EXPECT_FALSE(undo->undoAvailable);
}

TEST_F(UndoTest, ADealersDrawOpensNoWindow) {
    // Closes the window left by the fixture's own draw, so that an open one could come only from
    // the dealer's draw.
    undo->Cancel();
    game->g_state = GameStates::DealerTurn;
    game->Pop();
    run.RunFor(0.6);
    EXPECT_FALSE(undo->undoAvailable);
}

}  // namespace
}  // namespace vaults
