#pragma once
#include "platform/core/Component.h"
#include "platform/core/Sprite.h"
#include "platform/ui/Color.h"

namespace vaults {

// A picture on the table: a sprite tinted by a colour, optionally drawn as a radial fill.
// With no sprite it is a plain rectangle of its colour.
class Image : public ComponentBase<Image> {
public:
    enum class FillMethod { Simple, Radial360 };

    const Sprite* sprite = nullptr;
    Color color = Color::White();
    FillMethod fillMethod = FillMethod::Simple;
    float fillAmount = 1.0f;  // 0..1, used by radial fills
    bool preserveAspect = false;

    const std::string& spriteName() const;
};

}  // namespace vaults
