#include "platform/backend/sdl/PointerTracker.h"

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiInput.h"

namespace vaults {

Button* PointerTracker::Held(Engine& engine) const {
    if (!button_) return nullptr;
    for (Scene* scene : {engine.activeScene(), &engine.persistentScene()}) {
        if (!scene) continue;
        for (const auto& o : scene->objects())
            if (o.get() == object_) return o->GetComponent<Button>() == button_ ? button_ : nullptr;
    }
    return nullptr;
}

void PointerTracker::Down(Engine& engine, float x, float y) {
    Cancel(engine);
    down_ = true;
    button_ = UiInput::HitTest(engine, x, y);
    object_ = button_ ? &button_->gameObject() : nullptr;
    if (button_) button_->pressed = true;
}

void PointerTracker::Move(Engine& engine, float x, float y) {
    if (!down_) return;
    if (Button* b = Held(engine)) b->pressed = UiInput::HitTest(engine, x, y) == b;
}

std::optional<InputEvent> PointerTracker::Up(Engine& engine, float x, float y) {
    if (!down_) return std::nullopt;
    Button* b = Held(engine);
    std::optional<InputEvent> tap;
    if (b && UiInput::HitTest(engine, x, y) == b) tap = InputEvent{InputEvent::Kind::Tap, x, y, {}, {}};
    Cancel(engine);
    return tap;
}

void PointerTracker::Cancel(Engine& engine) {
    if (Button* b = Held(engine)) b->pressed = false;
    down_ = false;
    button_ = nullptr;
    object_ = nullptr;
}

}  // namespace vaults
