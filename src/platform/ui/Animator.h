#pragma once
#include "platform/core/Component.h"

namespace vaults {

// A looping attention animation (a gentle pulse) on its object while enabled.
class Animator : public ComponentBase<Animator> {
public:
    float period = 1.2f;      // seconds per pulse
    float amplitude = 0.06f;  // scale added at the peak
};

}  // namespace vaults
