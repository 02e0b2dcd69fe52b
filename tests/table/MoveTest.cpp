/*
 * Plays moves on a started table and checks what they do to the piles, the turn and the clock. A
 * test lays out the piles by hand, enters the turn through the match loop, taps a card or lets the
 * dealer act, and then runs simulated time. The piles change within the tap itself, while the move
 * closes later, when its cards land, and a draw may follow. The journal is the match's listener
 * and records those closes and draws, so its entries can be checked once enough time has run.
 */
#include <gtest/gtest.h>

#include "support/MatchFixture.h"

namespace vaults {
namespace {

using testing::Indices;
using S = Suit;
using R = Rank;

// Counts what the match does, as the real components report it.
struct Journal : MatchListener {
    // Stays null until SetUp has a running engine to point it at; a close reported before that is
    // stamped 0.
    const Time* time = nullptr;
    // Counts draws of both sides together, because the state passed to OnDraw is ignored.
    int draws = 0;
    std::vector<MoveRecord> moves;
    // Runs parallel to moves. A test that clears moves alone loses the pairing by index, so
    // compare times only where neither was cleared.
    std::vector<double> closedAt;
    void OnDraw(GameStates, const Card&) override { ++draws; }
    void OnMoveClosed(const MoveRecord& m) override {
        moves.push_back(m);
        closedAt.push_back(time ? time->time() : 0);
    }
};

struct MoveTest : testing::MatchFixture {
    Journal journal;
    // StartTable has to come first, since the game and the engine's clock are used right after it.
    void SetUp() override {
        StartTable();
        game->listener = &journal;
        journal.time = &run.engine().time();
    }
    // The player's turn with the table laid out and nothing in flight.
    void PlayerToMove() {
        // The tests assign piles directly, without dealing, so the faces are turned up here. Fill
        // the piles before calling PlayerToMove, or the cards added later miss this step.
        for (Pile* p : {&hands->g_playerCards, &hands->g_dealerCards, &hands->g_onBoardCards, &hands->g_playerVault, &hands->g_dealerVault,
                        &hands->g_Deck})
            for (Card* c : *p) ShowFace(c);
        // The side is set before the flow is reset and the loop entered, so that GameLoop begins
        // the player's turn and stops to wait for a tap.
        game->g_state = GameStates::PlayerTurn;
        game->ResetMatchFlow();
        game->GameLoop();
        ASSERT_TRUE(game->AwaitingPlayer());
    }
    // Two seconds cover a player's 0.8 s travel and the draw that follows it.
    void Settle(double seconds = 2.0) { run.RunFor(seconds); }
    // Builds diamonds of rank values 0 to n-1, so n must not exceed the number of ranks; 0 gives
    // an empty pile.
    Pile Deck(int n) {
        Pile d;
        for (int i = 0; i < n; ++i) d.push_back(Make(S::Diamonds, static_cast<R>(i)));
        return d;
    }
};

// The tapped seven takes the two sevens on top of the dealer's vault and the one on the board. The
// five under that run and the king stay where they are.
TEST_F(MoveTest, CaptureFromTheOpponentsTopRunAndTheBoardKeepsTheTurn) {
    hands->g_dealerVault = Cards({{S::Hearts, R::Five}, {S::Hearts, R::Seven}, {S::Spades, R::Seven}});
    hands->g_onBoardCards = Cards({{S::Clubs, R::Seven}, {S::Clubs, R::King}});
    hands->g_playerCards =
        Cards({{S::Diamonds, R::Seven}, {S::Spades, R::Two}, {S::Spades, R::Three}, {S::Spades, R::Four}, {S::Spades, R::Six}});
    hands->g_dealerCards = Cards({{S::Hearts, R::Two}, {S::Hearts, R::Three}, {S::Hearts, R::Four}, {S::Hearts, R::Six}});
    hands->g_Deck = Deck(5);
    PlayerToMove();
    Card* seven = hands->g_playerCards[0];
    ASSERT_TRUE(TapCard(seven));
    // No time has run yet: these checks show that the outcome and the piles are settled in the
    // tap, before a card has travelled.
    EXPECT_EQ(game->c_state, CardStates::Pick);
    EXPECT_TRUE(game->OwnVault);
    // The order matters, because the end of the vault is its top: the opponent's cards come from
    // the top down (spades, then hearts), next the board's, and the played card last.
    EXPECT_EQ(Indices(hands->g_playerVault), (std::vector<int>{Card::IndexOf(S::Spades, R::Seven), Card::IndexOf(S::Hearts, R::Seven),
                                                               Card::IndexOf(S::Clubs, R::Seven), seven->_index}));
    EXPECT_EQ(Indices(hands->g_dealerVault), std::vector<int>{Card::IndexOf(S::Hearts, R::Five)});
    EXPECT_EQ(Indices(hands->g_onBoardCards), std::vector<int>{Card::IndexOf(S::Clubs, R::King)});
    Settle();
    ASSERT_EQ(journal.moves.size(), 1u);  // three cards landed, one close
    EXPECT_EQ(journal.draws, 1);
    EXPECT_EQ(journal.moves[0].next, GameStates::PlayerTurn);
    EXPECT_EQ(journal.moves[0].fromOpponentVault.size(), 2u);
    // Five cards less the one played is four, and the single draw makes it five again.
    EXPECT_EQ(hands->g_playerCards.size(), 5u);
    EXPECT_TRUE(game->AwaitingPlayer());
    EXPECT_FALSE(game->OwnVault);
}

TEST_F(MoveTest, StackDiscardAndAPickOnAnEmptyDeck) {
    struct Case {
        const char* name;
        std::vector<std::pair<S, R>> ownVault, board;
        int deck;
        CardStates result;
        GameStates next;
        // Zero-based place on the board, -1 when the card goes to a vault. With two cards lying
        // there, a discard gets slot 2.
        int boardSlot;
    };
    const std::vector<Case> cases = {
        {"stacks on the own top run", {{S::Hearts, R::Nine}}, {{S::Clubs, R::Two}}, 3, CardStates::Pick, GameStates::PlayerTurn, -1},
        {"discards to the next free slot",
         {{S::Hearts, R::Ten}},
         {{S::Clubs, R::Two}, {S::Clubs, R::Four}},
         3,
         CardStates::Discard,
         GameStates::DealerTurn,
         2},
        {"a pick with the deck empty passes", {{S::Hearts, R::Nine}}, {}, 0, CardStates::Pick, GameStates::DealerTurn, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes moves[0] the move of the current case, as the journal lives through the whole
        // loop.
        journal.moves.clear();
        hands->g_playerVault = Cards(std::initializer_list<std::pair<S, R>>{});
        for (auto [s, r] : c.ownVault) hands->g_playerVault.push_back(Make(s, r));
        hands->g_onBoardCards.clear();
        for (auto [s, r] : c.board) hands->g_onBoardCards.push_back(Make(s, r));
        hands->g_dealerVault.clear();
        // The nine is the card under test; the six keeps the hand from running empty when it is
        // played.
        hands->g_playerCards = Cards({{S::Spades, R::Nine}, {S::Spades, R::Six}});
        hands->g_dealerCards = Cards({{S::Hearts, R::Queen}});
        hands->g_Deck = Deck(c.deck);
        PlayerToMove();
        Card* nine = hands->g_playerCards[0];
        ASSERT_TRUE(TapCard(nine));
        // One second is enough for the player's cards to land after 0.8 s. Just the first record
        // is read below, so a reply by the dealer does not matter.
        Settle(1.0);
        ASSERT_FALSE(journal.moves.empty());
        const MoveRecord& m = journal.moves[0];
        EXPECT_EQ(m.result, c.result);
        EXPECT_EQ(m.next, c.next);
        EXPECT_EQ(m.boardSlot, c.boardSlot);
        EXPECT_TRUE(m.fromBoard.empty());
        if (c.result == CardStates::Discard)
            EXPECT_EQ(hands->g_onBoardCards.back(), nine);
        else
            EXPECT_EQ(hands->g_playerVault.back(), nine);
    }
}

TEST_F(MoveTest, TapsWhileAMoveOrItsDrawIsUnderWayAreIgnored) {
    hands->g_onBoardCards = Cards({{S::Clubs, R::Four}});
    hands->g_playerCards =
        Cards({{S::Spades, R::Four}, {S::Spades, R::Six}, {S::Spades, R::Eight}, {S::Spades, R::Ten}, {S::Spades, R::Queen}});
    hands->g_dealerCards = Cards({{S::Hearts, R::Two}, {S::Hearts, R::Three}, {S::Hearts, R::Five}, {S::Hearts, R::Seven}});
    hands->g_Deck = Deck(6);
    PlayerToMove();
    ASSERT_TRUE(TapCard(hands->g_playerCards[0]));  // a capture: the turn stays with the player
    EXPECT_FALSE(game->AwaitingPlayer());
    // After the four has left the hand, the six has moved up to index 0.
    Card* six = hands->g_playerCards[0];
    TapCard(six);  // while the cards fly
    EXPECT_EQ(hands->g_playerCards.size(), 4u);
    // The capture travels 0.8 s, so 0.85 s falls just after its close and before the drawn card
    // lands.
    run.RunFor(0.85);  // the move has closed and the draw is in flight
    ASSERT_EQ(journal.moves.size(), 1u);
    TapCard(six);
    // The drawn card counts as part of the hand while still in flight: 4 + 1 = 5. Had the tap been
    // accepted, the six would be gone.
    EXPECT_EQ(hands->g_playerCards.size(), 5u);
    EXPECT_TRUE(run.console().Contains("Card tap ignored: the last move or draw is still under way"));
    Settle();
    EXPECT_EQ(journal.moves.size(), 1u);
    EXPECT_EQ(journal.draws, 1);
    EXPECT_TRUE(game->AwaitingPlayer());
}

TEST_F(MoveTest, WithTheDeckEmptyTheNextMoveIsClosedByItsOwnCardsOnly) {
    // The player's capture moves three cards that land together; the first closes the move and
    // the dealer plays at once. The other two must not close the dealer's move as well.
    hands->g_onBoardCards = Cards({{S::Clubs, R::Four}, {S::Hearts, R::Four}, {S::Spades, R::Nine}});
    hands->g_playerCards = Cards({{S::Spades, R::Four}, {S::Spades, R::Six}});
    hands->g_dealerCards = Cards({{S::Hearts, R::Two}, {S::Hearts, R::Eight}});
    PlayerToMove();
    ASSERT_TRUE(TapCard(hands->g_playerCards[0]));
    run.RunFor(3.0);
    ASSERT_GE(journal.moves.size(), 2u);
    EXPECT_EQ(journal.moves[0].mover, GameStates::PlayerTurn);
    EXPECT_EQ(journal.moves[1].mover, GameStates::DealerTurn);
    // Neither dealer card matches the nine left on the board or the captured fours, so the dealer
    // discards. A close caused by the player's late cards would make this gap almost zero; the
    // tolerance absorbs rounding in the summed frame times.
    EXPECT_GE(journal.closedAt[1] - journal.closedAt[0], 0.4 - 1e-6);  // the dealer's discard travels 0.4 s
}

// The travel time is read from the match's current side and outcome, so both are set before
// asking. The dealer varies, 0.4 s for a discard and 1.0 s for a pick, while the player has 0.8 s
// for both; with no outcome yet, it is 0.8 s.
TEST_F(MoveTest, TravelTimesBySideAndOutcome) {
    struct Case {
        GameStates side;
        CardStates state;
        float seconds;
    };
    for (const Case& c : {Case{GameStates::DealerTurn, CardStates::Discard, 0.4f}, Case{GameStates::DealerTurn, CardStates::Pick, 1.0f},
                          Case{GameStates::PlayerTurn, CardStates::Discard, 0.8f}, Case{GameStates::PlayerTurn, CardStates::Pick, 0.8f},
                          Case{GameStates::DealerTurn, CardStates::NoState, 0.8f}}) {
        game->g_state = c.side;
        game->c_state = c.state;
        EXPECT_FLOAT_EQ(animations->GetAnimationTime(), c.seconds);
    }
    // Leaves no outcome pending, whichever case is last in the list.
    game->c_state = CardStates::NoState;
}

// The jack of spades takes the jack on the board, so the vault becomes three, ace, jack, jack at
// indices 0 to 3. The run time of 1.2 s outlasts the dealer's 1.0 s travel for a pick.
TEST_F(MoveTest, DealerCaptureShowsItsVaultFacesAndTheSecondCard) {
    hands->g_dealerVault = Cards({{S::Hearts, R::Three}, {S::Hearts, R::Ace}});
    hands->g_onBoardCards = Cards({{S::Clubs, R::Jack}});
    hands->g_dealerCards =
        Cards({{S::Spades, R::Jack}, {S::Spades, R::Two}, {S::Spades, R::Three}, {S::Spades, R::Four}, {S::Spades, R::Five}});
    hands->g_playerCards = Cards({{S::Diamonds, R::Two}});
    hands->g_Deck = Deck(4);
    for (Card* c : hands->g_dealerVault) c->_button->image()->sprite = nullptr;  // face down
    game->g_state = GameStates::DealerTurn;
    game->ResetMatchFlow();
    game->GameLoop();  // the dealer moves at once
    EXPECT_EQ(game->c_state, CardStates::Pick);
    run.RunFor(1.2);
    for (const Card* c : hands->g_dealerVault) EXPECT_EQ(c->_button->image()->sprite, c->_sprite);
    // Top run: the two jacks; the ace below it shows on the second-card button.
    EXPECT_EQ(manager->dvp_btn->image()->sprite, hands->g_dealerVault[1]->_sprite);
    EXPECT_FALSE(hands->g_dealerVault[0]->_button->gameObject().activeSelf());
    EXPECT_TRUE(hands->g_dealerVault[3]->_button->gameObject().activeSelf());
}

}  // namespace
}  // namespace vaults
