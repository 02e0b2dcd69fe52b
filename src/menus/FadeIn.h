#pragma once
#include "platform/core/Component.h"
#include "platform/ui/Color.h"

namespace vaults {

class Image;

// A full-screen overlay that starts opaque black as the scene loads and fades to clear over
// fadeInTime, then switches its object off.
class FadeIn : public ComponentBase<FadeIn> {
public:
    float fadeInTime = 0;
    Image* fadePanel = nullptr;
    Color currentColor = Color::Black();

    void Update() override;
};

}  // namespace vaults
