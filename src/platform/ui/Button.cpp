#include "platform/ui/Button.h"

#include "platform/core/Engine.h"
#include "platform/ui/Image.h"

namespace vaults {

Image* Button::image() const {
    if (!cache_.image) cache_.image = GetComponent<Image>();
    return cache_.image;
}

bool Button::tappable() const { return interactable && isActiveAndEnabled() && !gameObject().destroyRequested(); }

bool Button::Click() {
    if (!tappable()) return false;
    engine().SetSelectedObject(&gameObject());
    // A handler may add listeners or destroy the button; run the ones present at the tap.
    const auto handlers = onClick_;
    for (const auto& h : handlers) h();
    return true;
}

}  // namespace vaults
