#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/Backend.h"

namespace vaults {

class Console;
class Engine;

// Plays a script of player actions and checks against the running game, one step a line:
//   tap NAME            tap the active object of that name (active scene, then persistent)
//   tap-card INDEX      tap the object "card_INDEX"
//   click NAME          press and release the mouse where NAME is drawn (touch NAME: a finger)
//   key NAME            press a key: Escape, Back, Enter, Space, 1 to 5, U, H, Tab, Shift+Tab, Up, Down, Left, Right
//   type TEXT           type the rest of the line, as the keyboard's text arrives
//   background SECONDS  the app goes to the background for that long on the wall clock, then comes back
//   wait SECONDS        run frames for that much game time
//   wait-real SECONDS   run frames at the wall clock's pace for that long (a game a test kills or times)
//   frames N            run N frames
//   screenshot FILE     save the frame shown
//   expect-label NAME TEXT   the label on NAME reads TEXT (the rest of the line)
//   wait-label NAME SECONDS TEXT   run frames until the label on NAME reads TEXT, at most SECONDS
//   expect-focus NAME   the keyboard's focus ring is on NAME
//   log FILE            write the console so far, a line per line
//   quit                end the game
// Blank lines and lines starting with # are skipped. Frames are 1/60 s, so runs repeat exactly.
// A script must be a regular file: a folder, a pipe or a device is refused before it is opened.
class ScriptRunner {
public:
    struct Step {
        enum class Kind {
            Tap,
            Click,
            Touch,
            Key,
            Type,
            Background,
            Wait,
            WaitReal,
            Frames,
            Screenshot,
            ExpectLabel,
            WaitLabel,
            ExpectFocus,
            Log,
            Quit
        };
        Kind kind;
        int line;
        std::string name;  // object, or file
        std::string text;  // expected label text
        double seconds = 0;
        int count = 0;
    };

    using StepFrame = std::function<void(float dt)>;
    using Screenshot = std::function<bool(const std::string& path)>;
    // Presses and releases a pointer at a point of the table through the backend's own events.
    using Pointer = std::function<void(float x, float y, bool finger)>;
    // Presses and releases a key through the backend's own events.
    using Keyboard = std::function<void(Key key)>;

    static constexpr float kFrame = 1.0f / 60.0f;
    // The longest wait or trip to the background a step may ask for: a year, whose frames still fit an int.
    static constexpr double kLongestWait = 365.0 * 24 * 60 * 60;
    static constexpr int kPassed = 0;
    static constexpr int kFailed = 1;
    static constexpr int kBadScript = 2;

    // Reads the whole script first; every bad line is logged as "script:LINE: ..." and none runs.
    static std::optional<ScriptRunner> Parse(const std::string& path, Console& console);
    static std::optional<ScriptRunner> ParseText(std::string_view text, Console& console);

    // step(dt) runs and presents one frame. Returns kPassed when every step did what it said.
    int Run(Engine& engine, const StepFrame& step, const Screenshot& screenshot);

    const std::vector<Step>& steps() const { return steps_; }
    // Without a pointer, click and touch queue a tap at the point.
    void SetPointer(Pointer pointer) { pointer_ = std::move(pointer); }
    // Without a keyboard, key queues the key for the next frame.
    void SetKeyboard(Keyboard keyboard) { keyboard_ = std::move(keyboard); }

private:
    bool Tap(Engine& engine, const StepFrame& step, const Step& s);
    bool Click(Engine& engine, const StepFrame& step, const Step& s);
    void Background(Engine& engine, const StepFrame& step, const Step& s);
    static void WaitReal(Engine& engine, const StepFrame& step, const Step& s);
    bool ExpectLabel(Engine& engine, const Step& s);
    bool WaitLabel(Engine& engine, const StepFrame& step, const Step& s);
    static bool ExpectFocus(Engine& engine, const Step& s);
    bool WriteLog(Engine& engine, const Step& s);

    std::vector<Step> steps_;
    Pointer pointer_;
    Keyboard keyboard_;
};

}  // namespace vaults
