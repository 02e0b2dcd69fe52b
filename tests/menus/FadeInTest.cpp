/*
 * Loads a scene holding only a black full-screen overlay and steps it at 60 frames a second to
 * follow FadeIn. The overlay's alpha must fall evenly from 1 to 0 over fadeInTime, after which the
 * object is inactive.
 */
#include <gtest/gtest.h>

#include "menus/FadeIn.h"
#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/ui/Image.h"

namespace vaults {
namespace {

// A scene with nothing but the full-screen overlay.
struct FadeInTest : ::testing::Test {
    // The scene builder reads this at load, so a test sets it before Start.
    float fadeInTime = 2.0f;
    HeadlessRunner run{[this](Engine& e) {
        e.RegisterScene("Scene", [this](Scene& s) {
            SceneObject& o = s.CreateObject("FadeOverlay");
            o.transform().SetPosition({540, 960, 0});
            o.transform().SetSize(1080, 1920);
            auto& panel = o.AddComponent<Image>();
            panel.color = Color::Black();
            auto& fade = o.AddComponent<FadeIn>();
            fade.fadeInTime = fadeInTime;
            fade.fadePanel = &panel;
        });
    }};
    static constexpr float kFrame = 1.0f / 60.0f;
    // The overlay ends up inactive, so the search must include inactive objects.
    SceneObject& overlay() { return *run.scene()->FindIncludingInactive("FadeOverlay"); }
    float alpha() { return overlay().GetComponent<Image>()->color.a; }
};

TEST_F(FadeInTest, TheOverlayClearsLinearlyOverTheFadeTimeAfterEveryLoad) {
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        ASSERT_TRUE(run.Start("Scene"));
        run.Step(kFrame);
        // The first frame already fades: 1 - (1/60)/2, about 0.992.
        EXPECT_NEAR(alpha(), 1 - kFrame / 2, 1e-5f);
        EXPECT_EQ(overlay().GetComponent<Image>()->color.r, 0.0f);
        run.RunFor(1.0 - kFrame, kFrame);
        EXPECT_NEAR(alpha(), 0.5f, 1e-4f);
        EXPECT_TRUE(overlay().activeSelf());
        // Now at 1.98 s of 2, where about 0.01 is left.
        run.RunFor(0.98, kFrame);
        EXPECT_GE(alpha(), 0.0f);
        EXPECT_LT(alpha(), 0.03f);
        run.RunFor(0.05, kFrame);
        EXPECT_FALSE(overlay().activeSelf());
    }
}

TEST_F(FadeInTest, NoFadeTimeHidesTheOverlayAtOnceAsItWas) {
    fadeInTime = 0;
    ASSERT_TRUE(run.Start("Scene"));
    run.Step(kFrame);
    EXPECT_FALSE(overlay().activeSelf());
    // The alpha stays untouched; only the object is switched off.
    EXPECT_EQ(alpha(), 1.0f);
}

}  // namespace
}  // namespace vaults
