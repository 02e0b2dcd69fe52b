/*
 * Checks what the game does when the app goes to the background and returns. Engine time, drawing
 * and sound stop while it is away, whereas the undo window and the chest countdown follow the wall
 * clock and must have caught up on return. One test sends the raw background and foreground events
 * to look at the state in between; the others use the script step, which covers a whole absence of
 * a given length.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/ScriptRunner.h"
#include "platform/core/Culture.h"
#include "platform/ui/Image.h"
#include "profile/record/PlayerPrefsManager.h"
#include "support/MatchFixture.h"

namespace vaults {
namespace {

struct LifecycleTest : testing::MatchFixture {
    void SetUp() override {
        // Nine in the morning, one hour before the reward time used by the countdown test.
        auto t = Culture::FromLocal({2027, 1, 31, 9, 0, 0});
        ASSERT_TRUE(t.has_value());
        run.engine().clock().Set(*t);
    }
    // The script step, as a script would run it.
    void Background(const std::string& seconds) {
        // A failed ASSERT in here leaves only this helper; the calling test carries on.
        auto script = ScriptRunner::ParseText("background " + seconds + "\n", run.console());
        ASSERT_TRUE(script);
        ASSERT_EQ(script->Run(run.engine(), [&](float dt) { run.Step(dt); }, {}), ScriptRunner::kPassed);
    }
    // Queued input is handled by the next step, so the event has taken effect on return.
    void Send(InputEvent::Kind kind) {
        run.engine().QueueInput(InputEvent{kind, 0, 0, {}, {}});
        run.Step();
    }
    // Grows while the undo window is open and is back at 0 once it has run out.
    float Fill() { return run.Find("LoadingCircle")->GetComponent<Image>()->fillAmount; }
    // Right after the player's draw has landed: the undo window has just opened.
    void ToOpenUndoWindow() {
        StartMatch(5);
        ASSERT_TRUE(run.RunUntil([&] { return undo->undoAvailable && hands->g_playerCards.size() == 5 && game->AwaitingPlayer(); }, 30));
    }
};

TEST_F(LifecycleTest, WhileAwayNothingRunsNothingIsDrawnAndSoundHolds) {
    StartMatch(5);
    run.RunFor(1.0);  // the deal is flying
    const SceneObject& card = hands->g_onBoardCards.front()->_button->gameObject();
    const Vec3 where = card.transform().position();
    // Time and frame count are read before the event, so the step that handles it may add neither.
    const double time = run.engine().time().time();
    const std::size_t drawn = run.backend().presentedFrames();
    const std::size_t deck = hands->g_Deck.size();

    Send(InputEvent::Kind::Background);
    EXPECT_TRUE(run.engine().suspended());
    EXPECT_TRUE(run.backend().audioPaused());
    run.engine().QueueInput(InputEvent{InputEvent::Kind::Tap, 80, 60, {}, {}});  // the pause control
    run.Frames(300);
    EXPECT_EQ(run.engine().time().time(), time);
    EXPECT_EQ(run.backend().presentedFrames(), drawn);
    EXPECT_EQ(card.transform().position(), where);
    EXPECT_EQ(hands->g_Deck.size(), deck);
    EXPECT_FALSE(manager->pause);

    Send(InputEvent::Kind::Foreground);
    EXPECT_FALSE(run.backend().audioPaused());
    // The step that brings the app back draws exactly one frame, with no catching up for the 300
    // skipped.
    EXPECT_EQ(run.backend().presentedFrames(), drawn + 1);
    EXPECT_FALSE(manager->pause);  // the tap sent while away was dropped
    // The deal goes on from where it stood and the match starts.
    ASSERT_TRUE(run.RunUntil([&] { return game->g_state != GameStates::DealerTurn || hands->g_Deck.size() < deck; }, 10));
}

TEST_F(LifecycleTest, TheUndoWindowRunsOnTheWallClock) {
    struct Case {
        const char* away;
        bool open;
        float fillAtLeast;
    };
    // The window is 101 steps of 0.015 s: 0.3 s away takes 20 of them; 2 s takes them all.
    for (const Case c : {Case{"0.3", true, 0.2f}, Case{"2", false, 0}, Case{"600", false, 0}}) {
        // Each case starts a new match, so it gets a full window of 101 * 0.015 = 1.515 s: more
        // than 0.3 s, less than 2 s.
        ToOpenUndoWindow();
        const float before = Fill();
        Background(c.away);
        EXPECT_EQ(undo->undoAvailable, c.open) << c.away;
        if (c.open) {
            // 20 steps for a gain of 0.2 is 0.01 a step; the 1e-3 leaves room for float rounding.
            EXPECT_GE(Fill(), before + c.fillAtLeast - 1e-3f) << c.away;
            EXPECT_LT(Fill(), 1.0f);
        } else {
            EXPECT_EQ(Fill(), 0.0f) << c.away;
            EXPECT_TRUE(run.console().Contains("Undo window ran out while the app was away"));
            // A tap that comes too late must be refused without costing gold.
            const int gold = PlayerPrefsManager::GetGold();
            ASSERT_TRUE(run.Tap("UndoButton"));
            EXPECT_TRUE(run.console().Contains("CANT PRESS UNDO"));
            EXPECT_EQ(PlayerPrefsManager::GetGold(), gold);
        }
    }
}

TEST_F(LifecycleTest, TheChestCountdownFollowsTheWallClock) {
    PlayerPrefsManager::SetNextRewardDate("1/31/2027 10:00:00 AM");
    ASSERT_TRUE(run.Start("01 Start"));
    run.RunFor(1.2);
    EXPECT_EQ(run.LabelText("ReadyText"), "1:0:0");
    const double time = run.engine().time().time();
    // 9:00 plus 1800 s is 9:30, half an hour short. The 1801 s further down make 3601 s in all,
    // one second past 10:00.
    Background("1800");
    EXPECT_EQ(run.LabelText("ReadyText"), "0:30:0");
    EXPECT_LT(run.engine().time().time() - time, 0.05);  // game time did not run meanwhile
    Background("1801");
    EXPECT_EQ(run.LabelText("ReadyText"), "Ready");
}

}  // namespace
}  // namespace vaults
