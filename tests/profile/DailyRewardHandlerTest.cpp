/*
 * Checks the daily reward from a locked chest, through collection, to the countdown for the next
 * day. The window and the menu header are built into one scene and read the same stored moment, so
 * the tests can compare what each shows for it. Time comes from a clock that the tests set and
 * advance, and the reward from a seeded random source, which makes both exact. The stored moment
 * must be set before Open, and a seed just before the tap that uses it.
 */
#include "profile/DailyRewardHandler.h"

#include <gtest/gtest.h>

#include "ProfileFixture.h"
#include "platform/core/Random.h"
#include "profile/AssetsHandler.h"
#include "profile/record/PlayerPrefsManager.h"

namespace vaults {
namespace {

using P = PlayerPrefsManager;

// A seed under which the engine's next draw of 0..99 is r.
std::uint64_t SeedFor(int r) {
    // Tries seeds from 1 upwards until the first draw matches. The loop has no other end, so r
    // must lie in 0..99. The result holds only if the code under test makes the same Range(0, 100)
    // call as its first draw after seeding.
    for (std::uint64_t seed = 1;; ++seed) {
        Random source;
        source.Seed(seed);
        if (source.Range(0, 100) == r) return seed;
    }
}

// The daily reward window beside the menu header that counts down to the same moment.
struct DailyRewardHandlerTest : testing::ProfileFixture {
    DailyRewardHandlerTest() {
        build = [this](Scene& s) {
            SceneObject& window = s.CreateObject("DailyRewardWindow");
            auto& d = window.AddComponent<DailyRewardHandler>();
            d.ammount = &LabelAt(s, "RewardAmount");
            d.type = {&ImageAt(s, "RewardCashIcon"), &ImageAt(s, "RewardGoldIcon")};
            d.recieved = &LabelAt(s, "RewardRecieved");
            d.timer = &LabelAt(s, "RewardTimer");
            d.msg = &LabelAt(s, "RewardMsg");
            DailyRewardHandler* h = &d;
            // Callbacks keep the component pointer by value, since the local reference is gone by
            // the time a button is tapped.
            d.chest = &ButtonAt(s, "Chest", [h] { h->CollectChest(); });
            ButtonAt(s, "RewardOkButton", [h] { h->NullizeVariables(); });
            handler = h;
            s.CreateObject("Header").AddComponent<AssetsHandler>().readyText = &LabelAt(s, "ReadyText");
        };
    }
    bool ChestOpen() { return run.Find("Chest")->GetComponent<Button>()->interactable; }
    bool Shown(const char* name) { return run.Find(name) != nullptr; }
    DailyRewardHandler* handler = nullptr;
};

TEST_F(DailyRewardHandlerTest, CollectingMovesTheMomentToTenTomorrow) {
    // The new moment is 10:00 on the calendar day after the collection, whatever the hour. At
    // 23:00 that is 11 hours away, but at 00:30 it is 33 and a half. The countdown drops whole
    // days and pads nothing, so 33:30:00 reads "9:30:0", and 24 hours and one second reads
    // "0:0:1". The last two rows also carry the date over the end of a year and of a February.
    struct Case {
        Culture::LocalDateTime now;
        const char* stored;
        const char* countdown;
    };
    const std::vector<Case> cases = {
        {{2020, 7, 14, 23, 0, 0}, "7/15/2020 10:00:00 AM", "11:0:0"},
        {{2020, 7, 15, 0, 30, 0}, "7/16/2020 10:00:00 AM", "9:30:0"},  // 33 h 30 min
        {{2020, 12, 31, 22, 15, 30}, "1/1/2021 10:00:00 AM", "11:44:30"},
        {{2021, 2, 28, 9, 59, 59}, "3/1/2021 10:00:00 AM", "0:0:1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        store.DeleteAll();
        // Long past for every row, so the chest is open when the window appears.
        P::SetNextRewardDate("1/1/2020 10:00:00 AM");
        SetClock(c.now.year, c.now.month, c.now.day, c.now.hour, c.now.minute, c.now.second);
        Open();
        ASSERT_TRUE(run.Tap("Chest"));
        EXPECT_EQ(P::GetNextRewardDate(), c.stored);
        EXPECT_EQ(run.LabelText("ReadyText"), c.countdown);
        // Until OK is pressed the window's timer shows the collected state; only afterwards does
        // it return to the countdown the header already shows.
        run.Tap("RewardOkButton");
        EXPECT_EQ(run.LabelText("RewardTimer"), c.countdown);
    }
}

TEST_F(DailyRewardHandlerTest, RewardTableBoundaries) {
    // The rows take the first and last draw of each band. The bands are 30, 20, 10, 27, 5, 4 and 4
    // draws wide, which adds up to 100, so a shifted limit changes the reward of some row. For
    // example, 86 still pays 10000 cash while 87 pays 20 gold.
    struct Case {
        int r;
        int cash, gold;
        const char* shown;
        const char* logged;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {0, 2000, 0, "2K", "2000 cash"},    {29, 2000, 0, "2K", "2000 cash"},   {30, 5000, 0, "5K", "5000 cash"},
        {49, 5000, 0, "5K", "5000 cash"},   {50, 0, 10, "10", "10 gold"},       {59, 0, 10, "10", "10 gold"},
        {60, 10000, 0, "10K", "10000 cash"}, {86, 10000, 0, "10K", "10000 cash"}, {87, 0, 20, "20", "20 gold"},
        {91, 0, 20, "20", "20 gold"},       {92, 0, 40, "40", "40 gold"},       {95, 0, 40, "40", "40 gold"},
        {96, 20000, 0, "20K", "20000 cash"}, {99, 20000, 0, "20K", "20000 cash"},
    };
    // clang-format on
    SetClock(2020, 7, 14, 12, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE("r = " + std::to_string(c.r));
        store.DeleteAll();
        // Starting balances other than zero show that the reward is added to them and does not
        // replace them, and that the other currency is left alone.
        P::SetMoney(100);
        P::SetGold(7);
        P::SetNextRewardDate("7/14/2020 10:00:00 AM");
        Open();
        run.console().Clear();
        // Seeded after Open, so that nothing drawn while the scene starts can use up the number
        // meant for the chest.
        run.engine().random().Seed(SeedFor(c.r));
        ASSERT_TRUE(run.Tap("Chest"));
        EXPECT_EQ(P::GetMoney(), 100 + c.cash);
        EXPECT_EQ(P::GetGold(), 7 + c.gold);
        EXPECT_EQ(run.LabelText("RewardAmount"), c.shown);
        EXPECT_TRUE(run.console().Contains(c.logged));
        EXPECT_EQ(Shown("RewardCashIcon"), c.cash > 0);
        EXPECT_EQ(Shown("RewardGoldIcon"), c.gold > 0);
    }
}

TEST_F(DailyRewardHandlerTest, WindowStatesFromLockedToCollectedAndBack) {
    SetClock(2020, 7, 14, 9, 0);
    P::SetNextRewardDate("7/14/2020 10:00:00 AM");
    Open();
    EXPECT_FALSE(Shown("RewardCashIcon"));
    EXPECT_FALSE(Shown("RewardGoldIcon"));
    EXPECT_EQ(run.LabelText("RewardTimer"), "1:0:0");
    EXPECT_EQ(run.LabelText("RewardMsg"), "Already Redeemed");
    EXPECT_FALSE(ChestOpen());
    EXPECT_FALSE(run.Tap("Chest"));

    // With exactly zero left the window already counts the moment as reached, so its comparison
    // has to include equality.
    run.engine().clock().Advance(std::chrono::hours(1));  // exactly 10:00
    run.Step();
    EXPECT_EQ(run.LabelText("RewardTimer"), "Collect");
    EXPECT_EQ(run.LabelText("RewardMsg"), "Active");
    EXPECT_TRUE(ChestOpen());
    EXPECT_EQ(run.LabelText("ReadyText"), "0:0:0");  // the header still counts at zero

    ClearTones();
    ASSERT_TRUE(run.Tap("Chest"));
    EXPECT_EQ(Tones(), std::vector<std::string>{"success"});
    // The window refreshes over several frames here, and the collected state must not be
    // overwritten by the new countdown before OK is pressed.
    run.Frames(3);
    EXPECT_EQ(run.LabelText("RewardTimer"), "Collected");
    EXPECT_EQ(run.LabelText("RewardMsg"), "");
    EXPECT_EQ(run.LabelText("RewardRecieved"), "Recieved");
    EXPECT_NE(run.LabelText("RewardAmount"), "");
    EXPECT_FALSE(ChestOpen());

    // A second collection of the same moment pays nothing, however it is asked for.
    const int cash = P::GetMoney(), gold = P::GetGold();
    // Calls past the disabled button, so CollectChest has to guard itself. It is tried here in the
    // collected state and again below, once the countdown is running.
    handler->CollectChest();
    EXPECT_EQ(P::GetMoney(), cash);
    EXPECT_EQ(P::GetGold(), gold);

    run.Tap("RewardOkButton");
    run.Step();
    EXPECT_EQ(run.LabelText("RewardTimer"), "0:0:0");  // next moment: 7/15 10:00, 24 h away
    EXPECT_EQ(run.LabelText("RewardMsg"), "Already Redeemed");
    EXPECT_EQ(run.LabelText("RewardAmount"), "");
    EXPECT_EQ(run.LabelText("RewardRecieved"), "");
    EXPECT_FALSE(Shown("RewardCashIcon"));
    EXPECT_FALSE(Shown("RewardGoldIcon"));
    EXPECT_FALSE(ChestOpen());
    handler->CollectChest();
    EXPECT_EQ(P::GetMoney(), cash);
}

// A damaged or missing moment counts as passed: the chest opens, the header says "Ready",
// it is reported once, and a collection stores a good moment again.
TEST_F(DailyRewardHandlerTest, UnreadableMomentCountsAsPassed) {
    SetClock(2021, 3, 7, 14, 0);
    // An empty text, one that is no date at all, and one with the right shape but a day that March
    // does not have.
    for (const char* bad : {"", "not a date", "3/32/2021 10:00:00 AM"}) {
        SCOPED_TRACE(bad);
        store.DeleteAll();
        P::SetNextRewardDate(bad);
        run.console().Clear();
        Open();
        // Several frames pass so that a report made on every frame would push the count above two.
        run.Frames(5);
        EXPECT_EQ(run.LabelText("RewardTimer"), "Collect");
        EXPECT_TRUE(ChestOpen());
        EXPECT_EQ(run.LabelText("ReadyText"), "Ready");
        std::size_t reports = 0;
        for (const auto& line : run.console().Lines()) reports += line.text.find("is not a date") != std::string::npos;
        EXPECT_EQ(reports, 2u);  // once by the window, once by the header, not every frame
        ASSERT_TRUE(run.Tap("Chest"));
        // The new moment is worked out from the clock, 7 March at 14:00, and not from the stored
        // text, which is why a damaged value heals itself on collection.
        EXPECT_EQ(P::GetNextRewardDate(), "3/8/2021 10:00:00 AM");
    }
}

}  // namespace
}  // namespace vaults
