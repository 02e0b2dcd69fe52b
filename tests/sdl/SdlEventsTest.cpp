/*
 * Pushes made-up events onto SDL's own queue and checks what the engine and a button make of them.
 * Open builds a scene of one button with Escape and Back bound to it, and the button's listener
 * counts its clicks in presses. Key, Window and App each push one event and then run a frame, so a
 * test can check the outcome straight after the call. Where no window can be opened the tests are
 * skipped.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/KeyBindings.h"
#include "support/SdlWindowFixture.h"

namespace vaults {
namespace {

// The system's events as SDL delivers them: keys, minimising, Android's pause and resume.
class SdlEventsTest : public ::testing::Test, protected testing::SdlWindowFixture {
protected:
    // Nothing sets it back within a test, so the expected counts add up from key to key.
    int presses = 0;

    bool Open() {
        SdlOptions options = TestOptions();
        options.audio = false;
        return OpenWindow(options, "Test", [this](Scene& s) {
            SceneObject& b = s.CreateObject("close");
            b.transform().SetPosition({540, 960, 0});
            b.transform().SetSize(200, 200);
            b.AddComponent<Image>();
            Button& button = b.AddComponent<Button>();
            button.AddListener([this] { ++presses; });
            // The method Key below does not hide the type here: before :: only types and
            // namespaces are looked up.
            s.CreateObject("keys").AddComponent<KeyBindings>().Bind({Key::Escape, Key::Back}, button);
        });
    }
    void Key(SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = backend->windowId();
        e.key.state = SDL_PRESSED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.sym = sym;
        SDL_PushEvent(&e);
        Frame();
    }
    void Window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = backend->windowId();
        e.window.event = event;
        SDL_PushEvent(&e);
        Frame();
    }
    void App(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        SDL_PushEvent(&e);
        Frame();
    }
};

TEST_F(SdlEventsTest, EscapeAndBackPressOnceAHeldKeyDoesNotRepeat) {
    if (!Open()) GTEST_SKIP() << "no SDL window here";
    Frame();
    Key(SDLK_ESCAPE);
    EXPECT_EQ(presses, 1);
    Key(SDLK_ESCAPE, true);  // the key held down
    EXPECT_EQ(presses, 1);
    Key(SDLK_AC_BACK);
    EXPECT_EQ(presses, 2);
    Key(SDLK_q);  // a key the game has no use for
    EXPECT_EQ(presses, 2);
}

TEST_F(SdlEventsTest, MinimisingOrAndroidsPauseStopsTheFramesUntilTheAppIsBack) {
    if (!Open()) GTEST_SKIP() << "no SDL window here";
    Frame();
    struct Case {
        const char* what;
        std::function<void()> away, back;
    };
    const std::vector<Case> cases = {
        {"minimised", [&] { Window(SDL_WINDOWEVENT_MINIMIZED); }, [&] { Window(SDL_WINDOWEVENT_RESTORED); }},
        {"hidden", [&] { Window(SDL_WINDOWEVENT_HIDDEN); }, [&] { Window(SDL_WINDOWEVENT_SHOWN); }},
        {"android", [&] { App(SDL_APP_WILLENTERBACKGROUND); }, [&] { App(SDL_APP_DIDENTERFOREGROUND); }},
    };
    for (const Case& c : cases) {
        // Read before the app goes away, so the frame that takes in the event must not move the
        // clock either.
        const double time = engine->time().time();
        c.away();
        ASSERT_TRUE(engine->suspended()) << c.what;
        const std::size_t shown = backend->presentedFrames();
        Key(SDLK_ESCAPE);  // nothing is pressed while away
        for (int i = 0; i < 10; ++i) Frame();
        EXPECT_EQ(backend->presentedFrames(), shown) << c.what;
        EXPECT_EQ(engine->time().time(), time) << c.what;
        // As presses is never reset, a press kept back and delivered on the return would fail this
        // check in the next case.
        EXPECT_EQ(presses, 0) << c.what;
        c.back();
        EXPECT_FALSE(engine->suspended()) << c.what;
        // back() asked for a single frame, and that one already has to be presented.
        EXPECT_GT(backend->presentedFrames(), shown) << c.what;  // drawn again at once
    }
}

}  // namespace
}  // namespace vaults
