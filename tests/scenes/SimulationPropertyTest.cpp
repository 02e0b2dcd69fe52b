/*
 * Plays whole matches through the simulator and checks that they obey the game's invariants and
 * can be repeated. A listener inspects the live piles on each draw, closed move and match end; it
 * tallies failures instead of asserting, and the test reads the tally after the run. The
 * transcript tests play the same seed twice, once to compare two like runs and once to compare
 * running each frame with passing idle ones.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "platform/storage/TextFile.h"
#include "app/MatchSimulator.h"
#include "support/MatchFixture.h"

namespace vaults {
namespace {

// Checks the match's invariants after every closed move and every draw, on the live piles.
struct InvariantWatch : MatchListener {
    explicit InvariantWatch(HeadlessRunner& r) : run(r) {}
    HeadlessRunner& run;
    std::array<int, 13> openingBoard{};
    int moves = 0, matches = 0, failures = 0;
    std::string firstFailure;

    // Looked up on each call instead of being kept, so the watch holds no pointer into a scene
    // that may be replaced.
    Hands& hands() { return *run.scene()->FindObjectOfType<Hands>(); }
    void Fail(const std::string& what) {
        // Only the first failure is described, since one broken pile can set off many more.
        // `matches` counts finished matches, so the current one is that plus 1.
        if (failures++ == 0) firstFailure = "match " + std::to_string(matches + 1) + ", move " + std::to_string(moves) + ": " + what;
    }
    void OnFirstTurn(GameStates) override {
        moves = 0;
        // The opening board may hold a rank more than once, so its counts per rank are kept as the
        // baseline for the later board check. The rank serves as an index and must lie in 0 to 12.
        openingBoard.fill(0);
        for (const Card* c : hands().g_onBoardCards) ++openingBoard[static_cast<std::size_t>(c->_rank)];
    }
    void OnDraw(GameStates side, const Card&) override {
        Hands& h = hands();
        const Pile& mover = side == GameStates::PlayerTurn ? h.g_playerCards : h.g_dealerCards;
        const Pile& other = side == GameStates::PlayerTurn ? h.g_dealerCards : h.g_playerCards;
        // The side that drew must hold 5 in every case; the other side's 4 is required only while
        // cards remain in the deck.
        if (mover.size() != 5 || (other.size() != 4 && !h.g_Deck.empty())) Fail("hands not at 5 and 4 after a draw");
    }
    void OnMoveClosed(const MoveRecord& m) override {
        ++moves;
        Hands& h = hands();
        std::set<const Card*> seen;
        std::size_t total = 0;
        for (const Pile* p : {&h.g_playerCards, &h.g_dealerCards, &h.g_onBoardCards, &h.g_playerVault, &h.g_dealerVault, &h.g_Deck}) {
            total += p->size();
            seen.insert(p->begin(), p->end());
        }
        // Both counts are needed: if one card is lost and another sits in two piles, the total is
        // still 52 but the set holds only 51.
        if (total != 52 || seen.size() != 52) Fail("cards lost or doubled");
        // Once the deck is empty hands are no longer refilled, so the size is checked only before
        // that.
        if (m.deckLeft > 0 && (h.g_playerCards.size() != 4 || h.g_dealerCards.size() != 4)) Fail("hands not at 4 after a move");
        std::array<int, 13> board{};
        for (const Card* c : h.g_onBoardCards) ++board[static_cast<std::size_t>(c->_rank)];
        // A rank dealt twice at the opening may show two cards all match long; a rank dealt once
        // or not at all may show one.
        for (std::size_t r = 0; r < 13; ++r)
            if (board[r] > std::max(1, openingBoard[r])) Fail("two board cards of one rank");
    }
    void OnMatchEnd(int p, int d, const std::string&) override {
        Hands& h = hands();
        if (moves != 48) Fail("a match of " + std::to_string(moves) + " moves");
        if (p != Game::GetScore(h.g_playerVault) || d != Game::GetScore(h.g_dealerVault)) Fail("scores differ from the vaults");
        // Cards left on the board belong to neither side, so their points are added to reach the
        // full deck's 380.
        if (p + d + Game::GetScore(h.g_onBoardCards) != 380) Fail("points do not add up to the deck");
        // Raised after the checks above, so their failures still carry this match's number.
        ++matches;
    }
};

class SimulationPropertyTest : public testing::MatchFixture, public ::testing::WithParamInterface<MatchSimulator::PlayerStrategy> {};

TEST_P(SimulationPropertyTest, EveryMoveKeepsTheInvariants) {
    InvariantWatch watch(run);
    MatchSimulator::Options options;
    options.matches = 500;
    options.seed = 20261223;
    options.player = GetParam();
    MatchSimulator sim(run, options);
    const auto summary = sim.Run(&watch);
    EXPECT_EQ(summary.stuck, 0);
    EXPECT_EQ(summary.matches, 500);
    EXPECT_EQ(watch.matches, 500);
    EXPECT_DOUBLE_EQ(summary.movesPerMatch, 48.0);
    EXPECT_EQ(watch.failures, 0) << watch.firstFailure;
    EXPECT_EQ(summary.playerWins + summary.dealerWins + summary.ties, 500);
}

INSTANTIATE_TEST_SUITE_P(BothPlayers, SimulationPropertyTest,
                         ::testing::Values(MatchSimulator::PlayerStrategy::Dealer, MatchSimulator::PlayerStrategy::Random),
                         [](const auto& info) {
                             // These become part of the test names, where spaces and punctuation
                             // are not allowed.
                             return std::string(info.param == MatchSimulator::PlayerStrategy::Dealer ? "DealersRule" : "RandomTaps");
                         });

using TranscriptTest = testing::MatchFixture;

TEST_F(TranscriptTest, ASeedReproducesTheWholeTranscript) {
    // Both transcripts come from the same runner, so anything carried over from the first run that
    // affects play would show as a difference.
    auto transcript = [&](const std::string& name) {
        const std::string path = (dataDir / name).string();
        MatchSimulator::Options options;
        options.matches = 3;
        options.seed = 99;
        options.player = MatchSimulator::PlayerStrategy::Random;
        options.transcriptPath = path;
        MatchSimulator(run, options).Run();
        return TextFile::ReadAll(path).value_or("");
    };
    const std::string a = transcript("a.jsonl");
    const std::string b = transcript("b.jsonl");
    // A file that cannot be read gives an empty string, and two of those would compare equal.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a.find("\"event\":\"deal\""), std::string::npos);
    EXPECT_NE(a.find("\"event\":\"end\""), std::string::npos);
}

// Passing the frames in which nothing is due plays every match as running each frame does: the
// same events, and each match ends at the same game time.
TEST_F(TranscriptTest, PassingIdleFramesPlaysAsEveryFrame) {
    auto play = [&](bool everyFrame, const std::string& name) {
        const std::string path = (dataDir / name).string();
        MatchSimulator::Options options;
        options.matches = 4;
        options.seed = 31;
        options.player = MatchSimulator::PlayerStrategy::Random;
        options.transcriptPath = path;
        options.everyFrame = everyFrame;
        std::vector<double> seconds;
        // No listener is needed here; the second callback collects each match's game time in
        // order.
        MatchSimulator(run, options).Run(nullptr, [&](const MatchSimulator::MatchResult& r) { seconds.push_back(r.gameSeconds); });
        return std::make_pair(TextFile::ReadAll(path).value_or(""), seconds);
    };
    const auto frames = play(true, "frames.jsonl");
    const auto passed = play(false, "passed.jsonl");
    EXPECT_EQ(passed.first, frames.first);
    // Checked first because the loop indexes four entries.
    ASSERT_EQ(passed.second.size(), 4u);
    // The times may be summed from different steps, so they are compared within a tolerance, while
    // the transcripts must match exactly.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(passed.second[i], frames.second[i], 1e-6) << "match " << i + 1;
}

}  // namespace
}  // namespace vaults
