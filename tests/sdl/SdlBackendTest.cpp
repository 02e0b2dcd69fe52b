#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/AudioClip.h"
#include "platform/backend/sdl/DesktopLoop.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "platform/backend/sdl/SdlDeleter.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/DrawList.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiInput.h"
#include "storage/TestSupport.h"
#include "support/SdlWindowFixture.h"

namespace vaults {
namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << "rgb(" << c.r << "," << c.g << "," << c.b << ")"; }

// A saved screenshot, read back; pixels are addressed in table units.
struct Shot {
    SdlSurfacePtr surface;
    explicit Shot(const std::string& path) {
        SdlSurfacePtr loaded(IMG_Load(path.c_str()));
        if (loaded) surface.reset(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    }
    Rgb At(float x, float y) const {
        const int px = static_cast<int>(x * static_cast<float>(surface->w) / 1080);
        const int py = static_cast<int>(y * static_cast<float>(surface->h) / 1920);
        const auto* row = static_cast<const Uint8*>(surface->pixels) + py * surface->pitch;
        const Uint32 p = reinterpret_cast<const Uint32*>(row)[px];
        return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255)};
    }
    // Pixels of the region (table units) that are not the given colour.
    int CountOther(Rgb colour, float x0, float y0, float x1, float y1) const {
        int n = 0;
        for (float y = y0; y < y1; y += 2)
            for (float x = x0; x < x1; x += 2) n += At(x, y) == colour ? 0 : 1;
        return n;
    }
};

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

// A software-drawn window with an engine and one scene built by the test.
class SdlBackendTest : public ::testing::Test, protected testing::SdlWindowFixture {
protected:
    const test::TempDir shots;  // its own: other test programs write their pictures at the same time

    bool Open(const std::function<void(Scene&)>& build, int width = 540, int height = 960) {
        SdlOptions options = TestOptions();
        options.width = width;
        options.height = height;
        return OpenWindow(options, "Test", build);
    }
    std::string ShotPath(const char* name) const { return shots.File(name); }
    SceneObject& O(const char* name) { return *engine->activeScene()->FindIncludingInactive(name); }

    static SceneObject& Rect(Scene& s, const char* name, float x, float y, float w, float h, Color c) {
        SceneObject& o = s.CreateObject(name);
        o.transform().SetPosition({x, y, 0});
        o.transform().SetSize(w, h);
        o.AddComponent<Image>().color = c;
        return o;
    }
};

#define OPEN_OR_SKIP(...)                                                             \
    do {                                                                              \
        if (!Open(__VA_ARGS__)) GTEST_SKIP() << "no SDL window here:\n" << BootLog(); \
    } while (0)

TEST_F(SdlBackendTest, ScreenshotShowsTheTableAndItsLabel) {
    OPEN_OR_SKIP([](Scene& s) {
        Rect(s, "felt", 540, 960, 1080, 1920, Color{1, 0, 0, 1});
        SceneObject& title = s.CreateObject("title");
        title.transform().SetPosition({540, 300, 0});
        title.transform().SetSize(800, 200);
        auto& label = title.AddComponent<Label>();
        label.text = "VAULTS";
        label.fontSize = 120;
        label.shadow = false;
    });
    Frame();
    const std::string path = ShotPath("sdl_table.png");
    ASSERT_TRUE(backend->SaveScreenshot(path)) << engine->console().Lines().back().text;
    Shot shot(path);
    ASSERT_TRUE(shot.surface);
    EXPECT_EQ(shot.surface->w, 540);
    EXPECT_EQ(shot.surface->h, 960);
    EXPECT_EQ(shot.At(540, 960), kRed);
    EXPECT_GT(shot.CountOther(kRed, 140, 200, 940, 400), 200);  // the letters
    EXPECT_EQ(shot.CountOther(kRed, 0, 500, 1080, 1920), 0);

    O("title").GetComponent<Label>()->text.clear();
    ASSERT_TRUE(backend->SaveScreenshot(path));
    EXPECT_EQ(Shot(path).CountOther(kRed, 140, 200, 940, 400), 0);
}

TEST_F(SdlBackendTest, RadialFillIsAClockwisePieFromTwelve) {
    OPEN_OR_SKIP([](Scene& s) {
        Rect(s, "dial", 540, 960, 1080, 1920, Color::White()).GetComponent<Image>()->fillMethod = Image::FillMethod::Radial360;
    });
    struct Case {
        float fill;
        Rgb topRight, bottomRight, bottomLeft, topLeft;
    };
    for (const Case& c : {Case{0.25f, kWhite, kBlack, kBlack, kBlack}, Case{0.5f, kWhite, kWhite, kBlack, kBlack},
                          Case{0.75f, kWhite, kWhite, kWhite, kBlack}, Case{1.0f, kWhite, kWhite, kWhite, kWhite}}) {
        O("dial").GetComponent<Image>()->fillAmount = c.fill;
        const std::string path = ShotPath("sdl_dial.png");
        ASSERT_TRUE(backend->SaveScreenshot(*engine, path));
        Shot shot(path);
        ASSERT_TRUE(shot.surface);
        EXPECT_EQ(shot.At(810, 480), c.topRight) << c.fill;
        EXPECT_EQ(shot.At(810, 1440), c.bottomRight) << c.fill;
        EXPECT_EQ(shot.At(270, 1440), c.bottomLeft) << c.fill;
        EXPECT_EQ(shot.At(270, 480), c.topLeft) << c.fill;
    }
}

TEST_F(SdlBackendTest, TurnedAndTintedSpritesLandWhereTheirObjectStands) {
    // A plain white picture, so every pixel it covers shows its tint.
    const std::string png = ShotPath("sdl_white.png");
    {
        SdlSurfacePtr white(SDL_CreateRGBSurfaceWithFormat(0, 80, 8, 32, SDL_PIXELFORMAT_ARGB8888));
        SDL_FillRect(white.get(), nullptr, 0xffffffff);
        ASSERT_EQ(IMG_SavePNG(white.get(), png.c_str()), 0);
    }
    const Sprite bar{"white", png, 80, 8};
    OPEN_OR_SKIP([&bar](Scene& s) {
        SceneObject& o = s.CreateObject("bar");
        o.transform().SetPosition({540, 960, 0});
        o.transform().SetSize(800, 40);
        auto& image = o.AddComponent<Image>();
        image.sprite = &bar;
        image.color = Color{1, 0, 0, 1};
    });
    struct Case {
        float degrees;
        float onX, onY, offX, offY;
        Vec3 axis{0, 0, 1};
    };
    // Clockwise on the table: at 30° the right end dips below the centre. Turned out of the
    // table's plane the bar is seen foreshortened: half as long at 60° about y, half as thick about x.
    for (const Case& c :
         {Case{0, 880, 960, 540, 1100}, Case{90, 540, 1300, 880, 960}, Case{30, 800, 1110, 800, 810}, Case{-30, 800, 810, 800, 1110},
          Case{60, 700, 960, 800, 960, {0, 1, 0}}, Case{60, 900, 964, 540, 978, {1, 0, 0}}}) {
        O("bar").transform().SetRotation(Quat::AngleAxis(c.degrees, c.axis));
        const std::string path = ShotPath("sdl_bar.png");
        ASSERT_TRUE(backend->SaveScreenshot(*engine, path));
        Shot shot(path);
        ASSERT_TRUE(shot.surface);
        EXPECT_EQ(shot.At(c.onX, c.onY), kRed) << c.degrees;
        EXPECT_EQ(shot.At(c.offX, c.offY), kBlack) << c.degrees;
        EXPECT_EQ(shot.At(540, 960), kRed) << c.degrees;
    }
}

// The window is wider than the table: 30-pixel bars left and right, half scale.
// A picture too large to keep at its own size is read and scaled on the decoder once for each size
// it is drawn at, however many sizes one frame holds: each is kept while it is drawn, so the reads
// end (a size dropped for another would be asked for again at every draw, and a shot never settle).
TEST_F(SdlBackendTest, APictureDrawnAtManySizesInOneFrameIsReadOnceForEach) {
    const std::string png = ShotPath("sdl_large.png");
    {
        SdlSurfacePtr large(SDL_CreateRGBSurfaceWithFormat(0, 400, 400, 32, SDL_PIXELFORMAT_ARGB8888));
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 400; ++x)
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(large->pixels) + y * large->pitch)[x] =
                    0xff000000u | static_cast<Uint32>(x * 255 / 400) << 16 | static_cast<Uint32>(y * 255 / 400) << 8;
        ASSERT_EQ(IMG_SavePNG(large.get(), png.c_str()), 0);
    }
    const Sprite picture{"large", png, 400, 400};
    OPEN_OR_SKIP([&picture](Scene& s) {
        for (int i = 0; i < 6; ++i) {
            SceneObject& o = s.CreateObject("size" + std::to_string(i));
            o.transform().SetPosition({180.0f + static_cast<float>(i % 3) * 360, 500.0f + static_cast<float>(i / 3) * 600, 0});
            o.transform().SetSize(200.0f + static_cast<float>(i) * 20, 200.0f + static_cast<float>(i) * 20);
            o.AddComponent<Image>().sprite = &picture;
        }
    });
    Frame();
    // Each shot waits a while for what it draws; a few are plenty for six reads, however busy the machine.
    for (int i = 0; i < 10 && backend->picturesPending(); ++i) ASSERT_TRUE(backend->SaveScreenshot(*engine, ShotPath("sdl_sizes.png")));
    EXPECT_FALSE(backend->picturesPending());
}

struct Clicks {
    int corner = 0, centre = 0;
};

TEST_F(SdlBackendTest, TapsInWindowPixelsHitButtonsOnTheLetterboxedTable) {
    Clicks clicks;
    OPEN_OR_SKIP(
        [&clicks](Scene& s) {
            Rect(s, "corner", 900, 300, 200, 200, Color::White()).AddComponent<Button>().AddListener([&clicks] { ++clicks.corner; });
            Rect(s, "centre", 540, 960, 200, 200, Color::White()).AddComponent<Button>().AddListener([&clicks] { ++clicks.centre; });
        },
        600, 960);
    Frame();
    const Uint32 window = backend->windowId();
    auto mouse = [&](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = window;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
        Frame();
    };
    auto finger = [&](Uint32 type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = 7;
        e.tfinger.windowID = window;
        e.tfinger.x = x / 600;
        e.tfinger.y = y / 960;
        SDL_PushEvent(&e);
        Frame();
    };
    Button& corner = *O("corner").GetComponent<Button>();
    // The corner button's centre, table (900, 300), is at window pixel (30 + 450, 150).
    mouse(SDL_MOUSEBUTTONDOWN, 480, 150);
    EXPECT_TRUE(corner.pressed);
    EXPECT_EQ(clicks.corner, 0);
    mouse(SDL_MOUSEBUTTONUP, 485, 155);
    EXPECT_FALSE(corner.pressed);
    EXPECT_EQ(clicks.corner, 1);

    finger(SDL_FINGERDOWN, 480, 150);
    EXPECT_TRUE(corner.pressed);
    finger(SDL_FINGERUP, 480, 150);
    EXPECT_EQ(clicks.corner, 2);

    mouse(SDL_MOUSEBUTTONDOWN, 480, 150);  // down on one button, up on another: no tap
    mouse(SDL_MOUSEBUTTONUP, 300, 480);
    EXPECT_EQ(clicks.corner, 2);
    EXPECT_EQ(clicks.centre, 0);
    mouse(SDL_MOUSEBUTTONDOWN, 300, 480);
    mouse(SDL_MOUSEBUTTONUP, 300, 480);
    EXPECT_EQ(clicks.centre, 1);
}

TEST_F(SdlBackendTest, AStillFrameIsNotDrawnAgainUntilSomethingChanges) {
    OPEN_OR_SKIP([](Scene& s) {
        Rect(s, "felt", 540, 960, 1080, 1920, Color{0, 0.4f, 0, 1});
        SceneObject& score = s.CreateObject("score");
        score.transform().SetSize(400, 100);
        score.AddComponent<Label>().text = "Score 0";
    });
    // A loaded machine may spend a frame's loading budget before the text is drawn: it then
    // comes in a later frame, which is drawn too. Only frames with nothing new are skipped.
    const auto settle = [&] {
        for (int i = 0; i < 200 && backend->picturesPending(); ++i) Frame();
        ASSERT_FALSE(backend->picturesPending());
    };
    Frame();
    EXPECT_FALSE(backend->lastPresentSkipped());
    settle();
    const auto drawn = backend->presentedFrames();
    Frame();
    Frame();
    EXPECT_TRUE(backend->lastPresentSkipped());
    EXPECT_EQ(backend->presentedFrames(), drawn);

    O("score").GetComponent<Label>()->text = "Score 10";
    Frame();
    EXPECT_FALSE(backend->lastPresentSkipped());
    settle();
    const auto redrawn = backend->presentedFrames();

    // Uncovering the window needs it drawn again, though the scene is the same.
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    exposed.window.windowID = backend->windowId();
    SDL_PushEvent(&exposed);
    Frame();
    EXPECT_FALSE(backend->lastPresentSkipped());
    EXPECT_EQ(backend->presentedFrames(), redrawn + 1);
}

// The window's pixels as the software renderer left them, without drawing anything.
std::vector<Uint32> WindowPixels(SdlBackend& backend) {
    SDL_Surface* surface = SDL_GetWindowSurface(SDL_GetWindowFromID(backend.windowId()));
    std::vector<Uint32> out;
    if (!surface) return out;
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        out.insert(out.end(), row, row + surface->w);
    }
    return out;
}

TEST_F(SdlBackendTest, RepaintingTheDamagedBoxesLeavesWhatAFullRepaintWould) {
    const std::string png = ShotPath("sdl_card.png");
    {
        // A picture with smooth edges and see-through corners, like a card face.
        SdlSurfacePtr card(SDL_CreateRGBSurfaceWithFormat(0, 150, 210, 32, SDL_PIXELFORMAT_ARGB8888));
        for (int y = 0; y < 210; ++y)
            for (int x = 0; x < 150; ++x)
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(card->pixels) + y * card->pitch)[x] =
                    (x < 8 && y < 8) ? 0 : 0xff000000u | static_cast<Uint32>(x * 1.7) << 16 | static_cast<Uint32>(y) << 8 | 90;
        ASSERT_EQ(IMG_SavePNG(card.get(), png.c_str()), 0);
    }
    const Sprite face{"card", png, 150, 210};
    OPEN_OR_SKIP([&face](Scene& s) {
        Rect(s, "felt", 540, 960, 1080, 1920, Color{0, 0.4f, 0, 1});
        Rect(s, "panel", 540, 1500, 900, 300, Color{1, 1, 1, 0.5f});
        for (const char* name : {"card", "under"}) {
            SceneObject& card = s.CreateObject(name);
            card.transform().SetPosition({300, 400, 0});
            card.transform().SetSize(150, 210);
            card.AddComponent<Image>().sprite = &face;
        }
        SceneObject& score = s.CreateObject("score");
        score.transform().SetPosition({540, 1500, 0});
        score.transform().SetSize(400, 100);
        score.AddComponent<Label>().text = "Score 0";
        for (int i = 0; i < 8; ++i) Rect(s, "pip", 100.0f + static_cast<float>(i) * 100, 1800, 40, 40, Color{1, 1, 0, 1});
        Rect(s, "fade", 540, 960, 1080, 1920, Color{0, 0, 0, 0.2f});
    });
    const std::string path = ShotPath("sdl_damage.png");
    ASSERT_TRUE(backend->SaveScreenshot(*engine, path));  // waits for the picture to be read
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"a card moves",
         [this] {
             O("card").transform().SetPosition({337.5f, 611.25f, 0});
         }},
        {"a card turns", [this] { O("card").transform().SetRotation(17); }},
        {"a card tilts out of the table",
         [this] {
             O("card").transform().SetRotation(Quat::AngleAxis(50, {1, 1, 1}));
         }},
        {"a label changes under a half-clear panel", [this] { O("score").GetComponent<Label>()->text = "Score 1250"; }},
        {"a card goes", [this] { O("under").SetActive(false); }},
    };
    // A fade over the whole table repaints it all, over the layers under it kept from the last frame.
    for (float alpha : {0.3f, 0.4f, 0.5f}) {
        Frame();
        O("fade").GetComponent<Image>()->color.a = alpha;
        Frame();
        EXPECT_FALSE(backend->lastPresentPartial()) << alpha;
        const std::vector<Uint32> overStill = WindowPixels(*backend);
        ASSERT_TRUE(backend->SaveScreenshot(*engine, path));
        const std::vector<Uint32> full = WindowPixels(*backend);
        ASSERT_EQ(overStill.size(), full.size());
        std::size_t differ = 0;
        for (std::size_t i = 0; i < full.size(); ++i) differ += overStill[i] != full[i];
        EXPECT_EQ(differ, 0u) << alpha;
    }
    for (const Step& step : steps) {
        Frame();  // in full, after the screenshot
        step.change();
        bool partial = false, settled = false;
        // Until nothing is left to draw: a turned copy is made off the main loop.
        for (int i = 0; i < 200 && !settled; ++i) {
            Frame();
            partial = partial || backend->lastPresentPartial();
            settled = backend->lastPresentSkipped() && !backend->picturesPending();
            if (!settled) SDL_Delay(2);
        }
        EXPECT_TRUE(partial) << step.what;
        const std::vector<Uint32> repaired = WindowPixels(*backend);
        ASSERT_TRUE(backend->SaveScreenshot(*engine, path));
        const std::vector<Uint32> full = WindowPixels(*backend);
        ASSERT_EQ(repaired.size(), full.size());
        std::size_t differ = 0;
        for (std::size_t i = 0; i < full.size(); ++i) differ += repaired[i] != full[i];
        EXPECT_EQ(differ, 0u) << step.what;
    }
}

// Stands for a costly step (a scene's Awake and Start): sleeps in the frames it is told to.
class SlowStep : public ComponentBase<SlowStep> {
public:
    int slowFrames = 0;
    void Update() override {
        if (slowFrames <= 0) return;
        --slowFrames;
        std::this_thread::sleep_for(std::chrono::milliseconds(6));
    }
};

TEST_F(SdlBackendTest, AStepThatSpentTheFrameLeavesNewTextsForTheNextFrames) {
    OPEN_OR_SKIP([](Scene& s) {
        Rect(s, "felt", 540, 960, 1080, 1920, Color{0, 0.4f, 0, 1});
        for (int i = 0; i < 8; ++i) Rect(s, "pip", 100.0f + static_cast<float>(i) * 100, 1800, 40, 40, Color{1, 1, 0, 1});
        SceneObject& score = s.CreateObject("score");
        score.transform().SetPosition({540, 900, 0});
        score.transform().SetSize(600, 100);
        score.AddComponent<Label>().text = "Score 0";
        SceneObject& best = s.CreateObject("best");
        best.transform().SetPosition({540, 1100, 0});
        best.transform().SetSize(600, 100);
        best.AddComponent<Label>().text = "Best 0";
        s.CreateObject("slow").AddComponent<SlowStep>();
        Rect(s, "fade", 540, 960, 1080, 1920, Color{0, 0, 0, 0.2f});
    });
    for (int i = 0; i < 200 && (backend->picturesPending() || i < 3); ++i) Frame();
    ASSERT_FALSE(backend->picturesPending());
    SlowStep& slow = *O("slow").GetComponent<SlowStep>();

    // The step took longer than the frame's loading budget: the new text waits, the frame is still shown.
    slow.slowFrames = 2;
    O("score").GetComponent<Label>()->text = "Score 1250";
    O("best").GetComponent<Label>()->text = "Best 1250";  // two: a slow frame still lets one through
    Frame();
    EXPECT_TRUE(backend->picturesPending());
    EXPECT_FALSE(backend->lastPresentSkipped());
    // The fade moves while the text waits; once it is rendered the frame is what a full repaint gives.
    O("fade").GetComponent<Image>()->color.a = 0.3f;
    Frame();
    EXPECT_TRUE(backend->picturesPending());
    O("fade").GetComponent<Image>()->color.a = 0.4f;
    // A loaded machine may spend the budget in any frame; the text comes within a few quiet ones.
    for (int i = 0; i < 200 && backend->picturesPending(); ++i) Frame();
    EXPECT_FALSE(backend->picturesPending());
    Frame();
    O("fade").GetComponent<Image>()->color.a = 0.5f;  // drawn over the kept layers
    Frame();

    const std::vector<Uint32> shown = WindowPixels(*backend);
    ASSERT_TRUE(backend->SaveScreenshot(*engine, ShotPath("sdl_slow_step.png")));
    const std::vector<Uint32> full = WindowPixels(*backend);
    ASSERT_EQ(shown.size(), full.size());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < full.size(); ++i) differ += shown[i] != full[i];
    EXPECT_EQ(differ, 0u);
}

// Window pixels left by the frames so far against a full repaint of the same frame.
std::size_t PixelsUnlikeAFullRepaint(SdlBackend& backend, Engine& engine, const std::string& path) {
    const std::vector<Uint32> shown = WindowPixels(backend);
    if (!backend.SaveScreenshot(engine, path)) return SIZE_MAX;
    const std::vector<Uint32> full = WindowPixels(backend);
    if (shown.size() != full.size()) return SIZE_MAX;
    std::size_t differ = 0;
    for (std::size_t i = 0; i < full.size(); ++i) differ += shown[i] != full[i];
    return differ;
}

TEST_F(SdlBackendTest, UnderAMovingSheetOnlyWhatChangedIsDrawnAgain) {
    const std::string first = ShotPath("sdl_face_a.png"), second = ShotPath("sdl_face_b.png");
    for (const std::string* path : {&first, &second}) {
        SdlSurfacePtr card(SDL_CreateRGBSurfaceWithFormat(0, 150, 210, 32, SDL_PIXELFORMAT_ARGB8888));
        SDL_FillRect(card.get(), nullptr, path == &first ? 0xff2040c0u : 0xffc04020u);
        ASSERT_EQ(IMG_SavePNG(card.get(), path->c_str()), 0);
    }
    const Sprite faceA{"a", first, 150, 210}, faceB{"b", second, 150, 210};
    // The table fills the window, and beside it behind bars.
    for (const SDL_Point window : {SDL_Point{540, 960}, SDL_Point{800, 960}}) {
        SCOPED_TRACE(window.x);
        engine.reset();
        backend.reset();
        OPEN_OR_SKIP(
            [&faceA](Scene& s) {
                Rect(s, "felt", 540, 960, 1080, 1920, Color{0, 0.4f, 0, 1});
                for (int i = 0; i < 8; ++i) Rect(s, "pip", 100.0f + static_cast<float>(i) * 100, 1800, 40, 40, Color{1, 1, 0, 1});
                SceneObject& card = s.CreateObject("card");
                card.transform().SetPosition({300, 400, 0});
                card.transform().SetSize(150, 210);
                card.AddComponent<Image>().sprite = &faceA;
                SceneObject& score = s.CreateObject("score");
                score.transform().SetPosition({540, 1200, 0});
                score.transform().SetSize(400, 100);
                score.AddComponent<Label>().text = "Score 0";
                Rect(s, "fade", 540, 960, 2160, 3840, Color{0, 0, 0, 0});
            },
            window.x, window.y);
        auto settle = [this] {
            for (int i = 0; i < 300 && (i < 3 || backend->picturesPending() || !backend->lastPresentSkipped()); ++i) {
                Frame();
                if (backend->picturesPending()) SDL_Delay(2);
            }
        };
        settle();
        float alpha = 0;
        auto fade = [&] {
            alpha += 0.05f;
            O("fade").GetComponent<Image>()->color.a = alpha;
            Frame();
            EXPECT_FALSE(backend->lastPresentSkipped());
        };
        // The fade begins over the table as the window shows it: nothing under it is drawn again.
        O("card").transform().SetPosition({320, 420, 0});
        Frame();
        fade();
        EXPECT_LE(backend->lastItemsDrawn(), 3u) << "the fade begins";
        // A label changes under the fade: only what meets its box is drawn again.
        O("score").GetComponent<Label>()->text = "Score 1250";
        fade();
        EXPECT_LE(backend->lastItemsDrawn(), 4u) << "a label changes";
        // A picture is read while the fade runs on: its box is drawn again when it comes.
        O("card").GetComponent<Image>()->sprite = &faceB;
        std::size_t most = 0;
        for (int i = 0; i < 300 && (i < 3 || backend->picturesPending()); ++i) {
            fade();
            most = std::max(most, backend->lastItemsDrawn());
            if (alpha > 0.7f) alpha = 0.1f;
            SDL_Delay(2);
        }
        EXPECT_LE(most, 4u) << "a picture arrives";
        EXPECT_EQ(PixelsUnlikeAFullRepaint(*backend, *engine, ShotPath("sdl_sheet.png")), 0u);
    }
}

TEST_F(SdlBackendTest, ASeeThroughRectangleBlendsEvenlyToItsEdges) {
    // Odd scales and edges: copies of a tile must meet without a gap or a double blend.
    for (const SDL_Point window : {SDL_Point{540, 960}, SDL_Point{603, 1072}}) {
        SCOPED_TRACE(window.x);
        engine.reset();
        backend.reset();
        OPEN_OR_SKIP(
            [](Scene& s) {
                Rect(s, "felt", 540, 960, 1080, 1920, Color{0, 0.4f, 0, 1});
                Rect(s, "dimmer", 537.3f, 951.7f, 871.1f, 1703.9f, Color{1, 1, 1, 0.5f});
            },
            window.x, window.y);
        ASSERT_TRUE(backend->SaveScreenshot(*engine, ShotPath("sdl_dimmer.png")));
        const Shot shot(ShotPath("sdl_dimmer.png"));
        ASSERT_TRUE(shot.surface);
        const Rgb inside = shot.At(540, 960);
        // Half white over the felt's 102 green, within a step of rounding.
        EXPECT_NEAR(inside.r, 128, 2);
        EXPECT_NEAR(inside.g, 178, 2);
        EXPECT_NEAR(inside.b, 128, 2);
        EXPECT_EQ(shot.CountOther(inside, 110, 108, 970, 1795), 0);
        EXPECT_EQ(shot.At(95, 960), (Rgb{0, 102, 0}));
        EXPECT_EQ(shot.At(540, 90), (Rgb{0, 102, 0}));
    }
}

// The next scene: a felt, pips and a sheet over all of it, loaded and stepped slower than the frame's budgets.
void BuildNext(Scene& s, float sheet) {
    std::this_thread::sleep_for(std::chrono::milliseconds(6));
    SceneObject& felt = s.CreateObject("felt");
    felt.transform().SetPosition({540, 960, 0});
    felt.transform().SetSize(1080, 1920);
    felt.AddComponent<Image>().color = Color{0, 0.4f, 0, 1};
    for (int i = 0; i < 12; ++i) {
        SceneObject& pip = s.CreateObject("pip");
        pip.transform().SetPosition({100.0f + static_cast<float>(i % 6) * 150, 600.0f + static_cast<float>(i / 6) * 400, 0});
        pip.transform().SetSize(100, 100);
        pip.AddComponent<Image>().color = Color{1, 1, 0, 1};
    }
    s.CreateObject("slow").AddComponent<SlowStep>().slowFrames = 1000;
    SceneObject& fade = s.CreateObject("fade");
    fade.transform().SetPosition({540, 960, 0});
    fade.transform().SetSize(1080, 1920);
    fade.AddComponent<Image>().color = Color{0, 0, 0, sheet};
}

TEST_F(SdlBackendTest, ANewSceneIsDrawnAheadASliceAFrameWhileTheLastPictureStaysUp) {
    struct Case {
        const char* what;
        float sheet;
        bool shownAtOnce;
    };
    for (const Case& c : {Case{"under a half-clear fade", 0.6f, false}, Case{"under a black sheet", 1.0f, true}}) {
        SCOPED_TRACE(c.what);
        // The hold also ends on the wall clock, where it shows whatever is there: frames that a loaded
        // machine stretched past it say nothing of the slices, so such a run is tried again.
        bool judged = false;
        for (int attempt = 0; attempt < 10 && !judged; ++attempt) {
            engine.reset();
            backend.reset();
            OPEN_OR_SKIP([](Scene& s) { Rect(s, "felt", 540, 960, 1080, 1920, Color{1, 0, 0, 1}); });
            engine->RegisterScene("Next", [sheet = c.sheet](Scene& s) { BuildNext(s, sheet); });
            for (int i = 0; i < 5; ++i) Frame();
            std::size_t shown = backend->presentedFrames();
            const Uint64 loaded = SDL_GetTicks64();
            ASSERT_TRUE(engine->LoadScene("Next"));
            Frame();
            // Each frame's step spends the budget: the layers come one a frame, the window keeps what it had.
            const bool shownAtOnce = backend->presentedFrames() > shown;
            std::size_t mostDrawn = backend->lastItemsDrawn();
            if (c.shownAtOnce) {
                for (int i = 0; i < 3; ++i) Frame();  // behind the sheet
                O("fade").GetComponent<Image>()->color.a = 0.6f;
                shown = backend->presentedFrames();
            }
            int held = 0;
            for (; held < 30 && backend->presentedFrames() == shown; ++held) {
                Frame();
                mostDrawn = std::max(mostDrawn, backend->lastItemsDrawn());
            }
            if (SDL_GetTicks64() - loaded >= SdlBackend::kHoldMs) continue;
            judged = true;
            EXPECT_EQ(shownAtOnce, c.shownAtOnce);
            EXPECT_LE(mostDrawn, 2u);
            EXPECT_GE(held, 5);
            EXPECT_LT(held, 30);
            EXPECT_EQ(PixelsUnlikeAFullRepaint(*backend, *engine, ShotPath("sdl_next.png")), 0u);
        }
        EXPECT_TRUE(judged) << "ten runs in a row outlasted the hold's " << SdlBackend::kHoldMs << " ms";
    }
}

TEST_F(SdlBackendTest, EverySlowStepStillLetsNewTextsThrough) {
    OPEN_OR_SKIP([](Scene& s) {
        Rect(s, "felt", 540, 960, 1080, 1920, Color{0, 0.4f, 0, 1});
        for (int i = 0; i < 3; ++i) {
            SceneObject& label = s.CreateObject("label" + std::to_string(i));
            label.transform().SetPosition({540, 300.0f + static_cast<float>(i) * 200, 0});
            label.transform().SetSize(600, 100);
            label.AddComponent<Label>().text = "Line " + std::to_string(i);
        }
        s.CreateObject("slow").AddComponent<SlowStep>();
    });
    for (int i = 0; i < 200 && (backend->picturesPending() || i < 3); ++i) Frame();
    ASSERT_FALSE(backend->picturesPending());

    // Every step now spends the whole loading budget: the three new texts still arrive, one a frame.
    O("slow").GetComponent<SlowStep>()->slowFrames = 1000;
    for (int i = 0; i < 3; ++i) O(("label" + std::to_string(i)).c_str()).GetComponent<Label>()->text = "Changed " + std::to_string(i);
    Frame();
    ASSERT_TRUE(backend->picturesPending());
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_FALSE(backend->picturesPending());
}

TEST_F(SdlBackendTest, APulseChangesTheFrameOnlyAtItsSteps) {
    OPEN_OR_SKIP([](Scene& s) {
        Rect(s, "felt", 540, 960, 1080, 1920, Color{0, 0.4f, 0, 1});
        Rect(s, "button", 540, 1500, 400, 120, Color{1, 1, 1, 1}).AddComponent<Animator>();
    });
    for (int i = 0; i < 10; ++i) Frame();
    const std::size_t before = backend->presentedFrames();
    for (int i = 0; i < 60; ++i) Frame();  // one second at 60 Hz
    const std::size_t drawn = backend->presentedFrames() - before;
    const auto steps = static_cast<std::size_t>(DrawList::kDecorationHz);  // a pulse's steps in a second
    EXPECT_GE(drawn, steps - 5);
    EXPECT_LE(drawn, steps + 1);
    EXPECT_TRUE(backend->lastPresentSkipped() || backend->lastPresentPartial());
    EXPECT_LT(backend->lastRepaintedShare(), 0.1f);
}

// 16-bit mono PCM of silence.
void WriteWav(const std::string& path, double seconds) {
    const std::uint32_t rate = 22050, samples = static_cast<std::uint32_t>(rate * seconds), bytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    const std::string zeros(bytes, '\0');
    out.write(zeros.data(), bytes);
}

TEST_F(SdlBackendTest, EverySourcePlaysOnItsOwnChannelAndClipsEnd) {
    OPEN_OR_SKIP([](Scene&) {});
    if (!backend->audioOpen()) GTEST_SKIP() << "no audio, not even the dummy driver";
    const std::string path = ShotPath("sdl_click.wav");
    // Long enough that a busy machine cannot let it end between the play and the first look.
    WriteWav(path, 0.5);
    const AudioClip click{"click", path, 0.5f};
    backend->PlayClip(1, click, 1, true);
    backend->PlayClip(2, click, 0.5f, true);
    EXPECT_TRUE(backend->IsPlaying(1));
    EXPECT_TRUE(backend->IsPlaying(2));
    backend->StopClip(1);
    EXPECT_FALSE(backend->IsPlaying(1));
    EXPECT_TRUE(backend->IsPlaying(2));
    backend->StopClip(2);

    backend->PlayClip(3, click, 1, false);
    EXPECT_TRUE(backend->IsPlaying(3));
    // The dummy device plays in real time; a loaded machine may lag it well behind.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (backend->IsPlaying(3) && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(backend->IsPlaying(3));
}

TEST_F(SdlBackendTest, AClipPlayedAgainAfterItsReadLandedStartsBeforeTheNextFrame) {
    OPEN_OR_SKIP([](Scene&) {});
    if (!backend->audioOpen()) GTEST_SKIP() << "no audio, not even the dummy driver";
    const std::string path = ShotPath("sdl_again.wav");
    WriteWav(path, 0.1);
    const AudioClip clip{"again", path, 0.1f};
    backend->PlayClip(1, clip, 1, true);  // its first play sends the clip to be read
    // Long enough for the read to land, as it does between two frames; no frame takes it in.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    backend->StopClip(1);
    backend->PlayClip(2, clip, 1, false);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (backend->IsPlaying(2) && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(backend->IsPlaying(2)) << "the second play never started, so it never ends";
}

// The generator's Ogg Vorbis sounds are what the desktop plays: the mixer the backend opened decodes
// every one of them, as long as the clip says it is.
TEST_F(SdlBackendTest, TheGeneratedSoundsDecodeInTheMixerAtTheirLength) {
    OPEN_OR_SKIP([](Scene&) {});
    if (!backend->audioOpen()) GTEST_SKIP() << "no audio, not even the dummy driver";
    int rate = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_EQ(Mix_QuerySpec(&rate, &format, &channels), 1);
    const double bytesPerSecond = rate * channels * (SDL_AUDIO_BITSIZE(format) / 8);
    Resources res(engine->console());
    res.SetRoot(VAULTS_ASSETS_DIR);
    for (const char* name :
         {"click", "dealing", "error", "pop", "reposition", "success", "music_0", "music_1", "music_2", "music_3", "music_4", "music_5"}) {
        const AudioClip* clip = res.LoadClip(std::string("Audio/") + name);
        std::unique_ptr<Mix_Chunk, void (*)(Mix_Chunk*)> chunk(Mix_LoadWAV(clip->path.c_str()), Mix_FreeChunk);
        ASSERT_TRUE(chunk) << clip->path << ": " << Mix_GetError();
        EXPECT_NEAR(chunk->alen / bytesPerSecond, clip->length, 0.01) << name;
    }
}

TEST_F(SdlBackendTest, AClipWithoutAFilePlaysForItsLength) {
    OPEN_OR_SKIP([](Scene&) {});
    const AudioClip named{"fanfare", "", 0.5f};
    backend->BeginFrame(10);
    backend->PlayClip(1, named, 1, false);
    backend->BeginFrame(10.4);
    EXPECT_TRUE(backend->IsPlaying(1));
    backend->BeginFrame(10.6);
    EXPECT_FALSE(backend->IsPlaying(1));
}

// Does something once, on the frame it is told to.
class OnFrame : public ComponentBase<OnFrame> {
public:
    int frame = 3;
    std::function<void()> action;
    void Update() override {
        if (--frame == 0) action();
    }
};

TEST_F(SdlBackendTest, TheLoopEndsOnAClosedWindowOrAStopSignalAndPutsBackTheHandlers) {
    struct Case {
        const char* what;
        std::function<void()> trigger;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"SIGTERM", [] { std::raise(SIGTERM); }, "Terminated: quitting"},
        {"SIGINT", [] { std::raise(SIGINT); }, "Interrupted: quitting"},
        {"window closed",
         [] {
             SDL_Event quit{};
             quit.type = SDL_QUIT;
             SDL_PushEvent(&quit);
         },
         nullptr},
    };
    OPEN_OR_SKIP([](Scene& s) { s.CreateObject("trigger").AddComponent<OnFrame>(); });
    struct sigaction before {};
    sigaction(SIGTERM, nullptr, &before);
    for (const Case& c : cases) {
        engine->activeScene()->Find("trigger")->GetComponent<OnFrame>()->action = c.trigger;
        engine->activeScene()->Find("trigger")->GetComponent<OnFrame>()->frame = 3;
        engine->console().Clear();
        DesktopLoop loop;
        EXPECT_EQ(loop.Run(*engine, *backend), 0) << c.what;
        EXPECT_TRUE(engine->quitRequested()) << c.what;
        if (c.logged) {
            EXPECT_TRUE(engine->console().Contains(c.logged)) << c.what;
        }
        ASSERT_TRUE(loop.firstFrameSeconds()) << c.what;
        int firstFrameLines = 0;
        for (const auto& line : engine->console().Lines())
            firstFrameLines += line.text.starts_with("First frame presented after ") && line.text.ends_with(" ms");
        EXPECT_EQ(firstFrameLines, 1) << c.what;
        struct sigaction after {};
        sigaction(SIGTERM, nullptr, &after);
        EXPECT_EQ(after.sa_handler, before.sa_handler) << c.what;
        // The next run starts afresh.
        engine = std::make_unique<Engine>(*backend);
        UiInput::Install(*engine);
        engine->RegisterScene("Test", [](Scene& s) { s.CreateObject("trigger").AddComponent<OnFrame>(); });
        ASSERT_TRUE(engine->LoadSceneNow("Test"));
    }
}

// Closes the window once the game has run a second.
struct CloseAfterASecond : ComponentBase<CloseAfterASecond> {
    void Update() override {
        if (engine().time().time() < 1.0) return;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
};

// With only a pulse moving, the loop wakes once a pulse step: not once more after each step
// to find the frame after it unchanged.
TEST_F(SdlBackendTest, APulseAloneWakesTheLoopOncePerStep) {
    OPEN_OR_SKIP([](Scene& s) {
        Rect(s, "felt", 540, 960, 1080, 1920, Color{0, 0.4f, 0, 1});
        Rect(s, "button", 540, 1500, 400, 120, Color{1, 1, 1, 1}).AddComponent<Animator>();
        s.CreateObject("closer").AddComponent<CloseAfterASecond>();
    });
    const std::size_t presentedBefore = backend->presentedFrames();
    DesktopLoop loop;
    EXPECT_EQ(loop.Run(*engine, *backend), 0);
    const auto steps = static_cast<std::size_t>(engine->time().frameCount());
    const std::size_t presented = backend->presentedFrames() - presentedBefore;
    EXPECT_GE(presented, static_cast<std::size_t>(DrawList::kDecorationHz / 2));
    EXPECT_LE(steps, presented + presented / 4 + 3) << steps << " steps for " << presented << " pictures";
}

TEST_F(SdlBackendTest, PostsFromAnotherThreadWakeASleepingLoopOnceABurst) {
    OPEN_OR_SKIP([](Scene&) {});
    Frame();
    const auto queued = [] {
        SDL_PumpEvents();
        return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_USEREVENT, SDL_LASTEVENT);
    };
    ASSERT_EQ(queued(), 0);
    int ran = 0;
    std::thread worker([&] {
        for (int i = 0; i < 5; ++i) engine->Post([&ran] { ++ran; });
    });
    worker.join();
    const Uint64 asleep = SDL_GetTicks64();
    backend->WaitForEvent(10000);
    EXPECT_LT(SDL_GetTicks64() - asleep, 5000u);  // woken, not timed out
    EXPECT_EQ(queued(), 1);
    Frame();
    EXPECT_EQ(ran, 5);
    EXPECT_EQ(queued(), 0);
    engine->Post([] {});  // the next post wakes it again
    EXPECT_EQ(queued(), 1);
}

TEST(SdlBackendCreate, NoWindowIsANullBackendAndALoggedReason) {
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    Console console;
    EXPECT_EQ(SdlBackend::Create(SdlOptions{}, console), nullptr);
    ASSERT_TRUE(console.HasErrors());
    EXPECT_NE(console.Lines().back().text.find("SDL video could not start"), std::string::npos) << console.Lines().back().text;
    testing::UseTestDrivers();
}

}  // namespace
}  // namespace vaults
