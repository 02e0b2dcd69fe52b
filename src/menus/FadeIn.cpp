/*
 * Lets the level clock end the fade while frame times drive the alpha.
 */
#include "menus/FadeIn.h"

#include "platform/core/Engine.h"
#include "platform/ui/Image.h"

namespace vaults {

void FadeIn::Update() {
    if (time().timeSinceLevelLoad() < fadeInTime) {
        // A fadeInTime of 0 never gets here, so nothing divides by zero.
        currentColor.a -= time().deltaTime() / fadeInTime;
        if (fadePanel) fadePanel->color = currentColor;
    } else {
        gameObject().SetActive(false);
    }
}

}  // namespace vaults
