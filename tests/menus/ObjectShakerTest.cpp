/*
 * Follows the shake that closing a window gives the main menu. A close starts it through
 * WindowManager; the tests then step frames and check the menu's displacement and turn, the
 * console lines that mark the phases, and the final resting pose. They also cover closes during a
 * shake, outside movement, a scene change and a menu without a shaker.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "menus/MenuFixture.h"

namespace vaults {
namespace {

// The cases sit on both sides of the switch to exponents: 0.0001 stays plain while 0.00001 becomes
// 1E-05, and 12345678 stays plain while 1e7 becomes 1E+07. The exponent has a sign and at least
// two digits.
TEST(ObjectShakerText, FloatsReadAsTheRuntimeWritesThem) {
    // clang-format off
    const std::vector<std::pair<float, std::string>> cases = {
        {0.0f, "0"},           {0.1f, "0.1"},          {0.09944444f, "0.09944444"}, {1.0f / 3, "0.33333334"},
        {0.0001f, "0.0001"},   {0.00001f, "1E-05"},    {1.5e-7f, "1.5E-07"},        {1234567.0f, "1234567"},
        {12345678.0f, "12345678"}, {1e7f, "1E+07"},    {-0.05f, "-0.05"},
    };
    // clang-format on
    for (const auto& [value, text] : cases) EXPECT_EQ(ObjectShaker::FloatText(value), text) << text;
}

struct ObjectShakerTest : testing::MenuFixture {
    void SetUp() override { StartMenu(); }
    Transform& menu() { return Obj("MainMenu").transform(); }
    // Counts lines that begin with the prefix; rfind with position 0 can match only at the start.
    std::size_t LogCount(const std::string& prefix) {
        const auto& lines = run.console().Lines();
        return static_cast<std::size_t>(
            std::count_if(lines.begin(), lines.end(), [&](const Console::Line& l) { return l.text.rfind(prefix, 0) == 0; }));
    }
};

TEST_F(ObjectShakerTest, ACloseShakesTheMenuFullyForThreeSecondsThenDiesAwayOverThreeMore) {
    // A tilted start tells a return to the old rotation apart from a reset to none.
    const Quat start = Quat::AngleAxis(5, {0, 0, 1});
    menu().SetRotation(start);
    Transform& child = Obj("SettingsButton").transform();
    // From the menu's centre to the button: (-440, -860, 0).
    const Vec3 offset = Vec3{100, 100, 0} - kCentre;
    wm().OnExitSettings();
    // The first displacement comes in the frame of the request.
    EXPECT_TRUE(shaker().shaking);
    EXPECT_NE(menu().position(), kCentre);
    float maxOffset = 0, maxTurn = 0, maxOffAxis = 0, maxChildError = 0;
    bool turned = false;
    for (int f = 0; f < 174; ++f) {  // 2.9 s
        const Vec3 d = menu().position() - kCentre;
        maxOffset = std::max(maxOffset, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
        // The shake's own turn, after the menu's: about the diagonal (1, 1, 1).
        const Quat shake = start.Inverse() * menu().rotation();
        // A rotation's angle is 2 * acos(|w|). The abs is there because a quaternion and its
        // negative are the same turn, the min because rounding may push w just above 1, where acos
        // gives NaN.
        maxTurn = std::max(maxTurn, static_cast<float>(2 * std::acos(std::min(1.0f, std::abs(shake.w))) * 180 / M_PI));
        // For a turn about (1, 1, 1) x, y and z are equal, so their differences measure how far
        // the axis strays.
        maxOffAxis = std::max({maxOffAxis, std::abs(shake.x - shake.y), std::abs(shake.y - shake.z)});
        turned = turned || !shake.identity();
        // The menu's children turn with it, about its centre.
        const Quat r = menu().rotation();
        const Vec3 expected = menu().position() + r.Rotate(offset);
        const Vec3 e = child.position() - expected;
        const Quat c = child.rotation();
        maxChildError = std::max({maxChildError, std::abs(e.x), std::abs(e.y), std::abs(e.z), std::abs(c.w - r.w), std::abs(c.x - r.x),
                                  std::abs(c.y - r.y), std::abs(c.z - r.z)});
        // Stepping last lets the first sample be the displacement made by the request itself.
        run.Step(kFrame);
    }
    EXPECT_LE(maxOffset, ObjectShaker::kShakeAmount + 1e-4f);
    EXPECT_LE(maxTurn, ObjectShaker::kMaxAngle + 1e-2f);
    EXPECT_GT(maxTurn, 1.0f);
    EXPECT_LT(maxOffAxis, 1e-5f);
    EXPECT_LT(maxChildError, 1e-3f);
    EXPECT_TRUE(turned);
    EXPECT_EQ(LogCount("Decreasing shake"), 0u);
    // From 2.9 s to 3.1 s, across the end of the full shake; the change of phase is logged once,
    // not every frame.
    run.RunFor(0.2, kFrame);
    EXPECT_EQ(LogCount("Decreasing shake"), 1u);

    run.RunFor(2.7, kFrame);  // 5.8 s in: still dying away
    EXPECT_TRUE(shaker().shaking);
    EXPECT_FALSE(run.console().Contains("Done!"));
    // Now 6.2 s in, past the three full and three fading seconds.
    run.RunFor(0.4, kFrame);
    EXPECT_FALSE(shaker().shaking);
    EXPECT_EQ(run.console().Count("Done!"), 1u);
    EXPECT_EQ(menu().position(), kCentre);
    EXPECT_EQ(menu().rotation(), start);

    // The dying shake reports a falling strength that ends at nothing.
    std::vector<std::string> values;
    // "Decrease Value: " is 16 characters long, so the rest of the line is the number.
    for (const auto& l : run.console().Lines())
        if (l.text.rfind("Decrease Value: ", 0) == 0) values.push_back(l.text.substr(16));
    // Three seconds at 60 frames a second give about 180 lines; the range leaves room for rounding
    // in the summed frame times.
    ASSERT_GE(values.size(), 179u);
    ASSERT_LE(values.size(), 182u);
    EXPECT_EQ(values.back(), "0");
    EXPECT_GT(std::stof(values.front()), std::stof(values[values.size() / 2]));
    EXPECT_LT(std::stof(values.front()), ObjectShaker::kShakeAmount);
}

TEST_F(ObjectShakerTest, ACloseDuringAShakeNeitherRestartsNorProlongsIt) {
    wm().OnExitSettings();
    run.RunFor(2.0, kFrame);
    wm().OnExitProfile();
    wm().ExitBetWindow();
    // This ends 6.2 s after the first close. A shake restarted at 2 s would run until 8 s and
    // still be going.
    run.RunFor(4.2, kFrame);
    EXPECT_EQ(run.console().Count("Done!"), 1u);
    EXPECT_EQ(LogCount("Decreasing shake"), 1u);
    EXPECT_FALSE(shaker().shaking);
    // Idle again: the next close shakes anew.
    wm().OnExitScoreboard();
    EXPECT_TRUE(shaker().shaking);
}

TEST_F(ObjectShakerTest, TheShakenObjectSettlesWhereItStoodWhateverMovedItMeanwhile) {
    const Vec3 start{300, 400, 0};
    menu().SetPosition(start);
    wm().ExitDailyRewardWindow();
    run.RunFor(1.0, kFrame);
    // Both position and rotation are disturbed mid-shake; the end must bring back the pose from
    // the moment of the request, not this one.
    menu().SetPosition({10, 10, 0});
    menu().SetRotation(90);
    run.RunFor(6.0, kFrame);
    EXPECT_EQ(menu().position(), start);
    EXPECT_EQ(menu().rotation(), Quat{});
}

TEST_F(ObjectShakerTest, ASceneChangeEndsTheShakeWithoutSettling) {
    wm().OnExitSettings();
    run.RunFor(1.0, kFrame);
    StartMenu();  // a fresh menu: the old shake is gone with its scene
    // Long enough for the old shake to have finished, had it lived on into the new scene.
    run.RunFor(6.0, kFrame);
    EXPECT_FALSE(run.console().Contains("Done!"));
    EXPECT_FALSE(shaker().shaking);
}

struct NoShakerTest : testing::MenuFixture {
    void SetUp() override {
        // Must come before StartMenu, which builds the scene.
        withShaker = false;
        StartMenu();
    }
};

TEST_F(NoShakerTest, AMenuWithoutAShakerStillClosesItsWindows) {
    wm().OnFocusSettings();
    run.RunFor(0.5, kFrame);
    wm().OnExitSettings();
    // The window must park and the menu stay put; the absence of a shaker only costs a console
    // line.
    run.RunFor(0.5, kFrame);
    EXPECT_EQ(Pos("SettingsWindow"), kLeftPark);
    EXPECT_EQ(Pos("MainMenu"), kCentre);
    EXPECT_TRUE(run.console().Contains("ObjectShaker: the scene has no shaker; nothing shakes"));
}

}  // namespace
}  // namespace vaults
