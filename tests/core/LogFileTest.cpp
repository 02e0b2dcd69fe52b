/*
 * Checks how log lines travel from memory to a size-capped file with one older file beside it, and
 * which console lines are echoed to a stream. The file tests work in a temporary folder of their
 * own and read the files back as plain text, choosing buffer sizes and flush intervals so that one
 * cause of writing is seen at a time. The echo test sends the same seven lines through a console
 * for each echo setting and compares the exact output.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Console.h"
#include "platform/core/LogFile.h"

namespace vaults {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so an empty result does not tell a
// missing file from an empty one. Binary mode keeps byte counts equal to the size on disk.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A final newline adds no empty entry, and a last line cut off before its newline would still be
// returned.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

struct LogFileTest : ::testing::Test {
    LogFileTest() {
        // The process id and test name keep tests running side by side out of each other's folder.
        // Leftovers under the same name are removed first, since an old log would be appended to.
        dir = fs::temp_directory_path() /
              ("vaults-log-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~LogFileTest() override { fs::remove_all(dir); }
    std::string Path() const { return (dir / LogFile::kName).string(); }
    static Console::Line Info(const std::string& text) { return {Console::Level::Info, text}; }

    fs::path dir;
};

TEST_F(LogFileTest, TheFileStaysUnderItsCapWithOneOlderFileOfWholeLines) {
    std::vector<std::string> written;
    {
        // The inner block ends the log before the files are read, because its destructor writes
        // out what is still buffered.
        LogFile log;
        ASSERT_TRUE(log.Open(Path(), {.maxBytes = 100, .bufferBytes = 40, .flushEvery = std::chrono::hours(1)}));
        for (int i = 0; i < 60; ++i) {
            // With a two-digit number a line takes 16 + 2 + 1 = 19 bytes, so at most five of them
            // (95 bytes) fit under the cap of 100. More than 60 bytes in the older file means at
            // least four.
            written.push_back("Decrease Value: " + std::to_string(i));
            log.Append(Info(written.back()));
        }
    }
    const std::string live = Read(Path()), older = Read(Path() + ".1");
    EXPECT_LE(live.size(), 100u);
    EXPECT_LE(older.size(), 100u);
    EXPECT_GT(older.size(), 60u);  // rotated when full, not earlier
    EXPECT_FALSE(fs::exists(Path() + ".2"));
    // The two files hold the newest lines, whole and in order, ending with the last one written.
    std::vector<std::string> kept = LinesOf(older);
    for (const auto& l : LinesOf(live)) kept.push_back(l);
    // Without this, an empty log would match an empty tail and the comparison would pass.
    ASSERT_FALSE(kept.empty());
    const std::vector<std::string> tail(written.end() - static_cast<long>(kept.size()), written.end());
    EXPECT_EQ(kept, tail);
}

TEST_F(LogFileTest, LinesWaitInMemoryUntilABatchALineForAPersonOrTheEnd) {
    auto log = std::make_unique<LogFile>();
    // Neither the 1024 byte buffer nor the hour is reached here, so each write seen below has
    // another cause.
    ASSERT_TRUE(log->Open(Path(), {.maxBytes = 1 << 20, .bufferBytes = 1 << 10, .flushEvery = std::chrono::hours(1)}));
    log->Append(Info("Enabled Music Loop1"));
    log->Append({Console::Level::Warning, "True"});
    EXPECT_EQ(Read(Path()), "");  // nothing touched the disk per line
    // The third field marks a line for a person. It is written at once and takes the waiting lines
    // with it, in order.
    log->Append({Console::Level::Warning, "Moved damaged file 'x' aside to 'y'", true});
    EXPECT_EQ(Read(Path()), "Enabled Music Loop1\nwarning: True\nwarning: Moved damaged file 'x' aside to 'y'\n");
    // An error is written at once without that mark.
    log->Append({Console::Level::Error, "Data folder 'd' cannot be used: it is not writable"});
    EXPECT_NE(Read(Path()).find("error: Data folder"), std::string::npos);
    log->Append(Info("last"));
    log.reset();
    EXPECT_TRUE(Read(Path()).ends_with("\nlast\n"));

    // A later run appends and counts what is already there towards the cap.
    LogFile again;
    // The cap leaves 8 bytes free and the next line needs 10 + 1 = 11, so the existing content
    // moves to the older file first. The one-byte buffer lets the line be read back while the log
    // is open.
    ASSERT_TRUE(again.Open(Path(), {.maxBytes = Read(Path()).size() + 8, .bufferBytes = 1, .flushEvery = {}}));
    again.Append(Info("0123456789"));
    EXPECT_EQ(Read(Path()), "0123456789\n");
    EXPECT_TRUE(Read(Path() + ".1").ends_with("\nlast\n"));
}

TEST_F(LogFileTest, AFolderThatCannotBeWrittenIsReported) {
    LogFile log;
    // The parent folder does not exist, and Open fails instead of creating it.
    EXPECT_FALSE(log.Open((dir / "missing" / LogFile::kName).string()));
    EXPECT_FALSE(log.error().empty());
    log.Append(Info("dropped"));  // and lines are dropped quietly
}

// The terminal sees only what a person has to act on, each text once; the listener sees everything.
TEST(ConsoleEchoTest, WhichLinesReachTheTerminal) {
    struct Case {
        Console::Echo echo;
        const char* shown;
    };
    // Attention leaves out the info line and both plain warnings and shows the repeated alert
    // once; All shows the repeats too.
    const Case cases[] = {
        {Console::Echo::Attention,
         "error: Data folder 'd' cannot be used: it is not writable\n"
         "warning: Moved damaged file 'a' aside to 'b'\n"
         "warning: Ads: Settings: s.json is not a JSON object; its settings are ignored\n"},
        {Console::Echo::All,
         "Decrease Value: 0.5\nwarning: True\nerror: Data folder 'd' cannot be used: it is not writable\n"
         "warning: Moved damaged file 'a' aside to 'b'\nwarning: Ads: Settings: s.json is not a JSON object; its settings are ignored\n"
         "warning: Ads: Settings: s.json is not a JSON object; its settings are ignored\nwarning: True\n"},
        {Console::Echo::None, ""},
    };
    for (const auto& c : cases) {
        // Declared before the console so that it is closed after the console is gone.
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::tmpfile(), &std::fclose);
        ASSERT_TRUE(out);
        Console console;
        console.SetEcho(c.echo, out.get());
        std::size_t heard = 0;
        console.SetListener([&](const Console::Line&) { ++heard; });
        console.Log("Decrease Value: 0.5");
        console.Warning("True");
        console.Error("Data folder 'd' cannot be used: it is not writable");
        console.Alert("Moved damaged file 'a' aside to 'b'");
        console.Alert("Ads: Settings: s.json is not a JSON object; its settings are ignored");
        console.Alert("Ads: Settings: s.json is not a JSON object; its settings are ignored");
        console.Warning("True");
        // A stream that was written to must be repositioned before it is read.
        std::rewind(out.get());
        std::string shown;
        // An int, because EOF has to stay distinct from every byte value.
        for (int ch; (ch = std::fgetc(out.get())) != EOF;) shown += static_cast<char>(ch);
        EXPECT_EQ(shown, c.shown);
        // Seven calls, repeats included: the echo setting affects neither the listener nor the
        // stored lines.
        EXPECT_EQ(heard, 7u);
        EXPECT_EQ(console.Lines().size(), 7u);
        EXPECT_EQ(console.Lines()[3].level, Console::Level::Warning);  // an alert is still a warning
    }
}

}  // namespace
}  // namespace vaults
