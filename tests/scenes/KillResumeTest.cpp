/*
 * Checks that a match cut off at any change of its save ends the same once relaunched. A first
 * launch plays a seeded match to its end while a listener copies the live folder at each new save;
 * its transcript, result file and cash become the reference. Each copy then gets a launch of its
 * own, which starts from the splash with no seed given, and its transcript is compared with the
 * tail of the reference. Both runs flush the store before their files are read, and the cash is
 * read while the launch still stands.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/storage/PreferencesStore.h"
#include "platform/storage/TextFile.h"
#include "profile/record/PlayerPrefsManager.h"
#include "rules/MatchSave.h"
#include "app/MatchSimulator.h"
#include "scenes/GameFiles.h"
#include "scenes/SceneCatalog.h"

namespace vaults {
namespace {

namespace fs = std::filesystem;

// A missing file gives no lines, and a last line without a newline still counts.
std::vector<std::string> Lines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Binary mode keeps the comparison byte for byte; a missing file comes back as an empty string.
std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A game process: its data folder, its player record on disk and a headless engine with the real scenes.
struct Launch {
    // Members are built in declaration order, so the store exists before install receives it. The
    // open is checked with EXPECT because ASSERT returns from the function, which a constructor
    // does not allow.
    explicit Launch(const fs::path& folder) : folder(folder) {
        store.SetWriteMode(DataWriter::Mode::Synchronous);
        GameFiles::Register(store);
        EXPECT_TRUE(store.Open((folder / "prefs.db").string(), run.console()));
        run.engine().SetPersistentDataPath(folder.string());
        run.console().SetCapacity(200);
    }
    // This body runs before any member is destroyed, so the store closes while the runner, whose
    // console went to Open, still exists.
    ~Launch() { store.Close(); }
    fs::path folder;
    HeadlessRunner run{SceneCatalog::RegisterAll};
    PreferencesStore store;
    PlayerPrefs::Install install{store};
};

// What the disk holds each time the match's save changes: a copy of the whole folder, as a kill
// at that moment would leave it.
struct KillPoints : MatchListener {
    KillPoints(const fs::path& live, const fs::path& copies) : live(live), copies(copies) {}
    // The decoded save is kept beside its folder because the relaunch plays on in that folder and
    // should leave no match.dat there.
    struct Point {
        fs::path folder;
        MatchSave save;
    };
    fs::path live, copies;
    // Bytes of the newest save seen: several events over an unchanged save give one copy.
    std::string last;
    std::vector<Point> points;
    // Handed to Decode for its message. Take skips a save it cannot decode, so the test checks
    // this afterwards.
    std::string error;

    void Take() {
        const auto bytes = TextFile::ReadAll((live / "match.dat").string());
        if (!bytes || *bytes == last) return;
        last = *bytes;
        auto save = MatchSave::Decode(*bytes, &error);
        if (!save) return;
        // The copy is named by its index in points: 0 for the first, 1 for the second.
        const fs::path copy = copies / std::to_string(points.size());
        fs::copy(live, copy, fs::copy_options::recursive);
        points.push_back({copy, *save});
    }
    void OnFirstTurn(GameStates) override { Take(); }
    void OnDraw(GameStates, const Card&) override { Take(); }
    void OnMoveClosed(const MoveRecord&) override { Take(); }
    void OnMatchEnd(int, int, const std::string&) override { Take(); }
};

// Where the rest of the match starts in the full transcript: a fresh deal replays its deal line,
// a closed move resumes with what followed it.
std::size_t RestStart(const std::vector<std::string>& lines, const MatchSave& save) {
    const std::string deal = "\"event\":\"deal\"";
    // The closing comma ends the number: with 1 closed move the text "n":1, does not match the
    // line of move 12.
    const std::string move = "\"event\":\"move\",\"match\":1,\"n\":" + std::to_string(save.closedMoves) + ",";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // For a transcript of deal, move 1, move 2, a Dealt save gives 0, an InPlay save with no
        // closed move gives 1, and one with 2 closed moves gives 3.
        if (save.phase == MatchSave::Phase::Dealt && lines[i].find(deal) != std::string::npos) return i;
        if (save.phase == MatchSave::Phase::InPlay && save.closedMoves == 0 && lines[i].find(deal) != std::string::npos) return i + 1;
        if (save.phase == MatchSave::Phase::InPlay && save.closedMoves > 0 && lines[i].find(move) != std::string::npos) return i + 1;
    }
    // Not found has to be larger than size(), since size() is a valid start: nothing followed the
    // last line. The caller's ASSERT_LE tells the two apart.
    return lines.size() + 1;
}

class KillResumeTest : public ::testing::TestWithParam<MatchSimulator::PlayerStrategy> {
protected:
    KillResumeTest() {
        // In memory where the machine has it: a thousand relaunches would otherwise wait on fsync.
        std::error_code ec;
        // With an error code passed in, a machine without /dev/shm yields false instead of an
        // exception.
        const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        // The process id keeps test processes running side by side out of each other's folders;
        // the removal below clears leftovers under a reused id.
        root = base / ("vaults-kill-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~KillResumeTest() override { fs::remove_all(root); }
    fs::path root;
};

// The match is killed after every change of its save, relaunched from that disk, and must play
// out to the same transcript, the same result file and the same cash as the match left alone.
TEST_P(KillResumeTest, AMatchKilledAtAnyMoveEndsAsIfNeverKilled) {
    constexpr int kMatches = 20;
    constexpr int kStake = 100, kCash = 1000;
    int resumed = 0;
    for (int m = 0; m < kMatches; ++m) {
        const std::uint64_t seed = 9000 + static_cast<std::uint64_t>(m);
        const fs::path match = root / std::to_string(m);
        const fs::path live = match / "live";
        fs::create_directories(live);
        fs::create_directories(match / "kills");
        // Declared outside the block below, as the points are needed after the first launch has
        // closed.
        KillPoints kills(live, match / "kills");
        std::vector<std::string> full;
        std::string fullResult;
        int fullCash = 0;
        {
            Launch game(live);
            ASSERT_TRUE(game.run.Start(SceneCatalog::kSplash));
            game.run.Step();  // the first run's record and files
            PlayerPrefsManager::SetMoney(kCash);
            PlayerPrefsManager::SetCurrentBet(kStake);
            MatchSimulator::Options options;
            options.seed = seed;
            options.player = GetParam();
            options.transcriptPath = (match / "full.jsonl").string();
            const auto summary = MatchSimulator(game.run, options).Run(&kills);
            ASSERT_EQ(summary.matches, 1);
            game.store.Flush();
            full = Lines(match / "full.jsonl");
            fullResult = Slurp(live / "game.dat");
            fullCash = PlayerPrefsManager::GetMoney();
            EXPECT_FALSE(fs::exists(live / "match.dat")) << "the ended match left its save";
        }
        ASSERT_TRUE(kills.error.empty()) << kills.error;
        ASSERT_GE(kills.points.size(), 49u) << "a save for the deal and after every move";
        for (const auto& point : kills.points) {
            const std::string where = "match " + std::to_string(m) + ", killed after " + std::to_string(point.save.closedMoves) +
                                      (point.save.phase == MatchSave::Phase::Dealt ? " (the deal)" : " moves");
            const std::size_t from = RestStart(full, point.save);
            ASSERT_LE(from, full.size()) << where;
            Launch game(point.folder);
            MatchSimulator::Options options;
            // The seed stays at its default here, so the order of the cards has to come from the
            // save and not from the options.
            options.fromSplash = true;
            options.player = GetParam();
            options.transcriptPath = (point.folder / "rest.jsonl").string();
            const auto summary = MatchSimulator(game.run, options).Run();
            ASSERT_EQ(summary.matches, 1) << where;
            game.store.Flush();
            // When from equals full.size() this is empty, and the relaunch must then write no
            // lines at all.
            const std::vector<std::string> rest(full.begin() + static_cast<long>(from), full.end());
            ASSERT_EQ(Lines(point.folder / "rest.jsonl"), rest) << where;
            EXPECT_EQ(Slurp(point.folder / "game.dat"), fullResult) << where;
            EXPECT_EQ(PlayerPrefsManager::GetMoney(), fullCash) << where << ": paid once, and only once";
            EXPECT_FALSE(fs::exists(point.folder / "match.dat")) << where;
            // Each copy goes once checked, which matters when the folders are held in memory.
            fs::remove_all(point.folder);
            ++resumed;
        }
        fs::remove_all(match);
    }
    // At least 20 * 49 = 980 relaunches for each strategy.
    EXPECT_GE(resumed, kMatches * 49);
}

INSTANTIATE_TEST_SUITE_P(BothPlayers, KillResumeTest,
                         ::testing::Values(MatchSimulator::PlayerStrategy::Random, MatchSimulator::PlayerStrategy::Dealer),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // strategies are spelled out here.
                             return info.param == MatchSimulator::PlayerStrategy::Random ? "RandomPlayer" : "DealerRule";
                         });

}  // namespace
}  // namespace vaults
