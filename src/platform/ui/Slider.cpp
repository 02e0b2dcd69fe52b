/*
 * Turns a point on the track into a value from 0 to 1 and draws that value. Setting it only stores
 * it and tells the listeners; the handle and the fill move at the next Update.
 */
#include "platform/ui/Slider.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"

namespace vaults {

float Slider::ValueAt(float x) const {
    const float w = gameObject().transform().size().x * gameObject().transform().lossyScale().x;
    if (w <= 0) return value_;
    // A position is a centre, so the left end is half a width back: 200 wide at x 500 starts at
    // 400, and a tap at 450 means 0.25.
    const float left = gameObject().transform().position().x - w / 2;
    return std::clamp((x - left) / w, 0.0f, 1.0f);
}

void Slider::Update() {
    const Transform& t = gameObject().transform();
    const float w = t.size().x * t.lossyScale().x;
    const float left = t.position().x - w / 2;
    if (handle) handle->transform().SetPosition({left + w * value_, t.position().y, 0});
    if (fill) {
        fill->gameObject().transform().SetSize(w * value_, fill->gameObject().transform().size().y);
        fill->gameObject().transform().SetPosition({left + w * value_ / 2, t.position().y, 0});
    }
}

void Slider::SetValueWithoutNotify(float v) { value_ = std::clamp(v, 0.0f, 1.0f); }

void Slider::SetValue(float v) {
    const float old = value_;
    SetValueWithoutNotify(v);
    // Compared after clamping: 1.5 set on a slider already at 1 tells nobody.
    if (value_ == old) return;
    // Looping over a copy lets a listener add another one safely; the new one first hears the next
    // change.
    const auto listeners = onValueChanged_;
    for (const auto& fn : listeners) fn(value_);
}

}  // namespace vaults
