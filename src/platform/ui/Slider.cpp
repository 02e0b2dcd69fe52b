#include "platform/ui/Slider.h"

#include <algorithm>

namespace vaults {

void Slider::SetValueWithoutNotify(float v) { value_ = std::clamp(v, 0.0f, 1.0f); }

void Slider::SetValue(float v) {
    const float old = value_;
    SetValueWithoutNotify(v);
    if (value_ == old) return;
    const auto listeners = onValueChanged_;
    for (const auto& fn : listeners) fn(value_);
}

}  // namespace vaults
