#pragma once
#include <functional>
#include <vector>

#include "platform/core/Component.h"

namespace vaults {

// A horizontal slider with a value from 0 to 1.
class Slider : public ComponentBase<Slider> {
public:
    float value() const { return value_; }
    // Sets the value (clamped) and tells the listeners when it changed.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    void AddListener(std::function<void(float)> fn) { onValueChanged_.push_back(std::move(fn)); }

private:
    float value_ = 1.0f;
    std::vector<std::function<void(float)>> onValueChanged_;
};

}  // namespace vaults
