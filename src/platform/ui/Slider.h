#pragma once
#include <functional>
#include <vector>

#include "platform/core/Component.h"

namespace vaults {

class Image;

// A horizontal slider with a value from 0 to 1. A tap on it (it needs a Button for that) sets
// the value from where it landed; the handle and the fill follow the value.
class Slider : public ComponentBase<Slider> {
public:
    SceneObject* handle = nullptr;  // moved along the slider's width
    Image* fill = nullptr;          // drawn as the part of the track up to the handle

    void Update() override;
    // The value a tap at table x means: 0 at the left end, 1 at the right.
    float ValueAt(float x) const;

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
