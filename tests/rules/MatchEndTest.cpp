/*
 * Plays a match to its end and checks what that leaves in the player's record, the log file and
 * the scene. Each test sets the preferences it depends on, then End builds two vaults of known
 * worth, empties both hands and runs the game loop once, which settles the match. The results are
 * read back through the same preferences and from files in the data folder. The last test puts a
 * store on disk behind the preferences instead and reads it through a second store.
 */
#include <gtest/gtest.h>

#include "platform/storage/TextFile.h"
#include "profile/record/PlayerPrefsManager.h"
#include "scenes/GameFiles.h"
#include "scores/ScoreData.h"
#include "support/MatchFixture.h"

namespace vaults {
namespace {

using P = PlayerPrefsManager;
using S = Suit;
using R = Rank;

struct MatchEndTest : testing::MatchFixture {
    void SetUp() override {
        StartTable();
        ASSERT_TRUE(TextFile::ReplaceNow(history(), ScoreData::FirstRun().Serialize(), run.console()));
    }
    std::string history() const { return dataDir.string() + "/score.dat"; }
    // Vaults worth the given points: Twos (5 each) and Aces (20 each) as needed.
    Pile Worth(int points, Suit suit) {
        // Aces go first and Twos fill the rest: 95 becomes four Aces and three Twos. Points must
        // be a multiple of 5, as a smaller remainder is dropped. The same card may appear many
        // times, which scoring doesn't mind.
        Pile p;
        for (; points >= 20; points -= 20) p.push_back(Make(suit, R::Ace));
        for (; points >= 5; points -= 5) p.push_back(Make(suit, R::Two));
        return p;
    }
    // The vaults must be filled before the loop runs, because the scores are taken from them in
    // that pass. Starting from the player's turn makes the change to the end state visible.
    void End(int player, int dealer) {
        hands->g_playerVault = Worth(player, S::Spades);
        hands->g_dealerVault = Worth(dealer, S::Hearts);
        hands->g_playerCards.clear();
        hands->g_dealerCards.clear();
        game->g_state = GameStates::PlayerTurn;
        game->ResetMatchFlow();
        game->GameLoop();  // both hands empty: the match ends here
    }
    // A missing log reads as no lines, so the comparison fails with a readable difference.
    std::vector<std::string> Log() { return TextFile::ReadAllLines(dataDir.string() + "/game.dat").value_or(std::vector<std::string>{}); }
};

TEST_F(MatchEndTest, TieHandsTheStakeBackAndCountsNothing) {
    // The stake has already left the account at this point, so giving it back makes 500 + 100 =
    // 600.
    P::SetMoney(500);
    P::SetCurrentBet(100);
    End(190, 190);
    EXPECT_EQ(game->g_state, GameStates::EOG);
    EXPECT_EQ(P::GetMoney(), 600);
    EXPECT_EQ(P::GetGamesPlayed(), 0);
    EXPECT_EQ(Log(), (std::vector<std::string>{"Tie", "190", "190"}));
    EXPECT_EQ(P::GetLastScore(), "190 - 190");
    // The change of scene is given a second of game time before it is checked.
    run.RunFor(1.0);
    EXPECT_EQ(run.scene()->name(), SceneCatalog::kEnd);
}

// The payout is 2 * 100 on an empty account. The fourth win in six games gives 66.7, stored as 67,
// and lifts the level, and a streak of 3 passes the old longest of 2. The best score is the
// margin, 220 - 160 = 60, kept as text.
TEST_F(MatchEndTest, WinPaysTwiceTheStakeAndUpdatesTheRecord) {
    P::SetMoney(0);
    P::SetCurrentBet(100);
    P::SetGamesWon(3);
    P::SetGamesPlayed(5);
    P::SetWinStreak(2);
    P::SetLongestWinStreak(2);
    P::SetPlayerLevel(1);
    End(220, 160);
    EXPECT_EQ(P::GetMoney(), 200);
    EXPECT_EQ(P::GetGamesWon(), 4);
    EXPECT_EQ(P::GetGamesPlayed(), 6);
    EXPECT_EQ(P::GetWinStreak(), 3);
    EXPECT_EQ(P::GetLongestWinStreak(), 3);
    EXPECT_EQ(P::GetPlayerLevel(), 2);
    EXPECT_EQ(P::GetSuccessRate(), 67);
    EXPECT_EQ(Manager::p_gameWons, 1);
    EXPECT_EQ(Log(), (std::vector<std::string>{"You Win!", "220", "160"}));
    EXPECT_EQ(P::GetHighestScore(), "60");
    EXPECT_EQ(P::GetPosted(), 0);
}

TEST_F(MatchEndTest, FirstWinLeavesTheLevelAndALossResetsTheStreak) {
    P::SetPlayerLevel(1);
    End(100, 95);
    EXPECT_EQ(P::GetGamesWon(), 1);
    EXPECT_EQ(P::GetPlayerLevel(), 1);
    EXPECT_EQ(P::GetSuccessRate(), 100);
    // A streak above zero is set first so that the reset shows. The loss then makes it one win in
    // two games, hence 50.
    P::SetWinStreak(4);
    game->OnLost();
    EXPECT_EQ(P::GetWinStreak(), 0);
    EXPECT_EQ(P::GetGamesLost(), 1);
    EXPECT_EQ(P::GetSuccessRate(), 50);
}

TEST_F(MatchEndTest, SuccessRateRoundsHalvesToEven) {
    struct Case {
        int won, played, rate;
    };
    for (const Case& c : {Case{1, 3, 33}, Case{2, 3, 67}, Case{1, 8, 12}, Case{3, 8, 38}, Case{0, 4, 0}, Case{5, 5, 100}}) {
        P::SetGamesWon(c.won);
        P::SetGamesPlayed(c.played);
        // The rate is worked out from the two stored counts and stored in turn, so both must be
        // set before the call.
        game->SetSuccessRate();
        EXPECT_EQ(P::GetSuccessRate(), c.rate) << c.won << " of " << c.played;
    }
}

TEST_F(MatchEndTest, ALostMatchLogsExactlyThreeLines) {
    End(95, 240);
    EXPECT_EQ(Log(), (std::vector<std::string>{"You Lose!", "95", "240"}));
    // The whole text is compared because the list of lines doesn't show whether the last line ends
    // with a newline.
    EXPECT_EQ(*TextFile::ReadAll(dataDir.string() + "/game.dat"), "You Lose!\n95\n240\n");
    EXPECT_EQ(Manager::d_gameWons, 1);
}

TEST_F(MatchEndTest, TheMatchEndRecordReachesTheDatabaseFile) {
    PreferencesStore disk;
    GameFiles::Register(disk);
    const std::string db = dataDir.string() + "/prefs.db";
    ASSERT_TRUE(disk.Open(db, run.console()));
    {
        PlayerPrefs::Install onDisk(disk);
        P::SetCurrentBet(50);
        End(200, 100);
        // The second store opens the file while the first is still open, so the values must have
        // been written by the end of the match and not only when the store closes. A stake of 50
        // pays 100.
        PreferencesStore reader;
        ASSERT_TRUE(reader.Open(db, run.console()));
        EXPECT_EQ(reader.GetInt(P::GAMES_WON_KEY), 1);
        EXPECT_EQ(reader.GetInt(P::GAMES_PLAYED_KEY), 1);
        EXPECT_EQ(reader.GetInt(P::MONEY_IN_ACC_KEY), 100);
    }
}

}  // namespace
}  // namespace vaults
