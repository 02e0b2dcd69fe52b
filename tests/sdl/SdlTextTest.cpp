#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "platform/backend/sdl/SdlDeleter.h"
#include "platform/backend/sdl/SdlText.h"
#include "platform/core/Console.h"

namespace vaults {
namespace {

// A countdown shows a new text every second and a scene gone leaves its titles: the texts no
// frame asks for go after a while, while those drawn every frame stay however long they rest.
TEST(SdlTextTest, TextsNoFrameAsksForGoAndTheDrawnOnesStay) {
    ASSERT_EQ(TTF_Init(), 0);
    Console console;
    SdlSurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888));
    SdlRendererPtr renderer(SDL_CreateSoftwareRenderer(surface.get()));
    ASSERT_TRUE(renderer);
    {
        SdlText text(console, *renderer, VAULTS_ASSETS_DIR);
        std::uint64_t now = 0;
        text.SetClock([&now] { return now; });
        if (!text.available()) GTEST_SKIP() << "no font here";
        text.BeginFrame(0);
        ASSERT_TRUE(text.Get("VAULTS", 85, true, 1).texture);  // the splash's title
        // Ten seconds of frames at 20 a second, a countdown's value changing each second.
        for (int frame = 0; frame < 200; ++frame) {
            now += 50;
            text.BeginFrame(0);
            EXPECT_TRUE(text.Get("PLAY", 36, true, 1).texture);
            EXPECT_TRUE(text.Get("1:28:" + std::to_string(59 - frame / 20), 30, true, 1).texture);
        }
        // PLAY, and the countdown's values of the last two seconds or so.
        EXPECT_LE(text.size(), 4u);
        EXPECT_GE(text.size(), 2u);
        EXPECT_TRUE(text.Get("PLAY", 36, true, 1).texture);
    }
    renderer.reset();
    TTF_Quit();
}

}  // namespace
}  // namespace vaults
