/*
 * Opens and closes the menu's windows through WindowManager and checks what moves, what dims and
 * what shakes. Opening slides a window onto its dim panel while the panel fades in; closing parks
 * the window, fades the panel out until it goes inactive, and starts the shaker. Most tests step
 * half a second, enough for a slide or fade to finish, while the fade and slide tests look at
 * every frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "menus/MenuFixture.h"

namespace vaults {
namespace {

struct WindowManagerTest : testing::MenuFixture {
    void SetUp() override { StartMenu(); }
    // The dim panel's alpha after each of n frames.
    std::vector<float> Alphas(const std::string& panel, int n) {
        // Stops early once the panel is inactive, so the size tells how many frames it lasted. The
        // frame that hides it is still included.
        std::vector<float> out;
        for (int i = 0; i < n && Obj(panel).activeSelf(); ++i) {
            run.Step(kFrame);
            out.push_back(Img(panel).color.a);
        }
        return out;
    }
};

TEST_F(WindowManagerTest, TheMenuStartsUndimmedWithEveryWindowParked) {
    EXPECT_FALSE(Obj("AlphaPanel").activeSelf());
    EXPECT_FALSE(Obj("AlphaPanel2").activeSelf());
    EXPECT_EQ(Pos("SettingsWindow"), kLeftPark);
    EXPECT_EQ(Pos("BetWindow"), kRightPark);
    EXPECT_EQ(Pos("RewardWindow"), kBelowPark);
}

TEST_F(WindowManagerTest, EachWindowOpensOnItsDimPanelAndParksInItsOwnPlace) {
    using Op = std::function<void(WindowManager&)>;
    // A pointer to a member function fits Op as it is, called on the manager passed in.
    // LoadRewardWindow also takes a text, so its case needs a lambda.
    struct Case {
        const char* window;
        Op open, close;
        const char* dim;
        Vec3 park;
    };
    const std::vector<Case> cases = {
        {"SettingsWindow", &WindowManager::OnFocusSettings, &WindowManager::OnExitSettings, "AlphaPanel", kLeftPark},
        {"ProfileWindow", &WindowManager::OnFocusProfile, &WindowManager::OnExitProfile, "AlphaPanel", kLeftPark},
        {"ScoreboardWindow", &WindowManager::OnFocusScoreboard, &WindowManager::OnExitScoreboard, "AlphaPanel", kRightPark},
        {"BetWindow", &WindowManager::LoadBetWindow, &WindowManager::ExitBetWindow, "AlphaPanel", kRightPark},
        {"DailyRewardWindow", &WindowManager::LoadDailyRewardWindow, &WindowManager::ExitDailyRewardWindow, "AlphaPanel", kBelowPark},
        {"HowToPlayWindow", &WindowManager::OnFocusHowToPlay, &WindowManager::OnExitHowToPlay, "AlphaPanel3", kTopPark},
        {"RewardWindow", [](WindowManager& w) { w.LoadRewardWindow("You got 500 cash"); }, &WindowManager::ExitRewardWindow, "AlphaPanel2",
         kBelowPark},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        // A fresh scene for each window, so no dim panel or shake carries over from the case
        // before.
        StartMenu();
        // Parked somewhere else than where it closes to, so the close is seen to choose its place.
        Obj(c.window).transform().SetPosition({3000, 3000, 0});
        c.open(wm());
        EXPECT_TRUE(Obj(c.dim).activeSelf());
        run.RunFor(0.5, kFrame);
        // The target is the dim panel's own position: y is 900 for the reward message and 960 for
        // the others.
        EXPECT_EQ(Pos(c.window), Pos(c.dim));
        // Only a close shakes the menu.
        EXPECT_FALSE(shaker().shaking);

        c.close(wm());
        EXPECT_TRUE(shaker().shaking);
        run.RunFor(0.5, kFrame);
        EXPECT_EQ(Pos(c.window), c.park);
        EXPECT_FALSE(Obj(c.dim).activeSelf());
    }
    // Holds because the reward window is the last case; another StartMenu after it would rebuild
    // the label.
    EXPECT_EQ(run.LabelText("RewardMessage"), "You got 500 cash");
}

TEST_F(WindowManagerTest, TheRewardMessageDimsItsOwnPanelOverAnOpenWindow) {
    wm().OnFocusSettings();
    run.RunFor(0.5, kFrame);
    const float settingsDim = Img("AlphaPanel").color.a;
    wm().LoadRewardWindow("Come back tomorrow");
    run.RunFor(0.5, kFrame);
    wm().ExitRewardWindow();
    run.RunFor(0.5, kFrame);
    EXPECT_FALSE(Obj("AlphaPanel2").activeSelf());
    EXPECT_TRUE(Obj("AlphaPanel").activeSelf());
    // Compared exactly: closing the message must not touch the panel under the settings window at
    // all.
    EXPECT_EQ(Img("AlphaPanel").color.a, settingsDim);
    EXPECT_EQ(Pos("SettingsWindow"), kCentre);
    EXPECT_EQ(Pos("RewardWindow"), kBelowPark);
}

TEST_F(WindowManagerTest, HowToPlayOpensOnceForADoubleTapAndClosesOnceOverItsOwnPanel) {
    wm().OnFocusSettings();
    run.RunFor(0.5, kFrame);
    wm().OnFocusHowToPlay();
    run.Step(kFrame);
    run.Step(kFrame);
    // Two frames into the fade the alpha is above 0. A second open that restarted the fade would
    // set it back to 0.
    const float rising = Img("AlphaPanel3").color.a;
    ASSERT_GT(rising, 0.0f);
    wm().OnFocusHowToPlay();  // the second tap of a double tap, while the window slides in
    EXPECT_EQ(Img("AlphaPanel3").color.a, rising) << "the dim panel's fade started over";
    EXPECT_TRUE(run.console().Contains("WindowManager: How to play is already open; the press is ignored"));
    run.RunFor(0.5, kFrame);
    EXPECT_EQ(Pos("HowToPlayWindow"), kCentre);
    // The fade stops short of 0.4 by at most one step of 1/30.
    EXPECT_NEAR(Img("AlphaPanel3").color.a, 0.4f, 1 / 30.0f);

    wm().OnExitHowToPlay();
    run.Step(kFrame);
    // A restarted fade out would jump back up to 0.4, so an unchanged value shows that the second
    // close did nothing.
    const float falling = Img("AlphaPanel3").color.a;
    wm().OnExitHowToPlay();
    EXPECT_EQ(Img("AlphaPanel3").color.a, falling) << "the fade out started over";
    run.RunFor(0.5, kFrame);
    EXPECT_EQ(Pos("HowToPlayWindow"), kTopPark);
    EXPECT_FALSE(Obj("AlphaPanel3").activeSelf());
    // The window behind keeps its own dim panel.
    EXPECT_TRUE(Obj("AlphaPanel").activeSelf());
    EXPECT_EQ(Pos("SettingsWindow"), kCentre);

    wm().OnFocusHowToPlay();  // once it has gone, it comes back
    run.RunFor(0.5, kFrame);
    EXPECT_EQ(Pos("HowToPlayWindow"), kCentre);
}

TEST_F(WindowManagerTest, FadeInRisesByTwiceTheFrameTimeAndStopsAtFourTenths) {
    Img("AlphaPanel").color.a = 0.9f;  // whatever it was, the fade starts from nothing
    wm().OnFocusScoreboard();
    EXPECT_EQ(Img("AlphaPanel").color.a, 0.0f);
    const auto alphas = Alphas("AlphaPanel", 30);
    ASSERT_GE(alphas.size(), 12u);
    // Each frame adds 2 * 1/60 = 1/30. Eleven frames reach 0.367; the twelfth would land on 0.4
    // itself, where rounding decides whether it is still set, so it isn't checked.
    for (std::size_t k = 0; k < 11; ++k) EXPECT_NEAR(alphas[k], (k + 1) / 30.0f, 1e-5f) << "frame " << k + 1;
    for (float a : alphas) EXPECT_LE(a, 0.4f);
    EXPECT_GE(alphas.back(), 0.4f - 1 / 30.0f);
    EXPECT_EQ(alphas[12], alphas.back());  // ended: nothing is set after the step past 0.4
    const Color c = Img("AlphaPanel").color;
    // Alpha is set to 1 on both sides, so only the colour channels are compared.
    EXPECT_EQ((Color{c.r, c.g, c.b, 1}), (Color{0.1f, 0.2f, 0.3f, 1}));  // only the alpha changes
}

TEST_F(WindowManagerTest, FadeOutFallsFromFourTenthsAndHidesThePanelBeforeZero) {
    wm().LoadBetWindow();
    run.RunFor(0.5, kFrame);
    wm().ExitBetWindow();
    // Closing sets the alpha to 0.4 at once, wherever the fade in had stopped.
    EXPECT_FLOAT_EQ(Img("AlphaPanel").color.a, 0.4f);
    const auto alphas = Alphas("AlphaPanel", 30);
    EXPECT_FALSE(Obj("AlphaPanel").activeSelf());
    // From 0.4 down in steps of 1/30 takes 12 frames; rounding may add one.
    ASSERT_GE(alphas.size(), 12u);
    ASSERT_LE(alphas.size(), 13u);  // about 0.2 s
    // The last sample is left out, since the panel is hidden in that frame instead of being given
    // a value below zero.
    for (std::size_t k = 0; k + 1 < alphas.size(); ++k) EXPECT_NEAR(alphas[k], 0.4f - (k + 1) / 30.0f, 1e-5f) << "frame " << k + 1;
    for (float a : alphas) EXPECT_GE(a, 0.0f);
}

TEST_F(WindowManagerTest, ASlideSnapsToWholeUnitsAndLastsTheFrameTimeAndFourTenths) {
    wm().OnFocusSettings();
    const float duration = kFrame + WindowManager::kSlideTime;
    // With a slide of 0.4 s this is (1/60 + 0.4) * 60, about 25 frames, rounded up.
    const int frames = static_cast<int>(std::ceil(duration / kFrame));  // the move begins the frame after the open
    Vec3 last = Pos("SettingsWindow");
    // Until the last frame the window must move right on every step, sit on whole units and stay
    // short of the centre.
    for (int f = 1; f < frames; ++f) {
        run.Step(kFrame);
        const Vec3 p = Pos("SettingsWindow");
        EXPECT_EQ(p, p.Rounded()) << "frame " << f;
        EXPECT_GT(p.x, last.x) << "frame " << f;
        EXPECT_LT(p.x, kCentre.x) << "frame " << f;
        last = p;
    }
    // Two steps rather than one, so a rounding error in the summed time can't leave the slide
    // unfinished.
    run.Step(kFrame);
    run.Step(kFrame);
    EXPECT_EQ(Pos("SettingsWindow"), kCentre);
}

TEST_F(WindowManagerTest, TheSettingsButtonsBringTheWindowInAndOut) {
    ASSERT_TRUE(run.Tap("SettingsButton", kFrame));
    run.RunFor(0.5, kFrame);
    EXPECT_EQ(Pos("SettingsWindow"), kCentre);
    // This works only after the window has come in; while parked, the button is off the screen
    // with it.
    ASSERT_TRUE(run.Tap("SettingsCloseButton", kFrame));
    run.RunFor(0.5, kFrame);
    EXPECT_EQ(Pos("SettingsWindow"), kLeftPark);
    EXPECT_FALSE(Obj("AlphaPanel").activeSelf());
}

TEST_F(WindowManagerTest, AWindowLeftOutOfTheSceneIsLoggedAndNothingMoves) {
    // Only the reward window's field is cleared. Both calls must log an error and return before
    // they show the dim panel or start a shake.
    wm().rewardWindow = nullptr;
    wm().LoadRewardWindow("lost");
    wm().ExitRewardWindow();
    run.RunFor(0.5, kFrame);
    EXPECT_TRUE(run.console().HasErrors());
    EXPECT_FALSE(Obj("AlphaPanel2").activeSelf());
    EXPECT_FALSE(shaker().shaking);
}

}  // namespace
}  // namespace vaults
