#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/core/Engine.h"

namespace vaults {

class Button;
class Image;
class Label;

// Drives the engine frame by frame without a window: for tests, the simulator and servers.
class HeadlessRunner {
public:
    using SceneRegistration = std::function<void(Engine&)>;

    explicit HeadlessRunner(const SceneRegistration& registerScenes = {});

    Engine& engine() { return engine_; }
    HeadlessBackend& backend() { return backend_; }
    Console& console() { return engine_.console(); }
    Scene* scene() { return engine_.activeScene(); }

    bool Start(std::string_view sceneName) { return engine_.LoadSceneNow(sceneName); }
    void Step(float dt = kDefaultFrame);
    void Frames(int n, float dt = kDefaultFrame);
    // Steps until at least `seconds` of frame time have passed.
    void RunFor(double seconds, float dt = kDefaultFrame);
    // Steps until pred holds or maxSeconds have passed; tells which.
    bool RunUntil(const std::function<bool()>& pred, double maxSeconds, float dt = kDefaultFrame);
    // Runs frames of dt up to the next one with work due (at most maxFrames, at least one), only
    // the last of them in full: every wait and tween ends in the frame it would end in frame by
    // frame, and the frames passed would only have polled. Returns the seconds run.
    double StepToNextDue(float dt, long maxFrames);

    // Taps the named active button as a player would, in the input phase of the next frame,
    // and runs that frame. False when no such tappable button exists.
    bool Tap(std::string_view name, float dt = kDefaultFrame);
    bool TapButton(Button& button, float dt = kDefaultFrame);
    // Presses a key in the input phase of the next frame, and runs that frame.
    void Press(Key key, float dt = kDefaultFrame);
    // Types text as the system's input method hands it over, or shows what it is composing.
    void Type(std::string_view utf8, float dt = kDefaultFrame);
    void Compose(std::string_view utf8, float dt = kDefaultFrame);

    SceneObject* Find(std::string_view name) const;
    std::string LabelText(std::string_view name) const;
    const Label* LabelOf(std::string_view name) const;
    const Image* ImageOf(std::string_view name) const;

    static constexpr float kDefaultFrame = 1.0f / 60.0f;

private:
    HeadlessBackend backend_;
    Engine engine_;
};

}  // namespace vaults
