/*
 * Exercises TextFile against real files in a fresh folder per test: replacing, reading, splitting,
 * appending and moving aside. Failures are provoked through the operating system, with a size
 * limit, folder permissions, FIFOs and links, and the tests then look at the bytes left on disk,
 * the number of entries in the folder and the lines logged to a Console. Cases that could kill or
 * block the process run in a forked child, which reports back through its exit code.
 */
#include "platform/storage/TextFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <set>

#include "platform/core/Console.h"
#include "storage/TestSupport.h"

namespace vaults {
namespace {

using test::TempDir;

// Counts direct children only, without descending. The empty braces become the end iterator. With
// one saved file the answer is 1, and a leftover temporary file would make it 2.
std::size_t EntriesIn(const TempDir& dir) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir.path()), {}));
}

class TextFileTest : public ::testing::Test {
protected:
    TempDir dir;
    Console console;
    // Initialised from dir, so it has to stay declared after it.
    std::string path = dir.File("score.dat");
};

TEST_F(TextFileTest, ReplaceNowReplacesTheContentAndLeavesNoTemporaryFile) {
    // The old text is longer than the new one, so overwriting in place without truncating would
    // leave a visible tail.
    test::WriteBytes(path, "old content that is longer\n");
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(TextFile::ReplaceNow(path, "new\n", console));
    EXPECT_EQ(test::ReadBytes(path), "new\n");
    EXPECT_EQ(EntriesIn(dir), 1u);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // a save must not change who may read the file
    EXPECT_FALSE(console.HasErrors());
}

TEST_F(TextFileTest, ReplaceNowThatStopsPartWayKeepsTheOldFile) {
    test::WriteBytes(path, "old\n");

    // A write that stops part way (disk full), made with a file size limit so it bites as
    // root too. In a child, so the limit never reaches the test runner.
    const int failed = test::ExitCodeOfChild([&] {
        // By default, crossing the file size limit kills the process with SIGXFSZ. With the signal
        // ignored, the write fails with an error instead, which is the path under test.
        signal(SIGXFSZ, SIG_IGN);
        // Four bytes is far less than the 26 bytes of new content, so the write cannot complete.
        const rlimit low{4, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &low);
        Console log;
        // Each outcome has its own code: 1 for a save that claimed success, 2 for a failure that
        // was not logged, and -1 from the helper if the child died.
        if (TextFile::ReplaceNow(path, "a much longer new content\n", log)) return 1;
        if (!log.HasErrors()) return 2;
        return 0;
    });
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(test::ReadBytes(path), "old\n");
    EXPECT_EQ(EntriesIn(dir), 1u) << "the temporary file must be removed";
}

TEST_F(TextFileTest, ReplaceNowIntoAnUnwritableFolderKeepsTheOldFile) {
    test::WriteBytes(path, "old\n");
    ::chmod(dir.path().c_str(), 0555);
    // Root may write despite mode 0555, so the refusal could not be provoked there. On a skip,
    // TempDir still restores the permissions when it cleans up.
    if (::access(dir.path().c_str(), W_OK) == 0) GTEST_SKIP() << "folder permissions do not bind this user";
    EXPECT_FALSE(TextFile::ReplaceNow(path, "new\n", console));
    EXPECT_EQ(test::LinesMentioning(console, path), 1u);
    EXPECT_EQ(test::ReadBytes(path), "old\n");
}

TEST_F(TextFileTest, ReadAllLinesSplitsLikeTheGameWritesAndEditorsSave) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    };
    // A newline ends a line rather than separating two: "\n" gives one empty line, while an empty
    // file gives none. A CR goes only when it belongs to a CRLF.
    const std::vector<Case> cases = {
        {"final newline", "10,2\n7,1\n", {"10,2", "7,1"}},
        {"no final newline", "10,2\n7,1", {"10,2", "7,1"}},
        {"CRLF line ends", "10,2\r\n7,1\r\n", {"10,2", "7,1"}},
        {"BOM skipped",
         "\xEF\xBB\xBF"
         "10,2\n",
         {"10,2"}},
        {"BOM only at the start",
         "a\n\xEF\xBB\xBF"
         "b\n",
         {"a",
          "\xEF\xBB\xBF"
          "b"}},
        {"empty lines kept", "a\n\nb\n", {"a", "", "b"}},
        {"one empty line", "\n", {""}},
        {"empty file", "", {}},
        {"lone CR inside a line kept", "a\rb\n", {"a\rb"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteBytes(path, c.bytes);
        const auto lines = TextFile::ReadAllLines(path);
        ASSERT_TRUE(lines.has_value());
        EXPECT_EQ(*lines, c.lines);
        EXPECT_EQ(TextFile::SplitLines(c.bytes), c.lines) << "a text in memory splits as the file does";
    }
    // A failed read is an empty optional, which callers can tell apart from the empty list that an
    // empty file gives.
    EXPECT_FALSE(TextFile::ReadAllLines(dir.File("missing")).has_value());
    EXPECT_FALSE(TextFile::ReadAllLines(dir.path()).has_value()) << "a folder is not a file";
    EXPECT_FALSE(TextFile::ReadAll(dir.path()).has_value());
}

TEST_F(TextFileTest, AppendLineEndsATornLastLineFirst) {
    ASSERT_TRUE(TextFile::AppendLine(path, "first", console));
    EXPECT_EQ(test::ReadBytes(path), "first\n");
    // Without the added newline, the next append would produce "halfnext" and spoil both records.
    test::WriteBytes(path, "first\nhalf");  // a crash mid-append
    ASSERT_TRUE(TextFile::AppendLine(path, "next", console));
    EXPECT_EQ(test::ReadBytes(path), "first\nhalf\nnext\n");
}

TEST_F(TextFileTest, MoveAsideKeepsEveryDamagedCopyUnderItsOwnName) {
    // Three moves in a row can fall within the same second, so the optional trailing number leaves
    // room for names that would otherwise collide.
    const std::regex name(R"(.*/score\.dat\.damaged-\d{8}-\d{6}(-\d+)?)");
    std::set<std::string> moved;
    for (const char* content : {"one", "two", "three"}) {
        test::WriteBytes(path, content);
        std::string newPath;
        ASSERT_TRUE(TextFile::MoveAside(path, console, &newPath));
        EXPECT_TRUE(std::regex_match(newPath, name)) << newPath;
        EXPECT_EQ(test::ReadBytes(newPath), content);
        EXPECT_EQ(test::LinesMentioning(console, newPath), 1u);
        moved.insert(newPath);
    }
    // A set drops duplicates, so a size of 3 proves that no copy overwrote another.
    EXPECT_EQ(moved.size(), 3u);
    EXPECT_FALSE(TextFile::Exists(path));

    // The last move left nothing at path, so this one has to fail and log an error.
    EXPECT_FALSE(TextFile::MoveAside(path, console));
    EXPECT_TRUE(console.HasErrors());
}

// Opening a FIFO for reading waits for a writer; the game must refuse it at once and say so.
TEST_F(TextFileTest, AFifoOrFolderIsRefusedWithoutBlocking) {
    const std::string fifo = dir.File("game.dat");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string folder = dir.File("global.dat");
    std::filesystem::create_directory(folder);
    for (const std::string& p : {fifo, folder}) {
        SCOPED_TRACE(p);
        // If a call blocks, the alarm kills the child after five seconds and the helper returns
        // -1, so the test fails instead of hanging.
        const int code = test::ExitCodeOfChild([&] {
            ::alarm(5);
            Console log;
            const bool refused = !TextFile::ReadAll(p, &log) && !TextFile::ReadAllLines(p, &log) && !TextFile::AppendLine(p, "3", log);
            return refused && test::LinesMentioning(log, "not a regular file") >= 2 ? 0 : 1;
        });
        EXPECT_EQ(code, 0);
    }
}

// Whatever sits at a path that cannot be read is there, not missing, and is named for what it
// is; the next save puts a file in its place, keeping a folder aside.
TEST_F(TextFileTest, WhatCannotBeReadIsThereAndTheNextSaveTakesItsPlace) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* why;
    };
    const std::vector<Case> cases = {
        {"a dangling link", [](const std::string& p) { std::filesystem::create_symlink("gone/x", p); }, "a dangling symbolic link"},
        {"a link loop", [](const std::string& p) { std::filesystem::create_symlink("score.dat", p); }, "a loop of symbolic links"},
        {"a FIFO", [](const std::string& p) { ::mkfifo(p.c_str(), 0644); }, "a FIFO"},
        {"a folder", [](const std::string& p) { std::filesystem::create_directories(p + "/inside"); }, "a folder"},
        {"a link to a device", [](const std::string& p) { std::filesystem::create_symlink("/dev/null", p); }, "a device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the regular file that the previous case ended with. On a symbolic link,
        // remove_all deletes the link and not its target.
        std::filesystem::remove_all(path);
        c.make(path);
        EXPECT_TRUE(TextFile::Exists(path));
        EXPECT_EQ(TextFile::WhyUnreadable(path), c.why);
        ASSERT_TRUE(TextFile::ReplaceNow(path, "new\n", console));
        // For the device link this also shows that the link was replaced and not written through,
        // since /dev/null would read back empty.
        EXPECT_EQ(test::ReadBytes(path), "new\n");
        EXPECT_EQ(TextFile::WhyUnreadable(path), "");
    }
    std::size_t folders = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) folders += e.is_directory();
    // The console and the folder are shared by all five cases, so one folder and one message mean
    // that only the folder case was moved aside.
    EXPECT_EQ(folders, 1u);
    EXPECT_EQ(test::LinesMentioning(console, "Moved the folder in the way"), 1u);
    std::filesystem::remove(path);
    EXPECT_FALSE(TextFile::Exists(path));
}

}  // namespace
}  // namespace vaults
