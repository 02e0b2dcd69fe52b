/*
 * Checks what the table shows: the words for pile counts, the labels that follow the piles, and
 * the pause window's fade and slide. The word functions are called directly, without a table. The
 * other tests change piles or open a window on a started table and step frames before reading,
 * because labels and animations advance with the frame.
 */
#include <gtest/gtest.h>

#include "support/MatchFixture.h"
#include "table/DeckLeftCount.h"
#include "table/GameWindowManager.h"
#include "table/LastCardCounter.h"

namespace vaults {
namespace {

TEST(CounterWordsTest, VaultAndDeckCounts) {
    // Four of a rank is the whole rank, hence a word of its own. Counts outside 0 to 4 fall back
    // to "None".
    const std::vector<std::pair<int, std::string>> vault = {{0, "None"},   {1, "One"},  {2, "Two"},  {3, "Three"},
                                                            {4, "Locked"}, {5, "None"}, {-1, "None"}};
    for (const auto& [c, text] : vault) EXPECT_EQ(LastCardCounter::ToString(c), text) << c;
    // Words go up to five; from six on the number is written in digits.
    const std::vector<std::pair<int, std::string>> deck = {{0, "None"}, {1, "One"}, {4, "Four"}, {5, "Five"},
                                                           {6, "6"},    {13, "13"}, {40, "40"}};
    for (const auto& [c, text] : deck) EXPECT_EQ(DeckLeftCount::ToString(c), text) << c;
}

struct TableDisplayTest : testing::MatchFixture {
    void SetUp() override { StartTable(); }
};

TEST_F(TableDisplayTest, CounterLabelsFollowThePilesEveryFrame) {
    using S = Suit;
    using R = Rank;
    // Four twos form one run with nothing beneath, so the top count is locked and the second count
    // is empty.
    hands->g_dealerVault = Cards({{S::Spades, R::Two}, {S::Hearts, R::Two}, {S::Clubs, R::Two}, {S::Diamonds, R::Two}});
    hands->g_playerVault = Cards({{S::Spades, R::Five}, {S::Hearts, R::Nine}, {S::Spades, R::Nine}});
    run.Step();
    EXPECT_EQ(run.LabelText("dtc_count"), "Locked");
    EXPECT_EQ(run.LabelText("secTopDC"), "None");
    EXPECT_EQ(run.LabelText("ptc_count"), "Two");
    EXPECT_EQ(run.LabelText("secTopPC"), "None");  // counted only from four cards on
    EXPECT_EQ(run.LabelText("deckLeftCount"), "None");
    // The fourth card makes the run of nines three long and brings the five beneath it into the
    // second count.
    hands->g_playerVault.push_back(Make(S::Clubs, R::Nine));
    run.Step();
    EXPECT_EQ(run.LabelText("ptc_count"), "Three");
    EXPECT_EQ(run.LabelText("secTopPC"), "One");
    EXPECT_EQ(run.LabelText("gemsNeeded"), "2");
}

TEST_F(TableDisplayTest, PauseWindowFadesAndSlides) {
    auto* windows = run.scene()->FindObjectOfType<GameWindowManager>();
    Image* panel = windows->AlphaPanel;
    panel->gameObject().SetActive(true);
    panel->color.a = 0.3f;  // partly visible already: the fade starts again from 0
    windows->OnFocusPause();
    EXPECT_FLOAT_EQ(panel->color.a, 0.0f);
    std::vector<float> alphas;
    // The alpha rises by 0.2 per 0.1 s step, so it reaches its limit of 0.4 on the second step and
    // must hold there on the third.
    for (int i = 0; i < 4; ++i) {
        run.Step(0.1f);
        alphas.push_back(panel->color.a);
    }
    EXPECT_NEAR(alphas[0], 0.2f, 1e-6f);
    EXPECT_NEAR(alphas[1], 0.4f, 1e-6f);
    EXPECT_NEAR(alphas[2], 0.4f, 1e-6f);  // the fade has ended at 0.4
    run.RunFor(0.5, 0.1f);
    EXPECT_EQ(windows->pauseWindow->gameObject().transform().position(), panel->gameObject().transform().position());

    windows->OnExitPause();
    run.RunFor(0.6, 0.1f);
    EXPECT_FALSE(panel->gameObject().activeSelf());
    // Closing switches the panel off without bringing its alpha down to 0, which is why opening
    // has to reset it.
    EXPECT_GT(panel->color.a, 0.0f);
    EXPECT_EQ(windows->pauseWindow->gameObject().transform().position(), windows->pausePanel->gameObject().transform().position());
}

}  // namespace
}  // namespace vaults
