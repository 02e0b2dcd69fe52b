/*
 * Checks the scoreboard window from file to labels: each test writes global.dat, opens a scene
 * with one GlobalScorboard wired to ten rows, and reads back pictures, texts, colours and log
 * lines. The file holds ten rank lines and an update line, and the tests vary one or both. The
 * clock is fixed at noon so that the update line, built by Ago, has a known age. Write comes
 * before Open, because the board fills itself while the scene starts; later changes need an
 * explicit PopulateGrid call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/core/Culture.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/PreferencesStore.h"
#include "platform/storage/TextFile.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "ranking/GlobalFile.h"
#include "ranking/GlobalScorboard.h"

namespace vaults {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

// The update line has no newline after it, which makes eleven lines. Each rank's avatar index
// equals the rank, so a table with fewer than ten pictures cannot serve the last ones.
const std::string kFirstRun =
    "0-Not Found-0\n1-Not Found-0\n2-Not Found-0\n3-Not Found-0\n4-Not Found-0\n"
    "5-Not Found-0\n6-Not Found-0\n7-Not Found-0\n8-Not Found-0\n9-Not Found-0\nNever";

// Ten real ranks: rank r has avatar 9 - r, name "player_r" and score 500 - 10 r.
std::string RankLines(int count) {
    std::string out;
    // Rank 2 becomes "7-player_2-480". Every line ends in a newline, so a caller can append the
    // update line directly. Ten is the useful limit: at r = 10 the avatar would be -1, and its
    // minus sign would read as another separator.
    for (int r = 0; r < count; ++r) {
        out += std::to_string(9 - r) + "-player_" + std::to_string(r) + "-" + std::to_string(500 - 10 * r);
        out += "\n";
    }
    return out;
}

// A scoreboard window of ten rows; every label starts with the text the scene gives it.
struct GlobalScorboardTest : ::testing::Test {
    PreferencesStore store;
    // The comma expression opens the store before Install receives it. Both members stand before
    // the runner, so they exist before the engine is built and outlive it on destruction.
    PlayerPrefs::Install install{(store.OpenInMemory(), store)};
    std::filesystem::path dir;
    // Read when the scene is built, not when the fixture is constructed, so a test can change it
    // until it calls Open.
    int spriteCount = 10;
    // Midday in June, far from any clock change, in the device's own zone.
    Clock::time_point now = *Culture::FromLocal({2024, 6, 15, 12, 0, 0});

    // The outer function only registers the scene; the inner one runs at each load. Opening again
    // therefore gives new objects whose labels are back at "scene text", and that text shows
    // whether the board wrote to a label at all.
    HeadlessRunner run{[this](Engine& e) {
        e.RegisterScene("Board", [this](Scene& s) {
            std::vector<std::string> names;
            for (int i = 0; i < spriteCount; ++i) names.push_back("avatar_" + std::to_string(i));
            s.engine().resources().DefineSprites("Sprites/Avatars", names, 160, 160);
            auto& board = s.CreateObject("Scoreboard").AddComponent<GlobalScorboard>();
            for (const auto* sprite : s.engine().resources().LoadAll("Sprites/Avatars")) board.sprites.push_back(sprite);
            for (int r = 0; r < 10; ++r) {
                const std::string n = std::to_string(r);
                board.avatars.push_back(&s.CreateObject("Avatar" + n).AddComponent<Image>());
                auto label = [&](const std::string& name) {
                    auto& l = s.CreateObject(name + n).AddComponent<Label>();
                    l.text = "scene text";
                    return &l;
                };
                board.username.push_back(label("Name"));
                board.comments.push_back(label("Comment"));
                board.scores.push_back(label("Score"));
            }
            auto& last = s.CreateObject("LastUpdate").AddComponent<Label>();
            last.text = "scene text";
            board.lastUpdateText = &last;
        });
    }};

    GlobalScorboardTest() {
        // The process id keeps test processes running side by side out of each other's folder. A
        // folder left by an earlier run is removed first, since a stale global.dat would spoil the
        // missing-file test.
        dir = std::filesystem::temp_directory_path() / ("vaults-board-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        run.engine().SetPersistentDataPath(dir.string());
        run.engine().clock().Set(now);
    }
    ~GlobalScorboardTest() override { std::filesystem::remove_all(dir); }

    // A failed ASSERT leaves just this helper, not the test that called it; the same holds for
    // Open.
    void Write(const std::string& content) { ASSERT_TRUE(TextFile::ReplaceNow(dir.string() + "/global.dat", content, run.console())); }
    // The update line of a ranking that arrived `ago` before now.
    std::string Ago(Clock::duration ago) const {
        // The update line carries whole seconds, so a fraction in the age would be lost here.
        // Tests that need fractions move the engine's clock instead.
        return Culture::FormatGeneral(Culture::ToLocal(std::chrono::time_point_cast<std::chrono::seconds>(now - ago)));
    }
    void Open() {
        ASSERT_TRUE(run.Start("Board"));
        run.Step();
    }
    bool Logged(const std::string& fragment) {
        const auto& lines = run.console().Lines();
        return std::any_of(lines.begin(), lines.end(), [&](const Console::Line& l) { return l.text.find(fragment) != std::string::npos; });
    }
    // Looks the board up at each call, because a reference kept across a second Open would point
    // into the old scene. It needs an opened scene: the result is dereferenced unchecked.
    GlobalScorboard& board() { return *run.scene()->FindObjectOfType<GlobalScorboard>(); }
    const Label& L(const std::string& name) { return *run.LabelOf(name); }
    std::string AvatarOf(int r) { return run.ImageOf("Avatar" + std::to_string(r))->spriteName(); }

    // The look shared by a first-run line and a rank line that cannot be read: the picture
    // numbered like the rank, a red comment and a score of 0.
    void ExpectPlaceholder(int r) {
        const std::string n = std::to_string(r);
        EXPECT_EQ(AvatarOf(r), "avatar_" + n) << "rank " << r;
        EXPECT_EQ(L("Name" + n).text, "Not Found") << "rank " << r;
        EXPECT_EQ(L("Score" + n).text, "0") << "rank " << r;
        EXPECT_EQ(L("Comment" + n).text, "No internet connection available") << "rank " << r;
        EXPECT_EQ(L("Comment" + n).color, GlobalScorboard::kWarningRed) << "rank " << r;
    }
    // Matches what RankLines writes: rank 2 needs avatar_7, "player_2" and 480. The comment is
    // drawn at random from the rank's list, so the check asks for membership, not for one title.
    void ExpectRanked(int r) {
        const std::string n = std::to_string(r);
        EXPECT_EQ(AvatarOf(r), "avatar_" + std::to_string(9 - r)) << "rank " << r;
        EXPECT_EQ(L("Name" + n).text, "player_" + n) << "rank " << r;
        EXPECT_EQ(L("Score" + n).text, std::to_string(500 - 10 * r)) << "rank " << r;
        const auto titles = board().LoadList(r);
        EXPECT_NE(std::find(titles.begin(), titles.end(), L("Comment" + n).text), titles.end()) << "rank " << r;
        EXPECT_EQ(L("Comment" + n).color, GlobalScorboard::kConfirmGreen) << "rank " << r;
    }
};

TEST_F(GlobalScorboardTest, AfterTheFirstRunEveryRankWaitsForARanking) {
    Write(kFirstRun);
    Open();
    for (int r = 0; r < 10; ++r) ExpectPlaceholder(r);
    EXPECT_EQ(L("LastUpdate").text, "Never Updated");
    EXPECT_EQ(L("LastUpdate").color, GlobalScorboard::kWarningRed);
    EXPECT_FALSE(run.console().HasErrors());
}

TEST_F(GlobalScorboardTest, ARankingShowsItsRowsWithTheirOwnTitles) {
    // 77 hours are about 3.2 days, which rounds to 3.
    Write(RankLines(10) + Ago(3 * 24h + 5h));
    Open();
    for (int r = 0; r < 10; ++r) ExpectRanked(r);
    EXPECT_EQ(L("LastUpdate").text, "Updated 3 days ago");
    EXPECT_EQ(L("LastUpdate").color, GlobalScorboard::kConfirmGreen);
}

// Online with only three players ranked: the other seven ranks are open, not a lost connection.
TEST_F(GlobalScorboardTest, AShortRankingLeavesEmptyPlacesNotAnError) {
    // These rows equal the first three that RankLines makes, so ExpectRanked can check them.
    const std::vector<GlobalFile::Row> three{{"9", "player_0", "500"}, {"8", "player_1", "490"}, {"7", "player_2", "480"}};
    Write(GlobalFile::Compose(three, Ago(90min)));
    Open();
    for (int r = 0; r < 3; ++r) ExpectRanked(r);
    for (int r = 3; r < 10; ++r) {
        const std::string n = std::to_string(r);
        EXPECT_EQ(L("Name" + n).text, "") << "rank " << r;
        EXPECT_EQ(L("Score" + n).text, "") << "rank " << r;
        EXPECT_EQ(L("Comment" + n).text, "") << "rank " << r;
        EXPECT_FALSE(board().avatars[static_cast<std::size_t>(r)]->gameObject().activeSelf()) << "rank " << r;
    }
    EXPECT_EQ(L("LastUpdate").text, "Updated 2 hours ago");
    EXPECT_TRUE(run.console().Lines().empty()) << run.console().Lines().front().text;

    // The next ranking fills them again, pictures included.
    Write(RankLines(10) + Ago(1min));
    // Fills the same board again without a scene load, so pictures switched off for open ranks
    // must be switched back on.
    board().PopulateGrid();
    for (int r = 0; r < 10; ++r) {
        ExpectRanked(r);
        EXPECT_TRUE(board().avatars[static_cast<std::size_t>(r)]->gameObject().activeSelf()) << "rank " << r;
    }
}

TEST_F(GlobalScorboardTest, EveryTitleOfAListTurnsUpOverManyFillings) {
    Write(RankLines(10) + "Never");
    Open();
    // A fixed seed makes the draws repeatable, so 200 fillings either cover every title on each
    // run or fail on each run.
    run.engine().random().Seed(11);
    std::vector<std::set<std::string>> seen(10);
    for (int fill = 0; fill < 200; ++fill) {
        board().PopulateGrid();
        for (int r = 0; r < 10; ++r) seen[r].insert(L("Comment" + std::to_string(r)).text);
    }
    for (int r = 0; r < 10; ++r) {
        const auto titles = board().LoadList(r);
        // Comparing whole sets catches both a title that is never drawn and one that comes from
        // another rank's list.
        EXPECT_EQ(seen[r], std::set<std::string>(titles.begin(), titles.end())) << "rank " << r;
    }
    EXPECT_TRUE(board().LoadList(-1).empty());
    EXPECT_TRUE(board().LoadList(10).empty());
    EXPECT_EQ(board().GetRandomComment(10), "");
    EXPECT_EQ(board().LoadList(0).back(), "Galz hart cidnapear");
    EXPECT_EQ(board().LoadList(9)[1], "crafty skull");
}

TEST_F(GlobalScorboardTest, UpdateLineTellsHowLongAgo) {
    Write(kFirstRun);
    Open();
    struct Case {
        Clock::duration ago;
        std::string text;
    };
    // The unit is chosen before rounding, so 23 h 40 min is still counted in hours and rounds up
    // to 24 instead of becoming 1 day. Halves go to the even number: 36 h is 1.5 days and gives 2,
    // and 60 h is 2.5 days and gives 2 as well.
    const std::vector<Case> cases = {
        {90min, "Updated 2 hours ago"},   // 1.5 goes to the even 2
        {150min, "Updated 2 hours ago"},  // 2.5 goes to the even 2
        {23h + 40min, "Updated 24 hours ago"},
        {24h, "Updated 1 days ago"},
        {36h, "Updated 2 days ago"},
        {60h, "Updated 2 days ago"},
        {59min + 59s, "Updated 60 minutes ago"},
        {90s, "Updated 2 minutes ago"},
        {59s, "Updated 59 seconds ago"},
        {1s, "Updated 1 seconds ago"},
        {0s, ""},
        {-2h, ""},  // written in the future
    };
    for (const auto& c : cases) {
        // Reset before each case, so the green must come from this ParseDate call, even when the
        // text it returns is empty.
        board().lastUpdateText->color = Color::White();
        EXPECT_EQ(board().ParseDate(Ago(c.ago)), c.text) << Ago(c.ago);
        EXPECT_EQ(board().lastUpdateText->color, GlobalScorboard::kConfirmGreen) << Ago(c.ago);
    }
}

TEST_F(GlobalScorboardTest, SecondsCountTheFractionOfTheCurrentSecond) {
    Write(kFirstRun);
    Open();
    const std::string then = Ago(0s);
    run.engine().clock().Set(now + 500ms);
    EXPECT_EQ(board().ParseDate(then), "");  // half a second
    run.engine().clock().Set(now + 2500ms);
    EXPECT_EQ(board().ParseDate(then), "Updated 2 seconds ago");
    run.engine().clock().Set(now + 3500ms);
    EXPECT_EQ(board().ParseDate(then), "Updated 4 seconds ago");
}

TEST_F(GlobalScorboardTest, AnUnreadableUpdateLineKeepsTheLastText) {
    Write(RankLines(10) + "yesterday");
    Open();
    for (int r = 0; r < 10; ++r) ExpectRanked(r);
    EXPECT_EQ(L("LastUpdate").text, "scene text");
    EXPECT_EQ(L("LastUpdate").color, Color::White());
    EXPECT_TRUE(Logged("the update time \"yesterday\" cannot be read"));

    // The real distance is about 45,456 days, more than a signed 16-bit number holds, so the count
    // stops at 32767.
    EXPECT_EQ(board().ParseDate("1/1/1900 10:00:00 AM"), "Updated 32767 days ago");  // no wrap-around
    EXPECT_TRUE(Logged("lies too far back"));
}

TEST_F(GlobalScorboardTest, AMissingFileLeavesTheWindowAsTheSceneMadeIt) {
    // Nothing was written and the constructor emptied the folder, so there is no global.dat to
    // open.
    Open();
    EXPECT_TRUE(run.console().Contains("File Not Found"));
    EXPECT_EQ(L("Name0").text, "scene text");
    EXPECT_EQ(L("Comment9").text, "scene text");
    EXPECT_EQ(L("LastUpdate").text, "scene text");
}

// Files the two writers never make: what can be read is shown, the rest waits for a ranking.
TEST_F(GlobalScorboardTest, ADamagedFileShowsWhatCanBeRead) {
    struct Case {
        const char* what;
        std::string content;
        // Ranks counted from 0, while the log texts count from 1: indexes 7, 8 and 9 are "ranks 8
        // to 10".
        std::vector<int> placeholders;
        std::string update;  // expected update text
        std::string log;     // a fragment of the line that says why
    };
    // Skips the given number of newlines to find the line, then replaces its text and keeps its
    // newline, so the line count stays at eleven. The content is a copy, and "good" serves the
    // next case unchanged.
    auto replaceLine = [](std::string content, int line, const std::string& with) {
        std::size_t start = 0;
        for (int i = 0; i < line; ++i) start = content.find('\n', start) + 1;
        return content.replace(start, content.find('\n', start) - start, with);
    };
    const std::string good = RankLines(10) + Ago(90min);
    // clang-format off
    const std::vector<Case> cases = {
        {"a ranking of seven", RankLines(7) + Ago(90min), {7, 8, 9}, "Updated 2 hours ago", "has 8 lines, not 11; ranks 8 to 10 show no ranking"},
        {"a short rank line", replaceLine(good, 2, "7-player_2"), {2}, "Updated 2 hours ago", "rank line 3 of \"/global.dat\" cannot be read"},
        {"an avatar outside the table", replaceLine(good, 4, "42-player_4-460"), {4}, "Updated 2 hours ago", "avatar index 42 is outside the avatar table"},
        {"an avatar that is no number", replaceLine(good, 0, "x-player_0-500"), {0}, "Updated 2 hours ago", "avatar index \"x\" is not a number"},
        {"no update line", RankLines(10), {}, "scene text", "it has no update line"},
        {"an empty file", "", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, "scene text", "has 0 lines, not 11; ranks 1 to 10"},
        {"only the update line", "Never", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, "Never Updated", "has 1 line, not 11"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.content);
        // Without this, a message from an earlier case could satisfy the log check below.
        run.console().Clear();
        Open();
        for (int r = 0; r < 10; ++r) {
            if (std::find(c.placeholders.begin(), c.placeholders.end(), r) != c.placeholders.end())
                ExpectPlaceholder(r);
            else
                ExpectRanked(r);
        }
        EXPECT_EQ(L("LastUpdate").text, c.update);
        EXPECT_TRUE(Logged(c.log)) << c.log;
    }
}

TEST_F(GlobalScorboardTest, ASmallAvatarTableIsNeverReadPast) {
    // Must precede Open. The first-run file then asks for avatars 0 to 9 from five pictures: ranks
    // 0 to 4 find theirs, and the rest keep their name text but get no picture.
    spriteCount = 5;
    Write(kFirstRun);
    Open();
    for (int r = 0; r < 5; ++r) ExpectPlaceholder(r);
    for (int r = 5; r < 10; ++r) {
        EXPECT_EQ(AvatarOf(r), "") << r;  // no picture to show; the scene's stays
        EXPECT_EQ(L("Name" + std::to_string(r)).text, "Not Found");
    }
    EXPECT_TRUE(Logged("rank line 10 of \"/global.dat\" cannot be read: its avatar index 9 is outside the avatar table of 5 pictures"));
}

}  // namespace
}  // namespace vaults
