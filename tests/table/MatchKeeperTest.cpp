/*
 * Checks that a match survives being cut off: it is saved as it goes, laid out again at the next
 * launch, and given up with its stake returned when the save cannot be read. Relaunch stands in
 * for a new launch by starting the splash again over the same data folder and stored record. The
 * path is then read from the scene it leads to: the match for a readable save, the menu for a
 * missing or damaged one. Two things on disk must agree, the save itself and the stake the record
 * holds, and the tests damage one while watching the other.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/TextFile.h"
#include "platform/ui/Label.h"
#include "profile/record/PlayerPrefsManager.h"
#include "rules/MatchSave.h"
#include "support/MatchFixture.h"

namespace vaults {
namespace {

using P = PlayerPrefsManager;
namespace fs = std::filesystem;

// Before each test the record holds 10000 in cash and a bet of 2000, the figures that later sums
// are built on.
struct MatchKeeperTest : testing::MatchFixture {
    void SetUp() override {
        // A player who has launched before: the first run is behind him.
        ASSERT_TRUE(run.Start(SceneCatalog::kSplash));
        run.Step();
        P::SetMoney(10000);
        P::SetCurrentBet(2000);
    }
    fs::path savePath() const { return dataDir / "match.dat"; }
    // Empty both when the file cannot be read and when its bytes do not decode, so callers test
    // the result before using it.
    std::optional<MatchSave> Saved() const {
        const auto bytes = TextFile::ReadAll(savePath().string());
        return bytes ? MatchSave::Decode(*bytes) : std::nullopt;
    }
    // Plays the player's side by the dealer's rule until n moves have closed.
    void PlayMoves(int n) {
        // The condition taps for the player as it is polled. It stops only once the game awaits
        // the player or is on the dealer's turn, so a test does not go on from the middle of a
        // move.
        ASSERT_TRUE(run.RunUntil(
            [&] {
                if (game->AwaitingPlayer()) {
                    const int index = game->ChooseCard(GameStates::PlayerTurn);
                    // The card must show its face before it is tapped.
                    if (Card* c = testing::Find(hands->g_playerCards, index); c && c->_button->image()->sprite == c->_sprite) TapCard(c);
                }
                return game->closedMoves() >= n && (game->AwaitingPlayer() || game->g_state == GameStates::DealerTurn);
            },
            120));
    }
    // The next launch: the splash, then wherever it leads.
    std::string Relaunch() {
        EXPECT_TRUE(run.Start(SceneCatalog::kSplash));
        // If the splash is not left within five seconds its own name is returned, and the caller's
        // comparison fails.
        run.RunUntil([&] { return run.scene()->name() != SceneCatalog::kSplash; }, 5);
        // The new scene has new objects, so the fixture's pointers must be fetched again before a
        // test uses them.
        Bind();
        return run.scene()->name();
    }
    // Lists the visible cards in pile order, which need not be the order GetTopCards returns.
    static std::vector<int> Shown(const Pile& pile) {
        std::vector<int> out;
        for (const Card* c : pile)
            if (c->_button->gameObject().activeSelf()) out.push_back(c->_index);
        return out;
    }
};

TEST_F(MatchKeeperTest, EveryClosedMoveIsSavedAndTheNextLaunchLaysTheSameTable) {
    StartMatch(11);
    PlayMoves(9);
    // By now the player has usually drawn, while the save still holds the table from before that
    // draw.
    run.RunUntil([&] { return game->AwaitingPlayer(); }, 30);
    const auto saved = Saved();
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->phase, MatchSave::Phase::InPlay);
    EXPECT_EQ(saved->closedMoves, game->closedMoves());
    EXPECT_EQ(saved->stake, 2000);
    // What the table held when its last move closed, before the next draw.
    std::vector<int> mover = saved->turn == GameStates::PlayerTurn ? saved->playerHand : saved->dealerHand;
    // The side to move draws the front card of the deck. After the relaunch its hand should be the
    // saved one plus that card, and the deck the saved one without it.
    mover.push_back(saved->deck.front());
    manager->goldNeeded = 8;  // a price the save does not know must not come back
    // This counter is static and outlives the scene, so without a reset on resuming, the summary
    // would not read 0 - 0.
    Manager::d_gameWons = 5;

    ASSERT_EQ(Relaunch(), SceneCatalog::kMatch);
    // Nothing can be compared before this step, as the piles are filled in it.
    run.Step();  // the deck is built and laid out from the save
    EXPECT_EQ(testing::Indices(saved->turn == GameStates::PlayerTurn ? hands->g_playerCards : hands->g_dealerCards), mover);
    EXPECT_EQ(testing::Indices(hands->g_onBoardCards), saved->board);
    EXPECT_EQ(testing::Indices(hands->g_playerVault), saved->playerVault);
    EXPECT_EQ(testing::Indices(hands->g_dealerVault), saved->dealerVault);
    EXPECT_EQ(std::vector<int>(saved->deck.begin() + 1, saved->deck.end()), testing::Indices(hands->g_Deck));
    EXPECT_EQ(game->g_state, saved->turn);
    // The price comes from the save, not from the 8 set above.
    EXPECT_EQ(manager->goldNeeded, saved->undoPrice);
    EXPECT_EQ(run.scene()->Find("summary")->GetComponent<Label>()->text, "0 - 0");
    // In place and face up where the table shows faces; of a vault only its top run.
    for (std::size_t i = 0; i < hands->g_onBoardCards.size(); ++i) {
        const Card* c = hands->g_onBoardCards[i];
        EXPECT_EQ(c->_button->gameObject().transform().position(), manager->OB[i]->gameObject().transform().position());
        EXPECT_EQ(c->_button->image()->sprite, c->_sprite);
    }
    // An empty vault has no top card to look at and is passed over.
    for (const Pile* vault : {&hands->g_playerVault, &hands->g_dealerVault}) {
        if (vault->empty()) continue;
        std::vector<int> shown = Shown(*vault), top = testing::Indices(game->GetTopCards(*vault));
        // Both lists are sorted because only the set of visible cards matters.
        std::sort(shown.begin(), shown.end());
        std::sort(top.begin(), top.end());
        EXPECT_EQ(shown, top);
        EXPECT_EQ(vault->back()->_button->image()->sprite, vault->back()->_sprite);
    }
    // Checks at most four cards: a fifth would be the one just drawn, which may be on its way to
    // being played.
    for (std::size_t i = 0; i < 4 && i < hands->g_dealerCards.size(); ++i)
        EXPECT_NE(hands->g_dealerCards[i]->_button->image()->sprite, hands->g_dealerCards[i]->_sprite);
    EXPECT_EQ(P::GetMoney(), 10000) << "resuming charges nothing";
}

// Leaving a match counts as a loss, so its save must not bring it back; a restart replaces it with
// the save of the new deal.
TEST_F(MatchKeeperTest, ExitAndRestartTakeTheSaveWithThem) {
    struct Case {
        const char* control;
        int cash;
        bool newDeal;
    };
    // The stake is 2000. With 10000 a restart can pay and deals again; with 500 it cannot, and
    // ends like an exit with no save.
    for (const Case c : {Case{"ExitButton", 10000, false}, Case{"RestartButton", 10000, true}, Case{"RestartButton", 500, false}}) {
        SCOPED_TRACE(std::string(c.control) + " with " + std::to_string(c.cash));
        P::SetMoney(c.cash);
        StartMatch(3);
        PlayMoves(2);
        const auto before = Saved();
        ASSERT_TRUE(before);
        ASSERT_TRUE(run.Tap("PauseButton"));
        // The pause panel needs time to open before its buttons can be tapped.
        run.RunFor(0.8);
        ASSERT_TRUE(run.Tap(c.control));
        const auto after = Saved();
        if (!c.newDeal) {
            EXPECT_FALSE(fs::exists(savePath())) << "a counted loss left its match to come back";
            continue;
        }
        ASSERT_TRUE(after) << "the new deal is saved in the restart's event";
        EXPECT_EQ(after->phase, MatchSave::Phase::Dealt);
        // The abandoned match is credited to the dealer in the new save, so the tally would
        // survive a relaunch.
        EXPECT_EQ(after->dealerRestartWins, 1);
        // A different deck shows that this is the new deal and not the old save left in place.
        EXPECT_NE(after->deck, before->deck);
    }
}

TEST_F(MatchKeeperTest, ADamagedOrForeignSaveGoesAsideAndItsStakeComesBack) {
    // A real encoded save is the starting point, so the torn and altered cases differ from a good
    // one only in the damage named.
    MatchSave staked;
    staked.phase = MatchSave::Phase::Staked;
    const std::string good = staked.Encode();
    std::string flipped = good, otherVersion = good;
    // Counting from 0, the header's version digit is at 13, so 16 lies beyond it and the header
    // itself stays whole.
    flipped[16] = 'x';
    otherVersion[13] = '7';  // "VAULTS MATCH 7"
    struct Case {
        const char* what;
        std::string bytes;
        // When true, a directory is made at the save's path and the bytes are not used.
        bool folder;
    };
    const Case cases[] = {
        {"torn", good.substr(0, good.size() / 2), false},
        {"one byte changed", flipped, false},
        {"another version", otherVersion, false},
        {"a foreign file", "You Win!\n40\n35\n", false},
        {"empty", "", false},
        {"a folder", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the save and the copies set aside by earlier cases, or the count of one below
        // would grow with each case. The folder case needs remove_all.
        for (const auto& e : fs::directory_iterator(dataDir))
            if (e.path().filename().string().rfind("match.dat", 0) == 0) fs::remove_all(e.path());
        if (c.folder)
            fs::create_directories(savePath());
        else
            std::ofstream(savePath(), std::ios::binary) << c.bytes;
        P::SetMoney(1000);
        P::SetCurrentBet(250);
        // The held stake is what comes back: 1000 and 250 make 1250.
        P::SetStakeHeld(250);
        run.console().Clear();
        EXPECT_EQ(Relaunch(), SceneCatalog::kStart);
        EXPECT_EQ(P::GetMoney(), 1250);
        // The path must be free again, so that the next match can be saved there.
        EXPECT_FALSE(fs::exists(savePath()));
        int aside = 0;
        for (const auto& e : fs::directory_iterator(dataDir))
            if (e.path().filename().string().rfind("match.dat.damaged-", 0) == 0) ++aside;
        EXPECT_EQ(aside, 1);
        const auto& lines = run.console().Lines();
        // The message is searched for by a part of its text, since the rest may differ with the
        // kind of damage.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [](const auto& l) { return l.text.find("could not be resumed") != std::string::npos; }));
    }
}

// A damaged save the disk will not copy (here: larger than a file may grow) is renamed aside
// whole, never removed with its bytes lost, and its stake still comes back once.
TEST_F(MatchKeeperTest, ADamagedSaveTheDiskWillNotCopyIsRenamedAsideWhole) {
    // At 64 KiB the file is sixteen times the limit set below, so a copy cannot be completed. It
    // is written before the limit applies.
    const std::string damaged(64 * 1024, 'x');
    std::ofstream(savePath(), std::ios::binary) << damaged;
    P::SetMoney(1000);
    // The held stake differs from the bet of 2000 made in SetUp, so 1250 also shows which of the
    // two is paid back.
    P::SetStakeHeld(250);
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // Only the soft limit is lowered; the hard one is kept, so the process may raise its limit
    // again afterwards.
    const rlimit small{4096, before.rlim_max};
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails rather than kills
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is stored and checked later: a failed assertion here would leave the test with
    // the limit still in force.
    const std::string scene = Relaunch();
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(scene, SceneCatalog::kStart);
    EXPECT_EQ(P::GetMoney(), 1250);
    EXPECT_EQ(P::GetStakeHeld(), 0);
    EXPECT_FALSE(fs::exists(savePath()));
    std::vector<std::string> kept;
    for (const auto& e : fs::directory_iterator(dataDir))
        if (e.path().filename().string().rfind("match.dat.damaged-", 0) == 0) kept.push_back(e.path().string());
    ASSERT_EQ(kept.size(), 1u);
    // The bytes are compared whole, so a copy cut short at the limit would not pass.
    EXPECT_EQ(TextFile::ReadAll(kept.front()), damaged);
}

// A save the game cannot read pays back only a stake the record still holds, and that once:
// nothing after a match has ended, however often the file is damaged again.
TEST_F(MatchKeeperTest, ADamagedSaveReturnsOnlyAStakeStillHeldAndThatOnce) {
    using Damage = void (*)(const fs::path&);
    // Truncating leaves nothing of the real save behind the junk.
    const Damage junk = [](const fs::path& p) { std::ofstream(p, std::ios::binary | std::ios::trunc) << "junk\n"; };
    // Reading /dev/zero never reaches an end, so a launch that tried to read the whole file would
    // hang. The old save is removed first, as a link cannot be made over an existing file.
    const Damage zero = [](const fs::path& p) {
        fs::remove(p);
        fs::create_symlink("/dev/zero", p);
    };
    struct Case {
        const char* what;
        bool ended;      // the staked match played to its end
        bool oldRecord;  // a record from before the held stake was kept
        Damage damage;   // none: the save is left as the stake wrote it
        // How many times the stake of 2000 comes back over all three launches.
        int refunds;
    };
    const Case cases[] = {
        {"junk after the match ended", true, false, junk, 0},
        {"/dev/zero after the match ended", true, false, zero, 0},
        {"junk on a stake killed before its deal", false, false, junk, 1},
        {"/dev/zero on a stake killed before its deal", false, false, zero, 1},
        {"junk on a stake of a record without the key", false, true, junk, 0},
        {"a stake killed before its deal, its save intact", false, false, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        P::SetMoney(10000);
        // With no save in the folder the launch leads to the menu, where the new stake is placed.
        ASSERT_EQ(Relaunch(), SceneCatalog::kStart);
        ASSERT_TRUE(run.Tap("PlayButton"));
        run.RunFor(0.8);
        ASSERT_TRUE(run.Tap("BetPlayButton"));  // killed here, before the deal, unless played on
        if (c.ended) {
            // Plays the staked match out. Until the match scene is up there is nothing to tap, and
            // the run ends when the end screen appears.
            ASSERT_TRUE(run.RunUntil(
                [&] {
                    if (run.scene()->name() != SceneCatalog::kMatch) return run.scene()->name() == SceneCatalog::kEnd;
                    // Repeated on every pass, because the match scene is loaded while this loop is
                    // already running.
                    Bind();
                    if (game->AwaitingPlayer())
                        if (Card* card = testing::Find(hands->g_playerCards, game->ChooseCard(GameStates::PlayerTurn))) TapCard(card);
                    return false;
                },
                300));
        }
        // Without the key the record cannot say that a stake is held, so nothing is paid back.
        if (c.oldRecord) PlayerPrefs::DeleteKey(P::STAKE_HELD_KEY);
        // Taken after the stake and any winnings have been settled, so what changes from here on
        // is due to the launches.
        const int cash = P::GetMoney();
        // The damage is done anew before each launch: the first may pay 2000, the second and third
        // must add nothing.
        for (int launch = 0; launch < 3; ++launch) {
            SCOPED_TRACE("launch " + std::to_string(launch + 1));
            if (c.damage) c.damage(savePath());
            // An intact save leads back to the match each time, and resuming neither charges nor
            // refunds.
            EXPECT_EQ(Relaunch(), c.damage ? SceneCatalog::kStart : SceneCatalog::kMatch);
        }
        EXPECT_EQ(P::GetMoney(), cash + c.refunds * 2000);
        if (!c.damage) continue;
        EXPECT_EQ(P::GetStakeHeld(), 0);
        // The next case expects to start from the menu, so the save and the copies set aside are
        // cleared.
        for (const auto& e : fs::directory_iterator(dataDir))
            if (e.path().filename().string().rfind("match.dat", 0) == 0) fs::remove(e.path());
    }
}

TEST_F(MatchKeeperTest, AnUndoneDrawIsSavedAtItsPriceAndComesBackUndone) {
    // Enough for the first undo at 2, which leaves the 8 checked at the end.
    P::SetGold(10);
    StartMatch(3);
    // Five cards in the hand mean that the player has drawn and not yet played, the moment at
    // which a draw can be undone.
    ASSERT_TRUE(run.RunUntil([&] { return undo->undoAvailable && hands->g_playerCards.size() == 5; }, 30));
    const int thrownBack = hands->g_playerCards[4]->_index;
    // Read before the undo: the card now at the front of the deck is the one to be drawn instead.
    const int replacement = hands->g_Deck.front()->_index;
    ASSERT_TRUE(run.Tap("UndoButton"));
    // Read straight after the tap, so a game cut off at this point would already have the undo on
    // disk.
    const auto saved = Saved();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->undoPrice, 4);
    EXPECT_EQ(saved->deck.back(), thrownBack);
    EXPECT_EQ(saved->deck.front(), replacement);
    // The hand is saved without either card; the replacement is drawn again after loading.
    EXPECT_EQ(saved->playerHand.size(), 4u);

    ASSERT_EQ(Relaunch(), SceneCatalog::kMatch);
    run.Step();
    // The relaunch repeats the draw from the saved deck, so it yields the replacement and not the
    // card that was thrown back.
    EXPECT_EQ(hands->g_playerCards.back()->_index, replacement);
    EXPECT_EQ(hands->g_Deck.back()->_index, thrownBack);
    EXPECT_EQ(P::GetGold(), 8) << "the undo is paid once";
    EXPECT_EQ(manager->goldNeeded, 4);
}

}  // namespace
}  // namespace vaults
