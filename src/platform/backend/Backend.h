#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vaults {

class Engine;
struct AudioClip;

// The keys the game answers to; the backend maps the device's keys onto them. BackTab is Tab
// with Shift held.
enum class Key { Escape, Back, Enter, Space, Digit1, Digit2, Digit3, Digit4, Digit5, U, H, Tab, BackTab, Up, Down, Left, Right };

// A pointer or touch pressed and released at a point of the logical table, typed text, what the
// input method is composing (empty when it stops), a backspace, a key, the app going to the
// background or coming back, or a request to quit.
struct InputEvent {
    enum class Kind { Tap, Quit, Text, Composition, Backspace, Key, Background, Foreground };
    Kind kind = Kind::Tap;
    float x = 0, y = 0;
    std::string text;       // UTF-8, for Text
    Key key = Key::Escape;  // for Key
};

// The one interface a backend implements: input, presenting a frame and playing sound.
// Audio sources are named by an opaque key (the source component's address).
class Backend {
public:
    using SourceKey = std::uintptr_t;

    virtual ~Backend() = default;
    virtual const char* name() const = 0;
    // Called at the start of every frame with the engine's clock.
    virtual void BeginFrame(double /*now*/) {}
    virtual void PollInput(std::vector<InputEvent>& out) = 0;
    virtual void Present(Engine& engine) = 0;

    virtual void PlayClip(SourceKey source, const AudioClip& clip, float volume, bool loop) = 0;
    virtual void StopClip(SourceKey source) = 0;
    virtual void SetVolume(SourceKey source, float volume) = 0;
    virtual bool IsPlaying(SourceKey source) const = 0;
    // Every sound holds (true) or goes on where it stood (false): the app is away meanwhile.
    virtual void PauseAudio(bool /*paused*/) {}
    // The system's own back action, for a back key the game does not use (Android leaves the app).
    virtual void LeaveApp() {}
    // A text field takes typing (true) or none does: the system's input method and on-screen
    // keyboard come and go with it.
    virtual void SetTextInput(bool /*on*/) {}
    // From any thread: a loop asleep on events wakes for the work just posted.
    virtual void Wake() {}
    // Whether the window is wider than tall: the table is then laid out in landscape.
    virtual bool WindowIsWide() const { return false; }
};

}  // namespace vaults
