/*
 * Opens the menu, the match table and the end screen and checks that the text shown there keeps
 * clear of the table's left and right edges. SetUp builds a software renderer over a small memory
 * surface, so text can be measured without a window. Each test lets its scene run for a while and
 * then calls TextsOverTheEdge, which measures the text with SdlText and returns one line per
 * offender, so an empty string is a pass.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>
#include <sstream>
#include <string>

#include "platform/backend/sdl/SdlText.h"
#include "platform/ui/DrawList.h"
#include "support/MatchFixture.h"

namespace vaults {
namespace {

// Every text a portrait scene shows at rest, measured in the font the window draws it with,
// stays inside the table with a margin.
struct TextMarginTest : testing::MatchFixture {
    static constexpr float kMargin = 16;  // table units

    void SetUp() override {
        ASSERT_EQ(TTF_Init(), 0);
        surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888));
        ASSERT_TRUE(surface_);
        renderer_.reset(SDL_CreateSoftwareRenderer(surface_.get()));
        ASSERT_TRUE(renderer_);
        text_ = std::make_unique<SdlText>(boot_, *renderer_, VAULTS_ASSETS_DIR);
        ASSERT_TRUE(text_->available());
        run.engine().resources().SetRoot(VAULTS_ASSETS_DIR);
    }
    // SetUp's order reversed: the text object was built on the renderer and the renderer on the
    // surface. Left to the member destructors, all three would go only after TTF_Quit.
    void TearDown() override {
        text_.reset();
        renderer_.reset();
        surface_.reset();
        TTF_Quit();
    }

    // The texts of the scene on the table (windows parked off it are not shown) that reach its edge.
    std::string TextsOverTheEdge() {
        DrawList list;
        list.Build(run.engine());
        std::ostringstream out;
        int measured = 0;
        for (const DrawItem& item : list.items()) {
            if (item.kind != DrawItem::Kind::Text || item.text.empty() || item.color.a <= 0) continue;
            if (item.x < 0 || item.x > 1080 || item.y < 0 || item.y > 1920) continue;
            const int align = item.align == Label::Align::Left ? 0 : item.align == Label::Align::Center ? 1 : 2;
            // Adding 0.5 before the cast rounds to the nearest whole size: 35.6 becomes 36, not
            // 35.
            auto rendered = text_->RenderSurface(item.text, static_cast<int>(item.fontSize + 0.5f), item.bold, align);
            if (!rendered) continue;
            ++measured;
            const float w = static_cast<float>(rendered->w);
            // item.x is the middle of the box. A centred text 300 wide at x 540 spans 390 to 690;
            // a right-aligned one 250 wide, in a box 200 wide at x 900, spans 750 to 1000.
            float left = item.x - w / 2;
            if (item.align == Label::Align::Left) left = item.x - item.w / 2;
            if (item.align == Label::Align::Right) left = item.x + item.w / 2 - w;
            if (left < kMargin || left + w > 1080 - kMargin) out << '"' << item.text << "\" spans " << left << " to " << left + w << "\n";
        }
        EXPECT_GT(measured, 5);  // the scene was measured at all
        return out.str();
    }

    struct SurfaceFree {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    struct RendererFree {
        void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    };
    Console boot_;
    std::unique_ptr<SDL_Surface, SurfaceFree> surface_;
    std::unique_ptr<SDL_Renderer, RendererFree> renderer_;
    std::unique_ptr<SdlText> text_;
};

TEST_F(TextMarginTest, TheMenu) {
    ASSERT_TRUE(run.Start(SceneCatalog::kStart));
    run.RunFor(1.5);
    EXPECT_EQ(TextsOverTheEdge(), "");
}

TEST_F(TextMarginTest, TheMatchTable) {
    StartMatch();
    run.RunFor(3);
    EXPECT_EQ(TextsOverTheEdge(), "");
}

TEST_F(TextMarginTest, TheEndScreen) {
    ASSERT_TRUE(run.Start(SceneCatalog::kEnd));
    run.RunFor(1.5);
    EXPECT_EQ(TextsOverTheEdge(), "");
}

}  // namespace
}  // namespace vaults
