#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/ui/Button.h"
#include "platform/ui/DrawList.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiInput.h"

namespace vaults {
namespace {

void ExpectNear(Vec3 a, Vec3 b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

// A quaternion and its negation are the same turn.
void ExpectSameTurn(Quat a, Quat b, const std::string& what) {
    const float dot = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    EXPECT_NEAR(std::abs(dot), 1, 1e-5f) << what;
}

// A panel holding a 200 × 50 button 300 units right of its centre.
struct TransformTest : ::testing::Test {
    HeadlessRunner run{[](Engine& e) {
        e.RegisterScene("Panel", [](Scene& s) {
            SceneObject& panel = s.CreateObject("panel");
            panel.transform().SetPosition({540, 960, 0});
            panel.transform().SetSize(800, 600);
            panel.AddComponent<Image>();
            SceneObject& button = s.CreateObject("button", &panel);
            button.transform().SetLocalPosition({300, 0, 0});
            button.transform().SetSize(200, 50);
            button.AddComponent<Image>();
            button.AddComponent<Button>();
        });
    }};
    void SetUp() override { ASSERT_TRUE(run.Start("Panel")); }
    Transform& panel() { return run.Find("panel")->transform(); }
    Transform& button() { return run.Find("button")->transform(); }
};

// A parent's scale sizes its children and leaves their offsets; its turn carries both.
TEST_F(TransformTest, ChildrenTurnAndScaleWithTheirParent) {
    const Quat tilt = Quat::AngleAxis(40, {1, 1, 1});
    struct Case {
        const char* what;
        Quat turn;
        Vec3 scale;
        Vec3 buttonAt;
    };
    const std::vector<Case> cases = {
        {"plain", {}, {1, 1, 1}, {840, 960, 0}},
        {"a quarter turn clockwise", Quat::AngleAxis(90, {0, 0, 1}), {1, 1, 1}, {540, 1260, 0}},
        {"doubled", {}, {2, 2, 1}, {840, 960, 0}},
        {"halved and turned back", Quat::AngleAxis(-90, {0, 0, 1}), {0.5f, 0.5f, 1}, {540, 660, 0}},
        {"tilted in space", tilt, {1, 1, 1}, Vec3{540, 960, 0} + tilt.Rotate({300, 0, 0})},
    };
    for (const Case& c : cases) {
        panel().SetRotation(c.turn);
        panel().SetLocalScale(c.scale);
        const Transform::World w = button().world();
        ExpectNear(button().position(), c.buttonAt, c.what);
        ExpectNear(w.position, c.buttonAt, c.what);
        ExpectSameTurn(button().rotation(), c.turn, c.what);
        ExpectSameTurn(w.rotation, c.turn, c.what);
        EXPECT_EQ(w.scale, c.scale) << c.what;
        // Its own turn composes after the parent's.
        const Quat own = Quat::AngleAxis(15, {0, 1, 0});
        button().SetLocalRotation(own);
        ExpectSameTurn(button().rotation(), c.turn * own, c.what);
        button().SetLocalRotation({});
    }
}

TEST_F(TransformTest, WorldSettersAndReparentingGoThroughTheParentsTurnAndScale) {
    panel().SetRotation(Quat::AngleAxis(30, {1, 1, 1}));
    panel().SetLocalScale({2, 0.5f, 1});
    const Vec3 target{700, 500, 0};
    const Quat turn = Quat::AngleAxis(25, {0, 0, 1});
    button().SetPosition(target);
    button().SetRotation(turn);
    ExpectNear(button().position(), target, "position");
    ExpectSameTurn(button().rotation(), turn, "rotation");

    // Moved out and back in, it stays where it stands on the table, turned as it was.
    SceneObject& b = *run.Find("button");
    b.SetParent(nullptr);
    ExpectNear(button().localPosition(), target, "out");
    ExpectSameTurn(button().localRotation(), turn, "out");
    b.SetParent(run.Find("panel"));
    ExpectNear(button().position(), target, "back in");
    ExpectSameTurn(button().rotation(), turn, "back in");
}

TEST_F(TransformTest, ATapMapsIntoTheTurnedButtonsOwnPlane) {
    struct Case {
        const char* what;
        Quat turn;
        float x, y;
        bool hit;
    };
    // The button stands at (840, 960) unturned: 200 wide, 50 high.
    const std::vector<Case> cases = {
        {"unturned, on its end", {}, 935, 960, true},
        {"unturned, above it", {}, 840, 990, false},
        // A quarter turn carries the button below the panel's centre, standing upright.
        {"turned, on its new end", Quat::AngleAxis(90, {0, 0, 1}), 540, 1355, true},
        {"turned, where it stood", Quat::AngleAxis(90, {0, 0, 1}), 840, 960, false},
        {"turned, beside its new place", Quat::AngleAxis(90, {0, 0, 1}), 570, 1260, false},
        // Tilted 60° about the table's x axis, it looks half as high.
        {"tilted, inside its projection", Quat::AngleAxis(60, {1, 0, 0}), 840, 971, true},
        {"tilted, inside it unturned only", Quat::AngleAxis(60, {1, 0, 0}), 840, 980, false},
        {"edge on", Quat::AngleAxis(90, {1, 0, 0}), 840, 960, false},
    };
    for (const Case& c : cases) {
        panel().SetRotation(c.turn);
        EXPECT_EQ(UiInput::Contains(*run.Find("button"), c.x, c.y), c.hit) << c.what;
        EXPECT_EQ(UiInput::HitTest(run.engine(), c.x, c.y) != nullptr, c.hit) << c.what;
    }
}

TEST_F(TransformTest, ATiltedPictureIsDrawnAsTheProjectionOfItsCorners) {
    auto items = [&] {
        DrawList list;
        list.Build(run.engine());
        return list.items();
    };
    // Turned in the plane only, the angle is kept for the renderers' turned copy.
    panel().SetRotation(30);
    std::vector<DrawItem> drawn = items();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_FALSE(drawn[1].tilted);
    EXPECT_NEAR(drawn[1].rotation, 30, 1e-4f);

    const Quat tilt = Quat::AngleAxis(50, {1, 1, 1});
    panel().SetRotation(tilt);
    drawn = items();
    ASSERT_EQ(drawn.size(), 2u);
    const DrawItem& b = drawn[1];
    EXPECT_TRUE(b.tilted);
    EXPECT_EQ(b.rotation, 0);
    EXPECT_FLOAT_EQ(b.w, 200);
    const Vec3 centre = Vec3{540, 960, 0} + tilt.Rotate({300, 0, 0});
    EXPECT_NEAR(b.x, centre.x, 1e-3f);
    EXPECT_NEAR(b.y, centre.y, 1e-3f);
    // Each corner lands where the turn carries it, seen straight down the z axis.
    for (const auto& [dx, dy] : {std::pair{-100.0f, -25.0f}, {100.0f, -25.0f}, {100.0f, 25.0f}, {-100.0f, 25.0f}}) {
        const Vec3 corner = centre + tilt.Rotate({dx, dy, 0});
        EXPECT_NEAR(b.x + dx * b.ux + dy * b.vx, corner.x, 1e-3f);
        EXPECT_NEAR(b.y + dx * b.uy + dy * b.vy, corner.y, 1e-3f);
    }
}

}  // namespace
}  // namespace vaults
