#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/backend/sdl/SdlDeleter.h"
#include "platform/backend/sdl/SdlText.h"
#include "platform/backend/sdl/SdlTextures.h"
#include "platform/core/Console.h"
#include "platform/core/Sprite.h"

namespace vaults {
namespace {

struct SdlTexturesTest : ::testing::Test {
    void SetUp() override {
        ASSERT_EQ(TTF_Init(), 0);
        surface.reset(SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888));
        renderer.reset(SDL_CreateSoftwareRenderer(surface.get()));
        ASSERT_TRUE(renderer);
        text = std::make_unique<SdlText>(console, *renderer, VAULTS_ASSETS_DIR);
        textures = std::make_unique<SdlTextures>(console, *renderer, *text, true);
        textures->SetClock([this] { return now; });
    }
    void TearDown() override {
        textures.reset();
        text.reset();
        renderer.reset();
        TTF_Quit();
    }
    // Asks for the sprite at that size until it is had exactly (read on the decoder's threads).
    bool Had(const Sprite& sprite, int w, int h) {
        for (int i = 0; i < 2000; ++i) {
            const SdlTextures::Texture t = textures->GetSized(sprite, w, h);
            if (t.texture && t.exact && !textures->loading()) return true;
            textures->Pump();
            SDL_Delay(2);
        }
        return false;
    }
    // Asks for the sprite off the table until nothing is being read; what stands in for it then.
    SdlTextures::Texture Parked(const Sprite& sprite, int w, int h) {
        SdlTextures::Texture t = textures->GetSized(sprite, w, h, 0, true);
        for (int i = 0; i < 2000 && textures->loading(); ++i) {
            textures->Pump();
            SDL_Delay(2);
            t = textures->GetSized(sprite, w, h, 0, true);
        }
        return t;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) textures->EndFrame(true);
    }

    Console console;
    std::uint64_t now = 0;
    SdlSurfacePtr surface;
    SdlRendererPtr renderer;
    std::unique_ptr<SdlText> text;
    std::unique_ptr<SdlTextures> textures;
    const Sprite panel{"panel", std::string(VAULTS_ASSETS_DIR) + "/Sprites/UI/panel.png", 900, 1100};
    const Sprite round{"button_round", std::string(VAULTS_ASSETS_DIR) + "/Sprites/UI/button_round.png", 140, 140};
};

// The sizes of a large picture that no frame asks for any more go (a window parked off the
// table), but the latest, which stands in when it comes back; a small picture keeps every size,
// as one made again from its own size would not be the pixels read from its file.
TEST_F(SdlTexturesTest, AnIdleSizeOfALargePictureGoesButItsLatestAndASmallOnesStay) {
    ASSERT_TRUE(Had(panel, 450, 500));
    ASSERT_TRUE(Had(panel, 470, 750));
    ASSERT_TRUE(Had(round, 60, 60));
    ASSERT_TRUE(Had(round, 80, 80));
    Frames(1);
    const std::size_t all = textures->bytes();
    now = SdlTextures::kIdleMs;
    Frames(1);
    EXPECT_EQ(textures->bytes(), all) << "nothing is idle for long enough yet";
    ASSERT_TRUE(Had(panel, 470, 750));
    now = SdlTextures::kIdleMs * 3 / 2;
    Frames(1);
    EXPECT_EQ(textures->bytes(), all - 450u * 500u * 4u) << "only the panel's older size goes";
    now = SdlTextures::kIdleMs * 10;
    Frames(1);
    EXPECT_EQ(textures->bytes(), all - 450u * 500u * 4u) << "the panel's latest size stays";
    // Off the table the size gone is not read again, only a half-size stand-in; the size kept stands in for it.
    const SdlTextures::Texture ahead = Parked(panel, 450, 500);
    EXPECT_FALSE(ahead.exact);
    EXPECT_EQ(ahead.w, 470);
    EXPECT_EQ(textures->bytes(), all - 450u * 500u * 4u + 225u * 250u * 4u);
    // Drawn on the table it is read again.
    EXPECT_TRUE(Had(panel, 450, 500));
}

// A window parked off the table holds its large picture only as a stand-in of half the size, read
// once; when the window comes on, the stand-in shows in every frame until the right size is in.
TEST_F(SdlTexturesTest, AParkedLargePictureIsAHalfSizeStandInUntilItComesOn) {
    const SdlTextures::Texture parked = Parked(panel, 450, 625);
    ASSERT_TRUE(parked.texture);
    EXPECT_FALSE(parked.exact);
    EXPECT_EQ(parked.w, 225);
    EXPECT_EQ(parked.h, 313);
    EXPECT_EQ(textures->bytes(), 225u * 313u * 4u);
    Frames(1);
    textures->GetSized(panel, 450, 625, 0, true);
    EXPECT_FALSE(textures->loading()) << "read once";
    int frames = 0;
    for (;; ++frames) {
        const SdlTextures::Texture t = textures->GetSized(panel, 450, 625);
        ASSERT_TRUE(t.texture) << "a frame without the picture, after " << frames;
        if (t.exact) break;
        ASSERT_LT(frames, 2000);
        textures->Pump();
        SDL_Delay(2);
    }
    EXPECT_GT(frames, 0) << "the right size is read when the window comes on, not while parked";
}

// The sizes a scene drew of a large picture go once the next scene parks it and its stand-in is in.
TEST_F(SdlTexturesTest, SizesEarlierScenesDrewGoOnceAParkedPicturesStandInIsIn) {
    ASSERT_TRUE(Had(panel, 450, 500));
    Frames(1);
    textures->SceneChanged();
    textures->GetSized(panel, 450, 625, 0, true);
    Frames(1);  // the new scene's first frame
    const SdlTextures::Texture parked = Parked(panel, 450, 625);
    ASSERT_TRUE(parked.texture);
    EXPECT_EQ(textures->bytes(), 225u * 313u * 4u);
}

}  // namespace
}  // namespace vaults
