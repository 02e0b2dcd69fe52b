#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/MatchSimulator.h"
#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/PreferencesStore.h"
#include "platform/storage/TextFile.h"
#include "profile/SaveBanner.h"
#include "profile/record/PlayerPrefsManager.h"
#include "rules/MatchListener.h"
#include "scenes/GameFiles.h"
#include "scenes/SceneCatalog.h"
#include "storage/TestSupport.h"
#include "table/EndGame.h"

namespace vaults {
namespace {

namespace fs = std::filesystem;

long long FileSize(const fs::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

// A game on a data folder of its own, its record on disk.
struct Launch {
    Launch(const fs::path& folder, DataWriter::Mode mode) : folder(folder) {
        store.SetWriteMode(mode);
        GameFiles::Register(store);
        EXPECT_TRUE(store.Open((folder / "prefs.db").string(), run.console()));
        run.engine().SetPersistentDataPath(folder.string());
        run.console().SetCapacity(200);
    }
    ~Launch() { store.Close(); }
    fs::path folder;
    HeadlessRunner run{SceneCatalog::RegisterAll};
    PreferencesStore store;
    PlayerPrefs::Install install{store};
};

// The size of the write-ahead log after every step of a match.
struct LogWatch : MatchListener {
    explicit LogWatch(fs::path wal) : wal(std::move(wal)) {}
    void Take() { peak = std::max(peak, FileSize(wal)); }
    void OnFirstTurn(GameStates) override { Take(); }
    void OnDraw(GameStates, const Card&) override { Take(); }
    void OnMoveClosed(const MoveRecord&) override { Take(); }
    void OnMatchEnd(int, int, const std::string&) override { Take(); }
    fs::path wal;
    long long peak = 0;
};

// Calls `at` once, when the match closes its n-th move, and `later` at every move after it.
struct AtMove : MatchListener {
    AtMove(int n, std::function<void()> at, std::function<void()> later) : n(n), at(std::move(at)), later(std::move(later)) {}
    void OnMoveClosed(const MoveRecord&) override {
        if (++moves == n) at();
        if (moves > n && later) later();
    }
    int n, moves = 0;
    std::function<void()> at, later;
};

// Steps frames until the writer reports `want`, on the wall clock: the writer works in real time.
bool StepUntilTrouble(Launch& game, DataWriter::Trouble want) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        game.run.Step();
        if (game.store.saveTrouble() == want) {
            game.run.Step();
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool Shown(Launch& game, const char* name) { return game.run.Find(name) != nullptr; }

// Plays one match from the splash, `during` running at its 20th move and `later` at each after,
// into the end screen.
std::string PlayIntoTheEndScreen(Launch& game, const std::function<void()>& during, const std::function<void()>& later = {}) {
    if (!game.run.Start(SceneCatalog::kSplash)) return "";
    game.run.Step();
    PlayerPrefsManager::SetMoney(5000);
    PlayerPrefsManager::SetCurrentBet(100);
    AtMove at(20, during, later);
    MatchSimulator::Options options;
    options.seed = 21;
    MatchSimulator(game.run, options).Run(&at);
    game.run.RunUntil([&] { return game.run.scene()->name() == SceneCatalog::kEnd; }, 30);
    game.run.Step();  // the screen's first frame
    return game.run.scene()->name() == SceneCatalog::kEnd ? game.run.LabelText("Result") : "";
}

// After a relaunch: the match counted once, its result in place and no match left to resume.
void ExpectLandedOnce(const fs::path& folder, const std::string& result, int cash) {
    Launch again(folder, DataWriter::Mode::Synchronous);
    EXPECT_EQ(PlayerPrefsManager::GetGamesPlayed() + (result == "Tie" ? 1 : 0), 1);
    EXPECT_EQ(PlayerPrefsManager::GetMoney(), cash);
    const auto lines = TextFile::ReadAllLines((folder / "game.dat").string());
    ASSERT_TRUE(lines && !lines->empty());
    EXPECT_EQ((*lines)[0], result);
    EXPECT_FALSE(fs::exists(folder / "match.dat"));
}

// Runs body in a child process with a mount namespace of its own and a tmpfs of `size` at
// folder; 77 where no such mount can be made (no privilege for it, no namespaces).
int OnASmallDisk(const fs::path& folder, const char* size, const std::function<int()>& body) {
    return test::ExitCodeOfChild([&] {
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWNS) != 0) {
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return 77;
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << uid << ' ' << uid << " 1";
            std::ofstream("/proc/self/gid_map") << gid << ' ' << gid << " 1";
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
        if (::mount("vaults-test", folder.c_str(), "tmpfs", 0, size) != 0) return 77;
        return body();
    });
}

// Fills the folder's disk to the last byte, taking as well whatever was freed since the last fill.
void Fill(const fs::path& file) {
    std::FILE* f = std::fopen(file.c_str(), "ab");
    if (!f) return;
    std::vector<char> block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
    }
    std::setvbuf(f, nullptr, _IONBF, 0);
    while (std::fputc('x', f) != EOF) {
    }
    std::fclose(f);
}

class SaveTroubleTest : public ::testing::Test {
protected:
    SaveTroubleTest() {
        std::string pattern = (fs::temp_directory_path() / "vaults-save-XXXXXX").string();
        if (::mkdtemp(pattern.data())) root = pattern;
    }
    ~SaveTroubleTest() override { fs::remove_all(root); }
    fs::path root;
};

// Every save of a match, each its own commit, leaves the log small enough for a nearly full disk
// to take the whole match in the room the log already has.
TEST_F(SaveTroubleTest, TheWriteAheadLogStaysSmallThroughAMatch) {
    constexpr long long kLimit = 64 * 1024;
    Launch game(root, DataWriter::Mode::Synchronous);
    ASSERT_TRUE(game.run.Start(SceneCatalog::kSplash));
    game.run.Step();
    PlayerPrefsManager::SetMoney(5000);
    PlayerPrefsManager::SetCurrentBet(100);
    LogWatch watch(root / "prefs.db-wal");
    MatchSimulator::Options options;
    options.seed = 11;
    options.matches = 2;
    ASSERT_EQ(MatchSimulator(game.run, options).Run(&watch).matches, 2);
    watch.Take();
    std::printf("write-ahead log peak through two matches: %lld bytes\n", watch.peak);
    EXPECT_GT(watch.peak, 0);
    EXPECT_LT(watch.peak, kLimit);
}

// With a working disk the end screen shows as it always has; with a record that refuses the match
// end, it says the result is not saved yet, a banner says why over the scene, and both go once the
// writer, trying again by itself, gets it saved.
TEST_F(SaveTroubleTest, AMatchEndNotYetSavedIsShownSoUntilItLands) {
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "working disk");
        const fs::path folder = root / (refused ? "refused" : "working");
        fs::create_directories(folder);
        std::string result;
        int cash = 0;
        {
            Launch game(folder, DataWriter::Mode::Threaded);
            sqlite3* other = nullptr;
            ASSERT_EQ(sqlite3_open((folder / "prefs.db").c_str(), &other), SQLITE_OK);
            sqlite3_busy_timeout(other, 30000);  // the writer may be in the middle of a save
            int locked = SQLITE_OK;
            result = PlayIntoTheEndScreen(game, [&] {
                if (refused) locked = sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            });
            ASSERT_FALSE(result.empty());
            ASSERT_EQ(locked, SQLITE_OK);
            if (!refused) {
                EXPECT_FALSE(Shown(game, "ResultUnsaved"));
                EXPECT_FALSE(Shown(game, "SaveBannerStrip"));
            } else {
                ASSERT_TRUE(StepUntilTrouble(game, DataWriter::Trouble::CannotWrite));
                EXPECT_EQ(game.run.LabelText("Result"), result);
                ASSERT_TRUE(Shown(game, "ResultUnsaved"));
                EXPECT_EQ(game.run.LabelText("ResultUnsaved"), EndGame::kNotSavedYet);
                ASSERT_TRUE(Shown(game, "SaveBannerText"));
                EXPECT_EQ(game.run.LabelText("SaveBannerText"), SaveBanner::kCannotWrite);
                sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
                ASSERT_TRUE(StepUntilTrouble(game, DataWriter::Trouble::None));
                EXPECT_FALSE(Shown(game, "ResultUnsaved"));
                EXPECT_FALSE(Shown(game, "SaveBannerStrip"));
            }
            sqlite3_close(other);
            cash = PlayerPrefsManager::GetMoney();
        }
        ExpectLandedOnce(folder, result, cash);
    }
}

// A data folder whose disk fills in the middle of a match: the banner says the disk is full over
// the end screen, the match and its end land once there is room again, and the log never outgrows
// what the disk already gave it.
TEST_F(SaveTroubleTest, ADiskThatFillsMidMatchKeepsTheResultOnceThereIsRoom) {
    const fs::path folder = root / "small";
    fs::create_directories(folder);
    const int code = OnASmallDisk(folder, "size=400k", [&] {
        std::string result;
        int cash = 0;
        {
            Launch game(folder, DataWriter::Mode::Threaded);
            result = PlayIntoTheEndScreen(game, [&] { Fill(folder / "filler"); });
            EXPECT_FALSE(result.empty());
            // With the writer idle nothing gives pages back, so the next file cannot be written.
            game.store.Flush();
            Fill(folder / "filler");
            struct statvfs fs {};
            if (::statvfs(folder.c_str(), &fs) != 0 || fs.f_bavail > 0) {
                std::fprintf(stderr, "the small disk could not be filled here\n");
                return 77;
            }
            const std::string log = (folder / "game.dat").string();
            {
                auto own = game.store.BeginTransaction();
                EXPECT_TRUE(TextFile::Replace(own, log, TextFile::ReadAll(log).value_or(""), game.run.console()));
            }
            EXPECT_TRUE(StepUntilTrouble(game, DataWriter::Trouble::DiskFull))
                << "the writer says " << static_cast<int>(game.store.saveTrouble());
            EXPECT_EQ(game.run.LabelText("Result"), result);
            EXPECT_TRUE(Shown(game, "SaveBannerText"));
            EXPECT_EQ(game.run.LabelText("SaveBannerText"), SaveBanner::kDiskFull);
            fs::remove(folder / "filler");
            EXPECT_TRUE(StepUntilTrouble(game, DataWriter::Trouble::None))
                << "the writer says " << static_cast<int>(game.store.saveTrouble());
            EXPECT_FALSE(Shown(game, "SaveBannerStrip"));
            EXPECT_FALSE(Shown(game, "ResultUnsaved"));
            cash = PlayerPrefsManager::GetMoney();
        }
        ExpectLandedOnce(folder, result, cash);
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
    if (code == 77) GTEST_SKIP() << "no small file system can be mounted here";
    EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace vaults
