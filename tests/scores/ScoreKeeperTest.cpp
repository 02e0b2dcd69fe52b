/*
 * Puts a score history on disk, lets ScoreKeeper read or update it, then checks the file, the
 * player's preferences and the console together. The history is ordered by margin, the first score
 * less the second, and a new best also changes the highest score and the posted flag. Damage is
 * moved aside and replaced by five rows of 0 - 0, while a missing file is left missing.
 * Preferences and console outlive a single case, so each loop sets or clears what it checks before
 * the call under test. The last test shows the history in the menu's table.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/storage/TextFile.h"
#include "platform/ui/Label.h"
#include "profile/record/PlayerPrefsManager.h"
#include "scores/LoadScores.h"
#include "scores/ScoreKeeper.h"
#include "storage/TestSupport.h"
#include "support/MatchFixture.h"

namespace vaults {
namespace {

using P = PlayerPrefsManager;
using History = std::vector<ScoreData::Entry>;

// The table is started first, so that the data folder, the preferences and the console are ready
// before a test touches the file.
struct ScoreKeeperTest : testing::MatchFixture {
    void SetUp() override { StartTable(); }
    std::string path() const { return dataDir.string() + "/score.dat"; }
    void Write(const History& h) { ASSERT_TRUE(TextFile::ReplaceNow(path(), ScoreData(h).Serialize(), run.console())); }
    // A missing file and an unreadable one both come back as an empty history, which differs from
    // the five zero rows of a first run.
    History Read() {
        auto bytes = TextFile::ReadAll(path());
        auto data = bytes ? ScoreData::Deserialize(*bytes) : std::nullopt;
        return data ? data->Scores : History{};
    }
};

TEST_F(ScoreKeeperTest, NewResultsTakeTheirPlaceByMargin) {
    // The margins are 120, 60, 0, 0 and 0. A result of 200 - 140 has margin 60, so it goes behind
    // 220 - 160 and before 190 - 190, and the last row drops out.
    const History mixed = {{"250", "130"}, {"220", "160"}, {"190", "190"}, {"0", "0"}, {"0", "0"}};
    // Five rows of margin 0: a tie would go behind them all and a loss further still, so neither
    // finds a place among the five.
    const History firstRun(5, {"0", "0"});
    struct Case {
        const char* name;
        History before;
        ScoreData::Entry match;
        History after;
        // The highest score is a margin, not a point total: 300 - 80 gives "220" and 235 - 145
        // gives "90".
        std::string highest;  // "" when it must not change
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"equal margin goes behind", mixed, {"200", "140"},
         {{"250", "130"}, {"220", "160"}, {"200", "140"}, {"190", "190"}, {"0", "0"}}, ""},
        {"a new best goes first", mixed, {"300", "80"},
         {{"300", "80"}, {"250", "130"}, {"220", "160"}, {"190", "190"}, {"0", "0"}}, "220"},
        {"a tie does not enter the first-run history", firstRun, {"190", "190"}, firstRun, ""},
        {"a loss does not either", firstRun, {"100", "280"}, firstRun, ""},
        {"a win does", firstRun, {"235", "145"}, {{"235", "145"}, {"0", "0"}, {"0", "0"}, {"0", "0"}, {"0", "0"}}, "90"},
        {"a short history takes the result at its end", {{"200", "100"}}, {"100", "200"}, {{"200", "100"}, {"100", "200"}}, ""},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Markers no result would produce: if the call leaves them, it did not write. A new best
        // must put posted back to 0.
        P::SetHighestScore("unchanged");
        P::SetPosted(1);
        Write(c.before);
        ScoreKeeper::Synchronize(c.match);
        EXPECT_EQ(Read(), c.after);
        EXPECT_EQ(P::GetHighestScore(), c.highest.empty() ? "unchanged" : c.highest);
        EXPECT_EQ(P::GetPosted(), c.highest.empty() ? 1 : 0);
        // The line is logged even when the result finds no place and the rows stay as they were.
        EXPECT_TRUE(run.console().Contains("File Modified at " + path()));
    }
}

TEST_F(ScoreKeeperTest, MissingFileIsLeftAloneAndADamagedOneIsKeptAside) {
    // Even a win by 300 is not recorded without a file: none is created, and the highest score
    // stays empty.
    ScoreKeeper::Synchronize({"300", "0"});
    EXPECT_TRUE(run.console().Contains("File not found"));
    EXPECT_FALSE(TextFile::Exists(path()));
    EXPECT_EQ(P::GetHighestScore(), "");

    // Three depths of damage: text that is no record, a record of another class, and the right
    // class with a score that is not a number.
    for (const char* damaged : {"not a record", "{\"class\":\"Other\",\"members\":{\"Scores\":[]}}",
                                "{\"class\":\"ScoreData\",\"members\":{\"Scores\":[[\"x\",\"1\"]]}}"}) {
        SCOPED_TRACE(damaged);
        ASSERT_TRUE(TextFile::ReplaceNow(path(), damaged, run.console()));
        // Drops the lines of the earlier steps, so the error found below belongs to this call.
        run.console().Clear();
        ScoreKeeper::Synchronize({"120", "100"});
        EXPECT_TRUE(run.console().HasErrors());
        // The match that meets the damage still counts: its margin of 20 goes on top of a fresh
        // first-run history.
        EXPECT_EQ(Read(), (History{{"120", "100"}, {"0", "0"}, {"0", "0"}, {"0", "0"}, {"0", "0"}}));
        int aside = 0;
        for (const auto& e : std::filesystem::directory_iterator(dataDir))
            if (e.path().filename().string().rfind("score.dat.damaged", 0) == 0) ++aside;
        // The folder is not emptied between cases, so copies set aside earlier may still be there
        // and the count has no exact value.
        EXPECT_GE(aside, 1);
    }
}

// Whatever sits at "/score.dat", the menu's read replaces it at once with the first-run history
// (a missing file would make the next launch a first run), says so in one line, and the next
// match end counts. A link that leads nowhere is damage too, never a missing file.
TEST_F(ScoreKeeperTest, ADamagedHistoryIsReplacedAtOnceAndTheNextMatchCounts) {
    // Intact itself; its first half serves as the truncated case.
    const std::string good = ScoreData(History{{"250", "130"}, {"0", "0"}}).Serialize();
    std::string noise(3000, '\0');
    // The same bytes on each run. 251 is prime and does not divide 7919, so every value from 0 to
    // 250 turns up, zero bytes and line breaks among them.
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919 + 13) % 251);
    // Brackets 100000 deep, set inside an otherwise proper record, would exhaust the stack of a
    // parser that calls itself for each level.
    std::string nested(100000, '[');
    nested.append(100000, ']');
    enum class Kind { Bytes, Folder, Fifo, Link };
    struct Case {
        const char* what;
        Kind kind;
        std::string bytes;  // a link's target
    };
    // Link targets are relative to the data folder, so "score.dat" points at itself and
    // "gone/score.dat" at nothing. Reading /dev/zero never comes to an end.
    const std::vector<Case> cases = {
        {"empty", Kind::Bytes, ""},
        {"truncated", Kind::Bytes, good.substr(0, good.size() / 2)},
        {"random bytes", Kind::Bytes, noise},
        {"not UTF-8", Kind::Bytes, "{\"class\":\"ScoreData\",\"members\":{\"Scores\":[[\"\xff\xfe\",\"0\"]]}}"},
        {"a 30 MB line", Kind::Bytes, std::string(30u << 20, '7')},
        {"another class", Kind::Bytes, "{\"class\":\"Other\",\"members\":{\"Scores\":[[\"1\",\"0\"]]}}"},
        {"deeply nested", Kind::Bytes, "{\"class\":\"ScoreData\",\"members\":{\"Scores\":" + nested + "}}"},
        {"a folder", Kind::Folder, ""},
        {"a FIFO", Kind::Fifo, ""},
        {"a dangling link", Kind::Link, "gone/score.dat"},
        {"a link to itself", Kind::Link, "score.dat"},
        {"a link to a device", Kind::Link, "/dev/zero"},
    };
    const History firstRun(5, {"0", "0"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from an empty folder allows the exact count of one set-aside item below.
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        switch (c.kind) {
            case Kind::Bytes: ASSERT_TRUE(TextFile::ReplaceNow(path(), c.bytes, run.console())); break;
            // The entry inside shows later that the folder was moved with its contents.
            case Kind::Folder: std::filesystem::create_directories(path() + "/inside"); break;
            // Opening a FIFO to read waits for a writer, and none ever comes.
            case Kind::Fifo: ASSERT_EQ(::mkfifo(path().c_str(), 0644), 0); break;
            case Kind::Link: std::filesystem::create_symlink(c.bytes, path()); break;
        }
        // Stand for a player's progress, which the repair of the history must leave alone.
        P::SetMoney(1234);
        P::SetHighestScore("120");
        run.console().Clear();

        // In a child with an alarm, so a read that blocks fails the case instead of hanging.
        const int code = test::ExitCodeOfChild([&] {
            ::alarm(10);
            // The child shares the disk but not its memory with the parent, so its console has to
            // be checked here. Exit code 1 means a wrong history, 2 a wrong number of lines.
            auto read = ScoreKeeper::ReadHistory(path(), run.console());
            if (!read || read->Scores != firstRun) return 1;
            return run.console().Lines().size() == 1 && test::LinesMentioning(run.console(), "moved it aside") == 1 ? 0 : 2;
        });
        ASSERT_EQ(code, 0);
        // The child has already repaired the file, so this second read meets a good one and must
        // return the same rows.
        auto read = ScoreKeeper::ReadHistory(path(), run.console());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->Scores, firstRun);
        EXPECT_TRUE(std::filesystem::is_regular_file(path()));
        EXPECT_EQ(Read(), firstRun);
        EXPECT_EQ(P::GetMoney(), 1234);
        EXPECT_EQ(P::GetHighestScore(), "120");

        std::vector<std::filesystem::path> aside;
        for (const auto& e : std::filesystem::directory_iterator(dataDir))
            if (e.path().filename().string().rfind("score.dat.damaged-", 0) == 0) aside.push_back(e.path());
        // Exactly one: the second read found nothing more to set aside.
        ASSERT_EQ(aside.size(), 1u);
        // What was damaged is kept as it was, in kind and content. A link is moved as a link,
        // still with its old target, instead of being followed.
        switch (c.kind) {
            case Kind::Bytes: EXPECT_EQ(test::ReadBytes(aside[0].string()), c.bytes); break;
            case Kind::Folder: EXPECT_TRUE(std::filesystem::exists(aside[0] / "inside")); break;
            case Kind::Fifo: EXPECT_TRUE(std::filesystem::is_fifo(aside[0])); break;
            case Kind::Link: EXPECT_EQ(std::filesystem::read_symlink(aside[0]), c.bytes); break;
        }

        ScoreKeeper::Synchronize({"200", "100"});
        EXPECT_EQ(Read(), (History{{"200", "100"}, {"0", "0"}, {"0", "0"}, {"0", "0"}, {"0", "0"}}));
        // The best of the new history counts, not the old figure: a margin of 100 replaces "120",
        // since the rows behind it are all zeros.
        EXPECT_EQ(P::GetHighestScore(), "100");
    }
}

// Six rows for five entries: the spare one must keep its "-" rather than be cleared or filled from
// past the end of the history.
TEST_F(ScoreKeeperTest, TheMenuTableListsTheHistory) {
    Write(History(5, {"0", "0"}));
    SceneObject& o = run.scene()->CreateObject("Table");
    std::vector<Label*> rows;
    for (int i = 0; i < 6; ++i) {
        rows.push_back(&run.scene()->CreateObject("Row" + std::to_string(i), &o).AddComponent<Label>());
        rows.back()->text = "-";
    }
    // The rows are handed over before the step, in which the component fills them from the file
    // written above.
    o.AddComponent<LoadScores>().Scores = rows;
    run.Step();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rows[i]->text, "0 - 0");
    EXPECT_EQ(rows[5]->text, "-");
}

}  // namespace
}  // namespace vaults
