#include <gtest/gtest.h>

#include <functional>

#include "menus/ObjectShaker.h"
#include "menus/WindowManager.h"
#include "platform/backend/sdl/PointerTracker.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiInput.h"
#include "support/MatchFixture.h"

namespace vaults {
namespace {

// The menu shaking after a window closes, as a player at the window sees and taps it.
struct ShakenMenuTest : testing::MatchFixture {
    void SetUp() override {
        ASSERT_TRUE(run.Start(SceneCatalog::kStart));
        run.RunFor(1.5);
        shaker = run.scene()->FindObjectOfType<ObjectShaker>();
        shaken = run.scene()->FindObjectOfType<WindowManager>()->gameObj;
        ASSERT_TRUE(shaker && shaken);
        CloseAWindow();
        ASSERT_TRUE(shaker->shaking);
    }
    void CloseAWindow() {
        ASSERT_TRUE(run.Tap("SettingsButton"));
        run.RunFor(0.6);
        ASSERT_TRUE(run.Tap("SettingsCloseButton"));
        run.RunFor(0.6);
    }

    // Whether a picture of the shaken subtree covers the point, as drawn (seen straight on).
    bool Covered(const SceneObject& o, float x, float y) const {
        if (!o.activeInHierarchy()) return false;
        if (const auto* img = o.GetComponent<Image>(); img && img->color.a > 0) {
            const Transform& t = o.transform();
            const Vec3 c = t.position(), s = t.size();
            const Vec3 u = t.rotation().Rotate({1, 0, 0}), v = t.rotation().Rotate({0, 1, 0});
            const float det = u.x * v.y - u.y * v.x, dx = x - c.x, dy = y - c.y;
            const float a = (dx * v.y - dy * v.x) / det, b = (u.x * dy - u.y * dx) / det;
            if (std::abs(a) <= s.x / 2 && std::abs(b) <= s.y / 2) return true;
        }
        for (const SceneObject* child : o.children())
            if (Covered(*child, x, y)) return true;
        return false;
    }

    ObjectShaker* shaker = nullptr;
    SceneObject* shaken = nullptr;
};

// The header's bar spans the table's top: at no tilt do its ends come into view.
TEST_F(ShakenMenuTest, TheShakenHeaderCoversTheTopAtEveryTilt) {
    int frames = 0;
    while (shaker->shaking && frames < 1000) {
        for (auto [x, y] : {std::pair{0.0f, 0.0f}, {1080.0f, 0.0f}, {0.0f, 60.0f}, {1080.0f, 60.0f}, {540.0f, 0.0f}})
            ASSERT_TRUE(Covered(*shaken, x, y)) << "(" << x << ", " << y << ") at frame " << frames;
        run.Step();
        ++frames;
    }
    EXPECT_GT(frames, 100);
}

// The pointer goes down where a button is drawn and comes up a tenth of a second later at the
// same place, while the button has shaken on: the tap reaches the button, and is a click of it.
TEST_F(ShakenMenuTest, ATapDuringTheShakeReachesItsButton) {
    PointerTracker pointer;
    int frame = 0;
    for (const char* name : {"SettingsButton", "ProfileButton", "ScoreboardButton", "HowToPlayButton", "PlayButton"}) {
        Button& button = *run.Find(name)->GetComponent<Button>();
        for (int attempt = 0; attempt < 8; ++attempt, ++frame) {
            ASSERT_TRUE(shaker->shaking);
            const Vec3 seen = button.gameObject().transform().position();
            pointer.Down(run.engine(), seen.x, seen.y);
            run.Frames(6);
            const auto tap = pointer.Up(run.engine(), seen.x, seen.y);
            ASSERT_TRUE(tap.has_value()) << name << " at frame " << frame;
            EXPECT_EQ(UiInput::HitTest(run.engine(), tap->x, tap->y), &button) << name;
        }
    }
    // And the input phase turns it into the button's click.
    Button& settings = *run.Find("SettingsButton")->GetComponent<Button>();
    int clicks = 0;
    settings.AddListener([&] { ++clicks; });
    const Vec3 seen = settings.gameObject().transform().position();
    pointer.Down(run.engine(), seen.x, seen.y);
    run.Frames(6);
    run.engine().QueueInput(*pointer.Up(run.engine(), seen.x, seen.y));
    run.Step();
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace vaults
