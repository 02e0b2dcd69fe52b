/*
 * Opens a window in five shapes and checks that a table of fixed proportions is scaled whole into
 * it, with felt-coloured bars in the space left over. Open builds the scene, Pixel works out where
 * a table point must show, and Mouse and Finger send events there to count clicks. The same points
 * are then sampled in a screenshot, so input and drawing are held to one formula. Open must run
 * first, since it sets the table size and button centres that the rest use.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/backend/sdl/SdlDeleter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "storage/TestSupport.h"
#include "support/SdlWindowFixture.h"

namespace vaults {
namespace {

// Windows of other shapes than the table: a 20:9 phone, a tablet, a landscape desktop.
struct Shape {
    int w, h;
};

// Found by argument-dependent lookup, so gtest prints a shape as 540x1200 and not as raw bytes.
std::ostream& operator<<(std::ostream& os, const Shape& s) { return os << s.w << "x" << s.h; }

class LetterboxTest : public ::testing::TestWithParam<Shape>, protected testing::SdlWindowFixture {
protected:
    // Not reset between gestures: the mouse takes a button's count to 1, the finger then to 2.
    int clicks[5] = {};
    // The table is 1080 × 1920 in a window taller than wide, 1920 × 1080 in a wider one.
    float tw = 1080, th = 1920;
    // Button centres in table units: the four corners, 70 in from the edges, and the middle.
    float kX[5] = {}, kY[5] = {};

    bool Open(Shape shape) {
        SdlOptions options = TestOptions();
        options.width = shape.w;
        options.height = shape.h;
        options.audio = false;
        // Must come before the centres and the scene are made, as both take their sizes from tw
        // and th.
        if (shape.w > shape.h) std::swap(tw, th);
        const float xs[5] = {70, tw - 70, 70, tw - 70, tw / 2}, ys[5] = {70, 70, th - 70, th - 70, th / 2};
        std::copy(xs, xs + 5, kX);
        std::copy(ys, ys + 5, kY);
        return OpenWindow(options, "Table", [this](Scene& s) {
            // The root has to be set before Load, which is given a path relative to it.
            s.engine().resources().SetRoot(VAULTS_ASSETS_DIR);
            SceneObject& felt = s.CreateObject("felt");
            felt.transform().SetPosition({tw / 2, th / 2, 0});
            felt.transform().SetSize(tw, th);
            felt.AddComponent<Image>().sprite = s.engine().resources().Load("Sprites/table_felt");
            SceneObject& dim = s.CreateObject("dim");
            dim.transform().SetPosition({tw / 2, th / 2, 0});
            dim.transform().SetSize(tw, th);
            dim.AddComponent<Image>().color = Color{0, 0, 0, 0.5f};
            // Off at first, so that the first screenshot shows the bars at full brightness.
            dim.SetActive(false);
            for (int i = 0; i < 5; ++i) {
                SceneObject& b = s.CreateObject("button" + std::to_string(i));
                b.transform().SetPosition({kX[i], kY[i], 0});
                // With centres 70 from the edges, buttons of 140 reach exactly to the table's
                // border, where a crop would show first.
                b.transform().SetSize(140, 140);
                b.AddComponent<Image>().color = Color::White();
                b.AddComponent<Button>().AddListener([this, i] { ++clicks[i]; });
            }
        });
    }
    // Where the table point shows, worked out from the window's shape alone.
    SDL_Point Pixel(Shape s, float x, float y) const {
        // The smaller ratio makes both sides fit, and the spare length is split evenly. For 540 ×
        // 1200, k = min(0.5, 0.625) = 0.5: the table covers 540 × 960, bars of 120 pixels lie
        // above and below, and point (70, 70) shows at (35, 155).
        const double k = std::min(s.w / tw, s.h / th);
        return {static_cast<int>((s.w - tw * k) / 2 + x * k), static_cast<int>((s.h - th * k) / 2 + y * k)};
    }
    // A frame runs after each event, so down and up are handled in separate frames.
    void Push(SDL_Event e) {
        SDL_PushEvent(&e);
        Frame();
    }
    void Mouse(SDL_Point p) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.windowID = backend->windowId();
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = p.x;
            e.button.y = p.y;
            Push(e);
        }
    }
    void Finger(Shape s, SDL_Point p) {
        for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
            SDL_Event e{};
            e.type = type;
            e.tfinger.touchId = 1;
            e.tfinger.fingerId = 3;
            e.tfinger.windowID = backend->windowId();
            // SDL gives finger positions as fractions of the window, not as pixels.
            e.tfinger.x = static_cast<float>(p.x) / static_cast<float>(s.w);
            e.tfinger.y = static_cast<float>(p.y) / static_cast<float>(s.h);
            Push(e);
        }
    }
};

struct Rgb {
    int r, g, b;
};

// Needs a 32-bit ARGB8888 surface: the shifts take red from bits 16 to 23, green from 8 to 15 and
// blue from 0 to 7.
Rgb PixelAt(SDL_Surface& s, int x, int y) {
    const auto* row = static_cast<const Uint8*>(s.pixels) + y * s.pitch;
    const Uint32 p = reinterpret_cast<const Uint32*>(row)[x];
    return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255)};
}

TEST_P(LetterboxTest, TheWholeTableShowsTheBarsAreFeltAndTapsLandWhereButtonsAreDrawn) {
    const Shape shape = GetParam();
    if (!Open(shape)) GTEST_SKIP() << "no SDL window here";
    Frame();
    for (int i = 0; i < 5; ++i) {
        const SDL_Point p = Pixel(shape, kX[i], kY[i]);
        Mouse(p);
        EXPECT_EQ(clicks[i], 1) << "mouse on button " << i << " at " << p.x << "," << p.y;
        Finger(shape, p);
        // Exactly 2: a touch that also arrived as a mouse click would make it 3.
        EXPECT_EQ(clicks[i], 2) << "finger on button " << i << " at " << p.x << "," << p.y;
    }

    const test::TempDir folder;  // its own: the other shapes and build trees run at the same time
    const std::string path = folder.File("letterbox.png");
    ASSERT_TRUE(backend->SaveScreenshot(path));
    SdlSurfacePtr loaded(IMG_Load(path.c_str()));
    ASSERT_TRUE(loaded);
    SdlSurfacePtr shot(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    ASSERT_EQ(shot->w, shape.w);
    ASSERT_EQ(shot->h, shape.h);
    // Every corner button is drawn whole where the taps went: nothing is cut off.
    for (int i = 0; i < 5; ++i) {
        // 60 stays inside the half size of 70, so all three points on the diagonal should be
        // white, whose channels add up to 765.
        for (float d : {-60.0f, 0.0f, 60.0f}) {
            const SDL_Point p = Pixel(shape, kX[i] + d, kY[i] + d);
            const Rgb c = PixelAt(*shot, p.x, p.y);
            EXPECT_GT(c.r + c.g + c.b, 700) << "button " << i << " at " << p.x << "," << p.y;
        }
    }
    // The bars, sampled all along them, are the felt's green.
    const SDL_Point topLeft = Pixel(shape, 0, 0), bottomRight = Pixel(shape, tw, th);
    int samples = 0;
    for (int y = 0; y < shape.h; y += 7)
        for (int x = 0; x < shape.w; x += 7) {
            // One pixel of slack around the table, because Pixel truncates and the border may fall
            // between two pixels.
            if (x >= topLeft.x - 1 && x <= bottomRight.x + 1 && y >= topLeft.y - 1 && y <= bottomRight.y + 1) continue;
            const Rgb c = PixelAt(*shot, x, y);
            ++samples;
            ASSERT_TRUE(c.g > c.r && c.g > c.b && c.g >= 40) << "bar pixel " << x << "," << y << " is " << c.r << "," << c.g << "," << c.b;
        }
    // Shapes with the table's own ratio, such as 1280 × 720, have no bars to sample. The products
    // are whole numbers below 2^24, so comparing them as floats is exact.
    if (static_cast<float>(shape.w) * th != static_cast<float>(shape.h) * tw) {
        EXPECT_GT(samples, 100);
        // A panel dimming the whole table dims the bars with it.
        const Rgb lit = PixelAt(*shot, 0, 0);
        engine->activeScene()->FindIncludingInactive("dim")->SetActive(true);
        Frame();
        ASSERT_TRUE(backend->SaveScreenshot(path));
        SdlSurfacePtr again(IMG_Load(path.c_str()));
        SdlSurfacePtr dimmed(SDL_ConvertSurfaceFormat(again.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        const Rgb dark = PixelAt(*dimmed, 0, 0);
        // Black at alpha 0.5 halves the green; 3 leaves room for rounding.
        EXPECT_NEAR(dark.g, lit.g / 2, 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, LetterboxTest,
                         ::testing::Values(Shape{540, 1200}, Shape{800, 1280}, Shape{1280, 720}, Shape{720, 1280}, Shape{1280, 800}));

}  // namespace
}  // namespace vaults
