#include <gtest/gtest.h>

#include <vector>

#include "platform/backend/sdl/SdlWindow.h"

namespace vaults {
namespace {

TEST(SdlWindowPlace, ARememberedPlaceIsUsedOnlyWhereEnoughOfTheWindowShowsOnADisplay) {
    // A 1920 × 1080 display with a 1280 × 1024 one to its left.
    const std::vector<SDL_Rect> displays = {{0, 0, 1920, 1080}, {-1280, 0, 1280, 1024}};
    struct Case {
        SDL_Rect window;
        bool used;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {{100, 50, 540, 960}, true},
        {{-1000, 10, 540, 960}, true},     // on the left display
        {{1900, 100, 540, 960}, false},    // 20 pixels of it show: nothing to take hold of
        {{1856, 100, 540, 960}, true},     // 64 show
        {{5000, 60, 540, 960}, false},     // a display unplugged since
        {{100, -950, 540, 960}, false},    // above the top
        {{-1280, 1030, 540, 960}, false},  // below the shorter display, beside the taller one
        {{-200, 100, 540, 960}, true},     // across both
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(SdlWindow::OnSomeDisplay(c.window, displays), c.used) << c.window.x << "," << c.window.y;
    EXPECT_FALSE(SdlWindow::OnSomeDisplay({0, 0, 540, 960}, {}));
}

}  // namespace
}  // namespace vaults
