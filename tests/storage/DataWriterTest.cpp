#include "platform/storage/DataWriter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Console.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/PreferencesStore.h"
#include "platform/storage/TextFile.h"
#include "storage/TestSupport.h"

namespace vaults {
namespace {

using test::TempDir;

// Rows of the store's own file, read with a connection of the test's own.
int PendingRows(const std::string& db) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    int rows = -1;
    sqlite3_exec(
        raw, "SELECT count(*) FROM pending_files",
        [](void* out, int, char** values, char**) {
            *static_cast<int*>(out) = std::stoi(values[0]);
            return 0;
        },
        &rows, nullptr);
    sqlite3_close(raw);
    return rows;
}

void ExecOn(const std::string& db, const std::string& sql) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    sqlite3_close(raw);
}

// The files the game registers at start; the storage floor itself names none.
void RegisterGameFiles(PreferencesStore& store) {
    for (const char* name : {"/score.dat", "/global.dat", "/avt.dat", "/game.dat", "/match.dat"}) store.RegisterDataFile(name);
}

class DataWriterTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string db = dir.File("prefs.db");
    std::string score = dir.File("score.dat");
    std::string log = dir.File("game.dat");
    Console console;
};

// What a kill before and after an event's commit leaves once the game starts again: the
// record and both files from before, or all of them from after. (A kill between the commit and
// the files is the roll-forward test below.)
TEST_F(DataWriterTest, AKillLeavesTheRecordAndTheFilesOfAnEventTogether) {
    struct Case {
        const char* what;
        std::function<void(PreferencesStore&)> untilKill;
        bool lands;
    };
    auto matchEnd = [&](PreferencesStore::Transaction& event) {
        PlayerPrefs::SetInt("money_in_acc", 9000);
        EXPECT_TRUE(TextFile::Replace(event, score, "after-history", console));
        PlayerPrefs::SetString("highest_score", "60");
        EXPECT_TRUE(TextFile::Replace(event, log, "You Win!\n220\n160\n", console));
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"event open", [&](auto& s) {
             auto event = s.BeginTransaction();
             matchEnd(event);
             raise(SIGKILL);
         }, false},
        {"event committed", [&](auto& s) {
             auto event = s.BeginTransaction();
             matchEnd(event);
             (void)event.Commit();  // the kill comes next; the parent checks what landed
             raise(SIGKILL);
         }, true},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(db);
        test::WriteBytes(score, "before-history");
        std::filesystem::remove(log);
        {
            PreferencesStore seed;
            RegisterGameFiles(seed);
            ASSERT_TRUE(seed.Open(db, console));
            seed.SetInt("money_in_acc", 100);
            seed.SetString("highest_score", "0");
        }
        EXPECT_TRUE(test::ChildDiesBy(SIGKILL, [&] {
            Console childLog;
            PreferencesStore store;
            RegisterGameFiles(store);
            if (!store.Open(db, childLog)) return;
            PlayerPrefs::Install install(store);
            c.untilKill(store);
            raise(SIGKILL);
        }));

        PreferencesStore after;

        RegisterGameFiles(after);
        ASSERT_TRUE(after.Open(db, console));
        PlayerPrefs::Install install(after);
        if (c.lands) {
            EXPECT_EQ(after.GetInt("money_in_acc"), 9000);
            EXPECT_EQ(after.GetString("highest_score"), "60");
            EXPECT_EQ(test::ReadBytes(score), "after-history");
            EXPECT_EQ(test::ReadBytes(log), "You Win!\n220\n160\n");
        } else {
            EXPECT_EQ(after.GetInt("money_in_acc"), 100);
            EXPECT_EQ(after.GetString("highest_score"), "0");
            EXPECT_EQ(test::ReadBytes(score), "before-history");
            EXPECT_FALSE(std::filesystem::exists(log));
        }
        after.Close();
        EXPECT_EQ(PendingRows(db), 0);
    }
}

TEST_F(DataWriterTest, AtOpenUnfinishedFilesAreWrittenThenOurTemporariesRemoved) {
    {
        PreferencesStore seed;
        RegisterGameFiles(seed);
        ASSERT_TRUE(seed.Open(db, console));
    }
    ExecOn(db,
           "INSERT INTO pending_files VALUES('/score.dat', 'rolled-forward', 0);"
           "INSERT INTO pending_files VALUES('/avt.dat', NULL, 1);"
           "INSERT INTO pending_files VALUES('/../outside.dat', 'no', 0);");
    test::WriteBytes(dir.File("avt.dat"), "0\n1\n");
    const std::vector<std::string> ours = {"score.dat.tmp-a1B2c3", "game.dat.tmp-XXXXXX", ".write-probe-4242"};
    const std::vector<std::string> notOurs = {"notes.tmp-12", "score.dat.tmp-abc", "prefs.db.damaged-20240101-000000"};
    for (const auto& name : ours) test::WriteBytes(dir.File(name), "partial");
    for (const auto& name : notOurs) test::WriteBytes(dir.File(name), "kept");

    PreferencesStore store;

    RegisterGameFiles(store);
    ASSERT_TRUE(store.Open(db, console));
    EXPECT_EQ(test::ReadBytes(score), "rolled-forward");
    EXPECT_FALSE(std::filesystem::exists(dir.File("avt.dat")));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/../outside.dat"));
    for (const auto& name : ours) EXPECT_FALSE(std::filesystem::exists(dir.File(name))) << name;
    for (const auto& name : notOurs) EXPECT_TRUE(std::filesystem::exists(dir.File(name))) << name;
    EXPECT_EQ(test::LinesMentioning(console, "interrupted save of /score.dat"), 1u);
    EXPECT_EQ(test::LinesMentioning(console, "Removed 3 temporary files"), 1u);
    store.Close();
    EXPECT_EQ(PendingRows(db), 0);
}

// Threaded: the caller never waits, yet every read of the game sees what it wrote, and the
// disk ends with the last of each in the order given.
TEST_F(DataWriterTest, ThreadedWritesKeepTheirOrderAndAreReadBackAtOnce) {
    PreferencesStore store;
    RegisterGameFiles(store);
    store.SetWriteMode(DataWriter::Mode::Threaded);
    ASSERT_TRUE(store.Open(db, console));
    PlayerPrefs::Install install(store);
    const std::string fresh = dir.File("avt.dat");
    for (int i = 1; i <= 200; ++i) {
        auto event = store.BeginTransaction();
        store.SetInt("money_in_acc", i);
        const std::string text = "history " + std::to_string(i);
        ASSERT_TRUE(TextFile::Replace(event, score, text, console));
        ASSERT_EQ(TextFile::ReadAll(score), text);  // inside the event
        EXPECT_TRUE(event.Commit());
        ASSERT_EQ(TextFile::ReadAll(score), text);  // queued
        if (i == 100) {
            auto own = store.BeginTransaction();
            ASSERT_TRUE(TextFile::AppendLine(own, fresh, "7", console));
            EXPECT_TRUE(own.Commit());
            ASSERT_TRUE(TextFile::Exists(fresh));
            ASSERT_EQ(TextFile::ReadAllLines(fresh), std::vector<std::string>{"7"});
        }
    }
    {
        auto own = store.BeginTransaction();
        ASSERT_TRUE(TextFile::Remove(own, log, console));
    }
    EXPECT_FALSE(TextFile::Exists(log));
    store.Flush();
    EXPECT_EQ(test::ReadBytes(score), "history 200");
    EXPECT_EQ(test::ReadBytes(fresh), "7\n");
    store.Close();
    EXPECT_FALSE(console.HasErrors());

    PreferencesStore after;

    RegisterGameFiles(after);
    ASSERT_TRUE(after.Open(db, console));
    EXPECT_EQ(after.GetInt("money_in_acc"), 200);
    EXPECT_EQ(PendingRows(db), 0);
}

// Events that come faster than the disk take no more room than one of each key and file: those
// queued behind a slow save land as one, every row in it, and only the newest bytes of a file
// written again reach the disk.
TEST_F(DataWriterTest, EventsQueuedBehindASlowSaveLandAsOneWithOnlyTheNewestFile) {
    {
        PreferencesStore seed;
        RegisterGameFiles(seed);
        ASSERT_TRUE(seed.Open(db, console));
    }
    // Counts the file writes that reach the record, in the record itself.
    ExecOn(db,
           "CREATE TRIGGER count_writes AFTER INSERT ON pending_files BEGIN "
           "INSERT OR REPLACE INTO prefs(key, type, ival) VALUES('file_writes', 1, "
           "coalesce((SELECT ival FROM prefs WHERE key = 'file_writes'), 0) + 1); END");
    const std::string save = dir.File("match.dat");
    PreferencesStore store;
    RegisterGameFiles(store);
    store.SetWriteMode(DataWriter::Mode::Threaded);
    ASSERT_TRUE(store.Open(db, console));
    PlayerPrefs::Install install(store);
    // A disk that does not keep up: the first save waits on a lock the test holds.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    constexpr int kEvents = 300;
    for (int i = 1; i <= kEvents; ++i) {
        auto event = store.BeginTransaction();
        store.SetInt("counter", i);
        if (i == kEvents / 2) store.SetInt("gold_in_acc", 7);  // in one superseded event only
        ASSERT_TRUE(TextFile::Replace(event, save, "move " + std::to_string(i), console));
    }
    EXPECT_EQ(TextFile::ReadAll(save), "move " + std::to_string(kEvents));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    store.Flush();
    EXPECT_EQ(test::ReadBytes(save), "move " + std::to_string(kEvents));
    store.Close();

    PreferencesStore after;

    RegisterGameFiles(after);
    ASSERT_TRUE(after.Open(db, console));
    EXPECT_EQ(after.GetInt("counter"), kEvents);
    EXPECT_EQ(after.GetInt("gold_in_acc"), 7);
    // The first event, and everything queued behind it as one.
    EXPECT_LE(after.GetInt("file_writes"), 2);
    EXPECT_EQ(PendingRows(db), 0);
}

// Deferred: nothing reaches the disk until the end, reads see every write at once, and the
// folder then holds what the same events saved one by one leave, removals and wipes included.
TEST_F(DataWriterTest, DeferredEventsLandAsOneAtTheEndAsTheyWouldOneByOne) {
    const std::string save = dir.File("match.dat");
    auto play = [&](DataWriter::Mode mode, const std::string& folder) {
        std::filesystem::create_directories(folder);
        PreferencesStore store;
        RegisterGameFiles(store);
        store.SetWriteMode(mode);
        EXPECT_TRUE(store.Open(folder + "/prefs.db", console));
        PlayerPrefs::Install install(store);
        store.SetInt("money_in_acc", 5);
        for (int i = 1; i <= 50; ++i) {
            auto event = store.BeginTransaction();
            store.SetInt("counter", i);
            if (i == 20) store.SetString("gone", "soon");
            if (i == 30) store.DeleteKey("gone");
            EXPECT_TRUE(TextFile::Replace(event, folder + "/match.dat", "move " + std::to_string(i), console));
            EXPECT_TRUE(TextFile::AppendLine(event, folder + "/score.dat", std::to_string(i), console));
            if (i % 10 == 0) {
                EXPECT_TRUE(TextFile::Remove(event, folder + "/match.dat", console));
            }
        }
        EXPECT_FALSE(TextFile::Exists(folder + "/match.dat"));
        EXPECT_EQ(TextFile::ReadAllLines(folder + "/score.dat")->size(), 50u);
        if (mode == DataWriter::Mode::Deferred) {
            EXPECT_FALSE(std::filesystem::exists(folder + "/score.dat"));  // still in memory
            EXPECT_EQ(PendingRows(folder + "/prefs.db"), 0);
        }
        store.Close();
    };
    play(DataWriter::Mode::Synchronous, dir.File("one-by-one"));
    play(DataWriter::Mode::Deferred, dir.File("deferred"));
    for (const char* name : {"/score.dat", "/match.dat"})
        EXPECT_EQ(TextFile::ReadAll(dir.File("deferred") + name), TextFile::ReadAll(dir.File("one-by-one") + name)) << name;
    PreferencesStore a, b;
    RegisterGameFiles(a);
    RegisterGameFiles(b);
    ASSERT_TRUE(a.Open(dir.File("one-by-one") + "/prefs.db", console));
    ASSERT_TRUE(b.Open(dir.File("deferred") + "/prefs.db", console));
    for (const char* key : {"money_in_acc", "counter"}) EXPECT_EQ(a.GetInt(key), b.GetInt(key)) << key;
    EXPECT_EQ(b.GetInt("counter"), 50);
    EXPECT_FALSE(b.HasKey("gone"));
    EXPECT_EQ(PendingRows(dir.File("deferred") + "/prefs.db"), 0);
    EXPECT_FALSE(console.HasErrors());
}

// A change that finds the file locked is kept and lands with the next one, as one.
TEST_F(DataWriterTest, AnEventThatCannotBeSavedLandsWithTheNext) {
    PreferencesStore store;
    RegisterGameFiles(store);
    ASSERT_TRUE(store.Open(db, console));
    PlayerPrefs::Install install(store);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        auto event = store.BeginTransaction();
        store.SetInt("money_in_acc", 4200);
        EXPECT_TRUE(TextFile::Replace(event, score, "with the stake", console));
        EXPECT_FALSE(event.Commit());
    }
    EXPECT_TRUE(console.HasErrors());
    EXPECT_EQ(TextFile::ReadAll(score), "with the stake");  // the game goes on with it
    EXPECT_FALSE(std::filesystem::exists(score));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    store.SetInt("gold_in_acc", 78);
    EXPECT_EQ(test::ReadBytes(score), "with the stake");
    store.Close();
    PreferencesStore after;
    RegisterGameFiles(after);
    ASSERT_TRUE(after.Open(db, console));
    EXPECT_EQ(after.GetInt("money_in_acc"), 4200);
    EXPECT_EQ(after.GetInt("gold_in_acc"), 78);
}

// A save the disk refuses is tried again by itself until it lands, and says meanwhile that
// the record does not hold the change yet, waking whoever watches.
TEST_F(DataWriterTest, ARefusedSaveIsTriedAgainUntilItLandsAndSaysSoMeanwhile) {
    PreferencesStore store;
    RegisterGameFiles(store);
    store.SetWriteMode(DataWriter::Mode::Threaded);
    ASSERT_TRUE(store.Open(db, console));
    PlayerPrefs::Install install(store);
    std::atomic<int> wakes{0};
    auto watch = store.WatchSaves([&] { ++wakes; });
    auto waitFor = [&](DataWriter::Trouble want) {
        for (int i = 0; i < 3000 && store.saveTrouble() != want; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return store.saveTrouble() == want;
    };
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        auto event = store.BeginTransaction();
        store.SetInt("money_in_acc", 7000);
        EXPECT_TRUE(TextFile::Replace(event, log, "You Win!\n220\n160\n", console));
    }
    const auto matchEnd = store.lastChange();
    ASSERT_TRUE(waitFor(DataWriter::Trouble::CannotWrite));
    EXPECT_FALSE(store.IsSaved(matchEnd));
    EXPECT_EQ(TextFile::ReadAll(log), "You Win!\n220\n160\n");
    EXPECT_GE(wakes.load(), 1);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // No further change comes: the writer tries again on its own.
    ASSERT_TRUE(waitFor(DataWriter::Trouble::None));
    EXPECT_TRUE(store.IsSaved(matchEnd));
    EXPECT_GE(wakes.load(), 2);
    EXPECT_EQ(test::ReadBytes(log), "You Win!\n220\n160\n");
    store.Flush();
    EXPECT_EQ(test::LinesMentioning(console, "Cannot save preference"), 1u) << "one line, not one a try";
    store.Close();
    PreferencesStore after;
    RegisterGameFiles(after);
    ASSERT_TRUE(after.Open(db, console));
    EXPECT_EQ(after.GetInt("money_in_acc"), 7000);
    EXPECT_EQ(PendingRows(db), 0);
}

// A wipe inside an event takes what came before it in the event too, and nothing after it.
TEST_F(DataWriterTest, AWipeInsideAnEventKeepsOnlyWhatFollowsIt) {
    {
        PreferencesStore store;
        RegisterGameFiles(store);
        store.SetWriteMode(DataWriter::Mode::Threaded);
        ASSERT_TRUE(store.Open(db, console));
        store.SetInt("money_in_acc", 5000);
        auto event = store.BeginTransaction();
        store.SetInt("gold_in_acc", 80);
        store.DeleteAll();
        store.SetString("name", "player7");
    }
    PreferencesStore after;
    RegisterGameFiles(after);
    ASSERT_TRUE(after.Open(db, console));
    EXPECT_FALSE(after.HasKey("money_in_acc"));
    EXPECT_FALSE(after.HasKey("gold_in_acc"));
    EXPECT_EQ(after.GetString("name"), "player7");
}

// Files elsewhere, and other files of the folder, are written at once as before.
TEST_F(DataWriterTest, OnlyTheFourDataFilesBesideTheStoreJoinEvents) {
    PreferencesStore store;
    RegisterGameFiles(store);
    ASSERT_TRUE(store.Open(db, console));
    PlayerPrefs::Install install(store);
    TempDir elsewhere;
    auto event = store.BeginTransaction();
    for (const auto& path : {dir.File("settings.json"), elsewhere.File("score.dat"), dir.File("score.dat.bak")}) {
        ASSERT_TRUE(TextFile::Replace(event, path, "now", console));
        EXPECT_EQ(test::ReadBytes(path), "now") << path;
    }
    for (const char* name : {"/score.dat", "/global.dat", "/avt.dat", "/game.dat"}) {
        ASSERT_TRUE(TextFile::Replace(event, dir.path() + name, "later", console));
        EXPECT_FALSE(std::filesystem::exists(dir.path() + name)) << name;
    }
    EXPECT_TRUE(event.Commit());
    for (const char* name : {"/score.dat", "/global.dat", "/avt.dat", "/game.dat"})
        EXPECT_EQ(test::ReadBytes(dir.path() + name), "later") << name;
}

// The store knows no file of its own: in a folder where nothing was registered, the same names
// are written at once, event or not.
TEST_F(DataWriterTest, AStoreWithNoRegisteredFilesWritesEveryFileAtOnce) {
    TempDir bare;
    PreferencesStore store;
    ASSERT_TRUE(store.Open(bare.File("prefs.db"), console));
    PlayerPrefs::Install install(store);
    auto event = store.BeginTransaction();
    for (const char* name : {"/score.dat", "/global.dat", "/avt.dat", "/game.dat", "/match.dat"}) {
        ASSERT_TRUE(TextFile::Replace(event, bare.path() + name, "now", console));
        EXPECT_EQ(test::ReadBytes(bare.path() + name), "now") << name;
    }
    EXPECT_TRUE(event.Commit());
    EXPECT_EQ(PendingRows(bare.File("prefs.db")), 0);
}

}  // namespace
}  // namespace vaults
