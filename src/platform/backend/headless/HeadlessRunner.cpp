/*
 * Plays the engine without a screen. Frames run by count, for a time, until a condition holds, or
 * in one leap to the next due work, and each full frame is a step followed by a render. Input
 * helpers hand over their event first and then run one frame, so its effects can be read on
 * return. Lookups by name all go through Find.
 */
#include "platform/backend/headless/HeadlessRunner.h"

#include <algorithm>
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiInput.h"

namespace vaults {

HeadlessRunner::HeadlessRunner(const SceneRegistration& registerScenes) : engine_(backend_) {
    UiInput::Install(engine_);
    if (registerScenes) registerScenes(engine_);
}

void HeadlessRunner::Step(float dt) {
    engine_.Step(dt);
    engine_.Render();
}

void HeadlessRunner::Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) Step(dt);
}

void HeadlessRunner::RunFor(double seconds, float dt) {
    double elapsed = 0;
    // The small tolerance keeps a sum that rounding left a hair short of the target from costing
    // an extra frame. At 1/60 a frame, one second takes 60 frames.
    while (elapsed + 1e-9 < seconds && !engine_.quitRequested()) {
        Step(dt);
        elapsed += dt;
    }
}

bool HeadlessRunner::RunUntil(const std::function<bool()>& pred, double maxSeconds, float dt) {
    double elapsed = 0;
    // The condition is tested before the clock, so one that already holds runs no frame, and one
    // met by the last allowed frame still counts.
    while (!pred()) {
        if (elapsed >= maxSeconds || engine_.quitRequested()) return false;
        Step(dt);
        elapsed += dt;
    }
    return true;
}

double HeadlessRunner::StepToNextDue(float dt, long maxFrames) {
    long frames = engine_.FramesToNextDue(dt);
    // A count below 1 or past the limit becomes the limit, itself raised to at least 1. A due
    // count of 5 under a limit of 600 passes 4 idle frames and steps the fifth.
    if (frames < 1 || frames > maxFrames) frames = std::max(1L, maxFrames);
    engine_.PassIdleFrames(frames - 1, dt);
    Step(dt);
    return static_cast<double>(dt) * static_cast<double>(frames);
}

SceneObject* HeadlessRunner::Find(std::string_view name) const {
    // The active scene wins over the persistent one when both hold the name.
    if (auto* s = engine_.activeScene())
        if (auto* o = s->Find(name)) return o;
    return const_cast<Engine&>(engine_).persistentScene().Find(name);
}

bool HeadlessRunner::Tap(std::string_view name, float dt) {
    SceneObject* o = Find(name);
    Button* b = o ? o->GetComponent<Button>() : nullptr;
    if (!b) return false;
    return TapButton(*b, dt);
}

bool HeadlessRunner::TapButton(Button& button, float dt) {
    auto clicked = UiInput::PostClick(engine_, button);
    Step(dt);
    return *clicked;
}

void HeadlessRunner::Press(Key key, float dt) {
    engine_.QueueInput(InputEvent{InputEvent::Kind::Key, 0, 0, {}, key});
    Step(dt);
}

void HeadlessRunner::Type(std::string_view utf8, float dt) {
    engine_.QueueInput(InputEvent{InputEvent::Kind::Text, 0, 0, std::string(utf8), {}});
    Step(dt);
}

void HeadlessRunner::Compose(std::string_view utf8, float dt) {
    engine_.QueueInput(InputEvent{InputEvent::Kind::Composition, 0, 0, std::string(utf8), {}});
    Step(dt);
}

std::string HeadlessRunner::LabelText(std::string_view name) const {
    const Label* l = LabelOf(name);
    return l ? l->text : std::string();
}

const Label* HeadlessRunner::LabelOf(std::string_view name) const {
    SceneObject* o = Find(name);
    return o ? o->GetComponent<Label>() : nullptr;
}

const Image* HeadlessRunner::ImageOf(std::string_view name) const {
    SceneObject* o = Find(name);
    return o ? o->GetComponent<Image>() : nullptr;
}

}  // namespace vaults
