/*
 * Runs matches through the real scene, from the deal to the end screen, and checks timing, sounds,
 * scores, money and the record, along with restart, exit, pause and the vault display. A listener
 * hooked into the game reports the shuffle, the first turns and the closed moves, which the tests
 * compare with the piles and the stored record. Time moves only when a test steps the run, so the
 * waits are chosen against the 3.6 seconds that a deal takes. Money and stake are set before the
 * match begins.
 */
#include <gtest/gtest.h>

#include "menus/LevelManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/storage/TextFile.h"
#include "platform/ui/Label.h"
#include "profile/record/PlayerPrefsManager.h"
#include "support/MatchFixture.h"
#include "table/GameSounds.h"

namespace vaults {
namespace {

using testing::Indices;
using P = PlayerPrefsManager;

// Holds the latest shuffle and running counts. A restart overwrites the order but adds to the
// counts, so a second deal shows as a second first turn.
struct Watch : MatchListener {
    std::vector<int> shuffled;
    int firstTurns = 0, moves = 0, draws = 0;
    void OnShuffled(const std::vector<int>& order) override { shuffled = order; }
    void OnFirstTurn(GameStates) override { ++firstTurns; }
    void OnDraw(GameStates, const Card&) override { ++draws; }
    void OnMoveClosed(const MoveRecord&) override { ++moves; }
};

struct MatchFlowTest : testing::MatchFixture {
    Watch watch;
    void Begin(std::uint64_t seed = 7) {
        StartMatch(seed);
        // Hooked up before the first frame, because the deck is shuffled in that frame and the
        // order would otherwise be missed.
        game->listener = &watch;
    }
    // Plays the player's side with the dealer's rule until the match ends or time runs out.
    bool PlayToEnd(double maxSeconds = 300) {
        // The condition also plays: it is called again as the run advances, taps a card when the
        // player is awaited, and ends the run only at the end of the match.
        return run.RunUntil(
            [&] {
                if (game->g_state == GameStates::EOG) return true;
                if (game->AwaitingPlayer()) {
                    Card* c = testing::Find(hands->g_playerCards, game->ChooseCard(GameStates::PlayerTurn));
                    // A freshly drawn card may not show its face yet; tapping waits until its
                    // picture is its own sprite.
                    if (c && c->_button->image()->sprite == c->_sprite) TapCard(c);
                }
                return false;
            },
            maxSeconds, 0.05f);
    }
};

TEST_F(MatchFlowTest, TheDealGivesFourEachInDeckOrderAndStartsAfterTwelvePauses) {
    Begin(5);
    run.Step(0.1f);  // first frame: the deck is built and dealt
    ASSERT_EQ(watch.shuffled.size(), 52u);
    const std::vector<int>& order = watch.shuffled;
    // Shuffled positions 0 to 3 go to the player, 4 to 7 to the dealer and 8 to 11 to the board,
    // which leaves 40 of the 52.
    EXPECT_EQ(Indices(hands->g_playerCards), std::vector<int>(order.begin(), order.begin() + 4));
    EXPECT_EQ(Indices(hands->g_dealerCards), std::vector<int>(order.begin() + 4, order.begin() + 8));
    EXPECT_EQ(Indices(hands->g_onBoardCards), std::vector<int>(order.begin() + 8, order.begin() + 12));
    EXPECT_EQ(hands->g_Deck.size(), 40u);
    // This list counts the whole deck, dealt or not.
    EXPECT_EQ(Deck::PrefabGarbage.size(), 52u);
    EXPECT_EQ(run.LabelText("deckLeftCount"), "40");

    // With the first step of 0.1 s this makes 3.6 s, still without a first turn; the next 0.2 s
    // brings it.
    run.RunFor(3.5);  // 12 × 0.3 s of pauses, and one frame more, before play starts
    EXPECT_EQ(watch.firstTurns, 0);
    run.RunFor(0.2);
    EXPECT_EQ(watch.firstTurns, 1);
    for (const Card* c : hands->g_dealerCards) {
        // The popped card is left out, since it may be on its way to being played; the others must
        // not show their own faces.
        if (c != game->Poped) {
            EXPECT_NE(c->_button->image()->sprite, c->_sprite);
        }
    }
    // Only the four dealt cards are checked, as the first turn may already have added a drawn one.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(hands->g_playerCards[i]->_button->image()->sprite, hands->g_playerCards[i]->_sprite);
}

TEST_F(MatchFlowTest, DealSoundsPopOnOneSourceEveryThreeTenths) {
    Begin();
    run.backend().ClearPlays();
    // Frames of 0.1 s divide the 0.3 s pause evenly, so the gaps can be compared almost exactly.
    run.RunFor(3.6, 0.1f);
    std::vector<double> pops;
    for (const auto& p : run.backend().plays())
        if (p.clip == "pop") pops.push_back(p.time);
    ASSERT_GE(pops.size(), 12u);
    // Twelve pops have eleven gaps between them; later sounds belong to play and are not measured.
    for (std::size_t i = 1; i < 12; ++i) EXPECT_NEAR(pops[i] - pops[i - 1], 0.3, 1e-6);
    // The backend identifies a source by the address of its component, hence the cast.
    const auto source = reinterpret_cast<Backend::SourceKey>(run.scene()->FindObjectOfType<AudioSource>());
    for (const auto& p : run.backend().plays()) EXPECT_EQ(p.source, source);
}

TEST_F(MatchFlowTest, AWholeMatchIsScoredPaidRecordedAndLoggedBeforeTheEndScreen) {
    P::SetMoney(1000);
    P::SetCurrentBet(100);
    Begin(21);
    ASSERT_TRUE(PlayToEnd());
    // Four of the 52 cards start on the board; the other 48 pass through a hand, one to a move.
    EXPECT_EQ(watch.moves, 48);
    const int p = hands->g_playerScore, d = hands->g_dealerScore;
    EXPECT_EQ(p, Game::GetScore(hands->g_playerVault));
    EXPECT_EQ(P::GetLastScore(), std::to_string(p) + " - " + std::to_string(d));
    const auto log = TextFile::ReadAllLines(dataDir.string() + "/game.dat");
    ASSERT_TRUE(log);
    const std::string message = p > d ? "You Win!" : p < d ? "You Lose!" : "Tie";
    EXPECT_EQ(*log, (std::vector<std::string>{message, std::to_string(p), std::to_string(d)}));
    // A win pays twice the stake, a tie returns it and a loss pays nothing: 1000 becomes 1200,
    // 1100 or stays.
    const int expectedCash = p > d ? 1200 : p == d ? 1100 : 1000;
    EXPECT_EQ(P::GetMoney(), expectedCash);
    // A tie is not counted among the games played.
    EXPECT_EQ(P::GetGamesPlayed(), p == d ? 0 : 1);
    // PlayToEnd stops as soon as the match is over, so the checks above run before the end screen
    // has loaded.
    run.RunFor(1.0);
    EXPECT_EQ(run.scene()->name(), SceneCatalog::kEnd);
}

TEST_F(MatchFlowTest, RestartCountsALossChargesTheStakeAndDealsAfresh) {
    P::SetMoney(200);
    P::SetCurrentBet(100);
    Begin();
    run.RunFor(5.0);  // mid-match, cards in flight
    // A raised price makes the reset to 2 visible.
    manager->goldNeeded = 8;
    manager->Restart();
    EXPECT_EQ(P::GetGamesLost(), 1);
    EXPECT_EQ(P::GetMoney(), 100);
    EXPECT_EQ(manager->goldNeeded, 2);
    EXPECT_EQ(run.LabelText("summary"), "0 - 1");
    EXPECT_EQ(hands->g_Deck.size(), 40u);
    EXPECT_EQ(hands->g_playerCards.size(), 4u);
    // The three seconds that follow are shorter than a deal, so any new move could only come from
    // the abandoned match.
    const int movesBefore = watch.moves;
    run.RunFor(3.0);  // the abandoned match's flights would have landed by now
    EXPECT_EQ(watch.moves, movesBefore);
    EXPECT_EQ(hands->g_playerCards.size() + hands->g_dealerCards.size() + hands->g_onBoardCards.size(), 12u);
    EXPECT_EQ(Deck::PrefabGarbage.size(), 52u);

    // Together with the three seconds above this is 4.0 s, past the 3.6 s during which a restart
    // would be ignored.
    run.RunFor(1.0);     // the new deal has finished
    manager->Restart();  // exactly the stake left: it goes through and leaves nothing
    EXPECT_EQ(P::GetMoney(), 0);
    EXPECT_EQ(run.LabelText("summary"), "0 - 2");
    run.RunFor(4.0);
    manager->Restart();  // one short: back to the menu with the error tone
    EXPECT_EQ(P::GetMoney(), 0);
    // The loss is counted even though there is no money for another match.
    EXPECT_EQ(P::GetGamesLost(), 3);
    run.Step();
    EXPECT_EQ(run.scene()->name(), SceneCatalog::kStart);
    EXPECT_TRUE(run.console().Contains("Request to load : 01 Start"));
}

TEST_F(MatchFlowTest, ExitAndRestartAfterTheEndChangeNothing) {
    P::SetCurrentBet(0);
    Begin(3);
    ASSERT_TRUE(PlayToEnd());
    // Read after the end, so the match's own result is already included and any difference would
    // come from the two calls.
    const int played = P::GetGamesPlayed(), lost = P::GetGamesLost();
    manager->OnExit();
    manager->Restart();
    EXPECT_EQ(P::GetGamesPlayed(), played);
    EXPECT_EQ(P::GetGamesLost(), lost);
    EXPECT_TRUE(run.console().Contains("Exit ignored: the match is already over"));
    // The end screen still arrives, so neither call sent the player elsewhere.
    run.RunFor(1.0);
    EXPECT_EQ(run.scene()->name(), SceneCatalog::kEnd);
}

TEST_F(MatchFlowTest, ExitCountsOneLossEvenWhenPressedTwice) {
    Begin();
    run.RunFor(4.0);
    manager->OnExit();
    // The second press comes before a frame has run, while the match scene is still in place.
    manager->OnExit();
    EXPECT_EQ(P::GetGamesLost(), 1);
    run.Step();
    EXPECT_EQ(run.scene()->name(), SceneCatalog::kStart);
}

TEST_F(MatchFlowTest, ARestartHoldsOffFurtherRestartsAndExitsUntilItsDealHasFinished) {
    P::SetMoney(300);
    P::SetCurrentBet(100);
    Begin();
    run.RunFor(5.0);
    manager->Restart();
    manager->Restart();
    manager->OnExit();
    EXPECT_EQ(P::GetGamesLost(), 1);
    // Of 300 only one stake of 100 has gone, although Restart was called twice.
    EXPECT_EQ(P::GetMoney(), 200);
    EXPECT_TRUE(run.console().Contains("Restart ignored: the restarted match is still being dealt"));
    EXPECT_TRUE(run.console().Contains("Exit ignored: the restarted match is still being dealt"));
    // The first turn of the original match was number one; number two marks the end of the
    // restarted deal.
    ASSERT_TRUE(run.RunUntil([&] { return watch.firstTurns == 2; }, 10));
    manager->OnExit();  // the new match is under way: leaving it counts
    EXPECT_EQ(P::GetGamesLost(), 2);
    run.Step();
    EXPECT_EQ(run.scene()->name(), SceneCatalog::kStart);
}

TEST_F(MatchFlowTest, PauseHidesEveryCardUntilResumeShowsThemAll) {
    Begin();
    run.RunFor(5.0);
    ASSERT_TRUE(run.Tap("PauseButton"));
    run.Frames(3);
    for (Pile* p : {&hands->g_playerCards, &hands->g_dealerCards, &hands->g_onBoardCards, &hands->g_Deck})
        for (const Card* c : *p) EXPECT_FALSE(c->_button->gameObject().activeSelf());
    // The vault button takes the blank sprite too, or the top card would still be seen through the
    // pause.
    EXPECT_EQ(manager->pvp_btn->image()->sprite, manager->trans);
    run.RunFor(0.5);
    EXPECT_TRUE(run.Find("AlphaPanel")->activeSelf());
    ASSERT_TRUE(run.Tap("ResumeButton"));
    // The cards are back at once on resume, while the panel is given half a second to go.
    for (const Card* c : hands->g_Deck) EXPECT_TRUE(c->_button->gameObject().activeSelf());
    run.RunFor(0.5);
    EXPECT_FALSE(run.Find("AlphaPanel"));
}

TEST_F(MatchFlowTest, VaultDisplayPasses) {
    StartTable();
    using S = Suit;
    using R = Rank;
    hands->g_playerVault =
        Cards({{S::Spades, R::Two}, {S::Spades, R::Three}, {S::Spades, R::Four}, {S::Hearts, R::Nine}, {S::Spades, R::Nine}});
    // Neither 2 nor -1 names a vault, so both calls must leave the cards as they are.
    manager->SetActive(2);
    manager->SetActive(-1);
    for (const Card* c : hands->g_playerVault) EXPECT_TRUE(c->_button->gameObject().activeSelf());
    manager->SetActive(0);  // the dealer's vault is empty: nothing happens
    manager->SetActive(1);
    // The top run is the two nines at indices 3 and 4; the three spades beneath are hidden.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(hands->g_playerVault[i]->_button->gameObject().activeSelf(), i >= 3);
    Manager::Set2ndCard();
    // The button shows the card just under the top run, here the four of spades at index 2.
    EXPECT_EQ(manager->pvp_btn->image()->sprite, hands->g_playerVault[2]->_sprite);
    Manager::SetActiveAll(false);
    for (const Card* c : hands->g_playerVault) EXPECT_FALSE(c->_button->gameObject().activeSelf());
    EXPECT_EQ(manager->pvp_btn->image()->sprite, manager->trans);
    EXPECT_EQ(manager->dvp_btn->image()->sprite, manager->trans);
}

}  // namespace
}  // namespace vaults
