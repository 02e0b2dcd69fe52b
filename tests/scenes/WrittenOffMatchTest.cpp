#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/PreferencesStore.h"
#include "platform/storage/TextFile.h"
#include "profile/record/PlayerPrefsManager.h"
#include "rules/Game.h"
#include "rules/Hands.h"
#include "platform/ui/Button.h"
#include "rules/MatchSave.h"
#include "scenes/GameFiles.h"
#include "scenes/SceneCatalog.h"

namespace vaults {
namespace {

namespace fs = std::filesystem;
using P = PlayerPrefsManager;

// A game process on a data folder, writing through the threaded writer as the game does.
struct Launch {
    explicit Launch(const fs::path& folder) {
        store.SetWriteMode(DataWriter::Mode::Threaded);
        GameFiles::Register(store);
        EXPECT_TRUE(store.Open((folder / "prefs.db").string(), run.console()));
        run.engine().SetPersistentDataPath(folder.string());
        run.engine().random().Seed(3);
        run.console().SetCapacity(200);
    }
    ~Launch() { store.Close(); }
    // Runs n frames; the player plays his turns by the dealer's rule as soon as they come.
    void Play(int n) {
        for (int i = 0; i < n; ++i) {
            Game* game = run.scene()->FindObjectOfType<Game>();
            Card* card = nullptr;
            if (game && game->AwaitingPlayer()) {
                const int index = game->ChooseCard(GameStates::PlayerTurn);
                for (Card* c : game->Hand->g_playerCards)
                    if (c->_index == index && c->_button->gameObject().activeInHierarchy()) card = c;
            }
            if (card)
                run.TapButton(*card->_button);
            else
                run.Step();
        }
    }
    HeadlessRunner run{SceneCatalog::RegisterAll};
    PreferencesStore store;
    PlayerPrefs::Install install{store};
};

class WrittenOffMatchTest : public ::testing::Test {
protected:
    WrittenOffMatchTest() {
        // In memory where the machine has it: every instant is a launch and a relaunch.
        std::error_code ec;
        const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        root = base / ("vaults-writeoff-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "played");
        Launch first(root / "played");
        EXPECT_TRUE(first.run.Start(SceneCatalog::kSplash));
        first.run.Step();  // the first run's record and files
    }
    ~WrittenOffMatchTest() override { fs::remove_all(root); }
    fs::path root;
};

// Exit or Restart pressed at every tenth of a second from the stake to the third move: the
// abandoned match is counted once, and the next launch neither resumes nor counts it again.
TEST_F(WrittenOffMatchTest, AnAbandonedMatchIsCountedOnceWhateverTheInstant) {
    constexpr int kStake = 2000;
    constexpr int kFramesPerStep = 6;  // 0.1 s of 60 frames a second
    constexpr int kPauseLead = 30;     // the pause window is opened half a second before the press
    struct Case {
        const char* control;
        int cash;
        bool newDeal;  // the restart stakes a new match, which the next launch plays on
    };
    for (const Case c : {Case{"ExitButton", 10000, false}, Case{"RestartButton", 10000, true}, Case{"RestartButton", 3000, false}}) {
        int pressed = 0;
        bool reached = false;
        for (int step = 0; step < 200; ++step) {
            const std::string where = std::string(c.control) + " with " + std::to_string(c.cash) + " cash, " + std::to_string(step / 10) +
                                      "." + std::to_string(step % 10) + " s after the stake";
            SCOPED_TRACE(where);
            const fs::path folder = root / "case";
            fs::remove_all(folder);
            fs::copy(root / "played", folder, fs::copy_options::recursive);
            bool last = false;
            {
                Launch game(folder);
                ASSERT_TRUE(game.run.Start(SceneCatalog::kStart));
                P::SetMoney(c.cash);
                game.run.Step();
                ASSERT_TRUE(game.run.Tap("PlayButton"));
                game.run.RunFor(0.8);
                ASSERT_TRUE(game.run.Tap("BetPlayButton"));
                const int pressAt = step * kFramesPerStep;
                if (pressAt <= kPauseLead) continue;
                game.Play(pressAt - kPauseLead - 1);
                if (!game.run.Tap("PauseButton")) continue;  // the stake's fade is still on
                game.Play(kPauseLead - 1);
                const Game* match = game.run.scene()->FindObjectOfType<Game>();
                ASSERT_NE(match, nullptr);
                last = match->closedMoves() >= 3;
                ASSERT_TRUE(game.run.Tap(c.control));
                ++pressed;
                game.run.RunFor(1.0);
            }
            Launch again(folder);
            ASSERT_TRUE(again.run.Start(SceneCatalog::kSplash));
            again.run.RunUntil([&] { return again.run.scene()->name() != SceneCatalog::kSplash; }, 5);
            const auto bytes = TextFile::ReadAll((folder / "match.dat").string());
            EXPECT_EQ(P::GetGamesPlayed(), 1) << "counted once, and only once";
            EXPECT_EQ(P::GetMoney(), c.cash - (c.newDeal ? 2 : 1) * kStake);
            EXPECT_EQ(P::GetStakeHeld(), c.newDeal ? kStake : 0) << "only the new deal's stake is still held";
            if (c.newDeal) {
                EXPECT_EQ(again.run.scene()->name(), SceneCatalog::kMatch);
                const auto save = bytes ? MatchSave::Decode(*bytes) : std::nullopt;
                ASSERT_TRUE(save) << "the restarted match is kept to play on";
                EXPECT_EQ(save->dealerRestartWins, 1) << "the save is the new deal's, not the abandoned one's";
            } else {
                EXPECT_EQ(again.run.scene()->name(), SceneCatalog::kStart);
                EXPECT_FALSE(bytes) << "the abandoned match left a save to come back";
            }
            if (last) {
                reached = true;
                break;
            }
        }
        EXPECT_TRUE(reached) << "the third move was never reached";
        EXPECT_GE(pressed, 30);
    }
}

}  // namespace
}  // namespace vaults
