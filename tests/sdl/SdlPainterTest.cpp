/*
 * Compares, pixel by pixel, two ways of filling an area with one colour: from a picture as large
 * as the window and from one of 8 by 8 pixels. Plain writes such a picture to a PNG, and Drawn
 * puts it through the painter onto a surface in memory and hands back the pixels. Pictures load
 * while frames go by, so Drawn first draws until nothing is loading and only then takes the frame
 * that counts.
 */
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/sdl/PngWriter.h"
#include "platform/backend/sdl/SdlDeleter.h"
#include "platform/backend/sdl/SdlPainter.h"
#include "platform/backend/sdl/SdlText.h"
#include "platform/backend/sdl/SdlTextures.h"
#include "platform/core/Console.h"
#include "platform/core/Sprite.h"
#include "storage/TestSupport.h"

namespace vaults {
namespace {

// A window of 540 × 960 pixels showing the 1080 × 1920 table, drawn by the software renderer.
struct SdlPainterTest : ::testing::Test {
    void SetUp() override {
        ASSERT_EQ(TTF_Init(), 0);
        window.reset(SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888));
        renderer.reset(SDL_CreateSoftwareRenderer(window.get()));
        ASSERT_TRUE(renderer);
        // Half a pixel to a table unit: an item 777 units wide covers 388.5 pixels.
        SDL_RenderSetLogicalSize(renderer.get(), 1080, 1920);
        text = std::make_unique<SdlText>(console, *renderer, VAULTS_ASSETS_DIR);
        textures = std::make_unique<SdlTextures>(console, *renderer, *text, true);
        painter = std::make_unique<SdlPainter>(*renderer, *textures, *text, true);
    }
    // The reverse of SetUp's order: painter, textures and text were built on what is freed after
    // them, a renderer takes its textures with it when destroyed, and fonts have to be closed
    // before TTF_Quit.
    void TearDown() override {
        painter.reset();
        textures.reset();
        text.reset();
        renderer.reset();
        TTF_Quit();
    }
    // A picture of one colour, written as a PNG of that size.
    Sprite Plain(const std::string& name, int w, int h, Uint32 argb) {
        SdlSurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
        SDL_FillRect(s.get(), nullptr, argb);
        const std::string path = folder.File(name + ".png");
        std::string error;
        EXPECT_TRUE(PngWriter::Write(*s, path, error)) << error;
        return Sprite{name, path, w, h};
    }
    // The window's pixels after drawing the item over a gradient, once its picture is read.
    std::vector<Uint32> Drawn(const DrawItem& item) {
        // Drawing is what asks for the picture. The limit of 2000 tries keeps one that never
        // arrives from hanging the test.
        for (int i = 0; i < 2000; ++i) {
            painter->Begin();
            painter->Draw({item});
            if (!textures->loading()) break;
            textures->Pump();
            SDL_Delay(1);
        }
        // Draws still queued in the renderer would otherwise land on top of the gradient written
        // next.
        SDL_RenderFlush(renderer.get());
        // Pixel (300, 10) gets red 44, green 10 and blue 54, that is 0xff2c0a36. The backdrop
        // changes from pixel to pixel, so blending is compared over many values.
        for (int y = 0; y < window->h; ++y)
            for (int x = 0; x < window->w; ++x)
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(window->pixels) + y * window->pitch)[x] =
                    0xff000000u | static_cast<Uint32>(x % 256) << 16 | static_cast<Uint32>(y % 256) << 8 |
                    static_cast<Uint32>((x + y) % 256);
        painter->Begin();
        painter->Draw({item});
        SDL_RenderFlush(renderer.get());
        std::vector<Uint32> pixels(static_cast<std::size_t>(window->w) * static_cast<std::size_t>(window->h));
        // Row by row, since a surface's pitch may be wider than its pixels.
        for (int y = 0; y < window->h; ++y)
            std::memcpy(&pixels[static_cast<std::size_t>(y * window->w)], static_cast<Uint8*>(window->pixels) + y * window->pitch,
                        static_cast<std::size_t>(window->w) * 4);
        return pixels;
    }

    Console console;
    const test::TempDir folder;
    SdlSurfacePtr window;
    SdlRendererPtr renderer;
    std::unique_ptr<SdlText> text;
    std::unique_ptr<SdlTextures> textures;
    std::unique_ptr<SdlPainter> painter;
};

// A dimmer's few pixels of one colour are laid over the table as tiles of that colour, which give
// the very pixels a copy of the whole size would, and no such copy is made.
TEST_F(SdlPainterTest, APictureOfOneColourIsLaidAsTilesWithThePixelsOfACopyItsSize) {
    // Places are centres in table units. The third case starts at 300 - 777 / 2 = -88.5, which is
    // 44.25 pixels left of the window, so edges outside it and between pixels are tried too.
    struct Case {
        const char* name;
        Uint32 argb;
        Color color;
        float x, y, w, h;
    };
    // clang-format off
    const Case cases[] = {
        {"dimmer", 0xff000000u, {0, 0, 0, 0.4f}, 540, 960, 1080, 1920},
        {"tinted see-through", 0x80c04020u, {1, 0.5f, 0.8f, 0.7f}, 540, 960, 1080, 1920},
        {"off the left, uneven", 0xff306090u, {1, 1, 1, 0.5f}, 300, 1001, 777, 1333},
        {"opaque", 0xff20a040u, {1, 1, 1, 1}, 611, 707, 901, 603},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Sprite tiny = Plain(std::string(c.name) + "-tiny", 8, 8, c.argb);
        const Sprite whole = Plain(std::string(c.name) + "-whole", 540, 960, c.argb);
        DrawItem item;
        item.x = c.x, item.y = c.y, item.w = c.w, item.h = c.h, item.color = c.color;
        item.sprite = &whole;
        const std::vector<Uint32> copied = Drawn(item);
        // Without this the large picture would still count in the bytes checked below.
        textures->Clear();
        item.sprite = &tiny;
        const std::vector<Uint32> tiled = Drawn(item);
        std::size_t differ = 0;
        // Summed up so that a mismatch gives one failure, not up to 518,400.
        for (std::size_t i = 0; i < copied.size(); ++i) differ += copied[i] != tiled[i];
        EXPECT_EQ(differ, 0u);
        // Room for one tile and the small picture's 256 bytes; a copy of the window's size would
        // take 540 * 960 * 4 = 2,073,600.
        EXPECT_LE(textures->bytes(), static_cast<std::size_t>(SdlTextures::kTileW * SdlTextures::kTileH * 4 + 8 * 8 * 4));
        textures->Clear();
    }
}

}  // namespace
}  // namespace vaults
