/*
 * Checks how a pointer's down, move and up turn into a button's pressed flag and at most one tap.
 * The tracker stands beside a headless game with two buttons and is handed the engine on each
 * call. A tap needs both ends of the gesture on the same button, and the flag must be off again
 * after an up or a cancel.
 */
#include <gtest/gtest.h>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/backend/sdl/PointerTracker.h"
#include "platform/ui/Button.h"

namespace vaults {
namespace {

// Two buttons side by side, A at x 100..300 and B at x 500..700, both y 100..300.
struct PointerTrackerTest : ::testing::Test {
    HeadlessRunner run{[](Engine& e) {
        e.RegisterScene("Two", [](Scene& s) {
            for (auto [name, x] : {std::pair{"A", 200.0f}, std::pair{"B", 600.0f}}) {
                SceneObject& o = s.CreateObject(name);
                o.transform().SetPosition({x, 200, 0});
                o.transform().SetSize(200, 200);
                o.AddComponent<Button>();
            }
        });
    }};
    PointerTracker pointer;
    void SetUp() override { ASSERT_TRUE(run.Start("Two")); }
    // Looks the button up on each call, so no reference is kept across a scene load. The name must
    // exist, as the result is not checked.
    Button& B(const char* name) { return *run.Find(name)->GetComponent<Button>(); }
};

TEST_F(PointerTrackerTest, ATapIsDownAndUpOnTheSameButton) {
    struct Gesture {
        float downX, upX;
        bool tap;
    };
    // x = 400 lies in the gap between the buttons. 200 to 250 stays on A, while 200 to 600 ends on
    // B and gives no tap.
    for (const Gesture& g : {Gesture{200, 250, true}, Gesture{200, 600, false}, Gesture{400, 200, false}, Gesture{200, 400, false},
                             Gesture{400, 400, false}}) {
        pointer.Down(run.engine(), g.downX, 200);
        // Released at y 150 after a press at 200, which shows that the tap carries the place of
        // the release.
        auto tap = pointer.Up(run.engine(), g.upX, 150);
        EXPECT_EQ(tap.has_value(), g.tap) << g.downX << " -> " << g.upX;
        if (tap) {
            EXPECT_EQ(tap->kind, InputEvent::Kind::Tap);
            EXPECT_FLOAT_EQ(tap->x, g.upX);
            EXPECT_FLOAT_EQ(tap->y, 150);
        }
        EXPECT_FALSE(B("A").pressed);
        EXPECT_FALSE(B("B").pressed);
    }
}

TEST_F(PointerTrackerTest, PressedOnlyWhileThePointerIsOverTheButton) {
    pointer.Down(run.engine(), 200, 200);
    EXPECT_TRUE(B("A").pressed);
    pointer.Move(run.engine(), 600, 200);
    EXPECT_FALSE(B("A").pressed);
    EXPECT_FALSE(B("B").pressed);  // sliding onto another button does not press it
    pointer.Move(run.engine(), 210, 200);
    EXPECT_TRUE(B("A").pressed);
    pointer.Cancel(run.engine());
    EXPECT_FALSE(B("A").pressed);
    // Cancel has dropped the press, so a release over A yields nothing.
    EXPECT_FALSE(pointer.Up(run.engine(), 210, 200));
}

TEST_F(PointerTrackerTest, AButtonGoneWhileHeldIsNotTapped) {
    pointer.Down(run.engine(), 200, 200);
    ASSERT_TRUE(run.Start("Two"));  // a scene load frees the held button; the new A stands in its place
    EXPECT_FALSE(pointer.Up(run.engine(), 200, 200));
    EXPECT_FALSE(B("A").pressed);
}

}  // namespace
}  // namespace vaults
