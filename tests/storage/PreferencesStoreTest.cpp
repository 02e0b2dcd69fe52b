#include "platform/storage/PreferencesStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <random>
#include <variant>
#include <vector>

#include "platform/core/Console.h"
#include "platform/storage/TextFile.h"
#include "storage/TestSupport.h"

namespace vaults {
namespace {

using test::TempDir;

// A valid SQLite file of two 512-byte pages holding one empty table, laid out by the
// documented file format so the tests need no SQLite of their own. Names and SQL
// must be short (single-byte varints).
std::string SqliteFileWithTable(const std::string& name, const std::string& sql) {
    auto serial = [](const std::string& s) { return static_cast<char>(s.size() * 2 + 13); };
    std::string record{6, serial("table"), serial(name), serial(name), 1, serial(sql)};
    record += "table" + name + name + '\2' + sql;           // type, name, tbl_name, rootpage 2, sql
    std::string cell{static_cast<char>(record.size()), 1};  // payload size, rowid
    cell += record;

    std::string file(1024, '\0');
    auto put16 = [&](std::size_t at, unsigned v) {
        file[at] = static_cast<char>(v >> 8);
        file[at + 1] = static_cast<char>(v);
    };
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        put16(at, v >> 16);
        put16(at + 2, v & 0xffff);
    };
    file.replace(0, 16, "SQLite format 3\0", 16);
    put16(16, 512);  // page size
    file[18] = file[19] = 1;
    file[21] = 64;
    file[22] = 32;
    file[23] = 32;
    put32(24, 1);  // change counter
    put32(28, 2);  // pages
    put32(40, 1);  // schema cookie
    put32(44, 4);  // schema format
    put32(56, 1);  // UTF-8
    put32(92, 1);  // version-valid-for = change counter
    put32(96, 3040001);
    // Page 1: the schema table, a leaf with one row at the end of the page.
    const auto cellAt = static_cast<unsigned>(512 - cell.size());
    file[100] = 0x0D;
    put16(103, 1);
    put16(105, cellAt);
    put16(108, cellAt);
    file.replace(cellAt, cell.size(), cell);
    // Page 2: the table itself, an empty leaf.
    file[512] = 0x0D;
    put16(512 + 5, 512);
    return file;
}

std::vector<std::string> DamagedCopies(const TempDir& dir) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().filename().string().find(".damaged-") != std::string::npos) found.push_back(entry.path().string());
    return found;
}

class PreferencesStoreTest : public ::testing::Test {
protected:
    TempDir dir;
    Console console;
    std::string path = dir.File("prefs.db");
};

using Stored = std::variant<int, float, std::string>;

struct ValueCase {
    const char* key;
    Stored value;
};

// Each value must come back with its type: the other getters see nothing.
void ExpectHolds(const PreferencesStore& store, const ValueCase& c) {
    SCOPED_TRACE(c.key);
    ASSERT_TRUE(store.HasKey(c.key));
    if (const int* i = std::get_if<int>(&c.value)) {
        EXPECT_EQ(store.GetInt(c.key), *i);
        EXPECT_EQ(store.GetFloat(c.key), 0.0f);
        EXPECT_EQ(store.GetString(c.key), "");
    } else if (const float* f = std::get_if<float>(&c.value)) {
        if (std::isnan(*f))
            EXPECT_TRUE(std::isnan(store.GetFloat(c.key)));
        else
            EXPECT_EQ(store.GetFloat(c.key), *f);
        EXPECT_EQ(store.GetInt(c.key), 0);
        EXPECT_EQ(store.GetString(c.key), "");
    } else {
        EXPECT_EQ(store.GetString(c.key), std::get<std::string>(c.value));
        EXPECT_EQ(store.GetStringRef(c.key), std::get<std::string>(c.value));
        EXPECT_EQ(store.GetInt(c.key), 0);
        EXPECT_EQ(store.GetFloat(c.key), 0.0f);
    }
}

TEST_F(PreferencesStoreTest, ValuesAndTheirTypesSurviveReopening) {
    const std::vector<ValueCase> cases = {
        {"zero", 0},
        {"int_min", std::numeric_limits<int>::min()},
        {"int_max", std::numeric_limits<int>::max()},
        {"negative", -2000},
        {"half", 0.5f},
        {"tiny", 1e-38f},
        {"huge", -3.4e38f},
        {"infinite", std::numeric_limits<float>::infinity()},
        {"nan", std::numeric_limits<float>::quiet_NaN()},
        {"empty_text", std::string()},
        {"digits", std::string("12500")},  // text that looks like a number stays text
        {"unicode", std::string("J\xC3\xBCrgen \xE2\x99\xA0")},
        {"with_nul", std::string("a\0b", 3)},
        {"", std::string("empty key")},
    };
    {
        PreferencesStore store;
        ASSERT_TRUE(store.Open(path, console));
        store.SetString("retyped", "was text");
        for (const auto& c : cases)
            std::visit(
                [&](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, int>)
                        store.SetInt(c.key, v);
                    else if constexpr (std::is_same_v<T, float>)
                        store.SetFloat(c.key, v);
                    else
                        store.SetString(c.key, v);
                },
                c.value);
        store.SetInt("retyped", 7);
        store.SetInt("deleted", 1);
        store.DeleteKey("deleted");
    }
    PreferencesStore reopened;
    ASSERT_TRUE(reopened.Open(path, console));
    for (const auto& c : cases) ExpectHolds(reopened, c);
    ExpectHolds(reopened, {"retyped", 7});
    EXPECT_FALSE(reopened.HasKey("deleted"));
    EXPECT_FALSE(console.HasErrors());

    reopened.DeleteAll();
    reopened.Close();
    ASSERT_TRUE(reopened.Open(path, console));
    EXPECT_FALSE(reopened.HasKey("zero"));
}

TEST_F(PreferencesStoreTest, AbsentKeysReadAsEmptyValues) {
    PreferencesStore store;
    ASSERT_TRUE(store.Open(path, console));
    store.SetInt("other", 5);
    EXPECT_FALSE(store.HasKey("missing"));
    EXPECT_EQ(store.GetInt("missing"), 0);
    EXPECT_EQ(store.GetFloat("missing"), 0.0f);
    EXPECT_EQ(store.GetString("missing"), "");
    EXPECT_EQ(store.GetStringRef("missing"), "");
}

TEST_F(PreferencesStoreTest, DamagedFileIsMovedAsideAndAFreshStoreWorks) {
    std::mt19937 rng(7);
    std::string noise(4096, '\0');
    for (char& c : noise) c = static_cast<char>(rng());
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;  // proves the file was rejected for the right cause
    };
    const std::vector<Case> cases = {
        {"random bytes", noise, "not a database"},
        {"a text file", "name=Ann\nmoney_in_acc=5000\n", "not a database"},
        {"another program's database", SqliteFileWithTable("scores", "CREATE TABLE scores(x)"), "table 'scores'"},
        {"a prefs table of another shape", SqliteFileWithTable("prefs", "CREATE TABLE prefs(k, v)"), "not a preferences file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir caseDir;
        Console log;
        const std::string file = caseDir.File("prefs.db");
        test::WriteBytes(file, c.bytes);
        test::WriteBytes(file + "-wal", "stale log");

        {
            PreferencesStore store;
            EXPECT_TRUE(store.Open(file, log));
            EXPECT_TRUE(store.IsPersistent());
            EXPECT_EQ(test::LinesMentioning(log, "moved it aside"), 1u);
            EXPECT_EQ(test::LinesMentioning(log, c.reason), 1u);
            store.SetInt("games_won", 3);
        }
        // The damaged file is kept for a look later; its log must not be replayed into
        // the fresh file (SQLite may already have dropped it while trying to read it).
        std::vector<std::string> moved;
        for (const auto& copy : DamagedCopies(caseDir))
            if (copy.find("-wal") == std::string::npos && copy.find("-shm") == std::string::npos) moved.push_back(copy);
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_EQ(test::ReadBytes(moved[0]), c.bytes);
        EXPECT_NE(test::ReadBytes(file + "-wal"), "stale log");

        PreferencesStore reopened;
        ASSERT_TRUE(reopened.Open(file, log));
        EXPECT_EQ(reopened.GetInt("games_won"), 3);
        EXPECT_FALSE(log.HasErrors());
    }
}

// What SQLite still returns from a damaged file is kept, each value as it was; the rest is
// gone, never mixed up. A folder, a FIFO or a link that leads nowhere in its place gives nothing,
// never blocks, and is set aside like any damaged file.
TEST_F(PreferencesStoreTest, ADamagedFileGivesBackEveryRowItStillReads) {
    TempDir origin;
    const std::string pristine = origin.File("prefs.db");
    constexpr int kKeys = 400;
    auto keyOf = [](int i) { return "key_" + std::to_string(i); };
    auto textOf = [](int i) { return std::string(90, static_cast<char>('a' + i % 26)) + std::to_string(i); };
    {
        PreferencesStore store;
        ASSERT_TRUE(store.Open(pristine, console));
        auto batch = store.BeginTransaction();
        for (int i = 0; i < kKeys; ++i) {
            if (i % 2)
                store.SetString(keyOf(i), textOf(i));
            else
                store.SetInt(keyOf(i), i * 1000);
        }
    }
    const std::string bytes = test::ReadBytes(pristine);
    ASSERT_GT(bytes.size(), 8u * 4096);
    std::string badPage = bytes;
    for (std::size_t i = 3 * 4096; i < 4 * 4096; ++i) badPage[i] = static_cast<char>(0xA5);

    enum class Kind { Bytes, Folder, Fifo, Link };
    struct Case {
        const char* what;
        Kind kind;
        std::string bytes;  // a link's target
        int atLeast;        // entries that must come back
    };
    const std::vector<Case> cases = {
        {"one bad page", Kind::Bytes, badPage, kKeys * 3 / 4},
        {"truncated", Kind::Bytes, bytes.substr(0, bytes.size() / 2), kKeys / 5},
        {"garbage", Kind::Bytes, std::string(20000, 'x'), 0},
        {"a folder", Kind::Folder, "", 0},
        {"a FIFO", Kind::Fifo, "", 0},
        {"a dangling link", Kind::Link, "gone/prefs.db", 0},
        {"a link to itself", Kind::Link, "prefs.db", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir caseDir;
        const std::string file = caseDir.File("prefs.db");
        switch (c.kind) {
            case Kind::Bytes: test::WriteBytes(file, c.bytes); break;
            case Kind::Folder: std::filesystem::create_directory(file); break;
            case Kind::Fifo: ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); break;
            case Kind::Link: std::filesystem::create_symlink(c.bytes, file); break;
        }
        // In a child with an alarm first, so an open that blocks fails the case instead of hanging.
        EXPECT_EQ(test::ExitCodeOfChild([&] {
                      ::alarm(20);
                      PreferencesStore store;
                      Console log;
                      return store.Open(file, log) && store.IsPersistent() ? 0 : 1;
                  }),
                  0);
        std::filesystem::remove_all(file);
        switch (c.kind) {
            case Kind::Bytes: test::WriteBytes(file, c.bytes); break;
            case Kind::Folder: std::filesystem::create_directory(file); break;
            case Kind::Fifo: ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); break;
            case Kind::Link: std::filesystem::create_symlink(c.bytes, file); break;
        }
        for (const auto& copy : DamagedCopies(caseDir)) std::filesystem::remove_all(copy);

        Console log;
        int kept = 0;
        {
            PreferencesStore store;
            ASSERT_TRUE(store.Open(file, log));
            EXPECT_EQ(test::LinesMentioning(log, "moved it aside"), 1u);
            for (int i = 0; i < kKeys; ++i) {
                if (!store.HasKey(keyOf(i))) continue;
                ++kept;
                if (i % 2) {
                    EXPECT_EQ(store.GetString(keyOf(i)), textOf(i)) << i;
                } else {
                    EXPECT_EQ(store.GetInt(keyOf(i)), i * 1000) << i;
                }
            }
            EXPECT_GE(kept, c.atLeast);
            if (kept > 0) {
                EXPECT_EQ(test::LinesMentioning(log, "kept its " + std::to_string(kept) + " readable entries"), 1u);
            }
        }
        // What was kept is in the file now, and the damaged one is aside as it was found.
        PreferencesStore reopened;
        ASSERT_TRUE(reopened.Open(file, log));
        int again = 0;
        for (int i = 0; i < kKeys; ++i) again += reopened.HasKey(keyOf(i)) ? 1 : 0;
        EXPECT_EQ(again, kept);
        std::vector<std::string> aside;
        for (const auto& copy : DamagedCopies(caseDir))
            if (copy.find("-wal") == std::string::npos && copy.find("-shm") == std::string::npos) aside.push_back(copy);
        ASSERT_EQ(aside.size(), 1u);
        switch (c.kind) {
            case Kind::Bytes: EXPECT_EQ(test::ReadBytes(aside[0]), c.bytes); break;
            case Kind::Folder: EXPECT_TRUE(std::filesystem::is_directory(aside[0])); break;
            case Kind::Fifo: EXPECT_TRUE(std::filesystem::is_fifo(aside[0])); break;
            case Kind::Link: EXPECT_EQ(std::filesystem::read_symlink(aside[0]), c.bytes); break;
        }
    }
}

TEST_F(PreferencesStoreTest, WithoutAUsableFolderItWorksFromMemoryAndSaysSo) {
    PreferencesStore store;
    EXPECT_FALSE(store.Open(dir.File("missing/prefs.db"), console));
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_EQ(test::LinesMentioning(console, "missing/prefs.db"), 1u);
    EXPECT_TRUE(console.HasErrors());
    store.SetString("name", "Ann");
    auto batch = store.BeginTransaction();
    store.SetInt("money", 10);
    EXPECT_TRUE(batch.Commit());
    EXPECT_EQ(store.GetString("name"), "Ann");
    EXPECT_EQ(store.GetInt("money"), 10);
}

// What a crash at a given point leaves on disk: the child is killed with SIGKILL, so
// nothing of the store's own cleanup runs.
TEST_F(PreferencesStoreTest, ACrashLeavesEachBatchWholeOrAbsent) {
    struct Case {
        const char* what;
        std::function<void(PreferencesStore&, const std::string& path, Console&)> untilCrash;
        bool batchLands;
    };
    auto writeBatch = [](PreferencesStore& s) {
        s.SetInt("money_in_acc", 4200);
        s.SetString("last_score", "310");
        s.DeleteKey("win_streak");
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"single writes, no batch", [&](auto& s, auto&, auto&) { writeBatch(s); }, true},
        {"batch still open", [&](auto& s, auto&, auto&) {
             auto batch = s.BeginTransaction();
             writeBatch(s);
             raise(SIGKILL);
         }, false},
        {"inner batch ended, outer still open", [&](auto& s, auto&, auto&) {
             auto outer = s.BeginTransaction();
             {
                 auto inner = s.BeginTransaction();
                 writeBatch(s);
                 (void)inner.Commit();  // nested: it only ends the inner group
             }
             raise(SIGKILL);
         }, false},
        {"batch committed", [&](auto& s, auto&, auto&) {
             auto batch = s.BeginTransaction();
             writeBatch(s);
             (void)batch.Commit();  // the kill comes next; the parent checks what landed
             raise(SIGKILL);
         }, true},
        {"a batch from before a reopen ends, the new one is open", [&](auto& s, auto& p, auto& c) {
             auto stale = s.BeginTransaction();
             s.Close();
             (void)s.Open(p, c);  // the parent checks what the reopened store saved
             auto batch = s.BeginTransaction();
             s.SetInt("money_in_acc", 4200);
             (void)stale.Commit();  // inert since the reopen: nothing to commit
             s.SetString("last_score", "310");
             s.DeleteKey("win_streak");
             raise(SIGKILL);
         }, false},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path);
        {
            PreferencesStore seed;
            ASSERT_TRUE(seed.Open(path, console));
            seed.SetInt("money_in_acc", 100);
            seed.SetInt("win_streak", 2);
        }
        // Fork before opening: an SQLite connection must not cross a fork.
        EXPECT_TRUE(test::ChildDiesBy(SIGKILL, [&] {
            Console childLog;
            PreferencesStore store;
            if (!store.Open(path, childLog)) return;
            c.untilCrash(store, path, childLog);
            raise(SIGKILL);
        }));

        PreferencesStore after;
        ASSERT_TRUE(after.Open(path, console));
        if (c.batchLands) {
            EXPECT_EQ(after.GetInt("money_in_acc"), 4200);
            EXPECT_EQ(after.GetString("last_score"), "310");
            EXPECT_FALSE(after.HasKey("win_streak"));
        } else {
            EXPECT_EQ(after.GetInt("money_in_acc"), 100);
            EXPECT_FALSE(after.HasKey("last_score"));
            EXPECT_EQ(after.GetInt("win_streak"), 2);
        }
        EXPECT_TRUE(DamagedCopies(dir).empty());
    }
}

TEST_F(PreferencesStoreTest, ClosingInTheMiddleOfABatchDropsTheBatch) {
    PreferencesStore store;
    ASSERT_TRUE(store.Open(path, console));
    auto batch = store.BeginTransaction();
    store.SetInt("money_in_acc", 4200);
    store.Close();
    EXPECT_EQ(test::LinesMentioning(console, "batch was not saved"), 1u);
    EXPECT_EQ(store.GetInt("money_in_acc"), 4200);  // memory keeps what the game was told

    ASSERT_TRUE(store.Open(path, console));
    EXPECT_FALSE(store.HasKey("money_in_acc"));
}

// A full disk, as seen by a process whose file size limit is hit. It bites as root too.
// Runs in a child so the limit never touches the test runner; the exit code names the
// first check that failed.
int WithFileSizeLimitHit(const std::string& path, const std::function<int(PreferencesStore&, Console&)>& checks) {
    return test::ExitCodeOfChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        Console log;
        PreferencesStore store;
        if (!store.Open(path, log)) return 100;
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit low{1, limit.rlim_max};
        setrlimit(RLIMIT_FSIZE, &low);
        const int result = checks(store, log);
        store.Close();  // while the disk is still full: its last try fails too
        setrlimit(RLIMIT_FSIZE, &limit);
        return result;
    });
}

TEST_F(PreferencesStoreTest, AFailedWriteIsLoggedByKeyAndKeptInMemory) {
    const int failed = WithFileSizeLimitHit(path, [](PreferencesStore& store, Console& log) {
        store.SetString("name", "hunter2");
        if (store.GetString("name") != "hunter2") return 1;
        if (test::LinesMentioning(log, "'name'") != 1) return 2;
        if (test::LinesMentioning(log, "hunter2") != 0) return 3;
        return 0;
    });
    EXPECT_EQ(failed, 0);
    PreferencesStore after;
    ASSERT_TRUE(after.Open(path, console));
    EXPECT_FALSE(after.HasKey("name"));
}

TEST_F(PreferencesStoreTest, ABatchThatCannotBeSavedLandsNothingAndSaysSo) {
    {
        PreferencesStore seed;
        ASSERT_TRUE(seed.Open(path, console));
        seed.SetInt("money_in_acc", 100);
    }
    const int failed = WithFileSizeLimitHit(path, [](PreferencesStore& store, Console& log) {
        auto batch = store.BeginTransaction();
        store.SetInt("money_in_acc", 4200);
        store.SetString("last_score", "310");
        if (batch.Commit()) return 1;
        if (!log.HasErrors()) return 2;
        if (store.GetInt("money_in_acc") != 4200) return 3;
        return 0;
    });
    EXPECT_EQ(failed, 0);
    PreferencesStore after;
    ASSERT_TRUE(after.Open(path, console));
    EXPECT_EQ(after.GetInt("money_in_acc"), 100);
    EXPECT_FALSE(after.HasKey("last_score"));
}

// Another copy of the game holds the file while a batch commits. The batch's writes must
// not then land one by one.
TEST_F(PreferencesStoreTest, ABatchThatFindsTheFileLockedSavesNoneOfItsWrites) {
    PreferencesStore store;
    ASSERT_TRUE(store.Open(path, console));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    auto batch = store.BeginTransaction();
    store.SetInt("money_in_acc", 4200);
    store.SetString("last_score", "310");
    EXPECT_FALSE(batch.Commit());  // waits for the lock, then gives up
    EXPECT_TRUE(console.HasErrors());
    EXPECT_EQ(store.GetInt("money_in_acc"), 4200);

    PreferencesStore after;
    ASSERT_TRUE(after.Open(path, console));
    EXPECT_FALSE(after.HasKey("money_in_acc"));
    EXPECT_FALSE(after.HasKey("last_score"));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}

}  // namespace
}  // namespace vaults
