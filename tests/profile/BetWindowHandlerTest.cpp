/*
 * Drives the bet window through its buttons and checks the stake ladder, the colour of the stake
 * and the charge taken when a match starts. The tests set the cash first, call Open, tap, and then
 * read the labels, the stored player record and the console. Together they pin one rule: the stake
 * leaves the cash once, and only when the transition to the match really begins.
 */
#include "profile/BetWindowHandler.h"

#include <gtest/gtest.h>

#include "platform/ui/SceneTransition.h"
#include "profile/record/PlayerPrefsManager.h"
#include "ProfileFixture.h"

namespace vaults {
namespace {

using P = PlayerPrefsManager;

// The bet window as the main menu holds it: plus, minus and play, stake and prize labels,
// and the transition to the match ("Next" here) on the window's own object.
struct BetWindowHandlerTest : testing::ProfileFixture {
    // `handler` is set again whenever `build` runs, so it follows the window of the latest scene
    // and must not be used before Open.
    BetWindowHandlerTest() {
        build = [this](Scene& s) {
            SceneObject& window = s.CreateObject("BetWindow");
            auto& transition = window.AddComponent<SceneTransition>();
            transition.scene = "Next";
            transition.duration = 0.5f;
            auto& bet = window.AddComponent<BetWindowHandler>();
            bet.betMoney = &LabelAt(s, "BetAmount", "2K");
            bet.prizeMoney = &LabelAt(s, "PrizeAmount", "4K");
            // The button callbacks outlive this function, so they hold a copied pointer to the
            // component and not the local reference.
            BetWindowHandler* b = &bet;
            bet.plusBtn = &ButtonAt(s, "BetPlusButton", [b] { b->IncreaseBet(); });
            bet.subBtn = &ButtonAt(s, "BetMinusButton", [b] { b->DecreaseBet(); });
            ButtonAt(s, "BetPlayButton", [b] { b->LaunchGame(); });
            handler = b;
        };
    }
    Color StakeColor() { return run.LabelOf("BetAmount")->color; }
    // Dereferences what Find returns, so the named button must be present and active in the scene.
    bool Interactable(const char* name) { return run.Find(name)->GetComponent<Button>()->interactable; }
    BetWindowHandler* handler = nullptr;
};

TEST_F(BetWindowHandlerTest, LadderLabelsAndEnds) {
    // More than the top stake of 1250000, so the label stays white on every rung and the steps
    // test the ladder alone.
    P::SetMoney(10'000'000);
    Open();
    struct Step {
        const char* tap;
        bool tapped;  // a disabled button takes no tap
        int bet;
        const char* stake;
        const char* prize;
        bool plus, minus;
    };
    // Each rung is five times the one below and the prize is twice the stake. The short labels
    // drop the fraction: 1250000 reads "1M" and its prize of 2500000 reads "2M". Reaching an end
    // leaves the button enabled; it is the next press, which finds no further rung, that disables
    // it. That is why 2000 appears twice in a row at the end, first with minus enabled and then
    // without. A step in the other direction enables the button again.
    const std::vector<Step> steps = {
        {"BetMinusButton", true, 2000, "2K", "4K", true, false},  // at the bottom: disabled, nothing else
        {"BetMinusButton", false, 2000, "2K", "4K", true, false},
        {"BetPlusButton", true, 10000, "10K", "20K", true, true},
        {"BetPlusButton", true, 50000, "50K", "100K", true, true},
        {"BetPlusButton", true, 250000, "250K", "500K", true, true},
        {"BetPlusButton", true, 1250000, "1M", "2M", true, true},
        {"BetPlusButton", true, 1250000, "1M", "2M", false, true},  // one press past the top disables it
        {"BetPlusButton", false, 1250000, "1M", "2M", false, true},
        {"BetMinusButton", true, 250000, "250K", "500K", true, true},
        {"BetMinusButton", true, 50000, "50K", "100K", true, true},
        {"BetMinusButton", true, 10000, "10K", "20K", true, true},
        {"BetMinusButton", true, 2000, "2K", "4K", true, true},
        {"BetMinusButton", true, 2000, "2K", "4K", true, false},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& st = steps[i];
        SCOPED_TRACE("step " + std::to_string(i) + " " + st.tap);
        EXPECT_EQ(run.Tap(st.tap), st.tapped);
        EXPECT_EQ(handler->betAmm, st.bet);
        EXPECT_EQ(run.LabelText("BetAmount"), st.stake);
        EXPECT_EQ(run.LabelText("PrizeAmount"), st.prize);
        EXPECT_EQ(Interactable("BetPlusButton"), st.plus);
        EXPECT_EQ(Interactable("BetMinusButton"), st.minus);
        EXPECT_EQ(StakeColor(), BetWindowHandler::kWhite);
    }
}

TEST_F(BetWindowHandlerTest, StakeAboveTheCashIsRedAndCannotBePlayed) {
    P::SetMoney(40000);
    Open();
    // From 2000 to 10000, which 40000 covers; the second press goes to 50000, which it does not.
    run.Tap("BetPlusButton");
    EXPECT_EQ(StakeColor(), BetWindowHandler::kWhite);  // 10000
    run.Tap("BetPlusButton");
    EXPECT_EQ(StakeColor(), BetWindowHandler::kWarningRed);  // 50000
    EXPECT_EQ(StakeColor(), Color::FromBytes(231, 60, 75, 255));

    ClearTones();
    run.Tap("BetPlayButton");
    EXPECT_EQ(Tones(), std::vector<std::string>{"error"});
    EXPECT_TRUE(run.console().Contains("Take me to the store"));
    // Twice the 0.5 duration of the transition, so a match started by mistake would have left
    // "Menu" by now.
    run.RunFor(1.0);
    EXPECT_EQ(run.scene()->name(), "Menu");
    EXPECT_EQ(P::GetMoney(), 40000);
    // A refused press must not even record the bet; a stored key would look like a match in
    // progress or played.
    EXPECT_FALSE(PlayerPrefs::HasKey(P::CURR_BET_KEY));

    run.Tap("BetMinusButton");
    EXPECT_EQ(StakeColor(), BetWindowHandler::kWhite);  // back to 10000
}

TEST_F(BetWindowHandlerTest, StakeEqualToTheCashIsPlayedAndLeavesNothing) {
    // The boundary case: the stake may equal the cash, so 10000 out of 10000 is accepted and
    // leaves 0.
    P::SetMoney(10000);
    Open();
    run.Tap("BetPlusButton");
    run.Tap("BetPlayButton");
    EXPECT_EQ(P::GetCurrentBet(), 10000);
    EXPECT_EQ(P::GetMoney(), 0);
    EXPECT_TRUE(run.console().Contains("CURRENT CASH IN VAULT : 0"));
    EXPECT_TRUE(run.console().Contains("GAME STARTED WITH BET : 10000"));
    EXPECT_TRUE(run.RunUntil([&] { return run.scene()->name() == "Next"; }, 1.0));
}

// Presses during the fade neither charge again nor start a second match.
TEST_F(BetWindowHandlerTest, OnePressOneStakeOneMatch) {
    P::SetMoney(5000);
    Open();
    // Counts arrivals in "Next" rather than checking the current scene, because a second load
    // would end in a scene of the same name.
    int loads = 0;
    run.engine().AddSceneLoadedListener([&](Scene& s) { loads += s.name() == "Next"; });
    EXPECT_TRUE(run.Tap("BetPlayButton"));
    for (int i = 0; i < 5; ++i) run.Tap("BetPlayButton", 0.05f);
    // Bypasses the button, so LaunchGame itself has to refuse while a launch is under way. A
    // second charge would leave 1000 instead of 3000.
    handler->LaunchGame();  // and a call from elsewhere
    EXPECT_EQ(P::GetMoney(), 3000);
    EXPECT_EQ(P::GetCurrentBet(), 2000);
    EXPECT_EQ(run.console().Count("GAME STARTED WITH BET : 2000"), 1u);
    EXPECT_TRUE(run.RunUntil([&] { return run.scene()->name() == "Next"; }, 1.0));
    // A few more frames give a second load, if one was queued, the chance to show up in the count.
    run.Frames(3);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(P::GetMoney(), 3000);
}

TEST_F(BetWindowHandlerTest, WithoutATransitionNothingIsCharged) {
    P::SetMoney(5000);
    Open();
    // The transition component is still there but names a scene that cannot be loaded. The stake
    // may be taken only once the transition has accepted the launch; charging first would leave
    // 3000 here, with no match to play.
    run.Find("BetWindow")->GetComponent<SceneTransition>()->scene = "No Such Scene";
    run.Tap("BetPlayButton");
    EXPECT_EQ(P::GetMoney(), 5000);
    EXPECT_FALSE(run.console().Contains("GAME STARTED WITH BET"));
}

}  // namespace
}  // namespace vaults
