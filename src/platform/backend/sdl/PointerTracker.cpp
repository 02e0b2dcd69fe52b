#include "platform/backend/sdl/PointerTracker.h"

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeyFocus.h"
#include "platform/ui/UiInput.h"

namespace vaults {

Button* PointerTracker::Held(Engine& engine) const {
    if (!button_) return nullptr;
    for (Scene* scene : {engine.activeScene(), &engine.persistentScene()}) {
        if (!scene) continue;
        for (const auto& o : scene->objects())
            // A freed object's place may hold a new one: the same name tells it is still the same button.
            if (o.get() == object_) return o->GetComponent<Button>() == button_ && o->name() == name_ ? button_ : nullptr;
    }
    return nullptr;
}

void PointerTracker::Down(Engine& engine, float x, float y) {
    Cancel(engine);
    down_ = true;
    downX_ = x;
    downY_ = y;
    button_ = UiInput::HitTest(engine, x, y);
    object_ = button_ ? &button_->gameObject() : nullptr;
    name_ = object_ ? object_->name() : std::string();
    if (button_) button_->pressed = true;
}

void PointerTracker::Move(Engine& engine, float x, float y) {
    KeyFocus::PointerUsed(engine);  // the mouse is in use: the focus ring gives way to it
    if (!down_) return;
    if (Button* b = Held(engine)) b->pressed = Still(x, y) || UiInput::HitTest(engine, x, y) == b;
}

bool PointerTracker::Still(float x, float y) const {
    const float dx = x - downX_, dy = y - downY_;
    return dx * dx + dy * dy <= kStillSlop * kStillSlop;
}

std::optional<InputEvent> PointerTracker::Up(Engine& engine, float x, float y) {
    if (!down_) return std::nullopt;
    Button* b = Held(engine);
    std::optional<InputEvent> tap;
    if (b && UiInput::HitTest(engine, x, y) == b) {
        tap = InputEvent{InputEvent::Kind::Tap, x, y, {}, {}};
    } else if (b && Still(x, y) && b->tappable()) {
        // The button moved, not the pointer: the tap goes where the button stands now, if nothing covers it there.
        const Vec3 c = b->gameObject().transform().position();
        if (UiInput::HitTest(engine, c.x, c.y) == b) tap = InputEvent{InputEvent::Kind::Tap, c.x, c.y, {}, {}};
    }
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
