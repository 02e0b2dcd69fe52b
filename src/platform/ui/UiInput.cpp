/*
 * Sends each input event down one path: text to the field being typed in, keys to the focus ring
 * and then the bindings, taps to the button under the point. The hit test walks both scenes in
 * drawing order and keeps the last match. The same walk serves the moving and the resting view,
 * which differ only in the world transform used. PostClick skips the hit test and clicks a known
 * button later.
 */
#include "platform/ui/UiInput.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/KeyBindings.h"
#include "platform/ui/KeyFocus.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"

namespace vaults {

namespace {

void Walk(SceneObject& o, float x, float y, bool atRest, Button*& hit) {
    // An inactive or dying object hides its whole subtree from taps.
    if (!o.activeInHierarchy() || o.destroyRequested()) return;
    if (auto* b = o.GetComponent<Button>(); b && b->tappable() && (atRest ? UiInput::ContainsAtRest(o, x, y) : UiInput::Contains(o, x, y)))
        hit = b;
    // Children come after their parent, so a child's button wins over the parent's. A button that
    // is not tappable leaves the earlier hit in place, and the tap goes through to it.
    for (auto* c : o.children()) Walk(*c, x, y, atRest, hit);
}

bool Inside(const SceneObject& object, const Transform::World& w, float x, float y) {
    Vec3 size = object.transform().size();
    // An object without a size of its own is measured by its sprite's pixels.
    if (size.x <= 0 || size.y <= 0) {
        if (auto* img = object.GetComponent<Image>(); img && img->sprite)
            size = {static_cast<float>(img->sprite->width), static_cast<float>(img->sprite->height), 0};
    }
    const Vec3 s = w.scale;
    const Vec3 c = w.position;
    if (w.rotation.identity()) {
        // A mirrored object has a negative scale; without abs its half sizes would be negative and
        // nothing would be inside.
        const float hw = std::abs(size.x * s.x) / 2, hh = std::abs(size.y * s.y) / 2;
        return x >= c.x - hw && x <= c.x + hw && y >= c.y - hh && y <= c.y + hh;
    }
    // Turned: the tap goes back through the projection into the object's own plane.
    const Vec3 u = w.rotation.Rotate({s.x, 0, 0}), v = w.rotation.Rotate({0, s.y, 0});
    // Solves (dx, dy) = a*u + b*v. As u and v carry the scale, a and b compare with the unscaled
    // size. For a 100 by 20 object turned so that x points along y, u is (0, 1), v is (-1, 0) and
    // det is 1; a tap at dx 0, dy 40 gives a = 40, b = 0, which is inside.
    const float det = u.x * v.y - v.x * u.y;
    if (std::abs(det) < 1e-6f) return false;  // seen edge on: nothing to tap
    const float dx = x - c.x, dy = y - c.y;
    const float a = (dx * v.y - dy * v.x) / det, b = (u.x * dy - u.y * dx) / det;
    return std::abs(a) <= std::abs(size.x) / 2 && std::abs(b) <= std::abs(size.y) / 2;
}

Button* HitAt(Engine& engine, float x, float y, bool atRest) {
    Button* hit = nullptr;
    // Later objects are drawn on top, so the last match wins; the persistent scene draws last.
    if (auto* scene = engine.activeScene())
        for (auto* root : scene->Roots()) Walk(*root, x, y, atRest, hit);
    for (auto* root : engine.persistentScene().Roots()) Walk(*root, x, y, atRest, hit);
    return hit;
}

}  // namespace

bool UiInput::Contains(const SceneObject& object, float x, float y) { return Inside(object, object.transform().world(), x, y); }

bool UiInput::ContainsAtRest(const SceneObject& object, float x, float y) { return Inside(object, object.transform().restWorld(), x, y); }

Button* UiInput::HitTest(Engine& engine, float x, float y) { return HitAt(engine, x, y, false); }

Button* UiInput::HitTestAtRest(Engine& engine, float x, float y) { return HitAt(engine, x, y, true); }

std::shared_ptr<bool> UiInput::PostClick(Engine& engine, Button& button) {
    auto clicked = std::make_shared<bool>(false);
    Button* target = &button;
    SceneObject* object = &button.gameObject();
    Scene* scene = &object->scene();
    // The raw pointers may dangle by the time this runs, so they are only compared by address
    // until the object is found in a live scene. If it is gone, the flag stays false.
    engine.Post([&engine, clicked, target, object, scene] {
        // A scene load may have taken the button away meanwhile.
        for (Scene* live : {engine.activeScene(), &engine.persistentScene()})
            if (live == scene)
                for (const auto& o : live->objects())
                    if (o.get() == object) *clicked = target->Click();
    });
    return clicked;
}

void UiInput::Install(Engine& engine) {
    engine.SetInputHandler([&engine](const InputEvent& e) {
        if (e.kind == InputEvent::Kind::Text || e.kind == InputEvent::Kind::Composition || e.kind == InputEvent::Kind::Backspace) {
            TextField* field = TextField::Typing(engine);
            if (!field) return;
            if (e.kind == InputEvent::Kind::Text)
                field->Insert(e.text);
            else if (e.kind == InputEvent::Kind::Composition)
                field->Compose(e.text);
            else
                field->Backspace();
            return;
        }
        if (e.kind == InputEvent::Kind::Key) {
            // A space or a digit typed into a name is text, not a press.
            if (TextField::Typing(engine) && KeyBindings::Types(e.key)) return;
            // The focus ring has first claim on a key; the bindings see only what it did not take.
            // Back leaves the app only when neither used it.
            if (KeyFocus::HandleKey(engine, e.key)) return;
            if (!KeyBindings::Press(engine, e.key) && e.key == Key::Back) engine.backend().LeaveApp();
            return;
        }
        if (e.kind != InputEvent::Kind::Tap) return;
        Button* b = HitTest(engine, e.x, e.y);
        // Told of taps that hit nothing too, hence before the null check.
        KeyFocus::PointerUsed(engine, b);
        if (!b) return;
        // The value is set before the click, so whatever the click runs already reads the new one.
        if (auto* slider = b->GetComponent<Slider>()) slider->SetValue(slider->ValueAt(e.x));
        b->Click();
    });
}

}  // namespace vaults
