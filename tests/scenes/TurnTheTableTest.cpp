// The window changes shape in the middle of a match: the table is laid out anew, the cards in
// flight land at their new places, and the match plays on to its end.
#include <gtest/gtest.h>

#include "menus/ObjectShaker.h"
#include "menus/WindowManager.h"
#include "scenes/TableLayout.h"
#include "support/MatchFixture.h"

namespace vaults {
namespace {

using namespace table_layout;

struct TurnTheTableTest : testing::MatchFixture {
    void Turn(bool wide) {
        if (wide)
            run.backend().SetWindowSize(1280, 720);
        else
            run.backend().SetWindowSize(720, 1280);
    }
    // Every card of the hands and the board rests on its slot, and the anchors the rules use follow.
    void ExpectLaidOut(bool wide, const char* when) {
        for (std::size_t i = 0; i < hands->g_playerCards.size(); ++i)
            EXPECT_EQ(hands->g_playerCards[i]->_button->gameObject().transform().position(), PlayerSlot(static_cast<int>(i))[wide])
                << when << ": player card " << i;
        for (std::size_t i = 0; i < hands->g_dealerCards.size(); ++i)
            EXPECT_EQ(hands->g_dealerCards[i]->_button->gameObject().transform().position(), DealerSlot(static_cast<int>(i))[wide])
                << when << ": dealer card " << i;
        for (std::size_t i = 0; i < hands->g_onBoardCards.size(); ++i)
            EXPECT_EQ(hands->g_onBoardCards[i]->_button->gameObject().transform().position(), BoardPlace(static_cast<int>(i))[wide])
                << when << ": board card " << i;
        for (Card* c : hands->g_Deck) EXPECT_EQ(c->_button->gameObject().transform().position(), kDeck[wide]) << when << ": deck";
        for (Card* c : hands->g_playerVault)
            EXPECT_EQ(c->_button->gameObject().transform().position(), kPlayerVault[wide]) << when << ": player's vault";
        for (Card* c : hands->g_dealerVault)
            EXPECT_EQ(c->_button->gameObject().transform().position(), kDealerVault[wide]) << when << ": dealer's vault";
        EXPECT_EQ(Manager::PV_POS, kPlayerVault[wide]) << when;
        EXPECT_EQ(Manager::DV_POS, kDealerVault[wide]) << when;
        EXPECT_EQ(Manager::DECK_POS, kDeck[wide]) << when;
    }
    // Runs until the player is to move with nothing moving on the table.
    void Settle() {
        ASSERT_TRUE(run.RunUntil([&] { return game->g_state == GameStates::PlayerTurn && run.engine().tweens().activeCount() == 0; }, 60));
        run.RunFor(1);
        ASSERT_EQ(run.engine().tweens().activeCount(), 0u);
    }
    // The player plays his leftmost card whenever it is his turn, until the match leaves for the end screen.
    bool PlayToTheEnd(double seconds, const std::function<void(double)>& at = {}) {
        double t = 0;
        while (run.scene()->name() == SceneCatalog::kMatch && t < seconds) {
            if (at) at(t);
            if (game->g_state == GameStates::PlayerTurn && !hands->g_playerCards.empty()) TapCard(hands->g_playerCards.front());
            run.RunFor(0.25);
            t += 0.25;
            Bind();
        }
        return run.scene()->name() == "03 End";
    }
};

TEST_F(TurnTheTableTest, CardsInFlightLandAtTheirNewPlacesAndTheMatchPlaysOn) {
    Turn(false);
    StartMatch();
    run.RunFor(0.7);  // the deal is under way: some cards rest, some fly, most wait in the deck
    Turn(true);
    run.Step();
    EXPECT_TRUE(run.engine().landscape());
    Settle();
    ExpectLaidOut(true, "after the deal");

    // The window turns while the player's card, and whatever it takes, are flying.
    bool wide = true;
    for (int move = 0; move < 8; ++move) {
        TapCard(hands->g_playerCards.front());
        run.RunFor(0.3);
        ASSERT_GT(run.engine().tweens().activeCount(), 0u);
        wide = !wide;
        Turn(wide);
        Settle();
        EXPECT_EQ(run.engine().landscape(), wide);
        ExpectLaidOut(wide, ("after move " + std::to_string(move)).c_str());
    }

    int turns = 0;
    EXPECT_TRUE(PlayToTheEnd(600, [&](double t) {
        if (static_cast<int>(t * 4) % 37 == 0) Turn(++turns % 2 == 1);  // the window keeps changing shape
    }));
}

TEST_F(TurnTheTableTest, AnchorsFollowTheShapeAtOnce) {
    Turn(true);
    StartMatch();
    Settle();
    ExpectLaidOut(true, "dealt in landscape");
    Turn(false);
    run.Step();
    ExpectLaidOut(false, "turned to portrait");
}

TEST_F(TurnTheTableTest, TheMenuTurnedMidShakeSettlesAtItsNewPlace) {
    for (bool wide : {true, false}) {
        Turn(!wide);
        ASSERT_TRUE(run.Start(SceneCatalog::kStart));
        run.RunFor(1.5);
        Transform& menu = run.Find("MainMenu")->transform();
        const Vec3 before = menu.position();
        run.scene()->FindObjectOfType<WindowManager>()->OnExitSettings();  // a close shakes the menu
        run.RunFor(1);
        ASSERT_TRUE(run.scene()->FindObjectOfType<ObjectShaker>()->shaking);
        Turn(wide);
        run.RunFor(6);
        ASSERT_FALSE(run.scene()->FindObjectOfType<ObjectShaker>()->shaking);
        const Vec3 after = menu.position();
        EXPECT_NE(after, before) << (wide ? "turned to landscape" : "turned to portrait");
        // Where a menu laid out in this shape from the start stands.
        ASSERT_TRUE(run.Start(SceneCatalog::kStart));
        run.RunFor(1.5);
        EXPECT_EQ(after, run.Find("MainMenu")->transform().position()) << (wide ? "turned to landscape" : "turned to portrait");
    }
}

}  // namespace
}  // namespace vaults
