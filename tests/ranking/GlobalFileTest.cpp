/*
 * Checks the path from a received ranking to global.dat: Sanitize turns three parallel lists into
 * rows and logs what it drops, Compose lays the rows out as text, and Write puts that text on
 * disk. The table test feeds each composed text back through ScoreboardFile::Parse, so writer and
 * reader must agree on the form. The last test compares the file's bytes.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Console.h"
#include "platform/storage/TextFile.h"
#include "ranking/GlobalFile.h"
#include "ranking/ScoreboardFile.h"

namespace vaults {
namespace {

using Row = GlobalFile::Row;
using List = std::vector<std::string>;

// Starts with one empty string and adds another at each newline, so n newlines give n + 1 lines:
// "a\nb" gives two, and a trailing newline would give an empty last one. An unwanted newline at
// the end of a file therefore shows up as a twelfth line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out(1);
    for (char c : text) {
        if (c == '\n')
            out.emplace_back();
        else
            out.back().push_back(c);
    }
    return out;
}

// Whatever arrives, the file keeps its form: ten rank lines the scoreboard reads without a
// fault, then the update line.
void ExpectWellFormed(const std::string& text, const std::string& updateLine) {
    const auto lines = Lines(text);
    ASSERT_EQ(lines.size(), 11u) << text;
    EXPECT_EQ(lines.back(), updateLine);
    const auto contents = ScoreboardFile::Parse(lines, 10);
    EXPECT_TRUE(contents.problems.empty()) << contents.problems.front();
    for (const auto& rank : contents.ranks) EXPECT_TRUE(rank.has_value()) << text;
    // The dash separates avatar, name and score, so a rank line holds exactly two. An open rank
    // such as "3--" passes, and a name that smuggled in its own dash would make three.
    for (int r = 0; r < 10; ++r)
        EXPECT_EQ(std::count(lines[static_cast<std::size_t>(r)].begin(), lines[static_cast<std::size_t>(r)].end(), '-'), 2)
            << lines[static_cast<std::size_t>(r)];
}

TEST(GlobalFileTest, ReceivedRankingsAlwaysGiveTenWellFormedRanks) {
    // clang-format off
    const struct {
        const char* what;
        List avatars, names, scores;
        std::vector<Row> kept;
        // Console lines expected from Sanitize: one for each entry dropped for its content, but a
        // single one for lists of unequal length or for a surplus. Lists of 3, 2 and 4 items keep
        // two rows with one warning.
        std::size_t warnings;
    } cases[] = {
        {"ten good entries", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"},
         {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"},
         {"300", "250", "200", "150", "100", "90", "80", "70", "60", "0"},
         {{"1", "a", "300"}, {"2", "b", "250"}, {"3", "c", "200"}, {"4", "d", "150"}, {"5", "e", "100"},
          {"6", "f", "90"}, {"7", "g", "80"}, {"8", "h", "70"}, {"9", "i", "60"}, {"0", "j", "0"}},
         0},
        {"an empty ranking", {}, {}, {}, {}, 0},
        {"fewer than ten", {"4"}, {"solo"}, {"12"}, {{"4", "solo", "12"}}, 0},
        {"lists of different lengths", {"1", "2", "3"}, {"a", "b"}, {"10", "9", "8", "7"}, {{"1", "a", "10"}, {"2", "b", "9"}}, 1},
        {"more than ten", List(12, "3"), {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"}, List(12, "5"),
         {{"3", "a", "5"}, {"3", "b", "5"}, {"3", "c", "5"}, {"3", "d", "5"}, {"3", "e", "5"},
          {"3", "f", "5"}, {"3", "g", "5"}, {"3", "h", "5"}, {"3", "i", "5"}, {"3", "j", "5"}},
         1},
        {"names that break the line", {"1", "2", "3", "4", "5"}, {"dash-name", "line\nbreak", "cr\rname", "has space", "ok_name"},
         List(5, "1"), {{"5", "ok_name", "1"}}, 4},
        {"avatars outside the table", {"10", "-1", "", "x", "9"}, List(5, "p"), List(5, "1"), {{"9", "p", "1"}}, 4},
        {"scores that are no whole number", List(5, "1"), List(5, "p"), {"1.5", "abc", "", "-12", "007"}, {{"1", "p", "007"}}, 4},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Console console;
        const auto rows = GlobalFile::Sanitize(c.avatars, c.names, c.scores, console);
        EXPECT_EQ(rows, c.kept);
        EXPECT_EQ(console.Lines().size(), c.warnings);
        // A rejected name may itself hold a newline; its warning must still be a single line.
        for (const auto& line : console.Lines()) EXPECT_EQ(line.text.find('\n'), std::string::npos);
        const std::string text = GlobalFile::Compose(rows, "6/15/2024 12:00:00 PM");
        ExpectWellFormed(text, "6/15/2024 12:00:00 PM");
        const auto lines = Lines(text);
        // Ranks the ranking leaves open are empty places, never the first run's "Not Found".
        for (std::size_t r = rows.size(); r < 10; ++r) EXPECT_EQ(lines[r], std::to_string(r) + "--");
    }
}

TEST(GlobalFileTest, WriteReplacesTheWholeFile) {
    const auto dir = std::filesystem::temp_directory_path() / ("vaults-global-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Console console;
    // The old file is far longer than the new text, so any part of it that survived the write
    // would break the comparison below.
    ASSERT_TRUE(TextFile::ReplaceNow(dir.string() + "/global.dat", std::string(5000, 'x'), console));
    ASSERT_TRUE(GlobalFile::Write(dir.string(), {{"2", "ann", "120"}}, "Never again", console));
    const auto text = TextFile::ReadAll(dir.string() + "/global.dat");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "2-ann-120\n1--\n2--\n3--\n4--\n5--\n6--\n7--\n8--\n9--\nNever again");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vaults
